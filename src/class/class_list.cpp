/*
 * Reads a class list into learners, one line at a time. Each line is checked first for a stray CR,
 * its length, control characters and UTF-8. It is then cut at `#`, trimmed and turned into a file
 * label. Each label is compared, with ASCII case folded, against every label before it, so the
 * second name that would give the same file on a case-ignoring system is refused. Within
 * readClassList, labelOf only sees bytes that checkLine has already passed as UTF-8, because both
 * use utf8Length.
 */
#include "class_list.h"

#include <fmt/core.h>

#include <algorithm>

#include "input_text.h"

namespace classroom {

namespace {

using input_text::quoted;

bool isAsciiLetterOrDigit(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The length of the UTF-8 character that starts `text`, or 0 when it starts
// with none (a stray continuation byte, an overlong or surrogate form, a
// character cut short).
std::size_t utf8Length(std::string_view text) {
  // Reads bytes as unsigned, so the comparisons with 0x80 and above hold even where char is
  // signed. Callers must pass non-empty text, since byte(0) is read before any size check.
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  std::size_t length = 0;
  // The bounds on the second byte: normally the continuation range. They are narrowed after E0 and
  // F0 to refuse overlong forms, after ED to refuse surrogates, and after F4 to refuse code points
  // past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (first < 0x80) return 1;
  // C0 and C1 could only start overlong two-byte forms, so a two-byte lead starts at C2. "é" as C3
  // A9 gives 2.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size check comes before byte(1) is read, so a character cut short at the end of `text`
  // gives 0 instead of reading past it.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Checks one line of the list, as read: its characters and its length.
void checkLine(std::string_view line, std::int64_t number) {
  using class_list_limits::kLongestLine;
  // A list whose lines end in CR alone is one long line: said as such.
  if (line.find('\r') != std::string_view::npos) throw ClassListError(number, input_text::kCrOnly);
  // The length is measured after the CR of a CR LF has been stripped, so a 200-byte name is
  // allowed with either line end.
  if (line.size() > kLongestLine) {
    throw ClassListError(number, fmt::format("a line of {} bytes, {}: expected at most {}",
                                             line.size(), quoted(line), kLongestLine));
  }
  for (std::size_t at = 0; at < line.size();) {
    const auto c = static_cast<unsigned char>(line[at]);
    // Tab is the one control character let through, since trimming and labelOf treat it as a
    // space.
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      throw ClassListError(number,
                           fmt::format("a control character in {}: expected a name", quoted(line)));
    }
    const std::size_t length = utf8Length(line.substr(at));
    if (length == 0) {
      throw ClassListError(number,
                           fmt::format("{} is not UTF-8: save the list as UTF-8", quoted(line)));
    }
    // Moving on by whole characters keeps each test at the start of a character.
    at += length;
  }
}

}  // namespace

std::string folded(std::string_view label) {
  std::string out(label);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string labelOf(std::string_view name) {
  std::string label;
  bool gap = false;
  for (std::size_t at = 0; at < name.size();) {
    const auto c = static_cast<unsigned char>(name[at]);
    // An invalid byte still moves on by one byte, and the test below drops it; a lone 0x80 gives
    // length 0, so 1, and is not kept.
    const std::size_t length = std::max<std::size_t>(utf8Length(name.substr(at)), 1);
    // A no-break space parts words as a space does.
    const bool space = name.substr(at, 2) == "\xC2\xA0";
    // A byte past ASCII is kept only when it starts a valid multi-byte character that is not a
    // no-break space. An ASCII byte is kept only if it is a letter or digit. "J. Smith" gives J,
    // then a gap over ". ", then S: "J-Smith".
    const bool kept = c >= 0x80 ? length > 1 && !space : isAsciiLetterOrDigit(c);
    if (kept) {
      // A dash is added only before a kept character and only after one, so gaps at either end
      // leave nothing.
      if (gap && !label.empty()) label += '-';
      label.append(name.substr(at, length));
    }
    gap = !kept;
    at += length;
  }
  return label;
}

std::vector<Learner> readClassList(std::string_view text) {
  // A byte order mark is skipped only at the very start of the text.
  if (text.substr(0, input_text::kByteOrderMark.size()) == input_text::kByteOrderMark) {
    text.remove_prefix(input_text::kByteOrderMark.size());
  }
  std::vector<Learner> learners;
  std::vector<std::string> labels;  // folded, in the list's order
  std::int64_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line with no LF is taken whole. A final LF ends the loop without an extra empty line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    // A CR is dropped only right before LF; any other CR is left for checkLine to refuse.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    checkLine(line, number);
    // Cut at `#` before trimming, so "Ann  # absent" gives "Ann", and a line that is only a
    // comment is skipped.
    const std::string_view name = trimmed(line.substr(0, line.find('#')));
    if (name.empty()) continue;
    std::string label = labelOf(name);
    if (label.empty()) {
      throw ClassListError(number, fmt::format("the name {} has no letter or digit to label "
                                               "its files with",
                                               quoted(name)));
    }
    // Labels are stored folded, so "ann" and "Ann" are found as the same label.
    const auto same = std::find(labels.begin(), labels.end(), folded(label));
    if (same != labels.end()) {
      const Learner& first = learners[static_cast<std::size_t>(same - labels.begin())];
      throw ClassListError(
          number, fmt::format("the name {} gives the label {}, as {} on line {} does: tell the "
                              "two apart, by a second name or an initial",
                              quoted(name), quoted(label), quoted(first.name), first.line));
    }
    // Checked before the name is added, so the list is refused at the line of the first name past
    // kMostNames.
    if (learners.size() == class_list_limits::kMostNames) {
      throw ClassListError(number, fmt::format("more than {} names: expected a class at most",
                                               class_list_limits::kMostNames));
    }
    labels.push_back(folded(label));
    learners.push_back({std::string(name), std::move(label), number});
  }
  if (learners.empty()) {
    throw ClassListError(0, "no names: expected a name a line");
  }
  return learners;
}

}  // namespace classroom
