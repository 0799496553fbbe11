#pragma once

#include <string_view>

#include "class_set.h"
#include "output.h"
#include "run_summary.h"

namespace classroom {

// A set as a quiz in the XML format learning platforms import (Moodle XML):
// a `quiz` element holding, for each variant, a category question naming the
// variant, then a numerical question for every cell its sheet asks for: each
// process's first run, completion, turnaround, waiting and response, then
// the averages. Whole numbers count only exactly (tolerance 0), averages
// within the check's tolerance. Each question's text gives the exercise in
// HTML: its policy and rules, its processes, and what is asked. The chart,
// which no number answers, is not asked.

// The XML declaration and the quiz's opening.
void startQuiz(report::Output& out);

// The questions of one variant, in a category of its own under `setName`.
// `run` is the variant's run, whole.
void quizQuestions(report::Output& out, std::string_view setName, const Variant& variant,
                   const report::RunSummary& run);

// The quiz's end.
void endQuiz(report::Output& out);

}  // namespace classroom
