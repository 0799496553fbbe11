#pragma once

#include <string_view>
#include <vector>

#include "check_result.h"
#include "compare.h"
#include "metrics.h"
#include "output.h"
#include "run_summary.h"

namespace report {

struct TextOptions {
  int width = 80;         // columns the Gantt chart and the timeline wrap to
  bool timeline = false;  // add one row per process, one column per tick
  bool explain = false;   // add the events (the run read with its dispatches)
};

// For a person at a terminal: heading, Gantt chart, table, averages, notes.
void renderText(Output& out, const RunSummary& run, const Figures& figures,
                const TextOptions& options);

// One run among several: its name and heading, Gantt chart, and the
// timeline and events when asked; the figures go to the comparison.
void renderTextBrief(Output& out, std::string_view name, const RunSummary& run,
                     const TextOptions& options);

// The runs side by side: a column per run, a row per figure.
void renderComparisonText(Output& out, const Comparison& comparison);

// One row per run, under a fixed header.
void renderComparisonCsv(Output& out, const Comparison& comparison);

// Every run's object as renderJson writes it, with its file, then the
// comparison.
void renderJsonRuns(Output& out, const std::vector<NamedRun>& runs, const Comparison& comparison,
                    bool explain);

// One row per process in id order under a fixed header; integers only, an
// empty field where a figure is unknown.
void renderCsv(Output& out, const RunSummary& run);

// The run, its figures and its segments as one JSON object, written as it is
// made: memory does not grow with the size of the document.
// With `explain`, an "events" array too (the run read with its dispatches).
void renderJson(Output& out, const RunSummary& run, const Figures& figures, bool explain = false);

// The Gantt chart as a picture: a labelled row per process, a bar per run
// segment, and the figures beside the rows when there are few enough.
void renderSvg(Output& out, const RunSummary& run, const Figures& figures);

// A chart to draw the run on by hand: a labelled row per process and a
// column per tick, every tick numbered where there is room, and nothing of
// the run filled in. The grid runs to the run's length rounded up to a
// multiple of 5, so that it does not give the last completion away.
// `heading` is its title; empty, the policy and the processes name it.
void renderSvgBlank(Output& out, const RunSummary& run, std::string_view heading = {});

// A learner's answers checked, for a person: a row per process with every
// cell marked right, wrong (the right value beside it) or unanswered, the
// averages, the chart's verdict, the score and what the answers leave out.
void renderCheckText(Output& out, const CheckResult& result, const RunSummary& run);

// The same, one JSON object per cell, and one for the chart.
void renderCheckJson(Output& out, const CheckResult& result);

// Several runs one above another on one tick axis: a row per run, a bar per
// run segment in its process's colour.
void renderSvgRuns(Output& out, const std::vector<NamedRun>& runs);

}  // namespace report
