#include "set_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>

#include "exercise.h"
#include "input_text.h"
#include "output.h"
#include "quiz.h"
#include "render.h"
#include "run_wording.h"

namespace classroom {

namespace set_layout {
std::string runPath(const std::string& dir, const std::string& label) {
  return fmt::format("{}/{}/{}.txt", dir, kRuns, label);
}
}  // namespace set_layout

namespace {

using namespace set_layout;

// The names in the folder `path`, without . and .., in name order. Throws
// SetError when it cannot be listed.
std::vector<std::string> entries(const std::string& path) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
  if (!dir)
    throw SetError(fmt::format("cannot read {}: {}", path, std::strerror(errno)), kAskedStatus);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool isFolder(const std::string& path) {
  struct stat s {};
  return lstat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

bool isFile(const std::string& path) {
  struct stat s {};
  return lstat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

bool endsWith(const std::string& name, std::string_view end) {
  return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// What in the folder `dir` is not part of a set, or empty when all of it is:
// each part of the layout above, and nothing else.
std::string notOfASet(const std::string& dir) {
  const auto folderOf = [](const std::string& path,
                           const std::function<bool(const std::string&)>& fits) -> std::string {
    if (!isFolder(path)) return path;
    for (const std::string& name : entries(path)) {
      if (!fits(name)) return path + "/" + name;
    }
    return {};
  };
  if (!isFile(dir + "/" + kIndex)) return dir + "/" + kIndex + " (missing)";
  for (const std::string& name : entries(dir)) {
    const std::string path = dir + "/" + name;
    std::string stray;
    if (name == kIndex || name == kQuiz) {
      if (!isFile(path)) stray = path;
    } else if (name == kRuns) {
      stray = folderOf(path, [&](const std::string& n) {
        return endsWith(n, ".txt") && isFile(path + "/" + n);
      });
    } else if (name == kKeys) {
      stray = folderOf(path, [&](const std::string& n) {
        return endsWith(n, ".csv") && isFile(path + "/" + n);
      });
    } else if (name == kHandouts) {
      stray = folderOf(path, [&](const std::string& label) {
        const std::string handout = path + "/" + label;
        return folderOf(handout,
                        [&](const std::string& n) {
                          return (n == kSheet || n == kChart || n == label + ".csv") &&
                                 isFile(handout + "/" + n);
                        })
            .empty();
      });
    } else {
      stray = path;
    }
    if (!stray.empty()) return stray;
  }
  return {};
}

// Removes the folder `path` and all it holds, as far as it can.
void removeTree(const std::string& path) {
  if (isFolder(path)) {
    std::vector<std::string> names;
    try {
      names = entries(path);
    } catch (const SetError&) {
      // What cannot be listed cannot be removed; the folder stays.
    }
    for (const std::string& name : names) removeTree(path + "/" + name);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// The signals that end the command; while the set's new folder is written,
// each is held until the file being written is done, and then ends the
// command with the folder removed.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t gSignal = 0;

extern "C" void noteSignal(int signal) { gSignal = signal; }

// Notes the signals above while it lives. A signal the command was started
// ignoring (under nohup, say) stays ignored.
class SignalsNoted {
 public:
  SignalsNoted() {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], nullptr, &previous_[i]);
      noted_[i] = previous_[i].sa_handler != SIG_IGN;
      if (noted_[i]) sigaction(kSignals[i], &action, nullptr);
    }
  }
  ~SignalsNoted() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      if (noted_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
    }
  }
  SignalsNoted(const SignalsNoted&) = delete;
  SignalsNoted& operator=(const SignalsNoted&) = delete;

 private:
  struct sigaction previous_[std::size(kSignals)]{};
  bool noted_[std::size(kSignals)] = {};
};

// The new folder, removed unless it was put in place.
class NewFolder {
 public:
  NewFolder(const std::string& dir, std::string shownAs) : shownAs_(std::move(shownAs)) {
    const std::size_t slash = dir.find_last_of('/', dir.find_last_not_of('/'));
    const std::string parent = slash == std::string::npos ? "." : dir.substr(0, slash + 1);
    std::string name = parent + "/.scheduler-class-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) {
      throw SetError(fmt::format("cannot write {}: {}", shownAs_, std::strerror(errno)),
                     kFailedStatus);
    }
    path_ = name;
  }
  ~NewFolder() {
    if (!path_.empty()) removeTree(path_);
  }
  NewFolder(const NewFolder&) = delete;
  NewFolder& operator=(const NewFolder&) = delete;

  const std::string& path() const { return path_; }
  void placed() { path_.clear(); }

  // Ends the command as a signal noted on the way would have, the folder
  // removed first.
  void endOnSignal() {
    if (gSignal == 0) return;
    removeTree(path_);
    path_.clear();
    const int signal = gSignal;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }

  void makeFolder(const std::string& relative) {
    if (mkdir((path_ + "/" + relative).c_str(), 0777) != 0) fail(relative, errno);
  }

  // Writes `relative` in the folder through `fill`.
  void writeFile(const std::string& relative, const std::function<void(report::Output&)>& fill) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen((path_ + "/" + relative).c_str(), "wb"), std::fclose);
    if (!file) fail(relative, errno);
    try {
      report::Output out(file.get());
      fill(out);
      out.flush();
    } catch (const std::system_error& e) {
      fail(relative, e.code().value());
    }
    closeFile(file, relative);
    endOnSignal();
  }

