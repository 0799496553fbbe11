#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

// Throws, naming `what` and errno, unless `ok`. A test that cannot set up its
// own plumbing must fail loudly rather than compare the wrong bytes.
inline void checkSystem(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
  }
}

// Points standard output at `fd` while it lives, and back where it was when it
// ends, even when the body in between throws or fails an assertion.
class StdoutRedirect {
 public:
  explicit StdoutRedirect(int fd) : saved_(dup(STDOUT_FILENO)) {
    checkSystem(saved_ >= 0, "dup of standard output");
    // What the test runner wrote so far still goes to the real output.
    if (std::fflush(stdout) != 0 || dup2(fd, STDOUT_FILENO) < 0) {
      const int code = errno;
      close(saved_);
      errno = code;
      checkSystem(false, "redirecting standard output");
    }
  }
  ~StdoutRedirect() {
    // A failed write (to /dev/full, say) leaves bytes and an error flag behind:
    // neither may reach the real output.
    std::fflush(stdout);
    std::clearerr(stdout);
    if (dup2(saved_, STDOUT_FILENO) < 0) {
      std::perror("restoring standard output");
      std::abort();
    }
    close(saved_);
  }
  StdoutRedirect(const StdoutRedirect&) = delete;
  StdoutRedirect& operator=(const StdoutRedirect&) = delete;

 private:
  int saved_;
};

// Runs `body` with standard output pointed at a temporary file and returns the
// bytes it wrote.
template <class Body>
std::string captureStdout(Body&& body) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  checkSystem(file != nullptr, "tmpfile");
  {
    const StdoutRedirect redirect(fileno(file.get()));
    body();
    checkSystem(std::fflush(stdout) == 0, "flushing captured output");
  }

  std::string out;
  std::rewind(file.get());
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    out.append(buffer, n);
  }
  checkSystem(std::ferror(file.get()) == 0, "reading captured output");
  return out;
}
