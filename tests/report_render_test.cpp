// The report's formats on small runs whose schedule is known, against
// reports checked by hand and kept under golden/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "json_doc.h"
#include "metrics.h"
#include "render.h"
#include "scratch_files.h"
#include "trace_reader.h"
#include "write_run.h"

namespace {

struct Known {
  const char* name;
  std::vector<Values> records;
  bool srtf;
};

const std::vector<Known>& knownRuns() {
  static const std::vector<Known> runs = {
      // Process 3 arrives with the least work and takes over; a preemption.
      {"worked", {{2, 3, 1}, {0, 4, 2}, {1, 1, 3}}, true},
      // Equal keys: the order of ties decides who runs.
      {"ties", {{0, 2, 1}, {0, 2, 2}, {0, 2, 3}}, true},
      // Nothing has arrived at tick 0, so process 1 runs early: negative figures.
      {"early", {{5, 2, 1}, {7, 1, 2}}, true},
      {"sjf", {{0, 3, 1}, {0, 1, 2}, {0, 2, 3}}, false},
  };
  return runs;
}

struct Rendered {
  std::string text;
  std::string csv;
  std::string json;
  std::string svg;
};

Rendered renderAll(const std::string& trace, int width = 80, bool timeline = true) {
  report::TraceReader reader;
  reader.feed(trace);
  const report::RunSummary run = reader.finish();
  const report::Figures figures = report::computeFigures(run);
  Rendered out;
  report::Output text;
  report::renderText(text, run, figures, {width, timeline});
  out.text = text.text();
  report::Output csv;
  report::renderCsv(csv, figures);
  out.csv = csv.text();
  report::Output json;
  report::renderJson(json, run, figures);
  out.json = json.text();
  report::Output svg;
  report::renderSvg(svg, run, figures);
  out.svg = svg.text();
  return out;
}

// Compares with the kept report; SCHEDULER_UPDATE_GOLDEN=1 writes it anew.
void expectGolden(const std::string& file, const std::string& actual) {
  const std::string path = std::string(GOLDEN_DIR) + "/" + file;
  if (std::getenv("SCHEDULER_UPDATE_GOLDEN") != nullptr) writeFile(path, actual);
  EXPECT_EQ(actual, readFile(path)) << "golden file " << path;
}

TEST(ReportFormats, KnownRunsMatchTheirCheckedReports) {
  for (const Known& known : knownRuns()) {
    SCOPED_TRACE(known.name);
    const Rendered out = renderAll(traceOf(known.records, promptLines(known.srtf)));
    expectGolden(std::string(known.name) + ".txt", out.text);
    expectGolden(std::string(known.name) + ".csv", out.csv);
    expectGolden(std::string(known.name) + ".json", out.json);
  }
}

TEST(ReportFormats, NegativeFiguresAreShownAsTheyAreAndMarked) {
  const Rendered out = renderAll(traceOf({{5, 2, 1}, {7, 1, 2}}));
  EXPECT_NE(out.csv.find("\n1,5,2,0,2,-3,-5,-5\n"), std::string::npos) << out.csv;
  EXPECT_NE(out.text.find("-5*"), std::string::npos);
  const JsonDoc json(out.json);
  EXPECT_EQ(json["/ran_before_arrival"], "[1,2]");
  EXPECT_EQ(json["/averages/waiting"], "-5.0");
}

TEST(ReportFormats, ACutTraceLeavesUnknownFiguresEmpty) {
  const std::string trace = traceOf({{2, 3, 1}, {0, 4, 2}, {1, 1, 3}});
  // The first three ticks only.
  std::size_t cut = 0;
  for (int i = 0; i < 4; ++i) cut = trace.find("Running Process:", cut + 1);
  const Rendered out = renderAll(trace.substr(0, cut));
  EXPECT_EQ(out.csv,
            "id,arrival,burst,first_run,completion,turnaround,waiting,response\n"
            "1,2,3,2,,,,0\n2,0,4,0,,,,0\n3,1,1,1,2,1,0,0\n");
  const JsonDoc json(out.json);
  EXPECT_EQ(json["/complete"], "false");
  EXPECT_EQ(json["/ticks"], "3");
  EXPECT_EQ(json["/processes/0/completion"], "null");
  EXPECT_EQ(json["/averages/turnaround"], "1.0");
  EXPECT_NE(out.text.find("3 of 8 ticks"), std::string::npos);
  EXPECT_NE(out.text.find("Unfinished: P1 and P2."), std::string::npos);
}

struct Told {
  const char* name;
  std::string trace;
  const char* title;     // of the text report
  const char* svgTitle;  // of the picture
  const char* stops;     // the warning; "" for a whole trace
};

// The text, the picture, the JSON (and the command's warning, see its tests)
// tell a run and how far its trace goes in the same words.
TEST(ReportFormats, EveryFormatTellsHowFarTheTraceGoes) {
  const std::string worked = traceOf({{2, 3, 1}, {0, 4, 2}, {1, 1, 3}});
  std::size_t fourthTick = 0;
  for (int i = 0; i < 4; ++i) fourthTick = worked.find("Running Process:", fourthTick + 1);
  const std::size_t listing = worked.find("Given");
  const std::vector<Told> cases = {
      {"one tick", traceOf({{0, 1, 1}}, {trace::kHeadingSjf}),
       "SJF (shortest job first): 1 process, 1 tick", "SJF: 1 process, 1 tick", ""},
      {"cut in the ticks", worked.substr(0, fourthTick),
       "SRTF (shortest remaining time first): 3 processes, 3 of 8 ticks (the trace stops early)",
       "SRTF: 3 processes, 3 of 8 ticks (the trace stops early)",
       "the trace stops early: 3 of 8 ticks seen"},
      {"cut in the listing", worked.substr(listing, worked.find("0 4 2") - listing),
       "Policy unknown (the trace starts at the listing): 1 process, the trace stops inside the "
       "listing",
       "Policy unknown: 1 process, the trace stops inside the listing",
       "the trace stops inside the listing, after 1 process: no tick was seen"},
  };
  for (const Told& c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered out = renderAll(c.trace);
    EXPECT_EQ(out.text.substr(0, out.text.find('\n')), c.title);
    EXPECT_NE(out.svg.find(std::string(">") + c.svgTitle + "</text>"), std::string::npos);
    const JsonDoc json(out.json);
    std::string sentence = c.stops;
    if (sentence.empty()) {
      EXPECT_EQ(json["/stops_early"], "null");
      EXPECT_EQ(out.text.find("The trace stops"), std::string::npos);
      continue;
    }
    EXPECT_EQ(json["/stops_early"], "\"" + std::string(c.stops) + "\"");
    sentence[0] = 'T';
    EXPECT_NE(out.text.find("\n" + sentence + ".\n"), std::string::npos) << out.text;
  }
}

TEST(ReportFormats, ARunOfNoProcessesIsAnEmptyReport) {
  const Rendered out = renderAll(traceOf({}));
  EXPECT_EQ(out.csv, "id,arrival,burst,first_run,completion,turnaround,waiting,response\n");
  const JsonDoc json(out.json);
  EXPECT_EQ(json["/complete"], "true");
  EXPECT_EQ(json["/processes"], "[]");
  EXPECT_EQ(json["/averages/waiting"], "null");
  EXPECT_NE(out.text.find("(no ticks)"), std::string::npos);
}

// The lines of `text` after the line `after` up to the line `until`.
std::vector<std::string> linesBetween(const std::string& text, const std::string& after,
                                      const std::string& until) {
  const std::size_t from = text.find("\n" + after + "\n");
  const std::size_t to = text.find("\n" + until + "\n", from);
  EXPECT_NE(to, std::string::npos) << after;
  std::istringstream in(text.substr(from + after.size() + 2, to - from - after.size() - 2));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The chart and the timeline fold to the width they are given, and use it:
// their longest line falls short of it by less than one step of either.
TEST(ReportFormats, GanttChartAndTimelineFoldToTheWidth) {
  std::vector<Values> records;
  for (int i = 0; i < 60; ++i) records.emplace_back(i % 9, 1 + i % 15, i + 1);
  const std::string trace = traceOf(records);
  for (int width : {20, 37, 80, 200}) {
    const std::string text = renderAll(trace, width).text;
    const std::vector<std::pair<const char*, std::vector<std::string>>> parts = {
        {"chart", linesBetween(text, "Gantt chart",
                               "Timeline (# running, . waiting: arrived and "
                               "in the ready queue,")},
        {"timeline",
         linesBetween(text, "blank: not there, before its arrival or after it finished)",
                      "Processes")}};
    for (const auto& [part, lines] : parts) {
      std::size_t longest = 0;
      for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(width)) << part << ": " << line;
        longest = std::max(longest, line.size());
      }
      EXPECT_GT(longest + 10, static_cast<std::size_t>(width)) << part << " at width " << width;
    }
  }
}

