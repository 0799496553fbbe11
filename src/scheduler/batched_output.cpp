/*
 * Gathers output in a fixed buffer and writes it to standard output's descriptor with write, not
 * through stdio; put, putInParts and putTicks fill the buffer, and flush empties it whenever it
 * fills or, at a terminal, at every tick.
 */
#include "batched_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "stream_error.h"

BatchedOutput::BatchedOutput() : bytes_(kBatchSize), eachTick_(isatty(fileno(stdout)) != 0) {
  requireWritten(std::fflush(stdout) == 0);
}

void BatchedOutput::putInParts(std::string_view text) {
  const char* from = text.data();
  std::size_t size = text.size();
  // Example: with 10 bytes free, a 25-byte text copies 10 bytes, flushes, then leaves 15 bytes for
  // the copy after the loop.
  while (size > kBatchSize - used_) {
    const std::size_t part = kBatchSize - used_;
    std::memcpy(bytes_.data() + used_, from, part);
    used_ = kBatchSize;
    flush();
    from += part;
    size -= part;
  }
  std::memcpy(bytes_.data() + used_, from, size);
  used_ += size;
}

void BatchedOutput::putTicks(std::string_view tick, std::int64_t times) {
  if (eachTick_) {
    for (; times > 0; --times) {
      put(tick);
      flush();
    }
    return;
  }
  // The copies that fit are made in one loop, without `put`'s checks.
  const std::size_t size = tick.size();
  while (times > 0) {
    // Example: 4 bytes free and a 10-byte tick give fit 0, so put splits that tick across a flush;
    // with 6 bytes then used, fit is (262144 - 6) / 10 = 26213.
    const std::size_t fit = size == 0 ? 0 : (kBatchSize - used_) / size;
    if (fit == 0) {
      put(tick);
      --times;
      continue;
    }
    const std::int64_t copies = std::min<std::int64_t>(times, static_cast<std::int64_t>(fit));
    char* out = bytes_.data() + used_;
    for (std::int64_t i = 0; i < copies; ++i, out += size) {
      std::memcpy(out, tick.data(), size);
    }
    used_ += static_cast<std::size_t>(copies) * size;
    times -= copies;
  }
}

void BatchedOutput::flush() {
  const int out = fileno(stdout);
  const char* from = bytes_.data();
  std::size_t left = used_;
  // Cleared before writing, so the batch is empty whether the loop ends or throws.
  used_ = 0;
  while (left > 0) {
    const ssize_t written = ::write(out, from, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A zero return would otherwise repeat the loop forever.
    if (written == 0) {
      throw WriteError(EIO);  // no system error to name
    }
    requireWritten(written > 0);
    from += written;
    left -= static_cast<std::size_t>(written);
  }
}
