/*
 * Gives the commands one way to report failures. complain flushes standard output and writes a
 * prefixed line to standard error. readInput and writeOutput each run a caller's callback inside a
 * try, word any failure it throws, and return false rather than let the exception escape.
 */
#include "command_io.h"

#include <fmt/core.h>

#include <cstdio>
#include <new>
#include <system_error>

#include "input_error.h"
#include "spill_list.h"

namespace report {

void complain(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "scheduler-report: %s\n", message.c_str());
}

bool readInput(const std::string& path, const std::function<void(NamedInput&)>& read) {
  // The name is built before the try, so the out-of-memory handler can use it without allocating.
  const std::string name = inputName(path);
  try {
    NamedInput input(path);
    read(input);
    return true;
  } catch (const UnreadableInput& e) {
    complain(e.what());
  } catch (const InputError& e) {
    // A line number above 0 is shown, as in "run.txt:17: ..."; otherwise only the name is, as in
    // "run.txt: ...".
    complain(e.line() > 0 ? fmt::format("{}:{}: {}", name, e.line(), e.what())
                          : fmt::format("{}: {}", name, e.what()));
  } catch (const SpillError& e) {
    complain(fmt::format("{}: {}", name, e.what()));
  } catch (const std::bad_alloc&) {
    // What the input took has been freed on the way here; the message needs
    // no memory.
    std::fflush(stdout);
    // fprintf is used directly because complain would allocate a formatted string.
    std::fprintf(stderr, "scheduler-report: %s: out of memory\n", name.c_str());
  }
  return false;
}

bool writeOutput(const std::function<void(Output&)>& write) {
  try {
    Output out(stdout);
    write(out);
    out.flush();
    return true;
  } catch (const std::system_error& e) {
    complain(fmt::format("write error: {}", e.code().message()));
  } catch (const SpillError& e) {
    complain(e.what());
  }
  return false;
}

}  // namespace report
