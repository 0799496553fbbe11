#include "safe_file.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

namespace {

// What the temporary files are called: a fixed prefix and six characters
// drawn anew for each, short enough to fit in any directory.
constexpr char kPrefix[] = ".scheduler-report-";
constexpr std::size_t kDrawn = 6;
constexpr std::size_t kNameSize = sizeof kPrefix + kDrawn;

// The temporary files held at once (one per file the report writes).
constexpr int kSlots = 4;

// A temporary file that a signal must remove: its directory and its name, in
// fixed storage, so that the handler needs no memory and no lock.
struct Held {
  int dir = -1;
  char name[kNameSize] = {};
  volatile std::sig_atomic_t live = 0;
};

// Changed only while the signals below are blocked; read by the handler.
Held gHeld[kSlots];
int gLive = 0;

// The signals that end the report with a temporary file removed: an
// interrupt at the terminal, a request to stop, a closed terminal.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction gPrevious[kSignalCount];
bool gWatched[kSignalCount] = {};

}  // namespace

extern "C" {
// Only async-signal-safe calls: remove every temporary file, then end as the
// signal would have ended the report (it is blocked here, so the raise takes
// effect when the handler returns).
static void removeHeldAndEnd(int signal) {
  for (const Held& held : gHeld) {
    if (held.live != 0) unlinkat(held.dir, held.name, 0);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
}

namespace {

sigset_t theSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kSignals) sigaddset(&set, signal);
  return set;
}

// Holds the signals back while it lives, so that a temporary file and what
// the handler knows of it change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = theSignals();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_{};
};

// Puts the handler in place for the first temporary file. A signal the report
// was started ignoring (under nohup, say) stays ignored.
void watchSignals() {
  struct sigaction action {};
  action.sa_handler = removeHeldAndEnd;
  action.sa_mask = theSignals();
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], nullptr, &gPrevious[i]);
    gWatched[i] = gPrevious[i].sa_handler != SIG_IGN;
    if (gWatched[i]) sigaction(kSignals[i], &action, nullptr);
  }
}

void unwatchSignals() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (gWatched[i]) sigaction(kSignals[i], &gPrevious[i], nullptr);
  }
}

