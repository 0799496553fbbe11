#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// Standard output in batches of 256 KiB, written to its descriptor directly:
// one large write costs far less than one per tick (only for speed). Standard
// output's own buffer is flushed first, so that the bytes keep their order. At
// a terminal each tick is written as it ends, as a person watching expects.
// The tick loops that take a fast path write through it.
class BatchedOutput {
 public:
  static constexpr std::size_t kBatchSize = std::size_t{256} * 1024;

  // Throws WriteError when standard output's buffer cannot be flushed.
  BatchedOutput();

  // Adds `text` to the batch, writing the batch whenever it fills. Inline, as
  // the settled loop puts a few short texts a tick: only for speed.
  void put(std::string_view text) {
    if (text.size() > kBatchSize - used_) {
      putInParts(text);
      return;
    }
    std::memcpy(bytes_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }

  // Ends a tick: at a terminal, writes what the batch holds.
  void endTick() {
    if (eachTick_) flush();
  }

  // Puts `tick`, a whole tick's text, `times` times over, each ending a tick.
  void putTicks(std::string_view tick, std::int64_t times);

  // Writes everything put so far. Throws WriteError when a write fails; what
  // the batch held is then lost, as nothing after a lost write could be read
  // as a run.
  void flush();

 private:
  // `put` of a text that does not fit in what is left of the batch.
  void putInParts(std::string_view text);

  std::vector<char> bytes_;
  std::size_t used_ = 0;
  bool eachTick_;
};
