#pragma once

// The file choosers' filters as Qt's dialogs take them, apart so that the
// tests reach them.

#include <string>

namespace csvtotav::ui {

// The Qt name filters for a Filter: "description (patterns)" per entry, each
// pattern turned into one that matches in any letter case, also where a
// platform's own dialog matches with case. Shown with the details hidden,
// the user sees the description alone.
// Example: "CSV files (*.csv)|*.CSV" gives "CSV files (*.csv) (*.[cC][sS][vV])".
std::string CaseInsensitiveNameFilters(const std::string& filter);

}  // namespace csvtotav::ui
