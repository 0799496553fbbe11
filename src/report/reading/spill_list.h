#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace report {

// The temporary file behind a SpillList cannot be made, written or read
// back; the message says which and why.
class SpillError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A temporary file without a name (removed as soon as it is made), in
// $TMPDIR or /tmp, made on the first write.
class SpillFile {
 public:
  SpillFile() = default;
  SpillFile(SpillFile&& other) noexcept;
  SpillFile& operator=(SpillFile&& other) noexcept;
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;
  ~SpillFile();

  // Appends `size` bytes. Throws SpillError naming `what` is kept there.
  void append(const void* data, std::size_t size, const char* what);
  // Reads `size` bytes from `offset`, all of them written before.
  void read(std::uint64_t offset, void* data, std::size_t size, const char* what) const;

 private:
  int fd_ = -1;
};

// Records kept in order, of which only the last `holdAtMost` stay in memory:
// the rest wait in a temporary file, to be read back in order. A run's
// segments are few under a policy, at most a few per process, but a trace
// that names none may switch processes on every tick: so its memory stays
// bounded whatever its length. The last record stays in memory, where it
// may still be changed.
template <class T>
class SpillList {
  static_assert(std::is_trivially_copyable_v<T>, "records are written to the file as they are");

 public:
  // `what` names the records in a message, e.g. "the run's segments".
  explicit SpillList(const char* what) : what_(what) {}
  // A copy holds as many records in memory as the original, the rest in a
  // file of its own.
  SpillList(const SpillList& other) : what_(other.what_), limit_(other.limit_) {
    if (other.spilled_ == 0) {
      held_ = other.held_;
      return;
    }
    for (const T& record : other) push_back(record);
  }
  SpillList& operator=(const SpillList& other) {
    if (this != &other) *this = SpillList(other);
    return *this;
  }
  SpillList(SpillList&&) noexcept = default;
  SpillList& operator=(SpillList&&) noexcept = default;
  ~SpillList() = default;

  // How many records memory holds at most (2 at the least); unbounded until set.
  void holdAtMost(std::size_t records) { limit_ = std::max<std::size_t>(records, 2); }

  // Throws SpillError when the records that make room cannot be written.
  void push_back(const T& record) {
    if (held_.size() >= limit_) spill();
    held_.push_back(record);
  }
  T& emplace_back() {
    push_back(T{});
    return held_.back();
  }
  T& back() { return held_.back(); }
  const T& back() const { return held_.back(); }
  std::size_t size() const { return spilled_ + held_.size(); }
  bool empty() const { return size() == 0; }
  // The records held in memory.
  std::size_t held() const { return held_.size(); }

  // Reads the records in order, from the one at `from` on. Throws SpillError
  // when the file cannot be read back.
  class Reader {
   public:
    explicit Reader(const SpillList& list, std::size_t from = 0) : list_(&list), next_(from) {}

    // The next record, valid until the next call; nullptr past the last.
    const T* next() {
      if (next_ >= list_->spilled_) {
        return next_ < list_->size() ? &list_->held_[next_++ - list_->spilled_] : nullptr;
      }
      if (next_ < bufferStart_ || next_ - bufferStart_ >= buffer_.size()) fill();
      return &buffer_[next_++ - bufferStart_];
    }
    // The index of the record next() gives next.
    std::size_t index() const { return next_; }

   private:
    void fill() {
      constexpr std::size_t kChunk = std::size_t{1} << 12;
      buffer_.resize(std::min(kChunk, list_->spilled_ - next_));
      list_->file_.read(std::uint64_t{next_} * sizeof(T), buffer_.data(),
                        buffer_.size() * sizeof(T), list_->what_);
      bufferStart_ = next_;
    }

    const SpillList* list_;
    std::size_t next_;
    std::vector<T> buffer_;  // records read back from the file, from bufferStart_ on
    std::size_t bufferStart_ = 0;
  };

  // For range-based for loops: one pass, each record valid until the next.
  struct End {};
  class Iterator {
   public:
    explicit Iterator(const SpillList& list) : reader_(list), current_(reader_.next()) {}
    // A copy would point into the other's records.
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;
    Iterator(Iterator&&) noexcept = default;
    Iterator& operator=(Iterator&&) noexcept = default;
    ~Iterator() = default;
    const T& operator*() const { return *current_; }
    const T* operator->() const { return current_; }
    Iterator& operator++() {
      current_ = reader_.next();
      return *this;
    }
    bool operator!=(End) const { return current_ != nullptr; }

   private:
    Reader reader_;
    const T* current_;
  };
  Iterator begin() const { return Iterator(*this); }
  End end() const { return {}; }

 private:
  // Writes out every held record but the last.
  void spill() {
    const std::size_t count = held_.size() - 1;
    file_.append(held_.data(), count * sizeof(T), what_);
    spilled_ += count;
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
  }

  const char* what_;
  std::size_t limit_ = std::numeric_limits<std::size_t>::max();
  std::vector<T> held_;      // the last records, in memory
  std::size_t spilled_ = 0;  // the records before them, in the file
  SpillFile file_;
};

}  // namespace report