// One element of an SVG: its opening tag, and the text up to the next tag.
struct Element {
  std::string tag;
  std::string text;

  // The value of attribute `name`, "" when there is none.
  std::string attribute(const std::string& name) const {
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return "";
    const std::size_t from = at + name.size() + 3;
    return tag.substr(from, tag.find('"', from) - from);
  }
  double number(const std::string& name) const {
    const std::string value = attribute(name);
    EXPECT_NE(value, "") << name << " in " << tag;
    return std::strtod(value.c_str(), nullptr);
  }
};

// The elements `<tag ...>` of `svg` whose class is `cls` ("" for none), in
// order.
std::vector<Element> elements(const std::string& svg, const std::string& tag,
                              const std::string& cls) {
  std::vector<Element> out;
  for (std::size_t at = svg.find("<" + tag + " "); at != std::string::npos;
       at = svg.find("<" + tag + " ", at + 1)) {
    const std::size_t close = svg.find('>', at);
    Element e{svg.substr(at, close + 1 - at),
              svg.substr(close + 1, svg.find('<', close) - close - 1)};
    if (e.attribute("class") == cls) out.push_back(e);
  }
  return out;
}

// Where the picture puts ticks and rows, read from its own axis and labels.
struct Geometry {
  double x0 = 0;            // of tick 0
  double perTick = 0;       // pixels
  std::map<int, double> y;  // of each process's label, the middle of its row

