// scheduler-class: a set of exercises from one seed, its quiz, and the
// gradebook of the answers handed back, as a teacher uses them.
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "class_list.h"
#include "class_set.h"
#include "help_text.h"
#include "input_text.h"
#include "metrics.h"
#include "report_command.h"
#include "scratch_files.h"

namespace {

const std::string kClass = std::string("'") + CLASS_PATH + "'";

// A fresh scratch folder for one test, empty.
std::string scratchFolder(const std::string& name) {
  std::string path = scratchPath(name);
  EXPECT_EQ(std::system(("rm -rf '" + path + "' && mkdir -p '" + path + "'").c_str()), 0);
  return path;
}

// Every file under `folder`, by its path inside it, with its bytes.
std::map<std::string, std::string> filesOf(const std::string& folder) {
  const Result listed = run("cd '" + folder + "' && find . -type f | LC_ALL=C sort");
  std::map<std::string, std::string> files;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    files[line.substr(2)] = readFile(folder + "/" + line.substr(2));
  }
  return files;
}

// Makes a set in `dir` with the options `args` (and --seed), expecting success.
void makeSet(const std::string& dir, const std::string& args) {
  const Result made = run(kClass + " set '" + dir + "' " + args);
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(made.err, "");
}

// The index's lines after its header: label, seed, name.
std::vector<std::vector<std::string>> indexOf(const std::string& dir) {
  std::istringstream lines(readFile(dir + "/index.csv"));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "label,seed,name");
  while (std::getline(lines, line)) {
    std::vector<std::string> row;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

TEST(ClassSet, TheSameSeedMakesTheSameSetAndAnotherSeedAnother) {
  const std::string root = scratchFolder("same-seed");
  const std::string options = "--policy rr --quantum 2 --count 5 --variants 12 --bursts 2-9";
  makeSet(root + "/a", options + " --seed 42");
  makeSet(root + "/b", options + " --seed 42");
  makeSet(root + "/c", options + " --seed 43");
  const auto a = filesOf(root + "/a");
  EXPECT_EQ(a.size(), 2 + 12 * 5u);  // the index, the quiz, and five files a variant
  EXPECT_TRUE(a == filesOf(root + "/b")) << "two sets from one seed differ";
  const auto c = filesOf(root + "/c");
  for (const char* file : {"runs/01.txt", "runs/12.txt", "quiz.xml", "index.csv"}) {
    EXPECT_NE(a.at(file), c.at(file)) << file;
  }
  // Labels from 01 to 12, each with its parts.
  for (const char* file :
       {"handouts/01/sheet.txt", "handouts/01/01.csv", "handouts/12/chart.svg", "keys/12.csv"}) {
    EXPECT_EQ(a.count(file), 1u) << file;
  }
  // A seed is the set's and the variant's place alone, whatever the policy
  // and the count of variants: pinned, so that a change of generator shows.
  EXPECT_EQ(classroom::variantSeed(42, 1), 13679457532755275413U);
  EXPECT_EQ(classroom::variantSeed(42, 2), classroom::variantSeed(42, 2, 0));
  EXPECT_NE(classroom::variantSeed(42, 2, 1), classroom::variantSeed(42, 2));
}

// The sheet names its label, the set's seed and the command that writes its
// run, byte for byte; its key checks as all right against that run.
TEST(ClassSet, EachSheetNamesTheCommandThatWritesItsRun) {
  const std::string dir = scratchFolder("sheets") + "/set";
  makeSet(dir,
          "--policy priority --priority-order high-first --count 4 --variants 3 "
          "--arrivals 0-3 --priorities 1-9 --seed 7");
  for (const auto& row : indexOf(dir)) {
    const std::string label = row.at(0);
    SCOPED_TRACE(label);
    const std::string sheet = readFile(dir + "/handouts/" + label + "/sheet.txt");
    EXPECT_EQ(sheet.rfind("Sheet " + label + " of 3, from the set drawn with seed 7\n", 0), 0u)
        << sheet;
    const std::string command =
        "scheduler --policy priority --priority-order high-first "
        "--count 4 --arrivals 0-3 --priorities 1-9 --seed " +
        row.at(1);
    EXPECT_NE(sheet.find("The run: " + command + "\n"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("Exercise: priority (without preemption, higher number first)"),
              std::string::npos);
    const Result again = run("\"$SCHEDULER\"" + command.substr(9));
    EXPECT_EQ(again.out, readFile(dir + "/runs/" + label + ".txt"));
    const Result key = run("\"$REPORT\" --check '" + dir + "/keys/" + label + ".csv' '" + dir +
                           "/runs/" + label + ".txt'");
    EXPECT_EQ(key.status, 0) << key.out << key.err;
    EXPECT_NE(key.out.find("24 of 24 right"), std::string::npos) << key.out;
    const std::string blank = readFile(dir + "/handouts/" + label + "/" + label + ".csv");
    EXPECT_EQ(blank.substr(blank.size() - 7), "gantt,\n");
  }
}

// Every variant's run shows what its policy is about; without the rule, the
// variants are the first draws, and those that showed it anyway are kept.
TEST(ClassSet, EveryVariantShowsItsPolicyAndAnyDrawTakesTheFirstDraws) {
  const std::string root = scratchFolder("lessons");
  const std::vector<std::pair<std::string, std::string>> policies = {
      {"fcfs", ""},
      {"sjf", ""},
      {"srtf", "--arrivals 0-3"},
      {"rr", "--quantum 4"},
      {"priority", "--priorities 1-3"},
      {"priority-preemptive", ""},
  };
  for (const auto& [policy, extra] : policies) {
    SCOPED_TRACE(policy);
    const std::string options = "--policy " + policy + " --count 3 --variants 25 " + extra;
    makeSet(root + "/" + policy, options + " --seed 5");
    makeSet(root + "/" + policy + "-any", options + " --seed 5 --any-draw");
    const auto shown = indexOf(root + "/" + policy);
    const auto any = indexOf(root + "/" + policy + "-any");
    ASSERT_EQ(shown.size(), 25u);
    int redrawn = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const std::string label = shown[i].at(0);
      const std::uint64_t first = classroom::variantSeed(5, static_cast<int>(i) + 1);
      EXPECT_EQ(any[i].at(1), std::to_string(first));
      const report::RunSummary summary =
          classroom::runOf(readFile(root + "/" + policy + "/runs/" + label + ".txt"));
      const std::int64_t preemptions = report::computeFigures(summary).preemptions;
      if (policy == "srtf" || policy == "priority-preemptive" || policy == "rr") {
        EXPECT_GT(preemptions, 0) << label;
      }
      if (policy == "sjf" || policy == "priority") {
        // Under FCFS the processes start in the order of arrival, then id.
        std::vector<std::pair<int, int>> starts;  // (arrival, id) in the order they start
        for (const report::Segment& s : summary.segments) {
          if (s.id != report::Segment::kIdle) {
            starts.emplace_back(summary.processes[static_cast<std::size_t>(s.id - 1)].arrival,
                                s.id);
          }
        }
        EXPECT_FALSE(std::is_sorted(starts.begin(), starts.end())) << label;
      }
      if (shown[i].at(1) != any[i].at(1)) {
        ++redrawn;
      } else {
        // A first draw that shows its policy is the variant, file for file.
        EXPECT_EQ(readFile(root + "/" + policy + "/runs/" + label + ".txt"),
                  readFile(root + "/" + policy + "-any/runs/" + label + ".txt"));
      }
    }
    // Three processes often teach nothing: the rule redraws some, but FCFS none.
    if (policy == "fcfs") {
      EXPECT_EQ(redrawn, 0);
    } else {
      EXPECT_GT(redrawn, 0);
    }
  }
}

// A name added at the end of the list changes no one else's exercise.
TEST(ClassSet, ANameAddedToTheClassListChangesNoOtherVariant) {
  const std::string root = scratchFolder("class-list");
  const std::string names = "# second year, group B\nAnn Lee\n\nBo Chen   # late\nZoë O'Brien\n";
  writeFile(root + "/names.txt", names);
  writeFile(root + "/more.txt", names + "Dee Park\n");
  makeSet(root + "/a", "--policy srtf --count 4 --class-list '" + root + "/names.txt' --seed 9");
  makeSet(root + "/b", "--policy srtf --count 4 --class-list '" + root + "/more.txt' --seed 9");
  const auto a = filesOf(root + "/a");
  const auto b = filesOf(root + "/b");
  for (const auto& [path, bytes] : a) {
    if (path == "index.csv" || path == "quiz.xml") continue;
    // Only the count of sheets in the set differs.
    if (path.find("sheet.txt") != std::string::npos) {
      std::string other = b.at(path);
      other.replace(other.find(" of 4"), 5, " of 3");
      EXPECT_EQ(bytes, other) << path;
    } else {
      EXPECT_EQ(bytes, b.at(path)) << path;
    }
  }
  EXPECT_EQ(b.size(), a.size() + 5);
  const auto index = indexOf(root + "/b");
  ASSERT_EQ(index.size(), 4u);
  EXPECT_EQ(index[0].at(0), "Ann-Lee");
  EXPECT_EQ(index[1].at(2), "Bo Chen");
  EXPECT_EQ(index[2].at(0), "Zoë-O-Brien");
  EXPECT_EQ(index[3].at(0), "Dee-Park");
  EXPECT_EQ(readFile(root + "/b/handouts/Zoë-O-Brien/sheet.txt")
                .rfind("Sheet Zoë-O-Brien of 4 (Zoë O'Brien), from the set drawn with seed 9\n"
                       "Fill in Zoë-O-Brien.csv and hand it back",
                       0),
            0u);
}

struct ListFault {
  std::string text;
  std::int64_t line;
  std::string message;
};

TEST(ClassList, RefusesTheFirstFaultNamingItsLine) {
  const std::vector<ListFault> cases = {
      {"", 0, "no names: expected a name a line"},
      {"# nobody yet\n\n", 0, "no names: expected a name a line"},
      {"Ann\n\xC0\xAF\n", 2, "\"\\xc0\\xaf\" is not UTF-8: save the list as UTF-8"},
      {"Ann\nZo\xEB\n", 2, "\"Zo\\xeb\" is not UTF-8: save the list as UTF-8"},
      {"Ann\nB\x01o\n", 2, "a control character in \"B\\x01o\": expected a name"},
      {"Ann\rBo\r", 1, input_text::kCrOnly},
      {"Ann\n!!!\n", 2, "the name \"!!!\" has no letter or digit to label its files with"},
      {"Ann Lee\nBo\nann-lee\n", 3,
       "the name \"ann-lee\" gives the label \"ann-lee\", as \"Ann Lee\" on line 1 does: tell the "
       "two apart, by a second name or an initial"},
      {"Ann\n" + std::string(201, 'x') + "\n", 2,
       "a line of 201 bytes, \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"...: expected at most "
       "200"},
  };
  for (const ListFault& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    try {
      classroom::readClassList(c.text);
      ADD_FAILURE() << "read";
    } catch (const classroom::ClassListError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.what(), c.message);
    }
  }
  std::string many;
  for (int i = 0; i <= 1000; ++i) many += "learner " + std::to_string(i) + "\n";
  try {
    classroom::readClassList(many);
    ADD_FAILURE() << "read";
  } catch (const classroom::ClassListError& e) {
    EXPECT_EQ(e.line(), 1001);
  }
  // A byte order mark and CR LF are read as any list's.
  const auto read = classroom::readClassList("\xEF\xBB\xBF  Ann   Lee \r\n\t#\r\nJo-Ann\r\n");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "Ann   Lee");
  EXPECT_EQ(read[0].label, "Ann-Lee");
  EXPECT_EQ(read[1].line, 3);
  EXPECT_EQ(classroom::labelOf("  ../Dr. Who?  "), "Dr-Who");
  EXPECT_EQ(classroom::labelOf("Zo\xC3\xAB\xC2\xA0N"), "Zo\xC3\xAB-N");
}

