// Times both programs as whole processes against floors that mean the same on
// every machine: the same bytes written from memory in large writes, copied by
// `cat`, or pushed through a pipe from one buffer. Each round measures
// everything once, side by side, and each figure is the best of the rounds, so
// that a busy machine slows the floors and the programs alike: the ratios are
// what to compare from one machine to another, not the seconds. The processes
// of a measurement share one CPU, where a pipe costs much the same everywhere;
// the headline pipes are also timed across two CPUs, as a check.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kChunk = std::size_t{256} * 1024;  // each write from memory
constexpr int kRounds = 5;
constexpr int kRoundsApart = 3;  // the two-CPU pipes are slow and only a check
constexpr std::array<int, 3> kCounts = {700, 2000, 4000};  // the session's runs
constexpr int kOptionsCount = 2000;                        // the runs with options

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_programs: %s\n", what.c_str());
  std::exit(1);
}

[[noreturn]] void failErrno(const std::string& what) { fail(what + ": " + std::strerror(errno)); }

// Every descriptor the benchmark opens is closed on exec, so that a child
// holds only the two it is given and its standard error: a pipe's drain must
// see the end of its input once the writer is done.
int openOrFail(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) failErrno(path);
  return fd;
}

// Where a measurement's processes run: the benchmark pins itself to a CPU
// before it starts each one, and a child inherits it. On one CPU a
// pipe's two ends take turns; on two they wake each other across CPUs, which
// costs several times more on some machines (virtual ones above all) than on
// others, and where the kernel puts them varies from run to run.
struct Cpus {
  int writer;
  int drain;
};

cpu_set_t allowedCpus() {
  static const cpu_set_t allowed = [] {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) failErrno("sched_getaffinity");
    return set;
  }();
  return allowed;
}

void pinTo(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(static_cast<std::size_t>(cpu), &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0) failErrno("sched_setaffinity");
}

// The CPU the kernel last ran the benchmark on, once it may choose again: a
// CPU that another program keeps busy is left for the next measurement.
int currentCpu() {
  const cpu_set_t allowed = allowedCpus();
  if (sched_setaffinity(0, sizeof allowed, &allowed) != 0) failErrno("sched_setaffinity");
  sched_yield();
  const int cpu = sched_getcpu();
  if (cpu < 0) failErrno("sched_getcpu");
  return cpu;
}

Cpus oneCpu() {
  const int cpu = currentCpu();
  return {cpu, cpu};
}

// Another allowed CPU than `cpu`, or -1 when there is none.
int otherCpu(int cpu) {
  const cpu_set_t allowed = allowedCpus();
  for (int other = 0; other < CPU_SETSIZE; ++other) {
    if (other != cpu && CPU_ISSET(static_cast<std::size_t>(other), &allowed)) return other;
  }
  return -1;
}

Cpus twoCpus() {
  const int cpu = currentCpu();
  return {cpu, otherCpu(cpu)};
}

// Starts `argv` (looked up on PATH when it has no slash) with its standard
// input and output on `in` and `out`. posix_spawn, not fork: the benchmark
// holds hundreds of megabytes that a fork would map again for each child.
pid_t spawn(const std::vector<std::string>& argv, int in, int out) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) fail(argv[0] + ": " + std::strerror(error));
  return pid;
}

// Waits for `pid`, which must exit with status 0; returns its peak memory in
// KiB. A child started while the benchmark itself held more shows the
// benchmark's peak instead: the kernel counts the memory it left at exec.
long reap(pid_t pid, const std::string& name) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) failErrno("wait");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(name + " failed");
  return usage.ru_maxrss;
}

// Runs `argv` once, its standard streams on the files `input` and `output`;
// returns its peak memory in KiB.
long runOnce(const std::vector<std::string>& argv, const std::string& input,
             const std::string& output) {
  const int in = openOrFail(input, O_RDONLY);
  const int out = openOrFail(output, O_WRONLY | O_CREAT | O_TRUNC);
  const pid_t pid = spawn(argv, in, out);
  close(in);
  close(out);
  return reap(pid, argv[0]);
}

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) failErrno("write");
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// What writes the bytes being measured into `out`, and has finished when it
// returns.
using Source = std::function<void(int out)>;

// The bytes, from the benchmark's memory, in writes of kChunk.
Source fromMemory(const std::vector<char>& bytes) {
  return [&bytes](int out) {
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
      writeAll(out, bytes.data() + at, std::min(kChunk, bytes.size() - at));
    }
  };
}

