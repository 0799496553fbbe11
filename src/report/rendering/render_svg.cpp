#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "markup.h"
#include "render.h"
#include "run_wording.h"

namespace report {

namespace {

// Sizes in pixels. Rows never get thinner than their labels need, so a large
// run makes a tall picture. Ticks get narrower as a run gets longer, down to
// a pixel, and narrower still only past kMaxPlotWidth.
constexpr double kFontSize = 12;
constexpr double kCharWidth = 7.5;    // at least that of any letter or digit at kFontSize
constexpr double kTitleScale = 1.45;  // the title's bold 16 px to kFontSize
constexpr double kMargin = 16;
constexpr double kTop = 84;     // title, legend, and the numbers or headings above the rows
constexpr double kBottom = 62;  // tick numbers, the axis's name, the averages
constexpr double kMaxRow = 28;
constexpr double kMinRow = 18;       // a label and a little room above and below it
constexpr double kRowsHeight = 720;  // shared by the rows until they reach kMinRow
constexpr double kPlotWidth = 1000;  // shared by the ticks until they reach kMinTick
constexpr double kMaxTick = 40;
constexpr double kMinTick = 1;
constexpr double kMaxPlotWidth = 20000;
constexpr double kMinLabelGap = 48;        // between tick numbers on the axis
constexpr double kTallPlot = 600;          // taller plots get tick numbers above them too
constexpr std::size_t kMaxTableRows = 50;  // the figures go beside runs of up to so many
constexpr double kColumnGap = 14;

// A colour of its own for each process: hues a golden angle apart, so that
// no two near ids come close, and lightness alternating from one id to the
// next, so that neighbours differ even where hues meet again.
std::string colour(int id) {
  const double hue = std::fmod(static_cast<double>(id) * 137.508, 360.0) / 60.0;
  const double saturation = 0.65;
  const double lightness = id % 2 == 0 ? 0.62 : 0.42;
  const double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
  const double x = chroma * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
  double r = 0;
  double g = 0;
  double b = 0;
  switch (static_cast<int>(hue)) {
    case 0:
      r = chroma, g = x;
      break;
    case 1:
      r = x, g = chroma;
      break;
    case 2:
      g = chroma, b = x;
      break;
    case 3:
      g = x, b = chroma;
      break;
    case 4:
      r = x, b = chroma;
      break;
    default:
      r = chroma, b = x;
  }
  const double m = lightness - chroma / 2;
  const auto byte = [m](double v) { return static_cast<int>(std::lround((v + m) * 255)); };
  return fmt::format("#{:02x}{:02x}{:02x}", byte(r), byte(g), byte(b));
}

// The step between numbered ticks: 1, 2 or 5 times a power of ten, the
// smallest that leaves room for the numbers.
std::int64_t axisStep(double pixelsPerTick) {
  for (std::int64_t scale = 1;; scale *= 10) {
    for (const std::int64_t m : {1, 2, 5}) {
      if (static_cast<double>(m * scale) * pixelsPerTick >= kMinLabelGap) return m * scale;
    }
  }
}

double textWidth(std::size_t characters) { return static_cast<double>(characters) * kCharWidth; }

// Where everything goes.
struct Layout {
  double left = 0;  // tick 0, right of the row labels
  double tickWidth = 0;
  double rowHeight = 0;
  double plotWidth = 0;
  double plotHeight = 0;
  bool table = false;
  // Where each column's figures end, from column::kArrival on: the table has
  // no column of ids, which label the rows.
  std::array<double, column::kCount> columnRight{};
  double width = 0;
  double height = 0;

