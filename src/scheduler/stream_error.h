#pragma once

#include <cstdio>
#include <stdexcept>

// A standard stream that failed: what() names the system's reason.
class StreamError : public std::runtime_error {
 public:
  // `code` is the errno of the failed call.
  explicit StreamError(int code);
  int code() const noexcept { return code_; }

 private:
  int code_;
};

// Thrown when standard output cannot be written (a full disk, a closed file).
// The run stops there: nothing after a lost write could be read as a run.
class WriteError : public StreamError {
 public:
  using StreamError::StreamError;
};

// Thrown when standard input cannot be read (a directory, a closed
// descriptor), as opposed to reaching its end, which is no error.
class ReadError : public StreamError {
 public:
  using StreamError::StreamError;
};

// Throws WriteError with the current errno unless `written`. Meant right after
// a write to standard output, while errno still tells why it failed.
void requireWritten(bool written);

// Throws ReadError with the current errno if `in` has its error flag set.
// Meant right after a read that gave end of file, while errno still tells why.
void requireReadable(std::FILE* in);