struct BadSet {
  std::string args;  // after "set DIR"
  int status;
  std::string message;  // without "scheduler-class: "
};

TEST(ClassCommand, RefusesWhatItCannotMakeAndWritesNothing) {
  const std::string root = scratchFolder("bad-sets");
  writeFile(root + "/twins.txt", "Ann\nann\n");
  const std::vector<BadSet> cases = {
      {"--count 3 --variants 2", 2,
       "set needs --policy: fcfs, sjf, srtf, rr, priority or priority-preemptive"},
      {"--policy srtf --variants 2", 2, "set needs --count: each exercise's processes, 1 to 50"},
      {"--policy srtf --count 51 --variants 2", 2,
       "--count must be a whole number from 1 to 50, found \"51\""},
      {"--policy srtf --count 3", 2,
       "set needs --variants N or --class-list FILE: the exercises to make"},
      {"--policy srtf --count 3 --variants 1001", 2,
       "--variants must be a whole number from 1 to 1000, found \"1001\""},
      {"--policy srtf --count 3 --variants 2 --class-list x", 2,
       "--variants and --class-list cannot be used together: the class list gives the "
       "variants"},
      {"--policy srtf --count 3 --bursts 1-101 --variants 2", 2,
       "--bursts must be LO-HI (or N), whole numbers from 1 to 100, found \"1-101\""},
      {"--policy srtf --count 3 --arrivals 5-1 --variants 2", 2,
       "--arrivals \"5-1\" runs backwards: LO-HI needs LO at most HI"},
      {"--policy sjf --count 3 --quantum 2 --variants 2", 2, "--quantum needs --policy rr"},
      {"--policy rr --count 3 --priorities 1-2 --variants 2", 2,
       "--priorities needs --policy priority or priority-preemptive"},
      {"--policy fifo --count 3 --variants 2", 2,
       "--policy must be fcfs, sjf, srtf, rr, priority or priority-preemptive, found \"fifo\""},
      {"--policy srtf --count 3 --class-list '" + root + "/twins.txt'", 2,
       root + "/twins.txt:2: the name \"ann\" gives the label \"ann\", as \"Ann\" on line 1 "
              "does: tell the two apart, by a second name or an initial"},
      {"--policy srtf --count 3 --class-list '" + root + "/none.txt'", 1,
       "cannot open " + root + "/none.txt: No such file or directory"},
      // Rules no draw can meet: named, with the way out.
      {"--policy srtf --count 1 --variants 2", 2,
       "none of 1000 draws for \"1\" shows a preemption under srtf: draw from other ranges, or "
       "take the draws as they come with --any-draw"},
      {"--policy srtf --count 4 --arrivals 0 --variants 2", 2,
       "none of 1000 draws for \"1\" shows a preemption under srtf: draw from other ranges, or "
       "take the draws as they come with --any-draw"},
      {"--policy sjf --count 4 --bursts 5 --variants 2", 2,
       "none of 1000 draws for \"1\" shows an order other than FCFS's under sjf: draw from "
       "other ranges, or take the draws as they come with --any-draw"},
      {"--policy rr --quantum 15 --count 4 --variants 2", 2,
       "none of 1000 draws for \"1\" shows a quantum that runs out while another process "
       "waits under rr: draw from other ranges, or take the draws as they come with --any-draw"},
      {"--policy priority --count 4 --priorities 3 --variants 2", 2,
       "none of 1000 draws for \"1\" shows an order other than FCFS's under priority: draw "
       "from other ranges, or take the draws as they come with --any-draw"},
      {"--policy srtf --count 3 --variants 2 --bogus", 2,
       "unknown option \"--bogus\": scheduler-class set --help lists the options"},
      {"--policy srtf --count 3 --count 4 --variants 2", 2,
       "--count is given twice, but takes one value"},
      {"--policy srtf --count 3 --variants 2 extra", 2, "unexpected argument \"extra\""},
  };
  for (const BadSet& c : cases) {
    SCOPED_TRACE(c.args);
    const Result result = run(kClass + " set '" + root + "/set' " + c.args);
    EXPECT_EQ(result.err, "scheduler-class: " + c.message + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, c.status);
  }
  // Nothing made, not even a folder put aside on the way.
  EXPECT_EQ(run("ls -A '" + root + "'").out, "twins.txt\n");

  const std::vector<std::pair<std::string, std::string>> commands = {
      {"", "a command is needed, set or grade: scheduler-class --help tells more"},
      {"mark x y", "unknown command \"mark\": expected set or grade"},
      {"--bogus", "unknown option \"--bogus\": scheduler-class --help lists the options"},
      {"set", "set needs DIR, the folder to write the set in"},
      {"grade x", "grade needs SETDIR and ANSWERSDIR: the set, and the folder of answer files"},
      {"grade x y z", "unexpected argument \"z\""},
      {"grade " + root + " " + root, root + " is not a set of exercises: cannot open " + root +
                                         "/index.csv: No such file or directory"},
  };
  for (const auto& [args, message] : commands) {
    const Result result = run(kClass + " " + args);
    EXPECT_EQ(result.err, "scheduler-class: " + message + "\n") << args;
    EXPECT_EQ(result.status, 2) << args;
  }
}

