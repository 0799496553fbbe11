/*
 * Writes a set as a Moodle XML quiz. startQuiz must come first, then quizQuestions once per
 * variant, then endQuiz, all on the same Output. quizQuestions writes a category question for the
 * variant. It then builds the exercise's HTML once: the title, the rules as one paragraph and the
 * process table. That HTML is repeated in front of every numerical question's text, so each
 * question stands alone. Question texts go inside CDATA sections, while names and plain strings
 * are markup-escaped.
 */
#include "quiz.h"

#include <fmt/core.h>

#include <string>

#include "check.h"
#include "exercise.h"
#include "markup.h"
#include "metrics.h"
#include "run_wording.h"

namespace classroom {

namespace {

using report::column::kCount;
using report::column::kFirstRun;
using report::column::kTurnaround;

// HTML held whole in a CDATA section; the one sequence that would end it is
// split across two.
std::string cdata(std::string_view html) {
  // A "]]>" in the HTML is cut after its "]]", and the section is closed and reopened there. For
  // example, "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>".
  std::string out = "<![CDATA[";
  for (std::size_t at = 0;;) {
    const std::size_t end = html.find("]]>", at);
    if (end == std::string_view::npos) {
      out.append(html.substr(at));
      break;
    }
    out.append(html.substr(at, end + 2 - at));
    out += "]]><![CDATA[";
    at = end + 2;
  }
  return out + "]]>";
}

// The sheet's rules, indented lines, as one paragraph.
std::string paragraph(const std::string& lines) {
  // Strips each line's leading spaces, drops lines that end up empty, and joins the rest with
  // single spaces. For example, "  a\n\n  b" gives "a b".
  std::string out;
  std::size_t at = 0;
  while (at < lines.size()) {
    std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    std::string_view line(lines.data() + at, end - at);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (!line.empty()) {
      if (!out.empty()) out += ' ';
      out.append(line);
    }
    at = end + 1;
  }
  return out;
}

// What the question asks of a process's figure in `column`, and its name.
std::string asked(std::size_t column, const std::string& process) {
  // First run and completion get their own wording. Every other column is asked with its heading
  // and definition from kColumns.
  switch (column) {
    case kFirstRun:
      return fmt::format("At which tick does {} first run?", process);
    case report::column::kCompletion:
      return fmt::format("What is the completion time of {}, its last tick + 1?", process);
    default:
      break;
  }
  const report::ColumnWords& words = report::kColumns[column];
  return fmt::format("What is the {} time of {} ({})?", words.heading, process, words.definition);
}

// The question's text: the exercise, then what it asks.
std::string questionText(const std::string& exercise, const std::string& question) {
  // The exercise is already HTML, so only the question is escaped.
  return exercise + "<p>Ticks are numbered from 0. " + report::markupEscaped(question) + "</p>";
}

void question(report::Output& out, const std::string& name, const std::string& text,
              const std::string& answer, double tolerance) {
  // fmt prints a tolerance of 0 as "0".
  out.print(
      "  <question type=\"numerical\">\n"
      "    <name><text>{}</text></name>\n"
      "    <questiontext format=\"html\"><text>{}</text></questiontext>\n"
      "    <defaultgrade>1</defaultgrade>\n"
      "    <answer fraction=\"100\">\n"
      "      <text>{}</text>\n"
      "      <tolerance>{}</tolerance>\n"
      "    </answer>\n"
      "  </question>\n",
      report::markupEscaped(name), cdata(text), answer, tolerance);
}

}  // namespace

// Must be written before any quizQuestions output.
void startQuiz(report::Output& out) {
  out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n");
}

void quizQuestions(report::Output& out, std::string_view setName, const Variant& variant,
                   const report::RunSummary& run) {
  const auto count = static_cast<std::int64_t>(run.processes.size());
  const std::string title = fmt::format("{}, {}", report::exerciseTitle(run),
                                        report::counted(count, "process", "processes"));
  // The category path puts each variant under the set's name. The info names the label, then the
  // variant's name only when it differs, the title and the seed.
  out.print(
      "  <question type=\"category\">\n"
      "    <category><text>$course$/top/{}/{}</text></category>\n"
      "    <info format=\"html\"><text>{}</text></info>\n"
      "  </question>\n",
      report::markupEscaped(setName), report::markupEscaped(variant.label),
      cdata(fmt::format("<p>Exercise {}{}: {}; seed {}.</p>", report::markupEscaped(variant.label),
                        variant.name == variant.label
                            ? std::string()
                            : " (" + report::markupEscaped(variant.name) + ")",
                        report::markupEscaped(title), variant.seed)));

  // The exercise as its sheet gives it: the policy, the rules, the processes.
  std::string exercise = fmt::format(
      "<p><b>Exercise {}</b>: {}.</p>\n<p>{}</p>\n", report::markupEscaped(variant.label),
      report::markupEscaped(title), report::markupEscaped(paragraph(report::rulesText(run))));
  exercise +=
      "<table border=\"1\" cellpadding=\"4\">\n<tr><th>id</th><th>arrival</th>"
      "<th>burst</th>";
  // The priority column appears only for runs that have priorities, in both the header and each
  // row.
  if (run.priorities) exercise += "<th>priority</th>";
  exercise += "</tr>\n";
  for (const report::ProcessRun& p : run.processes) {
    exercise += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td>", report::label(p.id), p.arrival,
                            p.burst);
    if (run.priorities) exercise += fmt::format("<td>{}</td>", p.priority);
    exercise += "</tr>\n";
  }
  exercise += "</table>\n";

  // Asks one question per process for each column from kFirstRun up to kCount. Each answer must be
  // exact. A figure the row lacks is answered as 0.
  for (const report::ProcessRun& p : run.processes) {
    const auto figures = report::figureRow(report::figuresOf(p));
    const std::string process = report::label(p.id);
    for (std::size_t c = kFirstRun; c < kCount; ++c) {
      question(out, fmt::format("{}: {} {}", variant.label, process, report::kColumns[c].heading),
               questionText(exercise, asked(c, process)), std::to_string(figures[c].value_or(0)),
               0);
    }
  }
  // Averages start at kTurnaround, so first run and completion are never asked as averages. They
  // count within kAverageTolerance, which the question text states.
  const report::Figures figures = report::computeFigures(run);
  for (std::size_t c = kTurnaround; c < kCount; ++c) {
    const std::string_view heading = report::kColumns[c].heading;
    question(
        out, fmt::format("{}: {} {}", variant.label, report::kAveragesHeading, heading),
        questionText(exercise, fmt::format("What is the average {} time over the {}? Two decimals "
                                           "will do: an answer within {} counts.",
                                           heading, report::counted(count, "process", "processes"),
                                           report::kAverageTolerance)),
        fmt::format("{}", figures.average(c).value().value_or(0)), report::kAverageTolerance);
  }
}

// Closes the quiz element opened by startQuiz.
void endQuiz(report::Output& out) { out.write("</quiz>\n"); }

}  // namespace classroom
