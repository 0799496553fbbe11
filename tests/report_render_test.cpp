// The report's formats on small runs whose schedule is known, against
// reports checked by hand and kept under golden/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "metrics.h"
#include "render.h"
#include "report_support.h"
#include "trace_reader.h"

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
  report::renderCsv(csv, run);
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
    const Rendered out = renderAll(traceOf(known.records, known.srtf));
    expectGolden(std::string(known.name) + ".txt", out.text);
    expectGolden(std::string(known.name) + ".csv", out.csv);
    expectGolden(std::string(known.name) + ".json", out.json);
  }
}

TEST(ReportFormats, NegativeFiguresAreShownAsTheyAreAndMarked) {
  const Rendered out = renderAll(traceOf({{5, 2, 1}, {7, 1, 2}}));
  EXPECT_NE(out.csv.find("\n1,5,2,0,2,-3,-5,-5\n"), std::string::npos) << out.csv;
  EXPECT_NE(out.text.find("-5*"), std::string::npos);
  const auto json = nlohmann::json::parse(out.json);
  EXPECT_EQ(json["ran_before_arrival"], nlohmann::json::array({1, 2}));
  EXPECT_EQ(json["averages"]["waiting"], -5.0);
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
  const auto json = nlohmann::json::parse(out.json);
  EXPECT_FALSE(json["complete"]);
  EXPECT_EQ(json["ticks"], 3);
  EXPECT_TRUE(json["processes"][0]["completion"].is_null());
  EXPECT_EQ(json["averages"]["turnaround"], 1.0);
  EXPECT_NE(out.text.find("3 of 8 ticks"), std::string::npos);
  EXPECT_NE(out.text.find("Unfinished: P1 and P2."), std::string::npos);
}

TEST(ReportFormats, ARunOfNoProcessesIsAnEmptyReport) {
  const std::string trace = std::string(trace::kCountPrompt) + trace::kMenu + "\n" +
                            trace::kChoicePrompt + trace::kSrtfPrompt + trace::kListingHeader +
                            "\n\n";
  const Rendered out = renderAll(trace);
  EXPECT_EQ(out.csv, "id,arrival,burst,first_run,completion,turnaround,waiting,response\n");
  const auto json = nlohmann::json::parse(out.json);
  EXPECT_TRUE(json["complete"]);
  EXPECT_TRUE(json["processes"].empty());
  EXPECT_TRUE(json["averages"]["waiting"].is_null());
  EXPECT_NE(out.text.find("(no ticks)"), std::string::npos);
}

// "1 tick", "1 process": the singular wherever the report counts one.
TEST(ReportFormats, OneIsCountedInTheSingular) {
  const std::string whole = traceOf({{0, 1, 1}}, false);
  const std::string listed = whole.substr(0, whole.find(trace::kRunning));
  const std::string cutInListing = listed.substr(0, listed.rfind("\n\n"));
  struct Case {
    std::string trace;
    std::vector<std::string> inText;
    std::string inPicture;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {whole,
       {": 1 process, 1 tick\n", "Averages over the 1 finished process\n"},
       ": 1 process, 1 tick<",
       ""},
      {listed,
       {"0 of 1 tick (the trace stops early)", "The trace stops early: 0 of 1 tick seen."},
       "0 of 1 tick (the trace stops early)<",
       "the trace stops early: 0 of 1 tick seen"},
      {cutInListing,
       {},
       "",
       "the trace stops inside the listing, after 1 process: no tick was seen"},
  };
  for (const Case& c : cases) {
    report::TraceReader reader;
    reader.feed(c.trace);
    const report::RunSummary run = reader.finish();
    const Rendered out = renderAll(c.trace);
    for (const std::string& part : c.inText)
      EXPECT_NE(out.text.find(part), std::string::npos) << out.text;
    EXPECT_NE(out.svg.find(c.inPicture), std::string::npos) << c.inPicture;
    EXPECT_EQ(report::stopsEarlyWarning(run), c.warning);
  }
}

// Every line of the text report fits the width, however long the run.
TEST(ReportFormats, GanttChartAndTimelineFoldToTheWidth) {
  std::vector<Values> records;
  for (int i = 0; i < 60; ++i) records.emplace_back(i % 9, 1 + i % 15, i + 1);
  const std::string trace = traceOf(records);
  for (int width : {20, 37, 80, 200}) {
    const Rendered out = renderAll(trace, width);
    std::istringstream lines(out.text.substr(0, out.text.find("\nProcesses\n")));
    std::string line;
    while (std::getline(lines, line)) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(std::max(width, 80))) << line;
      if (line.rfind("+-", 0) == 0 || line.rfind("| P", 0) == 0) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(width)) << line;
      }
    }
  }
}

TEST(ReportFormats, SvgIsWellFormedWithABarPerSegment) {
  for (const Known& known : knownRuns()) {
    const std::string trace = traceOf(known.records, known.srtf);
    report::TraceReader reader;
    reader.feed(trace);
    const report::RunSummary run = reader.finish();
    const Rendered out = renderAll(trace);
    std::size_t bars = 0;
    for (std::size_t at = out.svg.find("<title>"); at != std::string::npos;
         at = out.svg.find("<title>", at + 1)) {
      ++bars;
    }
    EXPECT_EQ(bars, run.segments.size()) << known.name;
    const std::string path = scratchPath(std::string(known.name) + ".svg");
    writeFile(path, out.svg);
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << known.name;
    std::remove(path.c_str());
  }
}

}  // namespace