TEST(ClassCommand, HelpFitsEightyColumnsForEachCommand) {
  for (const char* args : {"--help", "set --help", "grade --help"}) {
    const Result help = run(kClass + " " + args);
    EXPECT_EQ(help.status, 0) << args;
    EXPECT_EQ(helpFaults(help.out), std::vector<std::string>{}) << args;
  }
  EXPECT_EQ(run(kClass + " --version").out,
            std::string("scheduler-class ") + SCHEDULER_VERSION + "\n");
  EXPECT_NE(run(kClass + " set --help").out.find("  --arrivals LO-HI  "), std::string::npos);
}

// The set's folder is made whole or not at all, never over what it does not
// own: a folder holding anything is left alone, and --force replaces a set
// only.
TEST(ClassCommand, ASetNeverReplacesWhatIsNotASet) {
  const std::string root = scratchFolder("folders");
  const std::string set = root + "/set";
  const std::string options = " --policy fcfs --count 3 --variants 2 --seed ";
  makeSet(set, options + "1");
  const auto first = filesOf(set);
  const Result again = run(kClass + " set '" + set + "'" + options + "2");
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.err, "scheduler-class: " + set +
                           " is not empty: name a new folder, or give --force to replace the set "
                           "in it\n");
  EXPECT_TRUE(filesOf(set) == first);
  makeSet(set, options + "2 --force");
  EXPECT_NE(readFile(set + "/index.csv"), first.at("index.csv"));
  // Answers kept inside the set are not the set's to replace.
  ASSERT_EQ(
      std::system(("mkdir '" + set + "/answers' && touch '" + set + "/answers/1.csv'").c_str()), 0);
  const Result kept = run(kClass + " set '" + set + "'" + options + "3 --force");
  EXPECT_EQ(kept.status, 2);
  EXPECT_EQ(kept.err, "scheduler-class: --force replaces a set and nothing else, but " + set +
                          " holds " + set + "/answers, which is not part of one\n");
  writeFile(root + "/file", "");
  EXPECT_EQ(run(kClass + " set '" + root + "/file'" + options + "1").err,
            "scheduler-class: " + root + "/file is a file: expected a folder or a new name\n");
  // An empty folder takes a set; no temporary folder stays behind.
  ASSERT_EQ(std::system(("mkdir '" + root + "/empty'").c_str()), 0);
  makeSet(root + "/empty", options + "1");
  EXPECT_TRUE(filesOf(root + "/empty") == first);
  EXPECT_EQ(run("ls -A '" + root + "'").out, "empty\nfile\nset\n");
  // A folder that cannot be made is told; nothing is left.
  const Result unwritable = run(kClass + " set /nonexistent/set" + options + "1");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err,
            "scheduler-class: cannot write /nonexistent/set: No such file or "
            "directory\n");
}

