#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "trace_format.h"
#include "workload.h"

// Limits on a workload given by the user. The bursts must also add up to at
// most INT_MAX ticks, the longest run the tick loops count (the textbook's
// idle ticks come on top, on a 64-bit clock).
namespace workload_limits {
// As many as the interactive session simulates.
inline constexpr int kMaxProcesses = trace::kMaxProcesses;
inline constexpr int kMaxArrival = 1000000;
inline constexpr int kMaxBurst = 1000000;
inline constexpr int kMaxPriority = 1000000;
// Longest line of a workload file, so that memory stays bounded: counted
// without its line end (LF or CR LF) and without the first line's byte order
// mark.
inline constexpr std::size_t kMaxLineLength = 4096;
}  // namespace workload_limits

// A workload that cannot be used. what() is the whole message: where (the
// file and line, or the item of a list) and what is wrong there.
class WorkloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a workload file: one process a line, "arrival burst" (or "arrival
// burst priority", see below) separated by
// blanks (spaces, tabs) or by one comma with blanks around it, so that two
// commas in a row leave an empty field. Blank lines and "#" comments are
// skipped. Lines end in LF or CR LF; a carriage return anywhere else refuses
// the file with the message for CR-only line ends, naming its line (a file
// whose lines end in CR alone is one long line 1). The first line may start
// with a byte order mark, which is skipped.
//
// A header: the first line that is not blank or a comment, when its first
// field starts with a letter, names the columns. Its names are separated by
// commas when it has a comma, and then a name may have blanks inside ("Burst
// Time"); otherwise by blanks. A name is compared without regard to case or
// to the number of blanks between its words. Each column the reader takes is
// known by its own name and by the words a spreadsheet gives it (see
// kColumnNames in workload_reader.cpp): "arrival" or "arrival time", "burst" or
// "burst time", and "priority". Arrival and burst must be named, each once,
// priority at most once; other columns are ignored, but every line must then
// have as many fields as the header has names. Without a header, a line has
// two fields, arrival then burst, or three, the priority last, as the first
// process's line has. Priorities are whole numbers from 0 to kMaxPriority;
// every process has one, or none has.
//
// `name` is the file's name in messages, where a piece of the input is shown
// through input_text::quoted. Throws WorkloadError for the first
// fault, ReadError when the stream cannot be read.
Workload readWorkloadFile(std::FILE* in, const std::string& name);

// The same from text in memory.
Workload readWorkloadText(std::string_view text, const std::string& name);

// Reads a list such as "0:8,1:4,9": "arrival:burst" items separated by
// commas, a bare number being a burst that arrives at 0; or
// "arrival:burst:priority" items, every item then giving a priority. `option` names the
// list in messages. Throws WorkloadError.
Workload readProcessList(std::string_view list, const std::string& option);
