#pragma once

// Running the program itself, as a user would, through the shell.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "program_paths.h"
#include "scratch_files.h"

// What a run of the program wrote, and its exit status.
struct Result {
  std::string out;
  std::string err;
  int status;
};

// Replaces every `{name}` in `text` with `value`.
inline std::string fill(std::string text, const std::string& name, const std::string& value) {
  const std::string key = "{" + name + "}";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
    text.replace(at, key.size(), value);
    at += value.size();
  }
  return text;
}

// What a run of the program left: its output, its errors and its status.
// Runs the shell command `shell`, where {prog} is the program and {in}, {out}
// and {err} are files: {in} holds `input`, {out} and {err} are read back. The
// files are named after the process and the test, so that several build trees
// can run these tests at the same time.
inline Result runShell(const std::string& input, const std::string& shell) {
  const std::string base = ::testing::TempDir() + "scheduler_" + std::to_string(getpid()) + "_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string in = base + ".in";
  const std::string out = base + ".out";
  const std::string err = base + ".err";
  std::ofstream(in, std::ios::binary) << input;
  std::remove(out.c_str());
  std::remove(err.c_str());
  std::string command = fill(shell, "prog", std::string("'") + SCHEDULER_PATH + "'");
  command = fill(fill(fill(command, "in", "'" + in + "'"), "out", "'" + out + "'"), "err",
                 "'" + err + "'");
  const int raw = std::system(command.c_str());
  Result result{::readFile(out), ::readFile(err), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(err.c_str());
  return result;
}

// Runs the program with `input` on standard input.
inline Result runProgram(const std::string& input) {
  return runShell(input, "{prog} < {in} > {out} 2> {err}");
}
