#pragma once

#include "metrics.h"
#include "output.h"
#include "run_summary.h"

namespace report {

struct TextOptions {
  int width = 80;         // columns the Gantt chart and the timeline wrap to
  bool timeline = false;  // add one row per process, one column per tick
};

// For a person at a terminal: heading, Gantt chart, table, averages, notes.
void renderText(Output& out, const RunSummary& run, const Figures& figures,
                const TextOptions& options);

// The header of the CSV report, which answer files share.
inline constexpr char kCsvHeader[] =
    "id,arrival,burst,first_run,completion,turnaround,waiting,response\n";

// One row per process in id order under a fixed header; integers only, an
// empty field where a figure is unknown.
void renderCsv(Output& out, const RunSummary& run);

// The run, its figures and its segments as one JSON object, written as it is
// made: memory does not grow with the size of the document.
void renderJson(Output& out, const RunSummary& run, const Figures& figures);

// The Gantt chart as a picture: a labelled row per process, a bar per run
// segment, and the figures beside the rows when there are few enough.
void renderSvg(Output& out, const RunSummary& run, const Figures& figures);

}  // namespace report
