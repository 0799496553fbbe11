/*
 * Keeps bytes in an unnamed temporary file and reads them back by offset. The first append creates
 * the file with mkstemp in TMPDIR, or in /tmp when that is unset or empty, and unlinks it at once,
 * so only the descriptor keeps it alive. SpillFile alone owns that descriptor: moves hand it over,
 * and destruction closes it. Failures throw SpillError naming the item, the directory and errno's
 * text.
 */
#include "spill_list.h"

#include <fmt/core.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace report {

namespace {

std::string tempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

[[noreturn]] void failToKeep(const char* what) {
  throw SpillError(fmt::format("cannot keep {} in a temporary file in {}: {}", what,
                               tempDirectory(), std::strerror(errno)));
}

[[noreturn]] void failToRead(const char* what) {
  throw SpillError(fmt::format("cannot read {} back from a temporary file in {}: {}", what,
                               tempDirectory(), std::strerror(errno)));
}

}  // namespace

// The source is left at -1 so that its destructor closes nothing.
SpillFile::SpillFile(SpillFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SpillFile& SpillFile::operator=(SpillFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

SpillFile::~SpillFile() {
  if (fd_ >= 0) close(fd_);
}

void SpillFile::append(const void* data, std::size_t size, const char* what) {
  if (fd_ < 0) {
    std::string path = tempDirectory() + "/scheduler-report.XXXXXX";
    fd_ = mkstemp(path.data());
    if (fd_ < 0) failToKeep(what);
    // Nothing is left behind, however the report ends.
    unlink(path.c_str());
  }
  const auto* bytes = static_cast<const char*>(data);
  // A write may take fewer bytes than asked, so the loop goes on from where it stopped and retries
  // when a signal interrupts it.
  while (size > 0) {
    const ssize_t wrote = ::write(fd_, bytes, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      failToKeep(what);
    }
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
}

void SpillFile::read(std::uint64_t offset, void* data, std::size_t size, const char* what) const {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    // pread leaves the file position alone, so a read never moves where the next append lands.
    const ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;  // shorter than written: the file was cut
      failToRead(what);
    }
    bytes += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
}

}  // namespace report
