#include "stream_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A stream can fail without a system error behind it; still name a cause.
int reason() { return errno != 0 ? errno : EIO; }

}  // namespace

StreamError::StreamError(int code) : std::runtime_error(std::strerror(code)), code_(code) {}

void requireWritten(bool written) {
  if (!written) {
    throw WriteError(reason());
  }
}

void requireReadable(std::FILE* in) {
  if (std::ferror(in) != 0) {
    throw ReadError(reason());
  }
}