// The names in `folder`, hidden ones too, one a line in name order.
std::string namesIn(const std::string& folder) { return run("ls -A '" + folder + "'").out; }

// A signal while the set is written ends the command as it would have, with
// no part of the set left: the new folder is removed.
TEST(ClassCommand, ASignalWhileTheSetIsWrittenLeavesNothing) {
  const std::string root = scratchFolder("signal");
  const std::string set = root + "/set";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t child = fork();
    if (child == 0) {
      // As from a shell at a terminal: the signals at their default, none
      // blocked; the command's line goes nowhere.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
      if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
      // Some 30 MB of runs: long enough to be caught while written.
      execl(CLASS_PATH, CLASS_PATH, "set", set.c_str(), "--policy", "rr", "--count", "20",
            "--bursts", "50-100", "--variants", "60", "--any-draw", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Caught in the act: stopped as soon as its new folder is there.
    bool caught = false;
    for (int waited = 0; waited < 10000 && !caught; ++waited) {
      caught = namesIn(root).rfind(".scheduler-class-", 0) == 0;
      if (!caught) usleep(500);
    }
    kill(child, SIGSTOP);
    caught = caught && namesIn(root).rfind(".scheduler-class-", 0) == 0;
    kill(child, signal);
    kill(child, SIGCONT);
    int status = 0;
    waitpid(child, &status, 0);
    if (!caught) {
      // Done before it could be stopped: then the set is whole.
      EXPECT_EQ(namesIn(set + "/runs").size(), 60 * std::string("01.txt\n").size());
      ASSERT_EQ(std::system(("rm -r '" + set + "'").c_str()), 0);
      continue;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(namesIn(root), "");
  }
}

// The gradebook of a folder of answers: a perfect file, a partly wrong one,
// an empty one graded as unanswered, and files it cannot match or read,
// listed with their reasons.
TEST(ClassGrade, GradesWhatItCanAndListsTheRestWithTheirReasons) {
  const std::string root = scratchFolder("grade");
  const std::string set = root + "/set";
  makeSet(set, "--policy sjf --count 3 --variants 6 --seed 11");
  const std::string answers = root + "/answers";
  ASSERT_EQ(std::system(("mkdir '" + answers + "' '" + answers + "/6.csv'").c_str()), 0);
  writeFile(answers + "/1.csv", readFile(set + "/keys/1.csv"));
  // The key of 2 with P1's completion changed, and no chart.
  std::string partly = readFile(set + "/keys/2.csv");
  partly.erase(partly.find("gantt,"));
  std::istringstream keyLines(partly);
  std::string header, p1;
  std::getline(keyLines, header);
  std::getline(keyLines, p1);
  std::vector<std::string> cells;
  std::istringstream fields(p1);
  for (std::string f; std::getline(fields, f, ',');) cells.push_back(f);
  std::string wrongP1 = cells[0] + "," + cells[1] + "," + cells[2] + "," + cells[3] + "," +
                        std::to_string(std::stoi(cells[4]) + 1) + "," + cells[5] + "," + cells[6] +
                        "," + cells[7];
  partly.replace(partly.find(p1), p1.size(), wrongP1);
  writeFile(answers + "/2.csv", partly);
  writeFile(answers + "/3.CSV", "\n\n");
  writeFile(answers + "/4.csv", "id,completion\n1,x\n");
  writeFile(answers + "/9.csv", readFile(set + "/keys/1.csv"));
  writeFile(answers + "/notes.txt", "late: 5\n");
  writeFile(answers + "/.hidden.csv", "");
  // A file that cannot be opened (a link to nothing) is told, and graded as
  // no answers at all.
  ASSERT_EQ(std::system(("ln -s '" + answers + "/gone' '" + answers + "/5.csv'").c_str()), 0);

  const Result graded = run(kClass + " grade '" + set + "' '" + answers + "'");
  EXPECT_EQ(graded.status, 1);
  std::istringstream book(graded.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(book, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 4u) << graded.out;
  EXPECT_EQ(rows[0], "label,right,out_of,percent,wrong,unanswered");
  EXPECT_EQ(rows[1], "1,19,19,100.0,,");
  EXPECT_EQ(rows[2], "2,17,19,89.5,P1 completion,gantt");
  EXPECT_EQ(rows[3],
            "3,0,19,0.0,,P1 first_run; P1 completion; P1 turnaround; P1 waiting; P1 response; "
            "P2 first_run; P2 completion; P2 turnaround; P2 waiting; P2 response; P3 first_run; "
            "P3 completion; P3 turnaround; P3 waiting; P3 response; avg turnaround; avg waiting; "
            "avg response; gantt");
  const std::string err = graded.err;
  for (const std::string& line : {
           "scheduler-class: " + answers + "/4.csv:2: P1 completion: \"x\" is not a number\n",
           "scheduler-class: " + answers + "/6.csv: a folder, not an answer file\n",
           "scheduler-class: cannot open " + answers + "/5.csv: No such file or directory\n",
           "scheduler-class: " + answers + "/9.csv: no exercise of the set is labelled \"9\"\n",
           "scheduler-class: " + answers + "/notes.txt: not an answer file: expected LABEL.csv\n",
           std::string("Graded 3 answer files for 6 exercises: mean 63.2%, lowest 0.0% (3).\n"
                       "Most missed: P1 completion, wrong or unanswered in 2 of 3.\n"
                       "No answers for 4, 5 and 6.\n"),
       }) {
    EXPECT_NE(err.find(line), std::string::npos) << line << "\nin\n" << err;
  }
  EXPECT_EQ(err.find("hidden"), std::string::npos);

  // Into a file, written whole; every file graded gives status 0.
  ASSERT_EQ(std::system(("rm -r '" + answers + "/4.csv' '" + answers + "/5.csv' '" + answers +
                         "/6.csv' '" + answers + "/9.csv' '" + answers + "/notes.txt'")
                            .c_str()),
            0);
  const Result toFile =
      run(kClass + " grade -o '" + root + "/grades.csv' '" + set + "' '" + answers + "'");
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(readFile(root + "/grades.csv"), graded.out);
}

// The quiz read back with an XML parser: a category per variant, then a
// numerical question per cell of the sheet, each naming its variant and cell,
// its text giving the workload, its answer the key's.
using Xml = std::unique_ptr<xmlDoc, void (*)(xmlDoc*)>;

std::vector<xmlNode*> childrenNamed(xmlNode* node, const std::string& name) {
  std::vector<xmlNode*> found;
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(child->name)) {
      found.push_back(child);
    }
  }
  return found;
}

std::string attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string text = value == nullptr ? "" : reinterpret_cast<const char*>(value);
  xmlFree(value);
  return text;
}