// As many bytes, each write from the same buffer, which stays in the cache:
// what the pipe itself allows.
Source fromOneBuffer(std::size_t total) {
  return [total](int out) {
    static const std::vector<char> buffer(kChunk, 'x');
    for (std::size_t at = 0; at < total; at += kChunk) {
      writeAll(out, buffer.data(), std::min(kChunk, total - at));
    }
  };
}

// A process, its standard input on the file `input`.
Source fromProcess(std::vector<std::string> argv, std::string input) {
  return [argv = std::move(argv), input = std::move(input)](int out) {
    const int in = openOrFail(input, O_RDONLY);
    const pid_t pid = spawn(argv, in, out);
    close(in);
    reap(pid, argv[0]);
  };
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds for the source to write to /dev/null.
double intoNull(const Source& source, Cpus cpus) {
  const int null = openOrFail("/dev/null", O_WRONLY);
  pinTo(cpus.writer);
  const Clock::time_point start = Clock::now();
  source(null);
  const double seconds = secondsSince(start);
  close(null);
  return seconds;
}

// Seconds for the source to write into a new pipe that `cat > /dev/null`
// drains, as in a shell's pipeline: from making the pipe until the drain has
// exited.
double intoPipe(const Source& source, Cpus cpus) {
  const int null = openOrFail("/dev/null", O_WRONLY);
  const Clock::time_point start = Clock::now();
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) failErrno("pipe");
  pinTo(cpus.drain);
  const pid_t drain = spawn({"cat"}, ends[0], null);
  close(ends[0]);
  pinTo(cpus.writer);
  source(ends[1]);
  close(ends[1]);
  reap(drain, "cat");
  const double seconds = secondsSince(start);
  close(null);
  return seconds;
}

// The floors, in the order of their columns.
enum Floor { kMemoryNull, kMemoryPipe, kCatPipe, kPipeLimit, kFloors };
constexpr std::array<const char*, kFloors> kFloorNames = {"memory>null", "memory|cat",
                                                          "cat trace|cat", "pipe limit"};

// The programs' rows of one trace, in order.
enum ProgramRow { kSchedulerNull, kSchedulerPipe, kReport, kProgramRows };
constexpr std::array<const char*, kProgramRows> kProgramNames = {
    "scheduler > /dev/null", "scheduler | cat", "scheduler-report trace"};

// One trace, the command and answers that make it, and everything measured on
// it.
struct Trace {
  int count = 0;
  std::string policy;             // as --policy takes it, round robin with its quantum
  const char* rules = "";         // the session's, or those an options' run names
  std::vector<std::string> argv;  // the program and its options
  std::string input;              // the file of answers, or /dev/null
  std::string path;               // the trace as the program wrote it
  std::vector<char> bytes;        // held only while its count is measured
  std::size_t size = 0;
  std::array<double, kFloors> floors{};
  std::array<double, kProgramRows> programs{};
  long schedulerKiB = 0;
  long reportKiB = 0;
  // The pipes of the headline, their two ends on two CPUs (0 with one CPU).
  double catApart = 0;
  double schedulerApart = 0;
};

std::vector<char> readFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) failErrno(path);
  std::vector<char> bytes;
  std::array<char, kChunk> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    bytes.insert(bytes.end(), buffer.data(), buffer.data() + got);
  }
  std::fclose(file);
  return bytes;
}

// Runs the program once with `trace`'s options and answers into the trace's
// file (which stays in the page cache) and the report once on it, for their
// peak memory. Every trace is made before any is read into memory, so that
// the peaks are the programs' own.
void makeTrace(Trace& trace, const std::string& dir, std::size_t number) {
  trace.path = dir + "/" + std::to_string(number) + ".trace";
  trace.schedulerKiB = runOnce(trace.argv, trace.input, trace.path);
  trace.reportKiB = runOnce({REPORT_PATH, trace.path}, "/dev/null", "/dev/null");
}

// A run of the interactive session: `count` processes and the menu's
// `choice`, answered from a file.
Trace sessionTrace(int count, const char* policy, const char* choice, const std::string& dir) {
  Trace trace;
  trace.count = count;
  trace.policy = policy;
  trace.rules = "session";
  trace.argv = {SCHEDULER_PATH};
  trace.input = dir + "/" + std::to_string(count) + policy + ".in";
  std::FILE* answers = std::fopen(trace.input.c_str(), "w");
  if (answers == nullptr) failErrno(trace.input);
  std::fprintf(answers, "%d\n%s\n", count, choice);
  std::fclose(answers);
  return trace;
}

