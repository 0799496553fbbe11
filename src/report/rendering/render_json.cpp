#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "compare.h"
#include "explain.h"
#include "render.h"
#include "run_wording.h"

namespace report {

namespace {

using Json = nlohmann::ordered_json;

template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json policyOf(Policy policy) {
  return policy == Policy::kUnknown ? Json(nullptr) : Json(std::string(policyName(policy)));
}

// Writes JSON as it is made, one value to a line and indented by two spaces a
// level: the outer objects and arrays by hand, each element made whole by the
// JSON library. Only the open levels are kept, so a run of millions of
// processes or segments costs no more memory than a run of three.
class JsonStream {
 public:
  explicit JsonStream(Output& out) : out_(out) {}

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
  // Only for speed: a whole number, a truth or null, under `key`, written as
  // the library writes it, without making a value of it (a run's segments
  // and events are millions of these).
  void number(std::string_view key, std::int64_t n) {
    next(key);
    std::array<char, 24> digits{};
    const char* const last = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    out_.write(std::string_view(digits.data(), static_cast<std::size_t>(last - digits.data())));
  }
  void truth(std::string_view key, bool b) {
    next(key);
    out_.write(b ? "true" : "false");
  }
  void null(std::string_view key) {
    next(key);
    out_.write("null");
  }
  // A string under `key`. Only for speed: printable ASCII with no quote or
  // backslash, which the library would write as it is between quotes, goes
  // straight out; anything else is written by the library.
  void text(std::string_view key, std::string_view s) {
    const bool plain = std::all_of(
        s.begin(), s.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
    if (!plain) {
      value(key, Json(std::string(s)));
      return;
    }
    next(key);
    out_.put('"');
    out_.write(s);
    out_.put('"');
  }
  // A whole number, or null for id 0 (no process).
  void idOrNull(std::string_view key, int id) {
    if (id == 0) {
      null(key);
    } else {
      number(key, id);
    }
  }
  // A value, under `key` inside an object.
  void value(std::string_view key, const Json& v) {
    next(key);
    const std::string dumped = v.dump(2);
    // The library indents from column 0; here it starts at the level's depth.
    std::size_t from = 0;
    for (std::size_t at = dumped.find('\n'); at != std::string::npos;
         at = dumped.find('\n', from)) {
      out_.write(std::string_view(dumped).substr(from, at + 1 - from));
      indent();
      from = at + 1;
    }
    out_.write(std::string_view(dumped).substr(from));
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
      // Every key is one of the program's own names, lower-case letters and
      // underscores, which the library would write between quotes as they
      // are (only for speed: no value made of each).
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

// One event of --explain, as an object of its figures and its line.
void writeEvent(JsonStream& json, const RunSummary& run, const Event& e) {
  json.beginObject();
  json.number("tick", e.tick);
  if (e.kind == Event::Kind::kIdle) {
    json.text("event", "idle");
    json.number("until", e.until);
    json.text("text", describe(run, e));
    json.end();
    return;
  }
  const ProcessRun& p = *e.process;
  // Under the priority policies the processes a line names carry their priority.
  const bool byPriority =
      run.policy == Policy::kPriority || run.policy == Policy::kPriorityPreemptive;
  switch (e.kind) {
    case Event::Kind::kArrival:
      json.text("event", "arrival");
      json.number("id", p.id);
      json.number("burst", p.burst);
      break;
    case Event::Kind::kCompletion:
      json.text("event", "completion");
      json.number("id", p.id);
      json.number("turnaround", std::int64_t{p.completion} - p.arrival);
      json.number("waiting", std::int64_t{p.completion} - p.arrival - p.burst);
      break;
    case Event::Kind::kDispatch: {
      const Dispatch& d = *e.dispatch;
      json.text("event", "dispatch");
      json.number("id", p.id);
      json.number("left", d.left);
      json.text("kind", kindName(kindOf(d)));
      if (d.previous.id == 0) {
        json.null("previous");
      } else {
        json.beginObject("previous");
        json.number("id", d.previous.id);
        json.number("left", d.previous.left);
        json.end();
      }
      json.truth("before_arrival", p.arrival > e.tick);
      const bool tie = d.rival.id != 0 && d.rivalArrival <= e.tick && d.rival.left == d.left &&
                       p.arrival <= e.tick;
      json.idOrNull("tie_with", tie ? d.rival.id : 0);
      json.beginArray("waiting");
      for (std::size_t i = 0; i < Dispatch::kShown && i < static_cast<std::size_t>(d.waiting);
           ++i) {
        json.beginObject();
        json.number("id", d.shown[i].id);
        json.number("left", d.shown[i].left);
        if (byPriority) {
          json.number("priority",
                      run.processes[static_cast<std::size_t>(d.shown[i].id - 1)].priority);
        }
        json.end();
      }
      json.end();
      json.number("waiting_count", d.waiting);
      break;
    }
    case Event::Kind::kKeeps:
    case Event::Kind::kQuantumEnd: {
      const Decision& d = *e.decision;
      const bool keeps = e.kind == Event::Kind::kKeeps;
      json.text("event", keeps ? "keeps" : "quantum_end");
      json.number("id", p.id);
      json.number("left", d.left);
      if (byPriority) json.number("priority", p.priority);
      json.beginArray("arrivals");
      for (const Claim& c : *d.arrivals) {
        json.beginObject();
        json.number("id", c.id);
        json.number("left", c.left);
        if (byPriority) {
          json.number("priority", run.processes[static_cast<std::size_t>(c.id - 1)].priority);
        }
        json.end();
      }
      json.end();
      if (keeps && run.policy == Policy::kRoundRobin) {
        json.number("quantum_used", d.used);
        json.idOrNull("behind", d.behind);
      }
      if (!keeps) {
        const Requeued place = requeuedAt(run, d);
        json.number("quantum", run.settings.quantum);
        json.idOrNull("behind", place.behind);
        json.idOrNull("ahead_of", place.aheadOf);
        json.truth("fresh_quantum", d.fresh);
      }
      break;
    }
    case Event::Kind::kIdle:  // told above
      break;
  }
  json.text("text", describe(run, e));
  json.end();
}

// The members of one run's object, inside an object already begun.
void runMembers(JsonStream& json, const RunSummary& run, const Figures& figures, bool explain) {
  json.value("policy", policyOf(run.policy));
  // Only a run under the textbook rules says so, and counts its idle ticks:
  // the program's own runs have none.
  if (run.rules == Rules::kTextbook) json.value("rules", "textbook");
  // The policy's settings, only for the policies that have them.
  if (run.policy == Policy::kRoundRobin) {
    json.value("quantum", run.settings.quantum);
    json.value("requeue", requeueName(run.settings.requeue));
  }
  if (run.policy == Policy::kPriority || run.policy == Policy::kPriorityPreemptive) {
    json.value("priority_order", orderName(run.settings.order));
  }
  json.value("ticks", run.ticks);
  if (run.rules == Rules::kTextbook) json.value("idle_ticks", run.idleTicks);
  json.value("complete", run.complete());
  const std::string stops = stopsEarly(run);
  json.value("stops_early", stops.empty() ? Json(nullptr) : Json(stops));
  json.value("context_switches", figures.contextSwitches);
  json.value("preemptions", figures.preemptions);
  json.beginArray("processes");
  for (const ProcessRun& p : run.processes) {
    const auto values = figureRow(figuresOf(p));
    Json j;
    for (std::size_t c = 0; c < column::kCount; ++c) {
      j[std::string(kColumns[c].key)] = orNull(values[c]);
      if (c == column::kBurst && run.priorities) j[std::string(kPriorityKey)] = p.priority;
    }
    json.value({}, j);
  }
  json.end();
  Json averages;
  for (std::size_t c = column::kTurnaround; c < column::kCount; ++c) {
    averages[std::string(kColumns[c].key)] = orNull(figures.average(c).value());
  }
  json.value("averages", averages);
  json.beginArray("segments");
  for (const Segment& s : run.segments) {
    json.beginObject();
    json.number("id", s.id);
    json.number("start", s.start);
    json.number("end", s.end);
    json.end();
  }
  json.end();
  json.value("ran_before_arrival", figures.ranBeforeArrival);
  if (explain) {
    json.beginArray("events");
    forEachEvent(run, [&](const Event& e) { writeEvent(json, run, e); });
    json.end();
  }
}

}  // namespace

void renderJson(Output& out, const RunSummary& run, const Figures& figures, bool explain) {
  JsonStream json(out);
  json.beginObject();
  runMembers(json, run, figures, explain);
  json.end();
}

void renderJsonRuns(Output& out, const std::vector<NamedRun>& runs, const Comparison& comparison,
                    bool explain) {
  JsonStream json(out);
  json.beginObject();
  json.beginArray("runs");
  for (const NamedRun& r : runs) {
    json.beginObject();
    json.text("file", r.name);
    runMembers(json, r.run, r.figures, explain);
    json.end();
  }
  json.end();
  json.beginObject("comparison");
  json.value("same_workload", comparison.sameWorkload);
  json.beginArray("runs");
  for (const ComparisonRow& row : comparison.rows) {
    // In the order of kComparisonColumns.
    const std::array<Json, kComparisonColumns.size()> values = {
        Json(row.name),         policyOf(row.policy),
        Json(row.processes),    Json(row.ticks),
        orNull(row.turnaround), orNull(row.waiting),
        orNull(row.response),   Json(row.contextSwitches),
        Json(row.preemptions),  Json(row.ranBeforeArrival),
        Json(row.workload)};
    const std::array<std::string, kComparisonSettings.size()> settings = comparisonSettings(row);
    Json j;
    for (std::size_t i = 0; i < values.size(); ++i) {
      j[std::string(kComparisonColumns[i].key)] = values[i];
      if (kComparisonColumns[i].key != "policy" || !comparison.settings) continue;
      for (std::size_t k = 0; k < settings.size(); ++k) {
        // The quantum is a number; the others are words.
        j[std::string(kComparisonSettings[k])] = settings[k].empty() ? Json(nullptr)
                                                 : k == 1            ? Json(row.settings.quantum)
                                                                     : Json(settings[k]);
      }
    }
    json.value({}, j);
  }
  json.end();
  json.end();
  json.end();
}

namespace {

const char* markName(Mark mark) {
  return mark == Mark::kRight ? "right" : mark == Mark::kWrong ? "wrong" : "unanswered";
}

const char* faultName(GanttFault fault) {
  switch (fault) {
    case GanttFault::kDiffers:
      return "differs";
    case GanttFault::kUnknownProcess:
      return "unknown_process";
    case GanttFault::kEmpty:
      return "empty_segment";
    case GanttFault::kOutOfOrder:
      return "out_of_order";
    case GanttFault::kOverlaps:
      return "overlaps";
    case GanttFault::kMissingIdle:
      return "missing_idle";
    case GanttFault::kGap:
      return "gap";
    case GanttFault::kPastEnd:
      return "past_end";
    case GanttFault::kStopsEarly:
      return "stops_early";
    case GanttFault::kNone:
      break;
  }
  return nullptr;
}

}  // namespace

// The check of a learner's answers, written here so that the JSON library is
// parsed by this one source (build time only).
void renderCheckJson(Output& out, const CheckResult& result) {
  nlohmann::ordered_json doc;
  doc["right"] = result.right;
  doc["wrong"] = result.wrong;
  doc["unanswered"] = result.unanswered;
  doc["total"] = result.right + result.wrong + result.unanswered;
  nlohmann::ordered_json cells = nlohmann::ordered_json::array();
  for (const CheckedCell& cell : result.cells) {
    nlohmann::ordered_json item;
    const std::string id(kColumns[column::kId].key);
    if (cell.average) {
      item[id] = std::string(kAveragesKey);
    } else {
      item[id] = cell.id;
    }
    item["column"] = std::string(kColumns[cell.column].key);
    item["result"] = markName(cell.mark);
    // A whole answer is written as an integer (the reader keeps it within one).
    if (cell.given && !cell.average && cell.whole) {
      item["answer"] = static_cast<std::int64_t>(*cell.given);
    } else if (cell.given) {
      item["answer"] = *cell.given;
    } else {
      item["answer"] = nullptr;
    }
    if (cell.average) {
      item["expected"] = cell.expected;
    } else {
      item["expected"] = static_cast<std::int64_t>(cell.expected);
    }
    cells.push_back(std::move(item));
  }
  doc["cells"] = std::move(cells);
  const GanttCheck& gantt = result.gantt;
  nlohmann::ordered_json chart;
  chart["result"] = markName(gantt.mark);
  chart["answer"] = gantt.mark == Mark::kUnanswered ? nlohmann::ordered_json(nullptr)
                                                    : nlohmann::ordered_json(gantt.answer);
  const char* fault = faultName(gantt.fault);
  chart["fault"] =
      fault == nullptr ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(fault);
  chart["segment"] =
      gantt.segment == 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(gantt.segment);
  chart["message"] = gantt.message.empty() ? nlohmann::ordered_json(nullptr)
                                           : nlohmann::ordered_json(gantt.message);
  doc[std::string(kGanttKey)] = std::move(chart);
  doc["notes"] = result.notes;
  out.print("{}\n", doc.dump(2));
}

}  // namespace report
