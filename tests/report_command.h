#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "program_paths.h"
#include "scratch_files.h"

// What a command wrote and how it ended.
struct Result {
  std::string out;
  std::string err;
  int status;
};

// Runs `command` through the shell with the report's path as $REPORT and the
// simulator's as $SCHEDULER, `input` on its standard input.
inline Result run(const std::string& command, const std::string& input = "") {
  const std::string in = scratchPath("command.in");
  const std::string out = scratchPath("command.out");
  const std::string err = scratchPath("command.err");
  writeFile(in, input);
  const std::string full = std::string("REPORT='") + REPORT_PATH + "' SCHEDULER='" +
                           SCHEDULER_PATH + "'; (" + command + ") < '" + in + "' > '" + out +
                           "' 2> '" + err + "'";
  const int raw = std::system(full.c_str());
  Result result{readFile(out), readFile(err), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
  for (const std::string& path : {in, out, err}) std::remove(path.c_str());
  return result;
}