// A run with options: `policy` (with its own options) under `rules`, over the
// workload that `--count count --seed 1` draws.
Trace optionsTrace(int count, const std::string& run, const std::vector<std::string>& policy,
                   const char* rules) {
  Trace trace;
  trace.count = count;
  trace.policy = run;
  trace.rules = rules;
  trace.argv = {SCHEDULER_PATH, "--policy"};
  trace.argv.insert(trace.argv.end(), policy.begin(), policy.end());
  const std::vector<std::string> more = {"--rules", rules, "--count", std::to_string(count),
                                         "--seed",  "1"};
  trace.argv.insert(trace.argv.end(), more.begin(), more.end());
  trace.input = "/dev/null";
  return trace;
}

// One measurement, where it runs, in how many rounds, and where its best goes.
struct Measurement {
  std::function<double(Cpus)> seconds;
  bool apart;  // the writer and the drain on two CPUs
  double* best;
};

std::vector<Measurement> measurements(Trace& t) {
  const Source scheduler = fromProcess(t.argv, t.input);
  const Source cat = fromProcess({"cat", t.path}, "/dev/null");
  const Source report = fromProcess({REPORT_PATH, t.path}, "/dev/null");
  std::vector<Measurement> all = {
      {[&t](Cpus c) { return intoNull(fromMemory(t.bytes), c); }, false, &t.floors[kMemoryNull]},
      {[&t](Cpus c) { return intoPipe(fromMemory(t.bytes), c); }, false, &t.floors[kMemoryPipe]},
      {[cat](Cpus c) { return intoPipe(cat, c); }, false, &t.floors[kCatPipe]},
      {[&t](Cpus c) { return intoPipe(fromOneBuffer(t.size), c); }, false, &t.floors[kPipeLimit]},
      {[scheduler](Cpus c) { return intoNull(scheduler, c); }, false, &t.programs[kSchedulerNull]},
      {[scheduler](Cpus c) { return intoPipe(scheduler, c); }, false, &t.programs[kSchedulerPipe]},
      {[report](Cpus c) { return intoNull(report, c); }, false, &t.programs[kReport]},
  };
  if (otherCpu(currentCpu()) >= 0) {
    all.push_back({[cat](Cpus c) { return intoPipe(cat, c); }, true, &t.catApart});
    all.push_back(
        {[scheduler](Cpus c) { return intoPipe(scheduler, c); }, true, &t.schedulerApart});
  }
  return all;
}

// Every measurement once a round, side by side; keeps the fastest of each.
void measure(const std::vector<Trace*>& traces) {
  std::vector<Measurement> all;
  for (Trace* trace : traces) {
    std::vector<Measurement> some = measurements(*trace);
    all.insert(all.end(), some.begin(), some.end());
  }
  for (int round = 0; round < kRounds; ++round) {
    for (const Measurement& m : all) {
      if (m.apart && round >= kRoundsApart) continue;
      const double seconds = m.seconds(m.apart ? twoCpus() : oneCpu());
      if (round == 0 || seconds < *m.best) *m.best = seconds;
    }
  }
}

void printLegend() {
  std::printf(
      "Floors: the bytes of each trace (what the program writes for that many processes)\n"
      "  memory>null    written from the benchmark's memory to /dev/null in 256 KiB writes\n"
      "                 (system calls only: /dev/null reads nothing)\n"
      "  memory|cat     the same writes into a pipe that `cat > /dev/null` drains\n"
      "  cat trace|cat  `cat trace | cat > /dev/null`, the trace in the page cache\n"
      "  pipe limit     as many bytes into such a pipe, each write from one 256 KiB buffer\n"
      "Programs, each as a whole process:\n"
      "  scheduler > /dev/null, scheduler | cat > /dev/null (answers `N 2` for SRTF,\n"
      "  `N 1` for SJF, from a file; or, for a run with its rules named, `--policy P\n"
      "  --rules R --count N --seed 1`); scheduler-report trace > /dev/null\n"
      "Times in milliseconds, each the best of %d rounds; a pipe's time runs from\n"
      "making the pipe until its drain has exited. Every process of a measurement\n"
      "runs on one CPU. x FLOOR is the program's time over that floor's.\n\n",
      kRounds);
}

void printFloors(const std::vector<Trace>& traces) {
  std::printf("%9s %-19s %-8s %7s", "processes", "policy", "rules", "MB");
  for (const char* name : kFloorNames) std::printf(" %13s", name);
  std::printf("\n");
  for (const Trace& t : traces) {
    std::printf("%9d %-19s %-8s %7.1f", t.count, t.policy.c_str(), t.rules,
                1e-6 * static_cast<double>(t.size));
    for (const double floor : t.floors) std::printf(" %13.3f", 1e3 * floor);
    std::printf("\n");
  }
  std::printf("\n");
}