// What the picture must show at any size, read back from the SVG text.
namespace svg {

struct Element {
  std::map<std::string, std::string> attributes;
  std::string text;  // up to the next tag; for a bar, the text of its <title>
  double number(const std::string& name) const { return std::stod(attributes.at(name)); }
};

// Every element that begins with `start`, such as `<text class="tick"`.
std::vector<Element> elements(const std::string& svg, const std::string& start) {
  std::vector<Element> out;
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    const std::size_t end = svg.find('>', at);
    const std::string tag = svg.substr(at, end - at);
    Element e;
    for (std::size_t q = tag.find("=\""); q != std::string::npos; q = tag.find("=\"", q + 2)) {
      const std::size_t nameStart = tag.rfind(' ', q) + 1;
      e.attributes[tag.substr(nameStart, q - nameStart)] =
          tag.substr(q + 2, tag.find('"', q + 2) - q - 2);
    }
    std::size_t textStart = end + 1;
    if (svg.compare(textStart, 7, "<title>") == 0) textStart += 7;
    e.text = svg.substr(textStart, svg.find('<', textStart) - textStart);
    out.push_back(e);
  }
  return out;
}

// A run made directly, without a trace: `count` processes of `burst` ticks
// each, run one after the other.
report::RunSummary runOf(int count, int burst) {
  report::RunSummary run;
  for (int id = 1; id <= count; ++id) {
    const std::int64_t start = std::int64_t{id - 1} * burst;
    run.processes.push_back({id, id % 9, burst, 0, start, start + burst});
    run.segments.push_back({id, start, start + burst});
  }
  run.ticks = std::int64_t{count} * burst;
  run.expectedTicks = run.ticks;
  return run;
}

std::string draw(const report::RunSummary& run) {
  report::Output out;
  report::renderSvg(out, run, report::computeFigures(run));
  return out.text();
}

}  // namespace svg

TEST(SvgPicture, EveryRowLabelledEveryBarWithItsTicksAndTheLastTickNumbered) {
  std::vector<std::pair<std::string, report::RunSummary>> runs;
  for (const Known& known : knownRuns()) {
    report::TraceReader reader;
    reader.feed(traceOf(known.records, known.srtf));
    runs.emplace_back(known.name, reader.finish());
  }
  for (const auto& [count, burst] : {std::pair{1, 1}, {1, 2}, {50, 6}, {51, 2}, {300, 7}}) {
    runs.emplace_back(std::to_string(count) + " x " + std::to_string(burst),
                      svg::runOf(count, burst));
  }
  for (const auto& [name, run] : runs) {
    SCOPED_TRACE(name);
    const std::string picture = svg::draw(run);

    // A label a row, in id order, the rows at least a line of 12 px text apart.
    const auto labels = svg::elements(picture, "<text class=\"label\"");
    ASSERT_EQ(labels.size(), run.processes.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i].text, "P" + std::to_string(i + 1));
      if (i > 0) {
        EXPECT_GE(labels[i].number("y") - labels[i - 1].number("y"), 14.0);
      }
    }

    const auto bars = svg::elements(picture, "<rect class=\"run\"");
    ASSERT_EQ(bars.size(), run.segments.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
      const report::Segment& s = run.segments[i];
      EXPECT_EQ(bars[i].text, fmt::format("P{} runs from tick {} to {}", s.id, s.start, s.end));
    }

    // The numbers under the axis: 0 first, the last tick last, none touching.
    std::vector<svg::Element> ticks;
    double axisY = 0;
    for (const auto& e : svg::elements(picture, "<text class=\"tick\"")) {
      if (e.text == "tick") continue;  // the axis's name
      if (e.number("y") > axisY) ticks.clear();
      axisY = std::max(axisY, e.number("y"));
      if (e.number("y") == axisY) ticks.push_back(e);
    }
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().text, "0");
    EXPECT_EQ(ticks.back().text, std::to_string(run.ticks));
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      EXPECT_GE(ticks[i].number("x") - ticks[i - 1].number("x"), 40.0) << ticks[i].text;
    }

    // The figures stand beside the rows of a small run only.
    const bool table = picture.find("<text class=\"head\"") != std::string::npos;
    EXPECT_EQ(table, !run.processes.empty() && run.processes.size() <= 50);
  }
}

TEST(SvgPicture, NeighboursHaveClearlyDifferentColours) {
  const std::string picture = svg::draw(svg::runOf(300, 1));
  const auto bars = svg::elements(picture, "<rect class=\"run\"");
  ASSERT_EQ(bars.size(), 300u);
  const auto rgb = [](const std::string& hex) {
    return std::array<int, 3>{std::stoi(hex.substr(1, 2), nullptr, 16),
                              std::stoi(hex.substr(3, 2), nullptr, 16),
                              std::stoi(hex.substr(5, 2), nullptr, 16)};
  };
  for (std::size_t i = 1; i < bars.size(); ++i) {
    const auto a = rgb(bars[i - 1].attributes.at("fill"));
    const auto b = rgb(bars[i].attributes.at("fill"));
    double distance = 0;
    for (std::size_t k = 0; k < 3; ++k) distance += std::pow(a[k] - b[k], 2);
    EXPECT_GE(std::sqrt(distance), 100.0) << "P" << i << " and P" << i + 1;
  }
}
