// Feeds arbitrary bytes to the workload reader: as a file, both from memory
// and from a stream, which must agree, and as a list given on the command
// line. Only a WorkloadError may come out of a bad workload, and whatever is
// accepted keeps to the limits, priorities included: every process has one,
// or none has. The same file with CR LF line ends, or with a
// byte order mark in front, must read exactly as it does without. `make fuzz`
// lets the inputs grow past the longest line a file may have.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "workload.h"
#include "workload_reader.h"

namespace {

// The processes read, or the message of the fault.
struct Outcome {
  Workload jobs;
  std::string error;
};

template <class Read>
Outcome outcomeOf(Read read) {
  try {
    return {read(), ""};
  } catch (const WorkloadError& e) {
    return {{}, e.what()};
  }
}

void checkLimits(const Workload& jobs) {
  long long ticks = 0;
  // Every process has a priority within its limits, or none has.
  const bool priorities = hasPriorities(jobs);
  for (const Job& job : jobs) {
    if (priorities ? job.priority < 0 || job.priority > workload_limits::kMaxPriority
                   : job.priority != kNoPriority) {
      std::abort();
    }
    if (job.arrival < 0 || job.arrival > workload_limits::kMaxArrival || job.burst < 1 ||
        job.burst > workload_limits::kMaxBurst) {
      std::abort();
    }
    ticks += job.burst;
  }
  if (jobs.size() > static_cast<std::size_t>(workload_limits::kMaxProcesses) ||
      ticks > 2147483647LL) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const Outcome fromText = outcomeOf([&] { return readWorkloadText(bytes, "fuzz"); });
  // fmemopen refuses an empty buffer; a file opened on nothing reads the same.
  std::FILE* stream = size > 0 ? fmemopen(bytes.data(), size, "rb") : std::tmpfile();
  if (stream == nullptr) std::abort();
  const Outcome fromStream = outcomeOf([&] { return readWorkloadFile(stream, "fuzz"); });
  std::fclose(stream);
  if (!(fromText.jobs == fromStream.jobs) || fromText.error != fromStream.error) std::abort();
  checkLimits(fromText.jobs);

  const auto sameAsBytes = [&](const std::string& other) {
    const Outcome got = outcomeOf([&] { return readWorkloadText(other, "fuzz"); });
    if (!(got.jobs == fromText.jobs) || got.error != fromText.error) std::abort();
  };
  if (bytes.find('\r') == std::string::npos) {
    std::string crlf;
    for (const char c : bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    sameAsBytes(crlf);
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.compare(0, kByteOrderMark.size(), kByteOrderMark) != 0) {
    sameAsBytes(std::string(kByteOrderMark) + bytes);
  }

  checkLimits(outcomeOf([&] { return readProcessList(bytes, "--processes"); }).jobs);
  return 0;
}
