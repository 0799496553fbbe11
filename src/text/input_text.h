#pragma once

#include <string>
#include <string_view>

// What every reader of a person's or a file's text shares: how a piece of the
// input is shown inside a message, and how lines may end. The trace, a
// workload and a learner's answers are read alike.
namespace input_text {

// Shows a piece of the input inside a message: quoted, shortened past 40
// bytes, and with anything unprintable (control characters, bytes past
// ASCII, a quote or a backslash) written as an escape, so that no message
// carries the input's raw bytes to a terminal.
std::string quoted(std::string_view text);

// A byte order mark, which a spreadsheet may write first; every reader skips it.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Why an input whose lines end in a carriage return alone is refused.
inline constexpr char kCrOnly[] =
    "the lines end in a carriage return alone (CR, no LF): convert them to LF or CR LF line ends";

}  // namespace input_text
