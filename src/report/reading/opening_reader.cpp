#include "opening_reader.h"

#include <fmt/core.h>

#include <cstdint>
#include <limits>
#include <optional>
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
    // A run started with options: a heading that names the policy (read by
    // heading(), which keeps what it names).
    listing(Step::kHeading, Policy::kUnknown),
    // A trace that starts at the listing, with or without the line break
    // before it, does not say its policy.
    listing(Step::kStart, Policy::kUnknown),
    prompt(Step::kStart, Step::kBreak, "", false),
    listing(Step::kBreak, Policy::kUnknown),
};

// Digits as the simulator writes a number: no sign, no leading zero.
bool plainDigits(string_view text) {
  if (text.empty() || (text.front() == '0' && text.size() > 1)) return false;
  return text.find_first_not_of("0123456789") == string_view::npos;
}

// A run's heading, with or without the seed of a drawn workload at its end:
// what it names, or nothing when it is none the simulator writes.
struct Heading {
  Policy policy = Policy::kUnknown;
  Rules rules = Rules::kProgram;
  PolicySettings settings;
};

std::optional<Heading> heading(string_view text) {
  constexpr string_view kSeed = ", seed ";
  static_assert(string_view(trace::kSeedFormat) == ", seed {}");
  if (const std::size_t at = text.rfind(kSeed); at != string_view::npos) {
    const string_view seed = text.substr(at + kSeed.size());
    // A seed is a 64-bit number: at most 20 digits, and no larger.
    if (plainDigits(seed) &&
        (seed.size() < 20 || (seed.size() == 20 && seed <= "18446744073709551615"))) {
      text = text.substr(0, at);
    }
  }
  const std::string textbook = trace::kTextbookRules;
  Heading h;
  h.rules = Rules::kTextbook;
  if (text == trace::kHeadingSjf || text == trace::kHeadingSrtf) {
    h.rules = Rules::kProgram;
    h.policy = text == trace::kHeadingSjf ? Policy::kSjf : Policy::kSrtf;
    return h;
  }
  if (text.size() <= textbook.size() || text.substr(text.size() - textbook.size()) != textbook) {
    return std::nullopt;
  }
  text.remove_suffix(textbook.size());
  if (text == trace::kHeadingSjf || text == trace::kHeadingSrtf || text == trace::kHeadingFcfs) {
    h.policy = text == trace::kHeadingSjf    ? Policy::kSjf
               : text == trace::kHeadingSrtf ? Policy::kSrtf
                                             : Policy::kFcfs;
    return h;
  }
  for (const bool preemptive : {false, true}) {
    for (const PriorityOrder order : {PriorityOrder::kLowFirst, PriorityOrder::kHighFirst}) {
      const std::string candidate = fmt::format(
          preemptive ? trace::kHeadingPriorityPreemptiveFormat : trace::kHeadingPriorityFormat,
          order == PriorityOrder::kLowFirst ? "lower" : "higher");
      if (text == candidate) {
        h.policy = preemptive ? Policy::kPriorityPreemptive : Policy::kPriority;
        h.settings.order = order;
        return h;
      }
    }
  }
  // Round robin: the quantum is the number after "quantum ".
  constexpr string_view kQuantum = "quantum ";
  const std::size_t at = text.find(kQuantum);
  if (at == string_view::npos) return std::nullopt;
  const string_view rest = text.substr(at + kQuantum.size());
  const string_view digits = rest.substr(0, rest.find_first_not_of("0123456789"));
  if (!plainDigits(digits) || digits.size() > 10) return std::nullopt;
  const std::int64_t quantum = std::stoll(std::string(digits));
  if (quantum < 1 || quantum > std::numeric_limits<int>::max()) return std::nullopt;
  for (const Requeue requeue : {Requeue::kAfterArrivals, Requeue::kBeforeArrivals}) {
    if (text == fmt::format(trace::kHeadingRoundRobinFormat, quantum,
                            requeue == Requeue::kAfterArrivals ? "after" : "before")) {
      h.policy = Policy::kRoundRobin;
      h.settings.quantum = static_cast<int>(quantum);
      h.settings.requeue = requeue;
      return h;
    }
  }
  return std::nullopt;
}

const Row& row(Step step) {
  for (const Row& r : kRows) {
    if (r.step == step) return r;
  }
  throw std::logic_error("no row completes this step");
}

}  // namespace

bool OpeningReader::line(string_view text) {
  if (at_ == Step::kStart) {
    if (const std::optional<Heading> h = heading(text)) {
      at_ = Step::kHeading;
      policy_ = h->policy;
      rules_ = h->rules;
      settings_ = h->settings;
      return false;
    }
  }
  std::string expected;
  for (const Row& r : kRows) {
    if (r.after != at_ || r.kind == Kind::kLast) continue;
    if (text == r.text) {
      // After a heading the listing keeps what the heading named.
      if (at_ != Step::kHeading) {
        policy_ = r.policy;
        rules_ = r.rules;
      }
      at_ = r.step;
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
  // A heading cut short: any start of one fits.
  constexpr string_view kPolicy = "Policy: ";
  bool fits = at_ == Step::kStart && (kPolicy.substr(0, partial.size()) == partial ||
                                      partial.substr(0, kPolicy.size()) == kPolicy);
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