  // Closes `file`, a file of the folder: a close that fails after a good
  // write is a failed write too.
  void closeFile(std::unique_ptr<std::FILE, int (*)(std::FILE*)>& file,
                 const std::string& relative) const {
    if (std::fclose(file.release()) != 0) fail(relative, errno);
  }

  [[noreturn]] void fail(const std::string& relative, int error) const {
    throw SetError(fmt::format("cannot write {}/{}: {}", shownAs_, relative, std::strerror(error)),
                   kFailedStatus);
  }

 private:
  std::string shownAs_;
  std::string path_;
};

// A field of a CSV line, quoted when it holds a comma or a quote.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The sheet: who it is for, the command that makes its run, then the
// exercise.
void writeSheet(report::Output& out, const SetRequest& request, const Variant& variant,
                const report::RunSummary& run) {
  const std::size_t total = request.labels.size();
  out.print("Sheet {} of {}{}, from the set drawn with seed {}\n", variant.label, total,
            variant.name == variant.label ? std::string() : fmt::format(" ({})", variant.name),
            request.seed);
  out.print("Fill in {}.csv and hand it back; {} is a chart to draw the run on.\n", variant.label,
            kChart);
  out.print("The run: {}\n\n", commandOf(request.design, variant.seed));
  report::renderExercise(out, run);
}

}  // namespace

std::vector<std::string> numberedLabels(int count) {
  const std::size_t width = std::to_string(count).size();
  std::vector<std::string> labels;
  for (int i = 1; i <= count; ++i) labels.push_back(fmt::format("{:0{}}", i, width));
  return labels;
}

void checkSetFolder(const std::string& dir, bool force) {
  struct stat s {};
  if (lstat(dir.c_str(), &s) != 0) {
    if (errno == ENOENT) return;
    throw SetError(fmt::format("cannot use {}: {}", dir, std::strerror(errno)), kAskedStatus);
  }
  if (S_ISLNK(s.st_mode)) {
    throw SetError(fmt::format("{} is a symbolic link: expected a folder or a new name", dir),
                   kAskedStatus);
  }
  if (!S_ISDIR(s.st_mode)) {
    throw SetError(fmt::format("{} is a file: expected a folder or a new name", dir), kAskedStatus);
  }
  if (entries(dir).empty()) return;
  if (!force) {
    throw SetError(fmt::format("{} is not empty: name a new folder, or give --force to replace "
                               "the set in it",
                               dir),
                   kAskedStatus);
  }
  const std::string stray = notOfASet(dir);
  if (!stray.empty()) {
    throw SetError(fmt::format("--force replaces a set and nothing else, but {} holds {}, "
                               "which is not part of one",
                               dir, stray),
                   kAskedStatus);
  }
}

