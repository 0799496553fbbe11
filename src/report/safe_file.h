#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace report {

// A file the report writes (a picture): replaced whole or not at all.
//
// A new name or a regular file is written under a short temporary name in
// its directory (".scheduler-report-" and six characters, so that any name
// that fits has a temporary name that fits) and renamed over it once whole.
// Until then SIGINT, SIGTERM and SIGHUP remove the temporary file and end the
// report as they would have; any other way out removes it too. A device or a
// pipe, also through a symbolic link, is written where it is. A read-only
// file, and a symbolic link to a file or to nothing, are refused: the report
// does not replace what the user protected, nor turn a link into a file.
class SafeFile {
 public:
  // Checks `path` and makes the temporary file at once, so that a name that
  // cannot be written is refused before the content is made: see failure().
  explicit SafeFile(std::string path);
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;
  // Removes the temporary file unless it was put in place.
  ~SafeFile();

  // Why the file cannot be written, as "cannot write PATH: why", or empty.
  const std::string& failure() const { return failure_; }

  // Writes the content through `fill` (which throws std::system_error for a
  // write that fails) and puts the file in place. Returns false, with
  // failure() saying why, when the file is not written whole.
  bool write(const std::function<void(std::FILE*)>& fill);

 private:
  bool fail(int error);
  bool fail(const char* why);

  std::string path_;
  std::string failure_;
  bool inPlace_ = false;  // a device or a pipe
  int slot_ = -1;         // the temporary file's entry in what signals remove
  int fd_ = -1;           // the temporary file
};

}  // namespace report