std::string contentOf(xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = reinterpret_cast<const char*>(content);
  xmlFree(content);
  return text;
}

// The content of `node`'s one `element` child, or with `inText` of that
// child's one `text` child.
std::string textOf(xmlNode* node, const std::string& element, bool inText = true) {
  const auto found = childrenNamed(node, element);
  EXPECT_EQ(found.size(), 1u) << element;
  if (found.size() != 1) return "";
  if (!inText) return contentOf(found[0]);
  const auto texts = childrenNamed(found[0], "text");
  EXPECT_EQ(texts.size(), 1u) << element;
  return texts.size() == 1 ? contentOf(texts[0]) : "";
}

TEST(ClassQuiz, ParsedBackEveryQuestionHasItsWorkloadAndTheKeysAnswer) {
  const std::string root = scratchFolder("quiz");
  writeFile(root + "/names.txt", "Ann <&> Lee\nZoë\n");
  const std::string set = root + "/set";
  makeSet(set,
          "--policy priority-preemptive --count 3 --class-list '" + root + "/names.txt' --seed 3");
  const Xml doc(xmlReadFile((set + "/quiz.xml").c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
  ASSERT_NE(doc, nullptr) << "not well-formed";
  ASSERT_NE(doc->encoding, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(doc->encoding), "UTF-8");
  xmlNode* quiz = xmlDocGetRootElement(doc.get());
  ASSERT_STREQ(reinterpret_cast<const char*>(quiz->name), "quiz");
  const auto questions = childrenNamed(quiz, "question");
  ASSERT_EQ(questions.size(), 2 * (1 + 3 * 5 + 3u));

  std::size_t at = 0;
  for (const auto& row : indexOf(set)) {
    const std::string label = row.at(0);
    SCOPED_TRACE(label);
    ASSERT_EQ(attribute(questions[at], "type"), "category");
    const std::string category = textOf(questions[at], "category");
    EXPECT_EQ(category.rfind("$course$/top/", 0), 0u) << category;
    EXPECT_EQ(category.substr(category.rfind('/') + 1), label);
    ++at;
    // The key's cells, in the order the questions ask them.
    std::istringstream key(readFile(set + "/keys/" + label + ".csv"));
    std::string line;
    std::getline(key, line);
    std::vector<std::string> expected;
    std::vector<std::string> processes;  // each process's row as the text's table gives it
    while (std::getline(key, line) && line.rfind("gantt", 0) != 0) {
      std::vector<std::string> cells;
      std::istringstream fields(line);
      for (std::string f; std::getline(fields, f, ',');) cells.push_back(f);
      if (cells[0] == "avg") {
        expected.insert(expected.end(), cells.end() - 3, cells.end());
      } else {
        processes.push_back("<tr><td>P" + cells[0] + "</td><td>" + cells[1] + "</td><td>" +
                            cells[2] + "</td><td>" + cells[3] + "</td></tr>");
        expected.insert(expected.end(), cells.begin() + 4, cells.end());
      }
    }
    ASSERT_EQ(expected.size(), 3 * 5 + 3u);
    for (std::size_t i = 0; i < expected.size(); ++i, ++at) {
      xmlNode* q = questions[at];
      ASSERT_EQ(attribute(q, "type"), "numerical");
      const bool average = i >= 15;
      EXPECT_EQ(textOf(q, "name").rfind(label + ": ", 0), 0u) << textOf(q, "name");
      const auto texts = childrenNamed(q, "questiontext");
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(attribute(texts[0], "format"), "html");
      const std::string text = textOf(q, "questiontext");
      for (const std::string& process : processes) {
        EXPECT_NE(text.find(process), std::string::npos) << process << " in " << text;
      }
      EXPECT_NE(text.find("a strictly higher priority"), std::string::npos);
      const auto answers = childrenNamed(q, "answer");
      ASSERT_EQ(answers.size(), 1u);
      EXPECT_EQ(attribute(answers[0], "fraction"), "100");
      const std::string answer = textOf(answers[0], "text", false);
      const std::string tolerance = textOf(answers[0], "tolerance", false);
      if (average) {
        // Exact, so that the quiz accepts what --check accepts.
        EXPECT_EQ(fmt::format("{:.2f}", std::stod(answer)), expected[i]);
        EXPECT_EQ(tolerance, "0.01");
      } else {
        EXPECT_EQ(answer, expected[i]);
        EXPECT_EQ(tolerance, "0");
      }
    }
  }
  // The learner's name reaches the category's text as written.
  EXPECT_NE(readFile(set + "/quiz.xml").find("(Ann &lt;&amp;&gt; Lee)"), std::string::npos);
}

}  // namespace