// Six characters for a temporary name, different on each call and in each
// process; O_EXCL settles a clash.
void drawName(char* out) {
  static std::uint64_t calls = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t x =
      (static_cast<std::uint64_t>(getpid()) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
      (static_cast<std::uint64_t>(now.tv_sec) << 20) ^ (++calls * 0x9E3779B97F4A7C15U);
  // splitmix64's finish, to spread the bits.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9U;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBU;
  x ^= x >> 31;
  constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr std::uint64_t kLetters = sizeof kAlphabet - 1;
  std::memcpy(out, kPrefix, sizeof kPrefix - 1);
  for (std::size_t i = 0; i < kDrawn; ++i) {
    out[sizeof kPrefix - 1 + i] = kAlphabet[x % kLetters];
    x /= kLetters;
  }
  out[kNameSize - 1] = '\0';
}

// Makes a temporary file in the directory `dir` (an open descriptor, which the
// slot then owns) and enters it where the handler sees it. Returns its
// descriptor and sets `slot`, or returns -1 with errno set.
int hold(int dir, int& slot) {
  const SignalsHeld blocked;
  slot = -1;
  for (int i = 0; i < kSlots; ++i) {
    if (gHeld[i].dir < 0) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    close(dir);
    errno = EMFILE;
    return -1;
  }
  Held& held = gHeld[slot];
  constexpr int kTries = 100;
  int fd = -1;
  for (int i = 0; i < kTries && fd < 0; ++i) {
    drawName(held.name);
    fd = openat(dir, held.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    close(dir);
    slot = -1;
    errno = error;
    return -1;
  }
  held.dir = dir;
  held.live = 1;
  if (gLive++ == 0) watchSignals();
  return fd;
}

// Renames the temporary file of `slot` to `target` in its directory, or
// removes it when `target` is null or the rename fails, and frees the slot.
// Returns 0, or the errno of the rename.
int release(int slot, const char* target) {
  const SignalsHeld blocked;
  Held& held = gHeld[slot];
  int error = 0;
  if (target != nullptr && renameat(held.dir, held.name, held.dir, target) != 0) error = errno;
  if (target == nullptr || error != 0) unlinkat(held.dir, held.name, 0);
  held.live = 0;
  if (--gLive == 0) unwatchSignals();
  close(held.dir);
  held.dir = -1;
  return error;
}

// The directory of `path` and its last name: "a/b.svg" gives "a" and "b.svg",
// "b.svg" gives "." and "b.svg".
std::pair<std::string, std::string> splitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The permissions a new file gets, or those of the file it replaces.
mode_t modeFor(const struct stat* replaced) {
  if (replaced != nullptr) return replaced->st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Whether the report may write the file `path`. A file that no one may write
// is read-only to the report too, even when it runs as the superuser.
bool writable(const std::string& path, const struct stat& file) {
  return (file.st_mode & 0222) != 0 && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

constexpr char kReadOnly[] = "the file is read-only; expected a writable file or a new name";
constexpr char kLink[] = "the name is a symbolic link; expected a plain file or a new name";

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

}  // namespace

namespace report {

SafeFile::SafeFile(std::string path) : path_(std::move(path)) {
  struct stat named {};
  struct stat target {};
  const bool link = ::lstat(path_.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
  const bool exists = ::stat(path_.c_str(), &target) == 0;
  if (exists && !S_ISREG(target.st_mode)) {
    // A device or a pipe cannot be replaced: it is written where it is. A
    // directory fails to open, as it should.
    inPlace_ = true;
    return;
  }
  if (link) {
    fail(kLink);
    return;
  }
  if (!exists && errno != ENOENT) {
    fail(errno);  // a name too long, a directory that cannot be searched
    return;
  }
  if (exists && !writable(path_, target)) {
    fail(kReadOnly);
    return;
  }
  const auto [dir, name] = splitPath(path_);
#ifdef O_PATH
  // Needs no permission to list the directory, only to make files in it.
  constexpr int kDirFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
  constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
  const int dirFd = open(dir.c_str(), kDirFlags);
  if (dirFd >= 0 && name.empty()) {
    close(dirFd);  // "dir/": the name of a directory, not of a file in it
    errno = EISDIR;
  } else if (dirFd >= 0) {
    fd_ = hold(dirFd, slot_);
  }
  if (fd_ < 0) {
    fail(errno);
    return;
  }
  if (fchmod(fd_, modeFor(exists ? &target : nullptr)) != 0) fail(errno);
}

SafeFile::~SafeFile() {
  if (fd_ >= 0) close(fd_);
  if (slot_ >= 0) release(slot_, nullptr);
}

bool SafeFile::fail(int error) {
  failure_ = fmt::format("cannot write {}: {}", path_, std::strerror(error));
  return false;
}

bool SafeFile::fail(const char* why) {
  failure_ = fmt::format("cannot write {}: {}", path_, why);
  return false;
}

bool SafeFile::write(const std::function<void(std::FILE*)>& fill) {
  if (!failure_.empty()) return false;
  File file(inPlace_ ? std::fopen(path_.c_str(), "wb") : fdopen(fd_, "wb"), std::fclose);
  if (!file) return fail(errno);
  if (!inPlace_) fd_ = -1;  // the stream's now
  int error = 0;
  try {
    fill(file.get());
    if (std::fflush(file.get()) != 0) error = errno;
  } catch (const std::system_error& e) {
    error = e.code().value();
  }
  // A close that fails after a good write is a failed write too.
  if (std::fclose(file.release()) != 0 && error == 0) error = errno;
  if (error == 0 && !inPlace_) {
    error = release(slot_, splitPath(path_).second.c_str());
    slot_ = -1;
  }
  return error == 0 || fail(error);
}

}  // namespace report
