#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check_result.h"
#include "output.h"

namespace classroom {

// One answer file graded: its variant's label, the cells it got right of all
// the cells asked, and the names of those it got wrong and left unanswered
// ("P3 waiting", "avg turnaround", "gantt"), each in the sheet's order.
struct Grade {
  std::string label;
  std::int64_t right = 0;
  std::int64_t outOf = 0;
  std::vector<std::string> wrong;
  std::vector<std::string> unanswered;
};

// The answers folder graded against a set.
struct Gradebook {
  std::vector<Grade> grades;           // in the set's order
  std::vector<std::string> notGraded;  // a file's name and why, in the order of the names
  std::vector<std::string> missing;    // labels of the set without an answer file
  std::vector<std::string> cells;      // every cell asked, in the sheet's order, with how
  std::vector<std::int64_t> missed;    // many grades got it wrong or left it unanswered
};

// Grades every `LABEL.csv` of `answersDir` (the extension in any case, the
// label too) against the run of the set in `setDir` it names, as --check
// scores it; a file holding nothing but blank lines is graded with every
// cell unanswered. Every other file is not graded, and told with its reason: a name
// that is no label of the set or not `.csv`, a second file for one label, a
// folder, a file that cannot be read or that --check refuses. Names starting
// with a dot are hidden files, and left out. Throws SetError (status 2) when
// either folder, or the set's index, cannot be read.
Gradebook gradeAnswers(const std::string& setDir, const std::string& answersDir);

// The gradebook as CSV: the header `label,right,out_of,percent,wrong,unanswered`
// and a row per grade; the percentage with one decimal; the cells wrong and
// unanswered each as names separated by "; ".
void renderGradebook(report::Output& out, const Gradebook& book);

// A few lines for the teacher: how many files were graded for how many
// variants, the mean and the lowest percentage, the cell most missed, and
// the variants without answers.
std::string gradebookSummary(const Gradebook& book);

}  // namespace classroom
