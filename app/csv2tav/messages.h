#pragma once

// csv2tav's messages on standard error: which file a failure concerns, a
// failure's explanation, the progress line, each within its bounds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"
#include "run_failure.h"
#include "shown_text.h"

namespace csvtotav {

// A few plain words on a failed file operation's code, for the codes whose
// message, "I/O error N", says little: for 32 that the file is in use by
// another program or is the point list itself, for 105, 112 and 232 what
// the code stands for, for a negative code the system's description of its
// error number. Empty for every other code.
// Example: -5 gives "Input/output error" (glibc's words).
std::string IoErrorExplanation(IoCode code);

// The failure's message as csv2tav shows it: read as a text of the run
// (ShownRunText), with the explanation of its code (RunFailure::Code) or
// else the system's description of the failure (RunFailure::SystemDescription)
// escaped as "MESSAGE (explanation)", and the full stop FailureDisplayText
// adds. Where the shown text is longer than kLongestShownMessage, the
// message's start and end are shown, kShownMessageEnd bytes of whole escapes
// and characters at most each, with kElisionMark between them.
// Example: "File access denied" described as "Is a directory" gives "File
// access denied (Is a directory).".
std::string ShownMessage(const RunFailure& failure);

// A message as it is shown (its texts escaped), within kLongestShownMessage
// bytes: where it is longer, its start and its end, kShownMessageEnd bytes
// of whole escapes and characters at most each, with kElisionMark between
// them, the rule ShownMessage follows. Every message csv2tav writes, after
// its "csv2tav: ", is bounded so: the names and option texts it quotes too.
// Example: "unknown option '" and 1000 letters x and "'" give "unknown
// option '", 84 x, "[...]", 99 x and "'".
std::string BoundedMessage(std::string_view shown);

// The progress line's text, "csv2tav: NAME: STATUS", cut to fit a terminal
// `columns` wide without reaching its last column (where a terminal may wrap
// the line and leave its start behind at the next redraw): NAME is shortened
// to "..." and as much of its end as fits; where that leaves no column of
// it, "csv2tav: " goes too ("...NAME'S END: STATUS"), and where not even
// "..." and STATUS fit, STATUS alone is shown, without its leading ": ",
// cut at its end. Characters count one column each, East Asian wide ones
// two. NAME is escaped here (EscapeNameForTerminal); 0 columns cuts nothing.
// Example: ("a-rather-long-name.csv", ": 1.0 MiB read, 9 points", 40) gives
// "csv2tav: ...-name.csv: 1.0 MiB read, 9 points".
std::string ProgressText(std::string_view name, std::string_view status, std::size_t columns);

// The width the progress line keeps within: the terminal's, where it tells
// one; else the COLUMNS variable's text (`columnsVariable`, null where it is
// not set), a number from 1 to 9999; else 80. A terminal that reports 0
// columns (under script(1), some CI consoles) tells none.
// Example: (nothing, "132") gives 132; (0, "wide") gives 80.
std::size_t ProgressColumns(std::optional<std::size_t> terminal, const char* columnsVariable);

// One line for standard error: "csv2tav: NAME: TEXT\n", or with a point list
// line (counted from 1; 0 for none) "csv2tav: NAME:LINE: TEXT\n", with the
// name escaped (EscapeNameForTerminal) and TEXT the failure as ShownMessage
// gives it, all after "csv2tav: " bounded by BoundedMessage.
// Example: ("p.csv", 3, "'x' is not a valid floating point value") gives
// "csv2tav: p.csv:3: 'x' is not a valid floating point value.\n".
std::string MessageLine(std::string_view name, std::uint64_t line, const RunFailure& failure);

// The line for a failed run, named after the file the failure concerns: the
// box script's name for a failure of the box script, the point list's name
// for every other (a failure of no file, such as the box size text, is said
// of the point list the run was converting).
std::string FailureLine(const RunFailure& failure, std::string_view pointListName, std::string_view boxScriptName);

}  // namespace csvtotav
