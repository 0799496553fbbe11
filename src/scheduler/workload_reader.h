#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "trace_format.h"
#include "workload.h"

// Limits on a workload given by the user. The bursts must also add up to at
// most INT_MAX ticks, the longest run the tick loop counts.
namespace workload_limits {
// As many as the interactive session simulates.
inline constexpr int kMaxProcesses = trace::kMaxProcesses;
inline constexpr int kMaxArrival = 1000000;
inline constexpr int kMaxBurst = 1000000;
// Longest line of a workload file, so that memory stays bounded.
inline constexpr std::size_t kMaxLineLength = 4096;
}  // namespace workload_limits

// A workload that cannot be used. what() is the whole message: where (the
// file and line, or the item of a list) and what is wrong there.
class WorkloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a workload file: one process a line, "arrival burst" separated by
// spaces, tabs or one comma; blank lines and "#" comments are skipped; a first
// line that names columns is a header, which must name an "arrival" and a
// "burst" column, and other columns are ignored. `name` is the file's name in
// messages. Throws WorkloadError for the first fault, ReadError when the
// stream cannot be read.
Workload readWorkloadFile(std::FILE* in, const std::string& name);

// The same from text in memory.
Workload readWorkloadText(std::string_view text, const std::string& name);

// Reads a list such as "0:8,1:4,9": "arrival:burst" items separated by
// commas, a bare number being a burst that arrives at 0. `option` names the
// list in messages. Throws WorkloadError.
Workload readProcessList(std::string_view list, const std::string& option);
