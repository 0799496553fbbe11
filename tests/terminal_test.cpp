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

// At a terminal every write holds at most one tick, also once the run is
// written in large batches elsewhere: counted in the program's own system
// calls, seen by strace.
TEST(Terminal, TicksShowAsTheyEnd) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  const std::string log = scratchPath("terminal.strace");
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    termios mode{};
    tcgetattr(0, &mode);
    cfmakeraw(&mode);  // no echo of the answers, no line ends made CR LF
    tcsetattr(0, TCSANOW, &mode);
    execlp("strace", "strace", "-qq", "-e", "trace=write", "-e", "signal=none", "-o", log.c_str(),
           SCHEDULER_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string screen;
  ASSERT_TRUE(readUntil(terminal, screen, "Enter the no. of processes :"));
  // 300 processes under SRTF: every one has arrived by tick 9, and from then
  // on a run away from a terminal is written in batches.
  ASSERT_EQ(write(terminal, "300\n2\n", 6), 6);
  readToEnd(terminal, screen);  // ends with an error once the program has closed it
  close(terminal);
  waitFor(child);

  std::size_t ticks = 0;
  for (std::size_t at = 0; (at = screen.find("Running Process:", at)) != std::string::npos; ++at) {
    ++ticks;
  }
  ASSERT_GT(ticks, 300U);
  // The longest tick: the running process and the other 299 waiting.
  const std::size_t longestTick = 40 + 299 * 6;
  std::istringstream calls(::readFile(log));
  std::string call;
  std::size_t writes = 0;
  std::size_t longest = 0;
  while (std::getline(calls, call)) {
    if (call.rfind("write(1, ", 0) != 0) continue;
    const std::string result = call.substr(call.rfind("= ") + 2);
    if (result.empty() || result[0] == '-') continue;  // failed: nothing shown
    ++writes;
    const std::size_t size = std::stoul(result);
    longest = std::max(longest, size);
  }
  std::remove(log.c_str());
  EXPECT_GE(writes, ticks);
  EXPECT_LE(longest, longestTick);
}
