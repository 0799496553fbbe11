#include "console.h"

#include <cctype>
#include <climits>

#include "run_choice.h"
#include "stream_error.h"
#include "trace_format.h"

namespace {

// The next character of `in`, or EOF at its end; throws ReadError where a
// read fails.
int nextChar(std::FILE* in) {
  const int c = std::fgetc(in);
  if (c == EOF) {
    requireReadable(in);
  }
  return c;
}

}  // namespace

int readNumber(std::FILE* in, bool& failed) {
  if (failed) {
    return 0;
  }
  int c = nextChar(in);
  while (c != EOF && std::isspace(c) != 0) {
    c = nextChar(in);
  }
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = nextChar(in);
  }
  bool anyDigit = false;
  long long value = 0;
  bool outOfRange = false;
  while (c != EOF && std::isdigit(c) != 0) {
    anyDigit = true;
    if (!outOfRange) {
      value = value * 10 + (c - '0');
      outOfRange = value > static_cast<long long>(INT_MAX) + 1;
    }
    c = nextChar(in);
  }
  if (c != EOF) {
    std::ungetc(c, in);
  }
  if (negative) {
    value = -value;
  }
  if (!anyDigit || outOfRange || value > INT_MAX || value < INT_MIN) {
    failed = true;
    return 0;
  }
  return static_cast<int>(value);
}

namespace {

enum Choice { kSjf = 1, kSrtf = 2, kExit = 3 };

// Draws `count` processes for the chosen policy and writes their run.
void simulate(int count, int choice, Draws& draws) {
  const Policy policy = choice == kSrtf ? Policy::kSrtf : Policy::kSjf;
  const RunChoice& run = chooseRun(policy, Rules::kProgram, Origin::kSession);
  writeChosenRun(run, drawWorkload(policy, count, draws));
}

// The prompts are flushed before each read, so that they show before the
// program waits, and a full disk is noticed at the first of them.
void converse(Draws& draws) {
  bool failed = false;
  requireWritten(std::fputs(trace::kCountPrompt, stdout) != EOF);
  requireWritten(std::fflush(stdout) == 0);
  const int count = readNumber(stdin, failed);
  requireWritten(std::puts(trace::kMenu) != EOF);
  requireWritten(std::fputs(trace::kChoicePrompt, stdout) != EOF);
  requireWritten(std::fflush(stdout) == 0);
  const int choice = readNumber(stdin, failed);

  if (choice == kSjf || choice == kSrtf) {
    if (count > trace::kMaxProcesses) {
      requireWritten(std::printf(trace::kTooManyFormat, trace::kMaxProcesses) >= 0);
    } else {
      simulate(count, choice, draws);
    }
  } else if (choice != kExit) {
    requireWritten(std::fputs(trace::kInvalidChoice, stdout) != EOF);
  }
  // What is still buffered would otherwise fail unseen when the program exits.
  requireWritten(std::fflush(stdout) == 0);
}

}  // namespace

int runConsole(Draws draws) {
  try {
    converse(draws);
  } catch (const WriteError& error) {
    std::fprintf(stderr, trace::kWriteErrorFormat, error.what());
    return 1;
  } catch (const ReadError& error) {
    // What was written stays written: the prompts up to the failed read.
    std::fflush(stdout);
    std::fprintf(stderr, trace::kReadErrorFormat, error.what());
    return 1;
  }
  return 0;
}
