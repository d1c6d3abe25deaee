#pragma once

#include <string>
#include <string_view>

namespace csvtotav {

// The text a failure is shown with: the message with "." appended when its
// last byte's code is above 46, the code of "." (a lead byte of a two-byte
// character counts, and is always above). An empty message stays empty.
// Example: "File not found" gives "File not found."; "Done." stays.
std::string FailureDisplayText(std::string_view message);

}  // namespace csvtotav