  double x(std::int64_t tick) const { return left + static_cast<double>(tick) * tickWidth; }
  double y(std::size_t row) const { return kTop + static_cast<double>(row) * rowHeight; }
  double bottom() const { return kTop + plotHeight; }
  // The baseline that centres a line of text on a row.
  double rowText(std::size_t row) const { return y(row) + rowHeight / 2 + kFontSize * 0.35; }
};

// `headingsWidth` is what the title and the legend need.
Layout layOut(const RunSummary& run, bool anyMarked, double headingsWidth) {
  Layout l;
  const std::size_t rows = std::max<std::size_t>(run.processes.size(), 1);
  const auto ticks = static_cast<double>(std::max<std::int64_t>(run.ticks, 1));
  int widestId = 0;
  for (const ProcessRun& p : run.processes) widestId = std::max(widestId, p.id);
  l.left = kMargin + textWidth(label(widestId).size()) + 8;
  l.tickWidth = std::clamp(kPlotWidth / ticks, kMinTick, kMaxTick);
  l.tickWidth = std::min(l.tickWidth, kMaxPlotWidth / ticks);
  l.rowHeight = std::clamp(kRowsHeight / static_cast<double>(rows), kMinRow, kMaxRow);
  l.plotWidth = ticks * l.tickWidth;
  l.plotHeight = static_cast<double>(rows) * l.rowHeight;
  // The last tick's number may stand out past the plot.
  double right = l.left + l.plotWidth + textWidth(std::to_string(run.ticks).size()) / 2;
  l.table = !run.processes.empty() && run.processes.size() <= kMaxTableRows;
  if (l.table) {
    std::array<std::size_t, column::kCount> characters{};
    for (std::size_t c = column::kArrival; c < column::kCount; ++c) {
      characters[c] = kColumns[c].heading.size();
    }
    for (const ProcessRun& p : run.processes) {
      const auto figures = figureRow(figuresOf(p));
      for (std::size_t c = column::kArrival; c < column::kCount; ++c) {
        const std::size_t size = figures[c] ? std::to_string(*figures[c]).size() : 1;
        characters[c] = std::max(characters[c], size + (anyMarked ? 1 : 0));
      }
    }
    right += kColumnGap;
    for (std::size_t c = column::kArrival; c < column::kCount; ++c) {
      right += kColumnGap + textWidth(characters[c]);
      l.columnRight[c] = right;
    }
  }
  l.width = std::ceil(std::max(right, headingsWidth) + kMargin);
  l.height = std::ceil(kTop + l.plotHeight + kBottom);
  return l;
}

void rect(Output& out, std::string_view cls, double x, double y, double width, double height) {
  out.print(R"(<rect class="{}" x="{:.2f}" y="{:.2f}" width="{:.2f}" height="{:.2f}"/>)"
            "\n",
            cls, x, y, width, height);
}

void text(Output& out, std::string_view cls, double x, double y, std::string_view content) {
  out.print(R"(<text class="{}" x="{:.2f}" y="{:.2f}">{}</text>)"
            "\n",
            cls, x, y, content);
}

// Tick numbers along the plot at `y`: every step from 0, and the last tick,
// for which the number before it makes way when the two would touch.
void tickNumbers(Output& out, const Layout& l, std::int64_t ticks, double y) {
  const std::int64_t step = axisStep(l.tickWidth);
  for (std::int64_t t = 0; t < ticks; t += step) {
    if (t > 0 && l.x(ticks) - l.x(t) < kMinLabelGap) break;
    text(out, "tick", l.x(t), y, std::to_string(t));
  }
  text(out, "tick", l.x(ticks), y, std::to_string(ticks));
}

void axis(Output& out, const Layout& l, std::int64_t ticks) {
  const std::int64_t step = axisStep(l.tickWidth);
  for (std::int64_t t = step; t < ticks; t += step) {
    out.print(R"(<line class="grid" x1="{0:.2f}" y1="{1:.2f}" x2="{0:.2f}" y2="{2:.2f}"/>)"
              "\n",
              l.x(t), kTop, l.bottom());
  }
  out.print(R"(<line class="axis" x1="{0:.2f}" y1="{1:.2f}" x2="{2:.2f}" y2="{1:.2f}"/>)"
            "\n",
            l.left, l.bottom(), l.x(ticks));
  tickNumbers(out, l, ticks, l.bottom() + 18);
  if (l.plotHeight > kTallPlot) tickNumbers(out, l, ticks, kTop - 8);
  text(out, "tick", l.left + l.plotWidth / 2, l.bottom() + 36, "tick");
}

// The figures beside the rows, their headings above and the averages below.
void table(Output& out, const Layout& l, const RunSummary& run, const Figures& figures) {
  const bool anyMarked = !figures.ranBeforeArrival.empty();
  for (std::size_t c = column::kArrival; c < column::kCount; ++c) {
    text(out, "head", l.columnRight[c], kTop - 8, kColumns[c].heading);
  }
  for (std::size_t i = 0; i < run.processes.size(); ++i) {
    const ProcessFigures f = figuresOf(run.processes[i]);
    const auto values = figureRow(f);
    for (std::size_t c = column::kArrival; c < column::kCount; ++c) {
      std::string cell = values[c] ? std::to_string(*values[c]) : "-";
      if (anyMarked) {
        cell += f.ranBeforeArrival && values[c] && c >= column::kTurnaround ? '*' : ' ';
      }
      text(out, "figure", l.columnRight[c], l.rowText(i), cell);
    }
  }
  const double below = l.bottom() + 18;
  const double tableLeft =
      l.columnRight[column::kArrival] - textWidth(kColumns[column::kArrival].heading.size());
  text(out, "note", tableLeft, below, kAveragesHeading);
  for (std::size_t c = column::kTurnaround; c < column::kCount; ++c) {
    const std::optional<double> value = figures.average(c).value();
    text(out, "figure", l.columnRight[c], below,
         value ? fmt::format("{:.2f}{}", *value, anyMarked ? " " : "") : "-");
  }
  if (anyMarked) {
    text(out, "note", tableLeft, below + 18,
         "* ran before arriving: negative figures, as they are");
  }
}

// The XML declaration, the svg element, the style and the white ground.
void preamble(Output& out, double width, double height) {
  out.print(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0:.0f}\" height=\"{1:.0f}\" "
      "viewBox=\"0 0 {0:.0f} {1:.0f}\">\n",
      width, height);
  out.write(
      "<style>\n"
      "  text { font-family: sans-serif; font-size: 12px; fill: #222; }\n"
      "  .title { font-size: 16px; font-weight: bold; }\n"
      "  .legend, .note { fill: #555; }\n"
      "  .label, .figure, .head { text-anchor: end; }\n"
      "  .head { font-weight: bold; }\n"
      "  .tick { text-anchor: middle; }\n"
      "  .stripe { fill: #eef1f4; }\n"
      "  .wait { fill: #8e99a6; }\n"
      "  .grid { stroke: #d5d9de; stroke-width: 1; }\n"
      "  .axis { stroke: #333; stroke-width: 1; }\n"
      "</style>\n"
      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
}

}  // namespace

void renderSvg(Output& out, const RunSummary& run, const Figures& figures) {
  const std::string title = runTitle(run, Naming::kShort);
  const std::string legend =
      fmt::format("has arrived and waits.   Context switches: {}, preemptions: {}.",
                  figures.contextSwitches, figures.preemptions);
  // The key's marks take the first kKeyWidth pixels of the legend's line.
  constexpr double kKeyWidth = 98;
  const double headingsWidth = kMargin + std::max(textWidth(title.size()) * kTitleScale,
                                                  kKeyWidth + textWidth(legend.size()));
  const Layout l = layOut(run, !figures.ranBeforeArrival.empty(), headingsWidth);
  preamble(out, l.width, l.height);
  text(out, "title", kMargin, 26, markupEscaped(title));
  // The key: a bar as the runs are drawn, a line as the waits are.
  out.print(R"(<rect x="{:.2f}" y="38" width="22" height="12" fill="{}"/>)"
            "\n",
            kMargin, colour(1));
  text(out, "legend", kMargin + 28, 48, "runs");
  rect(out, "wait", kMargin + 70, 42, 22, 4);
  text(out, "legend", kMargin + kKeyWidth, 48, legend);

  // Rows: a stripe on every other one, across the figures too; then the
  // time each process waited, between its arrival and its completion.
  const double rowsRight = l.table ? l.columnRight.back() + 4 : l.left + l.plotWidth;
  for (std::size_t i = 1; i < run.processes.size(); i += 2) {
    rect(out, "stripe", l.left, l.y(i), rowsRight - l.left, l.rowHeight);
  }
  const double waitHeight = std::max(3.0, l.rowHeight * 0.22);
  for (std::size_t i = 0; i < run.processes.size(); ++i) {
    const ProcessRun& p = run.processes[i];
    const std::int64_t from = std::min<std::int64_t>(p.arrival, run.ticks);
    const std::int64_t to = p.completion >= 0 ? p.completion : run.ticks;
    if (to > from) {
      rect(out, "wait", l.x(from), l.y(i) + (l.rowHeight - waitHeight) / 2, l.x(to) - l.x(from),
           waitHeight);
    }
  }
  axis(out, l, run.ticks);
  for (std::size_t i = 0; i < run.processes.size(); ++i) {
    text(out, "label", l.left - 8, l.rowText(i), label(run.processes[i].id));
  }
  if (l.table) table(out, l, run, figures);

  const double gap = std::round(l.rowHeight * 0.12);
  for (const Segment& s : run.segments) {
    if (s.id == Segment::kIdle) {
      // Idle ticks shade the whole height of the chart: no row runs.
      out.print(R"(<rect class="idle" x="{:.2f}" y="{:.2f}" width="{:.2f}" height="{:.2f}" )"
                R"(fill="#d0d4d9" fill-opacity="0.6">)"
                "<title>idle from tick {} to {}</title></rect>\n",
                l.x(s.start), l.y(0), l.x(s.end) - l.x(s.start), l.bottom() - l.y(0), s.start,
                s.end);
      continue;
    }
    const auto row = static_cast<std::size_t>(s.id - 1);
    out.print(R"(<rect class="run" x="{:.2f}" y="{:.2f}" width="{:.2f}" height="{:.2f}" fill="{}">)"
              "<title>{} runs from tick {} to {}</title></rect>\n",
              l.x(s.start), l.y(row) + gap, l.x(s.end) - l.x(s.start), l.rowHeight - 2 * gap,
              colour(s.id), label(s.id), s.start, s.end);
  }
  out.write("</svg>\n");
}

void renderSvgBlank(Output& out, const RunSummary& run, std::string_view heading) {
  // Ticks wide enough to shade by hand, and each numbered when its number
  // fits (a number of up to four digits).
  constexpr double kMinDrawnTick = 12;
  constexpr double kNumberedTick = 30;
  constexpr std::int64_t kRounding = 5;
  const std::int64_t span = std::max<std::int64_t>(
      (std::max(run.ticks, run.expectedTicks) + kRounding - 1) / kRounding * kRounding, kRounding);
  std::string title(heading);
  if (title.empty()) {
    const std::string named = runTitle(run, Naming::kShort);
    title = fmt::format(
        "Gantt chart to draw: {}, {}", named.substr(0, named.find(':')),
        counted(static_cast<std::int64_t>(run.processes.size()), "process", "processes"));
  }
  const std::string legend =
      "Shade the ticks each process runs in its row; ticks are numbered from 0.";
  int widestId = 0;
  for (const ProcessRun& p : run.processes) widestId = std::max(widestId, p.id);
  Layout l;
  l.left = kMargin + textWidth(label(widestId).size()) + 8;
  l.tickWidth = std::clamp(kPlotWidth / static_cast<double>(span), kMinDrawnTick, kMaxTick);
  const std::size_t rows = std::max<std::size_t>(run.processes.size(), 1);
  l.rowHeight = std::clamp(kRowsHeight / static_cast<double>(rows), kMinRow, kMaxRow);
  l.plotWidth = static_cast<double>(span) * l.tickWidth;
  l.plotHeight = static_cast<double>(rows) * l.rowHeight;
  const double right = l.left + l.plotWidth + textWidth(std::to_string(span).size()) / 2;
  l.width = std::ceil(std::max({right, kMargin + textWidth(title.size()) * kTitleScale,
                                kMargin + textWidth(legend.size())}) +
                      kMargin);
  l.height = std::ceil(kTop + l.plotHeight + kBottom);

  preamble(out, l.width, l.height);
  text(out, "title", kMargin, 26, markupEscaped(title));
  text(out, "legend", kMargin, 48, legend);
  for (std::size_t i = 1; i < run.processes.size(); i += 2) {
    rect(out, "stripe", l.left, l.y(i), l.plotWidth, l.rowHeight);
  }
  // A line between every two ticks, and one under every row.
  for (std::int64_t t = 0; t <= span; ++t) {
    out.print(R"(<line class="grid" x1="{0:.2f}" y1="{1:.2f}" x2="{0:.2f}" y2="{2:.2f}"/>)"
              "\n",
              l.x(t), kTop, l.bottom());
  }
  for (std::size_t i = 1; i < rows; ++i) {
    out.print(R"(<line class="grid" x1="{0:.2f}" y1="{1:.2f}" x2="{2:.2f}" y2="{1:.2f}"/>)"
              "\n",
              l.left, l.y(i), l.x(span));
  }
  out.print(R"(<line class="axis" x1="{0:.2f}" y1="{1:.2f}" x2="{2:.2f}" y2="{1:.2f}"/>)"
            "\n",
            l.left, l.bottom(), l.x(span));
  // The last tick is numbered too; the number before it makes way when the
  // two would touch.
  const bool everyTick = l.tickWidth >= kNumberedTick;
  const std::int64_t step = everyTick ? 1 : axisStep(l.tickWidth);
  const double gap = everyTick ? l.tickWidth : kMinLabelGap;
  for (std::int64_t t = 0; t < span; t += step) {
    if (t > 0 && l.x(span) - l.x(t) < gap) break;
    text(out, "tick", l.x(t), l.bottom() + 18, std::to_string(t));
  }
  text(out, "tick", l.x(span), l.bottom() + 18, std::to_string(span));
  text(out, "tick", l.left + l.plotWidth / 2, l.bottom() + 36, "tick");
  for (std::size_t i = 0; i < run.processes.size(); ++i) {
    text(out, "label", l.left - 8, l.rowText(i), label(run.processes[i].id));
  }
  out.write("</svg>\n");
}

void renderSvgRuns(Output& out, const std::vector<NamedRun>& runs) {
  std::int64_t ticks = 1;
  std::size_t widestName = 0;
  std::vector<std::string> names;
  for (const NamedRun& r : runs) {
    ticks = std::max(ticks, r.run.ticks);
    names.push_back(fmt::format("{} ({}{})", r.name,
                                r.run.policy == Policy::kUnknown
                                    ? std::string("policy unknown")
                                    : policyTitle(r.run, Naming::kShort),
                                r.run.rules == Rules::kTextbook ? ", textbook rules" : ""));
    widestName = std::max(widestName, names.back().size());
  }
  Layout l;
  l.left = kMargin + textWidth(widestName) + 8;
  const auto span = static_cast<double>(ticks);
  l.tickWidth = std::min(std::clamp(kPlotWidth / span, kMinTick, kMaxTick), kMaxPlotWidth / span);
  l.rowHeight = kMaxRow * 1.5;
  l.plotWidth = span * l.tickWidth;
  l.plotHeight = static_cast<double>(runs.size()) * l.rowHeight;
  const std::string title = fmt::format("{} runs side by side", runs.size());
  const double right = l.left + l.plotWidth + textWidth(std::to_string(ticks).size()) / 2;
  l.width = std::ceil(std::max(right, kMargin + textWidth(title.size()) * kTitleScale) + kMargin);
  l.height = std::ceil(kTop + l.plotHeight + kBottom);

  preamble(out, l.width, l.height);
  text(out, "title", kMargin, 26, markupEscaped(title));
  text(out, "legend", kMargin, 48,
       "A row per run; each bar is a process running, in its colour and with its name.");
  for (std::size_t i = 1; i < runs.size(); i += 2) {
    rect(out, "stripe", l.left, l.y(i), l.plotWidth, l.rowHeight);
  }
  axis(out, l, ticks);
  const double gap = std::round(l.rowHeight * 0.12);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    text(out, "label", l.left - 8, l.rowText(i), markupEscaped(names[i]));
    for (const Segment& s : runs[i].run.segments) {
      const double width = l.x(s.end) - l.x(s.start);
      if (s.id == Segment::kIdle) {
        out.print(R"(<rect class="idle" x="{:.2f}" y="{:.2f}" width="{:.2f}" height="{:.2f}" )"
                  R"(fill="#d0d4d9" fill-opacity="0.6">)"
                  "<title>idle from tick {} to {}</title></rect>\n",
                  l.x(s.start), l.y(i) + gap, width, l.rowHeight - 2 * gap, s.start, s.end);
        continue;
      }
      const std::string name = label(s.id);
      out.print(
          R"(<rect class="run" x="{:.2f}" y="{:.2f}" width="{:.2f}" height="{:.2f}" fill="{}">)"
          "<title>{} runs from tick {} to {}</title></rect>\n",
          l.x(s.start), l.y(i) + gap, width, l.rowHeight - 2 * gap, colour(s.id), name, s.start,
          s.end);
      // The name inside its bar where it fits.
      if (width >= textWidth(name.size()) + 4) {
        out.print(R"(<text class="tick" x="{:.2f}" y="{:.2f}">{}</text>)"
                  "\n",
                  l.x(s.start) + width / 2, l.rowText(i), name);
      }
    }
  }
  out.write("</svg>\n");
}

}  // namespace report