  double x(std::int64_t tick) const { return x0 + static_cast<double>(tick) * perTick; }
};

Geometry geometryOf(const std::string& svg) {
  Geometry g;
  const std::vector<Element> ticks = elements(svg, "text", "tick");
  EXPECT_GE(ticks.size(), 3u);  // two numbered ticks and the axis's name
  if (ticks.size() < 3) return g;
  g.x0 = ticks[0].number("x");
  g.perTick = (ticks[1].number("x") - g.x0) / std::stod(ticks[1].text);
  for (const Element& label : elements(svg, "text", "label")) {
    g.y[std::stoi(label.text.substr(1))] = label.number("y");
  }
  return g;
}

// Whether a bar spans ticks [from, to) and lies across the middle of the row.
void expectBar(const Element& bar, const Geometry& g, std::int64_t from, std::int64_t to,
               double row) {
  EXPECT_NEAR(bar.number("x"), g.x(from), 0.01);
  EXPECT_NEAR(bar.number("width"), g.x(to) - g.x(from), 0.01);
  EXPECT_LE(bar.number("y"), row);
  EXPECT_GE(bar.number("y") + bar.number("height"), row);
}

// A row per process in id order, a bar per run segment at its ticks, and the
// time each process spent in the run, from its arrival, as a pale bar.
TEST(ReportFormats, SvgDrawsEachProcessAndSegmentAtItsTicks) {
  std::vector<Known> runs = knownRuns();
  // Cut after three ticks: the unfinished stay in the picture to its end.
  runs.push_back({"cut", {{2, 3, 1}, {0, 4, 2}, {1, 1, 3}}, true});
  for (const Known& known : runs) {
    SCOPED_TRACE(known.name);
    std::string trace = traceOf(known.records, promptLines(known.srtf));
    if (known.name == std::string("cut")) {
      std::size_t cut = 0;
      for (int i = 0; i < 4; ++i) cut = trace.find("Running Process:", cut + 1);
      trace.resize(cut);
    }
    report::TraceReader reader;
    reader.feed(trace);
    const report::RunSummary run = reader.finish();
    const std::string svg = renderAll(trace).svg;
    const Geometry g = geometryOf(svg);

    ASSERT_EQ(g.y.size(), run.processes.size());
    for (std::size_t i = 1; i < run.processes.size(); ++i) {
      EXPECT_LT(g.y.at(static_cast<int>(i)), g.y.at(static_cast<int>(i + 1)));
    }

    const std::vector<Element> bars = elements(svg, "rect", "");
    std::vector<Element> segments;
    for (const Element& bar : bars) {
      if (!bar.attribute("fill").empty() && bar.attribute("fill") != "white") {
        segments.push_back(bar);
      }
    }
    ASSERT_EQ(segments.size(), run.segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const report::Segment& s = run.segments[i];
      SCOPED_TRACE("segment " + std::to_string(i));
      expectBar(segments[i], g, s.start, s.end, g.y.at(s.id));
    }

    std::vector<Element> waits = elements(svg, "rect", "wait");
    for (const report::ProcessRun& p : run.processes) {
      SCOPED_TRACE("process " + std::to_string(p.id));
      const std::int64_t from = std::min<std::int64_t>(p.arrival, run.ticks);
      const std::int64_t to = p.completion >= 0 ? p.completion : run.ticks;
      const double row = g.y.at(p.id);
      const auto wait = std::find_if(waits.begin(), waits.end(), [row](const Element& e) {
        return e.number("y") <= row && e.number("y") + e.number("height") >= row;
      });
      if (to <= from) {
        EXPECT_EQ(wait, waits.end()) << "no wait drawn";
        continue;
      }
      ASSERT_NE(wait, waits.end());
      expectBar(*wait, g, from, to, row);
      waits.erase(wait);
    }
    EXPECT_TRUE(waits.empty()) << "a wait on no process's row";
  }
  expectGolden("worked.svg", renderAll(traceOf(knownRuns()[0].records)).svg);
}

TEST(ReportFormats, SvgIsWellFormed) {
  const std::string xmllint = XMLLINT;
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed: the SVG's form goes unchecked";
  for (const Known& known : knownRuns()) {
    const std::string path = scratchPath(std::string(known.name) + ".svg");
    writeFile(path, renderAll(traceOf(known.records, promptLines(known.srtf))).svg);
    EXPECT_EQ(std::system(("'" + xmllint + "' --noout '" + path + "'").c_str()), 0) << known.name;
    std::remove(path.c_str());
  }
}

}  // namespace
