#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "capture_output.h"
#include "stream_error.h"

// Runs `write` with standard output into a pipe whose reader takes `taken`
// bytes and then goes away, and returns what it read. The write that fails
// must throw, as the program's writers do when the reader has gone.
inline std::string readPartThenGoAway(std::size_t taken, const std::function<void()>& write) {
  int ends[2];
  if (pipe(ends) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  std::string read;
  std::thread reader([&] {
    char buffer[4096];
    while (read.size() < taken) {
      const ssize_t n = ::read(ends[0], buffer, std::min(sizeof buffer, taken - read.size()));
      if (n <= 0) break;
      read.append(buffer, static_cast<std::size_t>(n));
    }
    close(ends[0]);
  });
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  {
    const StdoutRedirect redirect(ends[1]);
    try {
      write();
      ADD_FAILURE() << "no error";
    } catch (const WriteError& error) {
      EXPECT_EQ(error.code(), EPIPE);
    }
  }
  close(ends[1]);
  reader.join();
  std::signal(SIGPIPE, previous);
  return read;
}
