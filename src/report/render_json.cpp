#include <string>
#include <string_view>
#include <vector>

#include "render.h"
#include "run_wording.h"

namespace report {

namespace {

// Writes JSON as it is made, one value to a line and indented by two spaces a
// level. Only the open objects and arrays are kept: a run of millions of
// processes or segments costs no more memory than a run of three.
class JsonWriter {
 public:
  explicit JsonWriter(Output& out) : out_(out) {}

  void beginObject(std::string_view key = {}) { open(key, '{', '}'); }
  void beginArray(std::string_view key = {}) { open(key, '[', ']'); }
  void end() {
    const Level level = levels_.back();
    levels_.pop_back();
    if (!level.empty) {
      out_.put('\n');
      indent();
    }
    out_.put(level.close);
    if (levels_.empty()) out_.put('\n');
  }

  void number(std::string_view key, std::int64_t value) {
    next(key);
    out_.write(std::to_string(value));
  }
  void number(std::string_view key, const std::optional<std::int64_t>& value) {
    if (value) {
      number(key, *value);
    } else {
      null(key);
    }
  }
  // The shortest text that reads back as the same double, always with a
  // fraction or an exponent, so that a reader sees a real number.
  void number(std::string_view key, const std::optional<double>& value) {
    if (!value) {
      null(key);
      return;
    }
    next(key);
    const std::string text = fmt::format("{}", *value);
    out_.write(text);
    if (text.find_first_not_of("-0123456789") == std::string::npos) out_.write(".0");
  }
  void boolean(std::string_view key, bool value) {
    next(key);
    out_.write(value ? "true" : "false");
  }
  // Only for texts that need no escapes, such as the names of policies.
  void plainString(std::string_view key, std::string_view text) {
    next(key);
    out_.print("\"{}\"", text);
  }
  void null(std::string_view key) {
    next(key);
    out_.write("null");
  }

 private:
  struct Level {
    char close;
    bool empty;
  };

  // Starts a value: the comma after the one before, its line, and its key
  // inside an object.
  void next(std::string_view key) {
    if (levels_.empty()) return;
    Level& level = levels_.back();
    out_.write(level.empty ? "\n" : ",\n");
    level.empty = false;
    indent();
    if (level.close == '}') {
      out_.put('"');
      out_.write(key);
      out_.write("\": ");
    }
  }
  void open(std::string_view key, char opening, char closing) {
    next(key);
    out_.put(opening);
    levels_.push_back({closing, true});
  }
  void indent() { out_.put(' ', 2 * levels_.size()); }

  Output& out_;
  std::vector<Level> levels_;
};

}  // namespace

void renderJson(Output& out, const RunSummary& run, const Figures& figures) {
  JsonWriter json(out);
  json.beginObject();
  if (run.policy == Policy::kUnknown) {
    json.null("policy");
  } else {
    json.plainString("policy", policyName(run.policy));
  }
  // Only a run under the textbook rules says so, and counts its idle ticks:
  // the program's own runs have none.
  if (run.rules == Rules::kTextbook) json.plainString("rules", "textbook");
  json.number("ticks", run.ticks);
  if (run.rules == Rules::kTextbook) json.number("idle_ticks", run.idleTicks);
  json.boolean("complete", run.complete());
  const std::string stops = stopsEarly(run);
  if (stops.empty()) {
    json.null("stops_early");
  } else {
    json.plainString("stops_early", stops);  // our own words: nothing to escape
  }
  json.number("context_switches", figures.contextSwitches);
  json.number("preemptions", figures.preemptions);
  json.beginArray("processes");
  for (const ProcessRun& p : run.processes) {
    const ProcessFigures f = figuresOf(p);
    json.beginObject();
    json.number("id", f.id);
    json.number("arrival", f.arrival);
    json.number("burst", f.burst);
    json.number("first_run", f.firstRun);
    json.number("completion", f.completion);
    json.number("turnaround", f.turnaround);
    json.number("waiting", f.waiting);
    json.number("response", f.response);
    json.end();
  }
  json.end();
  json.beginObject("averages");
  json.number("turnaround", figures.turnaround.value());
  json.number("waiting", figures.waiting.value());
  json.number("response", figures.response.value());
  json.end();
  json.beginArray("segments");
  for (const Segment& s : run.segments) {
    json.beginObject();
    // Idle ticks have no process: null.
    json.number("id", s.id == Segment::kIdle ? std::nullopt : std::optional<std::int64_t>(s.id));
    json.number("start", s.start);
    json.number("end", s.end);
    json.end();
  }
  json.end();
  json.beginArray("ran_before_arrival");
  for (const int id : figures.ranBeforeArrival) json.number({}, id);
  json.end();
  json.end();
}

}  // namespace report
