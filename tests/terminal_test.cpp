// The session as a person at a terminal meets it: each prompt on the screen
// before the program waits for the answer, and the ticks shown as they end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program_support.h"

namespace {

// Reads from `fd` into `seen` until it holds `wanted` (true), the other end
// closes, or nothing comes for a few seconds (false): a program waiting for
// an answer whose prompt it still holds never shows it.
bool readUntil(int fd, std::string& seen, const std::string& wanted) {
  while (seen.find(wanted) == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 5000) <= 0) return false;
    char bytes[4096];
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got <= 0) return false;
    seen.append(bytes, static_cast<std::size_t>(got));
  }
  return true;
}

void readToEnd(int fd, std::string& seen) {
  char bytes[65536];
  for (ssize_t got = 0; (got = read(fd, bytes, sizeof bytes)) > 0;) {
    seen.append(bytes, static_cast<std::size_t>(got));
  }
}

int waitFor(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

}  // namespace

// Through pipes, where the C library would hold a prompt back until the
// program ends: each answer is given only once its prompt has been read.
TEST(Terminal, EachPromptShowsBeforeTheProgramWaitsForItsAnswer) {
  int toProgram[2];
  int fromProgram[2];
  ASSERT_EQ(pipe(toProgram), 0);
  ASSERT_EQ(pipe(fromProgram), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(toProgram[0], 0);
    dup2(fromProgram[1], 1);
    for (const int fd : {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]}) close(fd);
    execl(SCHEDULER_PATH, SCHEDULER_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toProgram[0]);
  close(fromProgram[1]);
  std::string seen;
  const bool countAsked = readUntil(fromProgram[0], seen, "Enter the no. of processes :");
  if (countAsked) {
    EXPECT_EQ(write(toProgram[1], "3\n", 2), 2);
  }
  const bool choiceAsked = countAsked && readUntil(fromProgram[0], seen, " Enter choice");
  if (choiceAsked) {
    EXPECT_EQ(write(toProgram[1], "2\n", 2), 2);
  }
  close(toProgram[1]);
  if (!choiceAsked) kill(child, SIGKILL);
  readToEnd(fromProgram[0], seen);
  close(fromProgram[0]);
  waitFor(child);
  EXPECT_TRUE(countAsked) << "no count prompt before the program waited; it showed: " << seen;
  EXPECT_TRUE(choiceAsked) << "no menu before the program waited; it showed: " << seen;
  EXPECT_EQ(seen, runProgram("3\n2\n").out);
}

// What a run at a terminal showed, and the program's writes to it, counted in
// its own system calls, seen by strace.
struct TerminalRun {
  std::size_t ticks = 0;    // ticks shown
  std::size_t writes = 0;   // writes to standard output that wrote something
  std::size_t longest = 0;  // bytes of the longest of them
};

// Runs the program with `args` at a terminal under strace, answering
// `answers` once it asks for the count when there are answers to give.
TerminalRun runAtATerminal(const std::vector<std::string>& args, const std::string& answers) {
  TerminalRun run;
  const std::string log = scratchPath("terminal.strace");
  std::vector<const char*> argv = {"strace",      "-qq", "-e",        "trace=write", "-e",
                                   "signal=none", "-o",  log.c_str(), SCHEDULER_PATH};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  EXPECT_GE(child, 0);
  if (child < 0) return run;
  if (child == 0) {
    termios mode{};
    tcgetattr(0, &mode);
    cfmakeraw(&mode);  // no echo of the answers, no line ends made CR LF
    tcsetattr(0, TCSANOW, &mode);
    execvp("strace", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  std::string screen;
  if (!answers.empty()) {
    EXPECT_TRUE(readUntil(terminal, screen, "Enter the no. of processes :"));
    EXPECT_EQ(write(terminal, answers.data(), answers.size()),
              static_cast<ssize_t>(answers.size()));
  }
  readToEnd(terminal, screen);  // ends with an error once the program has closed it
  close(terminal);
  waitFor(child);

  for (std::size_t at = 0; (at = screen.find("Running Process:", at)) != std::string::npos; ++at) {
    ++run.ticks;
  }
  std::istringstream calls(::readFile(log));
  std::string call;
  while (std::getline(calls, call)) {
    if (call.rfind("write(1, ", 0) != 0) continue;
    const std::string result = call.substr(call.rfind("= ") + 2);
    if (result.empty() || result[0] == '-') continue;  // failed: nothing shown
    ++run.writes;
    const std::size_t size = std::stoul(result);
    run.longest = std::max(run.longest, size);
  }
  std::remove(log.c_str());
  return run;
}

// At a terminal every write holds at most one tick, also once the run is
// written in large batches elsewhere.
TEST(Terminal, TicksShowAsTheyEnd) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  // 300 processes under SRTF: every one has arrived by tick 9, and from then
  // on a run away from a terminal is written in batches. Under the textbook's
  // rules every policy's run is written in batches away from a terminal; round
  // robin with a quantum of 1 changes its queue on every tick, FCFS on few.
  const std::vector<std::pair<std::vector<std::string>, std::string>> runs = {
      {{}, "300\n2\n"},
      {{"--policy", "rr", "--count", "300", "--seed", "1"}, ""},
      {{"--policy", "fcfs", "--count", "300", "--seed", "1"}, ""},
  };
  for (const auto& [args, answers] : runs) {
    SCOPED_TRACE(args.empty() ? "the session" : args[1]);
    const TerminalRun run = runAtATerminal(args, answers);
    ASSERT_GT(run.ticks, 300U);
    // The longest tick: the running process and the other 299 waiting, with
    // room for the heading or the listing's line.
    const std::size_t longestTick = 80 + 299 * 6;
    EXPECT_GE(run.writes, run.ticks);
    EXPECT_LE(run.longest, longestTick);
  }
}
