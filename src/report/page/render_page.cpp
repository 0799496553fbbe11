#include "render_page.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "check.h"
#include "exercise.h"
#include "explain.h"
#include "markup.h"
#include "page_assets.h"
#include "run_wording.h"

namespace report {

namespace {

using Json = nlohmann::ordered_json;

// JSON text that no input can turn into the end of the script element that
// holds it, nor into the start of a comment there: every "<" is written as
// its escape, which JSON allows only inside strings, where it means the
// same. Bytes that are not UTF-8 (a file's name may hold any) are replaced.
std::string safeJson(const Json& value) {
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// An exercise's heading, as its sheet opens: the policy and rules and the
// processes, not the run's length.
std::string exerciseHeading(const RunSummary& run) {
  return fmt::format(
      "Exercise: {}, {}", exerciseTitle(run),
      counted(static_cast<std::int64_t>(run.processes.size()), "process", "processes"));
}

// What an event is, as the page marks it: as the JSON report names it, and
// "event" for any other the explanation may come to tell.
const char* kindOf(Event::Kind kind) {
  if (kind == Event::Kind::kArrival) return "arrival";
  if (kind == Event::Kind::kDispatch) return "dispatch";
  if (kind == Event::Kind::kCompletion) return "completion";
  if (kind == Event::Kind::kIdle) return "idle";
  if (kind == Event::Kind::kKeeps) return "keeps";
  if (kind == Event::Kind::kQuantumEnd) return "quantum_end";
  return "event";
}

// One event as the page holds it: [tick, kind, the words of --explain].
std::string eventEntry(const RunSummary& run, const Event& e) {
  return safeJson(Json::array({e.tick, kindOf(e.kind), describe(run, e)}));
}

std::string segmentEntry(const Segment& s, std::int64_t shown) {
  return fmt::format("{},{},{}", s.id, s.start, std::min(s.end, shown));
}

// How many ticks of `run` the page shows: those whose ready queues were kept,
// as far as their queues, segments and events fit in `budget` bytes. The
// segments and events come in time order and their bytes are added up as
// they come; the queues' bytes up to any tick are known. The first tick
// whose queues, segments and events up to it take more than the budget is
// the first not shown. Nothing is kept per tick.
std::int64_t ticksShown(const RunSummary& run, const TickLog& log, std::size_t budget) {
  const std::int64_t kept = log.kept();
  std::optional<std::int64_t> cut;
  std::int64_t checked = 0;  // the ticks before it fit
  std::size_t bytes = 0;     // the segments' and events' before `checked`, and at it so far
  // Finds the first tick from `checked` to `last` past the budget, the bytes
  // of segments and events after `checked` not yet counted; the queues' bytes
  // only grow, so a tick is past it when the last is, and the first such is
  // found by halving.
  const auto check = [&](std::int64_t last) {
    if (cut || last < checked) return;
    const auto over = [&](std::int64_t tick) { return log.bytesBefore(tick + 1) + bytes > budget; };
    if (over(last)) {
      std::int64_t low = checked;
      std::int64_t high = last;
      while (low < high) {
        const std::int64_t mid = low + (high - low) / 2;
        if (over(mid)) {
          high = mid;
        } else {
          low = mid + 1;
        }
      }
      cut = low;
    }
    checked = last + 1;
  };
  const auto add = [&](std::int64_t tick, std::size_t size) {
    if (cut || tick >= kept) return;
    check(tick - 1);
    bytes += size + 1;  // and a comma
  };
  SpillList<Segment>::Reader segments(run.segments);
  const Segment* segment = segments.next();
  const auto segmentsUpTo = [&](std::int64_t tick) {
    for (; segment != nullptr && segment->start <= tick; segment = segments.next()) {
      add(segment->start, segmentEntry(*segment, kept).size());
    }
  };
  forEachEvent(run, [&](const Event& e) {
    if (cut || e.tick >= kept) return;
    segmentsUpTo(e.tick);
    add(e.tick, eventEntry(run, e).size());
  });
  segmentsUpTo(kept);
  check(kept - 1);
  return cut.value_or(kept);
}

// What the page says it left out of a run, or nothing.
Json leftOut(const RunSummary& run, std::int64_t shown, std::size_t budget, std::size_t runs) {
  if (shown >= run.ticks || (!run.complete() && shown + 1 >= run.ticks)) return nullptr;
  return fmt::format(
      "This page shows ticks 0 to {} of the {} the trace holds: a page keeps at most {} MiB of "
      "a run's ticks (their ready queues, run segments and events){}. The figures are the "
      "whole run's; the table fills in up to tick {}.",
      shown - 1, run.ticks, budget >> 20, runs > 1 ? ", shared among the runs it shows" : "",
      shown);
}

// The columns of a process's figures, in the order of every table.
Json columnsJson() {
  Json columns = Json::array();
  for (const ColumnWords& c : kColumns) {
    columns.push_back({{"key", std::string(c.key)},
                       {"heading", std::string(c.heading)},
                       {"definition", std::string(c.definition)}});
  }
  return columns;
}

// One run's object, written as it is made: its ticks' queues, segments and
// events are the page's bulk.
void writeRun(Output& out, const PageRun& page, bool practice, std::size_t budget,
              std::size_t runs) {
  const RunSummary& run = page.named.run;
  const Figures& figures = page.named.figures;
  const std::int64_t shown = ticksShown(run, page.ticks, budget);
  Json head;
  head["file"] = page.named.name;
  head["title"] = practice ? exerciseHeading(run) : runTitle(run);
  head["label"] = fmt::format("{} ({}{})", page.named.name,
                              run.policy == Policy::kUnknown ? std::string("policy unknown")
                                                             : policyTitle(run, Naming::kShort),
                              run.rules == Rules::kTextbook ? ", textbook rules" : "");
  head["policy"] =
      run.policy == Policy::kUnknown ? Json(nullptr) : Json(std::string(policyName(run.policy)));
  head["rules"] = run.policy == Policy::kUnknown ? Json(nullptr) : Json(rulesText(run));
  head["ticks"] = run.ticks;
  head["shown"] = shown;
  const std::string stops = stopsEarly(run);
  head["warning"] = stops.empty() ? Json(nullptr) : Json(stops);
  head["left_out"] = leftOut(run, shown, budget, runs);
  head["priorities"] = run.priorities;
  head["context_switches"] = figures.contextSwitches;
  head["preemptions"] = figures.preemptions;
  head["idle_ticks"] = run.idleTicks;
  Json processes = Json::array();
  for (const ProcessRun& p : run.processes) {
    Json row = Json::array();
    for (const std::optional<std::int64_t>& value : figureRow(figuresOf(p))) {
      row.push_back(orNull(value));
    }
    row.push_back(p.priority);
    processes.push_back(std::move(row));
  }
  head["processes"] = std::move(processes);
  Json averages = Json::array();
  for (std::size_t c = column::kTurnaround; c < column::kCount; ++c) {
    averages.push_back(orNull(figures.average(c).value()));
  }
  head["averages"] = std::move(averages);
  head["ran_before_arrival"] = figures.ranBeforeArrival;
  // The object is left open for the bulk, written piece by piece.
  std::string text = safeJson(head);
  text.pop_back();
  out.write(text);

  out.write(",\"segments\":[");
  bool first = true;
  for (const Segment& s : run.segments) {
    if (s.start >= shown) break;
    if (!first) out.put(',');
    first = false;
    out.write(segmentEntry(s, shown));
  }
  out.write("],\"queues\":[");
  out.write(page.ticks.queuesBefore(shown));
  out.write("],\"events\":[");
  // A run shown whole tells its events up to its end (the last completions,
  // and the arrivals of processes that ran before arriving); one cut short
  // those of the ticks it shows.
  const bool whole = shown >= run.ticks;
  first = true;
  forEachEvent(run, [&](const Event& e) {
    if (!whole && e.tick >= shown) return;
    if (!first) out.put(',');
    first = false;
    out.write(eventEntry(run, e));
  });
  out.write("]}");
}

// The data the script reads: every run, and what the tables and the
// exercise need, as JSON.
void writeData(Output& out, const std::vector<PageRun>& runs, bool practice, std::size_t budget) {
  Json head;
  head["page"] = 1;
  head["practice"] = practice;
  head["columns"] = columnsJson();
  head["averages_heading"] = std::string(kAveragesHeading);
  head["priority_heading"] = std::string(kPriorityKey);
  head["tolerance"] = kAverageTolerance;
  if (runs.size() > 1) {
    bool same = true;
    for (const PageRun& r : runs) {
      const auto& a = r.named.run.processes;
      const auto& b = runs.front().named.run.processes;
      same =
          same && a.size() == b.size() &&
          std::equal(a.begin(), a.end(), b.begin(), [](const ProcessRun& x, const ProcessRun& y) {
            return x.arrival == y.arrival && x.burst == y.burst && x.priority == y.priority;
          });
    }
    head["same_workload"] = same;
  }
  std::string text = safeJson(head);
  text.pop_back();
  out.write(text);
  out.write(",\"runs\":[");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) out.put(',');
    writeRun(out, runs[i], practice, budget, runs.size());
  }
  out.write("]}");
}

// The page's title: the run's, or the runs'.
std::string pageTitle(const std::vector<PageRun>& runs, bool practice) {
  if (runs.size() > 1) return fmt::format("{} runs side by side", runs.size());
  const RunSummary& run = runs.front().named.run;
  return practice ? exerciseHeading(run) : runTitle(run);
}

}  // namespace

