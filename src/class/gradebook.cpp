/*
 * Grades a folder of answer files against a set. The set's index gives its labels in order. Each
 * file named LABEL.csv, in any case, is matched to one label and checked against that label's run.
 * Each file that cannot be matched, read or checked goes into notGraded with its reason. Results
 * are kept in one slot per label, so grades come out in index order. Labels left without a result
 * are listed as missing. Each cell is tallied by name across learners, and the summary uses this
 * to name the most missed.
 */
#include "gradebook.h"

#include <dirent.h>
#include <fmt/core.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "answers.h"
#include "check.h"
#include "class_list.h"
#include "class_set.h"
#include "input_error.h"
#include "named_input.h"
#include "run_wording.h"
#include "set_folder.h"
#include "spill_list.h"
#include "trace_reader.h"

namespace classroom {

namespace {

// The labels of the set in `setDir`, from its index, in order.
std::vector<std::string> setLabels(const std::string& setDir) {
  const std::string path = setDir + "/" + set_layout::kIndex;
  std::string text;
  try {
    report::NamedInput input(path);
    // The index is read in 16 KiB chunks, appended to one string.
    input.read(std::size_t{1} << 14, [&text](std::string_view bytes) { text.append(bytes); });
  } catch (const report::UnreadableInput& e) {
    // An index that cannot be read refuses the whole set, with the status kept for unusable input.
    throw SetError(fmt::format("{} is not a set of exercises: {}", setDir, e.what()), kAskedStatus);
  }
  std::vector<std::string> labels;
  std::size_t at = 0;
  bool header = true;
  // The first line must equal the header byte for byte. Each later non-empty line gives its label
  // as the text before its first comma: "ann,..." gives "ann".
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // After the last line, `at` passes the end of the text and ends the loop.
    at = end + 1;
    if (header) {
      if (line != set_layout::kIndexHeader) {
        throw SetError(fmt::format("{} is not a set of exercises: {} does not start with {}",
                                   setDir, path, set_layout::kIndexHeader),
                       kAskedStatus);
      }
      header = false;
    } else if (!line.empty()) {
      labels.push_back(line.substr(0, line.find(',')));
    }
  }
  return labels;
}

// The name of a cell as the gradebook lists it.
std::string cellName(const report::CheckedCell& cell) {
  // An averages cell is named by the averages key, any other by its process's label; then comes
  // the column's key.
  return fmt::format("{} {}",
                     cell.average ? std::string(report::kAveragesKey) : report::label(cell.id),
                     report::kColumns[cell.column].key);
}

// Reads and checks one answer file against its run. Throws what the readers
// throw.
report::CheckResult checked(const std::string& answersPath, const std::string& runPath) {
  // A fault of the set's run is told as its own, not the answers'.
  report::RunSummary run;
  // A fault in the set's run is rethrown as UnreadableInput carrying the run's path, so
  // gradeAnswers lists it as it stands instead of under the answer file's path.
  try {
    report::NamedInput input(runPath);
    run = report::readTrace(input);
  } catch (const report::InputError& e) {
    throw report::UnreadableInput(e.line() > 0
                                      ? fmt::format("{}:{}: {}", runPath, e.line(), e.what())
                                      : fmt::format("{}: {}", runPath, e.what()));
  } catch (const report::SpillError& e) {
    throw report::UnreadableInput(fmt::format("{}: {}", runPath, e.what()));
  }
  // A run that stops early has no complete figures to check answers against.
  if (!run.complete()) {
    throw report::UnreadableInput(fmt::format("{}: {}: answers cannot be checked against it",
                                              runPath, report::stopsEarly(run)));
  }
  report::NamedInput input(answersPath);
  report::AnswersReader reader(run);
  bool blank = true;  // nothing but line ends, spaces and a byte order mark so far
  input.read(std::size_t{1} << 14, [&](std::string_view bytes) {
    // Once a chunk holds anything else, blank stays false for the rest of the file.
    if (blank) blank = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF") == std::string_view::npos;
    reader.feed(bytes);
  });
  report::Answers answers;
  try {
    answers = reader.finish();
  } catch (const report::InputError&) {
    // A blank file the reader refuses is checked with empty Answers. A non-blank file's fault goes
    // up with its line.
    if (!blank) throw;  // an empty file is graded: every cell unanswered
  }
  return report::checkAnswers(answers, run);
}

}  // namespace

