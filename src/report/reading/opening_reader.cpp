#include "opening_reader.h"

#include <fmt/core.h>

#include <stdexcept>
#include <string>

#include "input_error.h"
#include "trace_format.h"

namespace report {

namespace {

using std::string_view;
using Step = OpeningReader::Step;

enum class Kind {
  kLine,     // a line of the opening: more follow
  kListing,  // the listing's first line, which ends the opening
  kLast,     // only as the trace's last line, with no line break after it
};

// One line the opening may have, after the line of step `after`.
struct Row {
  Step after;
  Step step;  // the step it completes (kDone for the listing and last lines)
  string_view text;
  Kind kind;
  // How a message that lists what was expected calls the line: by its text
  // quoted, after `name` when there is one; not at all when not `shown`.
  bool shown;
  string_view name;
  Policy policy;    // kListing: the policy the lines before named
  Rules rules;      // kListing: the rules they named
  string_view why;  // kLast: why the run simulated nothing
};

constexpr Row prompt(Step after, Step step, string_view text, bool shown = true,
                     string_view name = {}) {
  return {after, step, text, Kind::kLine, shown, name, Policy::kUnknown, Rules::kProgram, {}};
}
constexpr Row listing(Step after, Policy policy, Rules rules = Rules::kProgram) {
  return {after,          Step::kDone, trace::kListingHeaderLine,
          Kind::kListing, true,        "the listing",
          policy,         rules,       {}};
}
constexpr Row last(Step after, string_view text, string_view why) {
  return {after, Step::kDone, text, Kind::kLast, false, {}, Policy::kUnknown, Rules::kProgram, why};
}

// Every opening the simulator writes, whole or cut anywhere, is a path through
// these rows from kStart.
constexpr Row kRows[] = {
    // An interactive run: the count's prompt running into the menu, the menu,
    // then the choice's prompt, which SRTF's own prompt follows on its line.
    prompt(Step::kStart, Step::kCount, trace::kPromptLines[0]),
    prompt(Step::kCount, Step::kMenu2, trace::kPromptLines[1]),
    prompt(Step::kMenu2, Step::kMenu3, trace::kPromptLines[2]),
    prompt(Step::kMenu3, Step::kGap, trace::kPromptLines[3]),
    prompt(Step::kGap, Step::kChoice, trace::kPromptLines[4]),
    last(Step::kGap, trace::kPromptLines[4], "the run ended at the menu (EXIT)"),
    prompt(Step::kGap, Step::kSrtfChoice, trace::kSrtfChoiceLine),
    listing(Step::kChoice, Policy::kSjf),
    listing(Step::kSrtfChoice, Policy::kSrtf),
    last(Step::kChoice, trace::kInvalidChoiceLine, "the run ended at an invalid menu choice"),
    prompt(Step::kChoice, Step::kRefused, trace::kTooManyLine, false, "the refused count"),
    last(Step::kRefused, "", "the run refused the process count as too large"),
    // A run started with options: a heading that names the policy.
    prompt(Step::kStart, Step::kHeadingSjf, trace::kHeadingSjf, false),
    listing(Step::kHeadingSjf, Policy::kSjf),
    prompt(Step::kStart, Step::kHeadingSrtf, trace::kHeadingSrtf, false),
    listing(Step::kHeadingSrtf, Policy::kSrtf),
    prompt(Step::kStart, Step::kHeadingSjfTextbook, trace::kHeadingSjfTextbook, false),
    listing(Step::kHeadingSjfTextbook, Policy::kSjf, Rules::kTextbook),
    prompt(Step::kStart, Step::kHeadingSrtfTextbook, trace::kHeadingSrtfTextbook, false),
    listing(Step::kHeadingSrtfTextbook, Policy::kSrtf, Rules::kTextbook),
    // A trace that starts at the listing, with or without the line break
    // before it, does not say its policy.
    listing(Step::kStart, Policy::kUnknown),
    prompt(Step::kStart, Step::kBreak, "", false),
    listing(Step::kBreak, Policy::kUnknown),
};

const Row& row(Step step) {
  for (const Row& r : kRows) {
    if (r.step == step) return r;
  }
  throw std::logic_error("no row completes this step");
}

}  // namespace

bool OpeningReader::line(string_view text) {
  std::string expected;
  for (const Row& r : kRows) {
    if (r.after != at_ || r.kind == Kind::kLast) continue;
    if (text == r.text) {
      at_ = r.step;
      policy_ = r.policy;
      rules_ = r.rules;
      return r.kind == Kind::kListing;
    }
    if (!r.shown) continue;
    if (!expected.empty()) expected += " or ";
    if (!r.name.empty()) expected += fmt::format("{} ", r.name);
    expected += quoted(r.text);
  }
  if (expected.empty()) {
    throw LineError(fmt::format("expected the end of the trace after {}, found {}", row(at_).name,
                                quoted(text)));
  }
  throw LineError(fmt::format("expected {}, found {}", expected, quoted(text)));
}

string_view OpeningReader::noSimulation(string_view partial) const {
  bool fits = false;
  for (const Row& r : kRows) {
    if (r.after != at_) continue;
    if (r.kind == Kind::kLast && partial == r.text) return r.why;
    fits = fits || r.text.substr(0, partial.size()) == partial;
  }
  if (!fits) {
    throw LineError(
        fmt::format("the trace ends inside a line that does not fit it: {}", quoted(partial)));
  }
  return "the trace stops before the listing of processes";
}

}  // namespace report
