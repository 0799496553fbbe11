// scheduler-report's options as a user meets them: a command line it cannot
// use gets one line in the program's words, and --help fits a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_text.h"
#include "report_command.h"

namespace {

struct BadCommandLine {
  const char* args;
  const char* message;  // the whole line on standard error, without "scheduler-report: "
};

// Each is refused before any trace is read: standard input holds none.
TEST(ReportOptions, CommandLinesItCannotUseGetOneLineInItsWords) {
  const std::vector<BadCommandLine> cases = {
      {"--colour", "unknown option \"--colour\": scheduler-report --help lists the options"},
      {"--colour=red t.txt",
       "unknown option \"--colour\": scheduler-report --help lists the options"},
      {"-x", "unknown option \"-x\": scheduler-report --help lists the options"},
      {"--format xml", "--format must be text, csv or json, found \"xml\""},
      {"--format CSV", "--format must be text, csv or json, found \"CSV\""},
      {"--format \"$(printf 'j\\001')\"", "--format must be text, csv or json, found \"j\\x01\""},
      {"--width 5", "--width must be a whole number from 20 to 100000, found \"5\""},
      {"--width 100001", "--width must be a whole number from 20 to 100000, found \"100001\""},
      {"--width 0x20", "--width must be a whole number from 20 to 100000, found \"0x20\""},
      {"--width -30", "--width must be a whole number from 20 to 100000, found \"-30\""},
      {"--width ''", "--width must be a whole number from 20 to 100000, found \"\""},
      {"--format csv --format json", "--format is given twice, but takes one value"},
      {"--width 30 --width 40 --width 50", "--width is given 3 times, but takes one value"},
      {"--check a.csv --check b.csv", "--check is given twice, but takes one value"},
      {"--svg", "--svg needs a value, found none"},
      {"t.txt --format", "--format needs a value, found none"},
      {"--width=", "--width needs a value, found none"},
      {"--timeline=maybe", "--timeline takes no value, found \"maybe\""},
  };
  for (const BadCommandLine& c : cases) {
    const Result result = run(std::string("\"$REPORT\" ") + c.args);
    EXPECT_EQ(result.err, std::string("scheduler-report: ") + c.message + "\n") << c.args;
    EXPECT_EQ(result.out, "") << c.args;
    EXPECT_EQ(result.status, 2) << c.args;
  }
}

TEST(ReportOptions, HelpFitsEightyColumnsAndNamesValuesByTheirNames) {
  const Result help = run("\"$REPORT\" --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(helpFaults(help.out), std::vector<std::string>{});
  // A long description folds beside its option; each value has its name.
  EXPECT_NE(
      help.out.find("  --width N                   Columns to fold the text report to "
                    "(default: the\n                              terminal's width, or 80)\n"),
      std::string::npos)
      << help.out;
  const std::vector<std::string> shown = {
      "  FILE ...  ", "  --format FORMAT  ", "  --svg FILE  ", "  --check ANSWERS  ",
      "  --version                   Print the version and exit\n"};
  for (const std::string& text : shown) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
}

}  // namespace
