// The examples the documents show as shell sessions, run as written: a
// document quotes no output that the programs do not write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_paths.h"
#include "scratch_files.h"

namespace {

// One `$ command` of a document and the lines under it.
struct Example {
  int line;  // of the command, 1-based
  std::string command;
  std::string expected;
  bool goesOn;  // the quote ends in "...": the output only starts so
};

// Every example of `text` that stands in a fenced block whose first line
// starts with "$ "; other blocks are not sessions and are left alone.
std::vector<Example> examplesOf(const std::string& text) {
  std::vector<Example> examples;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool inBlock = false;
  bool session = false;
  bool firstOfBlock = false;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      inBlock = !inBlock;
      session = false;
      firstOfBlock = inBlock;
      continue;
    }
    if (!inBlock) continue;
    if (firstOfBlock) {
      session = line.rfind("$ ", 0) == 0;
      firstOfBlock = false;
    }
    if (!session) continue;
    if (line.rfind("$ ", 0) == 0) {
      examples.push_back({number, line.substr(2), "", false});
    } else if (line == "...") {
      examples.back().goesOn = true;
    } else {
      examples.back().expected += line + "\n";
    }
  }
  return examples;
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Runs `command` with bash in `folder`, both programs first on the PATH;
// returns what it wrote on standard output.
std::string runIn(const std::string& folder, const std::string& command) {
  const std::string script = folder + "/.example.sh";
  const std::string out = folder + "/.example.out";
  writeFile(script, command + "\n");
  const std::string full = "cd '" + folder + "' && PATH='" + folderOf(REPORT_PATH) +
                           "':\"$PATH\" " +
                           "bash .example.sh < /dev/null > .example.out 2> /dev/null";
  const int status = std::system(full.c_str());
  static_cast<void>(status);  // --check's status tells a score, not a failure
  return readFile(out);
}

}  // namespace

TEST(DocumentExamples, EverySessionShownWritesWhatItShows) {
  for (const char* document : {"README.md", "docs/formats.md", "docs/teaching.md"}) {
    const std::string text = readFile(std::string(SOURCE_DIR) + "/" + document);
    ASSERT_FALSE(text.empty()) << document;
    const std::vector<Example> examples = examplesOf(text);
    // Examples that all lost their "$ " would pass unseen.
    if (std::string(document) == "README.md") {
      ASSERT_FALSE(examples.empty());
    }
    const std::string folder = scratchPath("examples");
    ASSERT_EQ(system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str()), 0);
    for (const Example& example : examples) {
      SCOPED_TRACE(std::string(document) + ":" + std::to_string(example.line) + ": $ " +
                   example.command);
      const std::string out = runIn(folder, example.command);
      if (example.goesOn) {
        EXPECT_EQ(out.substr(0, example.expected.size()), example.expected);
        EXPECT_GT(out.size(), example.expected.size()) << "the output ends where it should go on";
      } else {
        EXPECT_EQ(out, example.expected);
      }
    }
    static_cast<void>(system(("rm -rf '" + folder + "'").c_str()));
  }
}