Gradebook gradeAnswers(const std::string& setDir, const std::string& answersDir) {
  const std::vector<std::string> labels = setLabels(setDir);
  std::vector<std::string> names;
  {
    // The folder is closed when this block ends, before any file is graded.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(answersDir.c_str()), closedir);
    if (!dir) {
      throw SetError(fmt::format("cannot read {}: {}", answersDir, std::strerror(errno)),
                     kAskedStatus);
    }
    while (const dirent* entry = readdir(dir.get())) {
      // Names starting with '.' are skipped: ".", ".." and hidden files.
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
  }
  // Sorted by bytes, so grading order, and so which of two files for one label counts as the
  // second, is the same on every run.
  std::sort(names.begin(), names.end());

  Gradebook book;
  std::vector<std::optional<report::CheckResult>> results(labels.size());
  std::vector<std::string> files(labels.size());
  for (const std::string& name : names) {
    const std::string path = answersDir + "/" + name;
    const auto pass = [&](const std::string& reason) {
      book.notGraded.push_back(fmt::format("{}: {}", path, reason));
    };
    struct stat s {};
    // When stat fails, the name is still judged below, and the file's own read reports the fault.
    if (stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode)) {
      pass("a folder, not an answer file");
      continue;
    }
    const std::string lower = folded(name);
    // The extension test ignores case: "Ann.CSV" gives label "ann". A name that is only ".csv" is
    // refused.
    if (lower.size() <= 4 || lower.compare(lower.size() - 4, 4, ".csv") != 0) {
      pass("not an answer file: expected LABEL.csv");
      continue;
    }
    const std::string label = lower.substr(0, lower.size() - 4);
    const auto match = std::find_if(labels.begin(), labels.end(),
                                    [&](const std::string& l) { return folded(l) == label; });
    if (match == labels.end()) {
      pass(fmt::format("no exercise of the set is labelled {}",
                       report::quoted(name.substr(0, name.size() - 4))));
      continue;
    }
    const auto at = static_cast<std::size_t>(match - labels.begin());
    // Only a file already graded for the label blocks this one. The file names it by the earlier
    // file's name.
    if (results[at]) {
      pass(fmt::format("a second answer file for {}, after {}", *match, files[at]));
      continue;
    }
    try {
      results[at] = checked(path, set_layout::runPath(setDir, *match));
      // Set only after a successful check, so a first file that failed leaves the slot open for a
      // later file with the same label.
      files[at] = name;
    } catch (const report::UnreadableInput& e) {
      // These messages already carry the path at fault.
      book.notGraded.emplace_back(e.what());
    } catch (const report::InputError& e) {
      book.notGraded.push_back(e.line() > 0 ? fmt::format("{}:{}: {}", path, e.line(), e.what())
                                            : fmt::format("{}: {}", path, e.what()));
    } catch (const std::bad_alloc&) {
      pass("out of memory");
    }
  }

  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!results[i]) {
      book.missing.push_back(labels[i]);
      continue;
    }
    const report::CheckResult& r = *results[i];
    Grade grade{labels[i], r.right, r.right + r.wrong + r.unanswered, {}, {}};
    std::vector<std::string> cells;
    // Records a cell for this grade and for the whole book. book.cells keeps the order cells were
    // first seen, with book.missed beside it counting each wrong or unanswered mark.
    const auto mark = [&](const std::string& cell, report::Mark m) {
      cells.push_back(cell);
      if (m == report::Mark::kWrong) grade.wrong.push_back(cell);
      if (m == report::Mark::kUnanswered) grade.unanswered.push_back(cell);
      auto known = std::find(book.cells.begin(), book.cells.end(), cell);
      if (known == book.cells.end()) {
        book.cells.push_back(cell);
        book.missed.push_back(0);
        known = book.cells.end() - 1;
      }
      if (m != report::Mark::kRight)
        ++book.missed[static_cast<std::size_t>(known - book.cells.begin())];
    };
    for (const report::CheckedCell& cell : r.cells) mark(cellName(cell), cell.mark);
    // The Gantt chart is tallied as one more cell after the table's cells.
    mark(std::string(report::kGanttKey), r.gantt.mark);
    book.grades.push_back(std::move(grade));
  }
  return book;
}

namespace {

double percent(const Grade& g) {
  // A grade out of 0 counts as 0% instead of dividing by zero.
  return g.outOf == 0 ? 0.0 : 100.0 * static_cast<double>(g.right) / static_cast<double>(g.outOf);
}

std::string names(const std::vector<std::string>& cells) {
  std::string out;
  // Joined by "; ", so the list stays one comma-free field of the gradebook's row.
  for (const std::string& cell : cells) out += (out.empty() ? "" : "; ") + cell;
  return out;
}

}  // namespace

void renderGradebook(report::Output& out, const Gradebook& book) {
  out.write("label,right,out_of,percent,wrong,unanswered\n");
  for (const Grade& g : book.grades) {
    out.print("{},{},{},{:.1f},{},{}\n", g.label, g.right, g.outOf, percent(g), names(g.wrong),
              names(g.unanswered));
  }
}

std::string gradebookSummary(const Gradebook& book) {
  // Graded plus missing: the number of labels in the set's index.
  const std::size_t variants = book.grades.size() + book.missing.size();
  if (book.grades.empty()) {
    return fmt::format(
        "No answer file graded for {}.\n",
        report::counted(static_cast<std::int64_t>(variants), "exercise", "exercises"));
  }
  double sum = 0;
  const Grade* lowest = &book.grades.front();
  for (const Grade& g : book.grades) {
    sum += percent(g);
    // Strict less-than keeps the earliest grade in index order when two share the lowest percent.
    if (percent(g) < percent(*lowest)) lowest = &g;
  }
  std::string text = fmt::format(
      "Graded {} for {}: mean {:.1f}%, lowest {:.1f}% ({}).\n",
      report::counted(static_cast<std::int64_t>(book.grades.size()), "answer file", "answer files"),
      report::counted(static_cast<std::int64_t>(variants), "exercise", "exercises"),
      sum / static_cast<double>(book.grades.size()), percent(*lowest), lowest->label);
  // max_element gives the first cell seen among those missed most. All zeros means every graded
  // cell was right.
  const auto most = std::max_element(book.missed.begin(), book.missed.end());
  if (most == book.missed.end() || *most == 0) {
    text += "No cell missed.\n";
  } else {
    text += fmt::format("Most missed: {}, wrong or unanswered in {} of {}.\n",
                        book.cells[static_cast<std::size_t>(most - book.missed.begin())], *most,
                        book.grades.size());
  }
  if (!book.missing.empty()) {
    text += fmt::format("No answers for {}.\n", report::joined(book.missing));
  }
  return text;
}

}  // namespace classroom