// A ratio with about three significant digits.
void printRatio(double ratio) {
  const int decimals = ratio < 10 ? 2 : ratio < 100 ? 1 : 0;
  std::printf(" %15.*f", decimals, ratio);
}

void printPrograms(const std::vector<Trace>& traces) {
  std::printf("%9s %-19s %-8s %-22s %8s %8s", "processes", "policy", "rules", "program", "ms",
              "peak MiB");
  for (const char* name : kFloorNames) std::printf(" %15s", (std::string("x ") + name).c_str());
  std::printf("\n");
  for (const Trace& t : traces) {
    for (std::size_t row = 0; row < kProgramRows; ++row) {
      const long peak = row == kReport ? t.reportKiB : t.schedulerKiB;
      std::printf("%9d %-19s %-8s %-22s %8.1f %8.1f", t.count, t.policy.c_str(), t.rules,
                  kProgramNames[row], 1e3 * t.programs[row], static_cast<double>(peak) / 1024);
      for (const double floor : t.floors) printRatio(t.programs[row] / floor);
      std::printf("\n");
    }
  }
  std::printf("\n");
}

// The ratio the simulator's speed is judged by, and the same pipes with
// their two ends on two CPUs.
void printHeadline(const std::vector<Trace>& traces) {
  std::printf(
      "scheduler | cat > /dev/null over cat trace | cat > /dev/null (goal: at most 1.0);\n"
      "on two CPUs, each pipe's writer and drain run on different CPUs (best of %d)\n",
      kRoundsApart);
  std::printf("%9s %-19s %-8s %8s %9s %18s %18s\n", "processes", "policy", "rules", "one CPU",
              "two CPUs", "cat|cat 2 CPUs ms", "sched|cat 2 CPUs ms");
  for (const Trace& t : traces) {
    std::printf("%9d %-19s %-8s %8.2f", t.count, t.policy.c_str(), t.rules,
                t.programs[kSchedulerPipe] / t.floors[kCatPipe]);
    if (t.catApart > 0) {
      std::printf(" %9.2f %18.1f %18.1f\n", t.schedulerApart / t.catApart, 1e3 * t.catApart,
                  1e3 * t.schedulerApart);
    } else {
      std::printf(" %9s %18s %18s\n", "-", "-", "-");
    }
  }
}

}  // namespace

int main() {
  // A drain that dies must show as a failed write, not end the benchmark unsaid.
  std::signal(SIGPIPE, SIG_IGN);
  std::string dir = std::string(P_tmpdir) + "/bench_programs_XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) failErrno(dir);

  std::vector<Trace> traces;
  for (const int count : kCounts) {
    traces.push_back(sessionTrace(count, "SRTF", "2", dir));
    traces.push_back(sessionTrace(count, "SJF", "1", dir));
  }
  // Every policy with options, under both rule sets where it has two.
  for (const char* policy : {"srtf", "sjf"}) {
    traces.push_back(optionsTrace(kOptionsCount, policy, {policy}, "program"));
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> textbook = {
      {"fcfs", {"fcfs"}},
      {"sjf", {"sjf"}},
      {"srtf", {"srtf"}},
      {"priority", {"priority"}},
      {"priority-preemptive", {"priority-preemptive"}},
      {"rr q1", {"rr", "--quantum", "1"}},
      {"rr q4", {"rr", "--quantum", "4"}},
  };
  for (const auto& [run, policy] : textbook) {
    traces.push_back(optionsTrace(kOptionsCount, run, policy, "textbook"));
  }
  for (std::size_t at = 0; at < traces.size(); ++at) makeTrace(traces[at], dir, at);
  // The traces are measured two at a time, then let go of.
  for (std::size_t at = 0; at < traces.size(); at += 2) {
    std::vector<Trace*> some = {&traces[at]};
    if (at + 1 < traces.size()) some.push_back(&traces[at + 1]);
    std::fprintf(stderr, "bench_programs: %d processes, %s\n", traces[at].count,
                 traces[at].policy.c_str());
    for (Trace* trace : some) {
      trace->bytes = readFile(trace->path);
      trace->size = trace->bytes.size();
    }
    measure(some);
    for (Trace* trace : some) {
      trace->bytes = std::vector<char>();
      if (trace->input != "/dev/null") std::remove(trace->input.c_str());
      std::remove(trace->path.c_str());
    }
  }
  rmdir(dir.c_str());

  printLegend();
  printFloors(traces);
  printPrograms(traces);
  printHeadline(traces);
  return 0;
}