std::string pageRefusal(const std::vector<NamedRun>& runs) {
  for (const NamedRun& r : runs) {
    if (r.run.processes.size() > kPageProcesses) {
      return fmt::format("{} has {} processes; a page shows at most {}", r.name,
                         r.run.processes.size(), kPageProcesses);
    }
  }
  return {};
}

void renderPage(Output& out, const std::vector<PageRun>& runs, bool practice,
                std::size_t tickBytes) {
  // The script and the style are allowed by their hashes, not as any inline
  // code: should some input ever get past the escaping into the page, it
  // still could not run a script of its own. Nothing else may load at all.
  out.print(
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src "
      "'{}'; style-src '{}'; base-uri 'none'; form-action 'none'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>{}</title>\n"
      "<style>",
      page_assets::kScriptHash, page_assets::kStyleHash, markupEscaped(pageTitle(runs, practice)));
  out.write(page_assets::kStyle);
  out.write(
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<noscript><p>This page steps through the run with its script, which the browser is not "
      "running.</p></noscript>\n"
      "<script type=\"application/json\" id=\"page-data\">");
  writeData(out, runs, practice, tickBytes);
  out.write("</script>\n<script>");
  out.write(page_assets::kScript);
  out.write("</script>\n</body>\n</html>\n");
}

}  // namespace report