std::vector<Variant> writeSet(const SetRequest& request) {
  checkSetFolder(request.dir, request.force);
  std::vector<Variant> variants;
  for (std::size_t i = 0; i < request.labels.size(); ++i) {
    variants.push_back(drawVariant(request.design, request.seed, static_cast<int>(i) + 1,
                                   request.labels[i], request.names[i]));
  }

  const SignalsNoted signals;
  NewFolder folder(request.dir, request.dir);
  for (const char* part : {kHandouts, kRuns, kKeys}) folder.makeFolder(part);
  folder.writeFile(kIndex, [&](report::Output& out) {
    out.print("{}\n", kIndexHeader);
    for (const Variant& v : variants) {
      out.print("{},{},{}\n", v.label, v.seed, csvField(v.name));
    }
  });

  std::string setName;
  const std::string quizPath = folder.path() + "/" + kQuiz;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> quizFile(std::fopen(quizPath.c_str(), "wb"),
                                                           std::fclose);
  if (!quizFile) folder.fail(kQuiz, errno);
  report::Output quizOut(quizFile.get());
  startQuiz(quizOut);
  for (const Variant& v : variants) {
    const std::string trace = variantTrace(request.design, v.seed);
    const report::RunSummary run = runOf(trace);
    if (setName.empty()) {
      setName = fmt::format("{}, seed {}", report::policyTitle(run, report::Naming::kShort),
                            request.seed);
    }
    const std::string handout = fmt::format("{}/{}", kHandouts, v.label);
    folder.makeFolder(handout);
    folder.writeFile(fmt::format("{}/{}.txt", kRuns, v.label),
                     [&](report::Output& out) { out.write(trace); });
    folder.writeFile(handout + "/" + kSheet,
                     [&](report::Output& out) { writeSheet(out, request, v, run); });
    folder.writeFile(fmt::format("{}/{}.csv", handout, v.label),
                     [&](report::Output& out) { report::renderBlankAnswers(out, run); });
    folder.writeFile(handout + "/" + kChart, [&](report::Output& out) {
      report::renderSvgBlank(
          out, run,
          fmt::format("Exercise {}: {}, {}", v.label,
                      report::exerciseTitle(run, report::Naming::kShort),
                      report::counted(static_cast<std::int64_t>(run.processes.size()), "process",
                                      "processes")));
    });
    folder.writeFile(fmt::format("{}/{}.csv", kKeys, v.label),
                     [&](report::Output& out) { report::renderKeyAnswers(out, run); });
    try {
      quizQuestions(quizOut, setName, v, run);
    } catch (const std::system_error& e) {
      folder.fail(kQuiz, e.code().value());
    }
  }
  try {
    endQuiz(quizOut);
    quizOut.flush();
  } catch (const std::system_error& e) {
    folder.fail(kQuiz, e.code().value());
  }
  folder.closeFile(quizFile, kQuiz);
  folder.endOnSignal();

  // A folder made by mkdtemp is the owner's alone; the set is made as any
  // folder would be.
  const mode_t mask = umask(0);
  umask(mask);
  if (chmod(folder.path().c_str(), 0777 & ~mask) != 0) folder.fail(".", errno);

  // In place: over a new name or an empty folder at once; over a set in two
  // steps, the old set put aside, then removed.
  if (rename(folder.path().c_str(), request.dir.c_str()) == 0) {
    folder.placed();
    return variants;
  }
  if ((errno != ENOTEMPTY && errno != EEXIST) || !request.force) {
    throw SetError(fmt::format("cannot put the set in {}: {}", request.dir, std::strerror(errno)),
                   kFailedStatus);
  }
  NewFolder aside(request.dir, request.dir);
  if (rename(request.dir.c_str(), aside.path().c_str()) != 0 ||
      rename(folder.path().c_str(), request.dir.c_str()) != 0) {
    const int error = errno;
    rename(aside.path().c_str(), request.dir.c_str());
    throw SetError(fmt::format("cannot put the set in {}: {}", request.dir, std::strerror(error)),
                   kFailedStatus);
  }
  folder.placed();
  return variants;
}

}  // namespace classroom
