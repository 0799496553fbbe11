#pragma once

#include <string>
#include <string_view>

namespace report {

// Text for SVG, HTML or XML, within an element or an attribute: the
// characters markup gives a meaning, written as entities.
inline std::string markupEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace report
