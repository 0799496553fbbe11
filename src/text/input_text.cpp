/*
 * Shows input inside a message: quoted, cut after 40 bytes, with quotes and backslashes escaped
 * and every other unprintable byte written as a hex escape, such as \x09 for a tab.
 */
#include "input_text.h"

#include <fmt/core.h>

namespace input_text {

std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("\\x{:02x}", c);
    }
  }
  // The dots after the closing quote mark a cut; text of exactly 40 bytes gets none.
  out += text.size() > kShown ? "\"..." : "\"";
  return out;
}

}  // namespace input_text
