#include "queue_text.h"

#include <algorithm>
#include <cstring>

#include "trace_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace report {

namespace {

constexpr char kEntryEnd = trace::kReadyEntryAfter[1];

#if defined(__SSE2__)
__m128i loadBytes(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// Bit i set where a[i] == b[i], for 16 bytes.
unsigned sameBytes(const char* a, const char* b) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(loadBytes(a), loadBytes(b))));
}
#endif

}  // namespace

std::size_t sharedLength(std::string_view a, std::string_view b) {
  const std::size_t size = std::min(a.size(), b.size());
  std::size_t at = 0;
  // Long stretches by the C library's comparison, the fastest there is, then
  // the stretch where they part a few bytes at a time.
  constexpr std::size_t kStretch = 256;
  while (at + kStretch <= size && std::memcmp(a.data() + at, b.data() + at, kStretch) == 0) {
    at += kStretch;
  }
#if defined(__SSE2__)
  // 64 bytes a step while they all match, then 16 to find where they part.
  for (; at + 64 <= size; at += 64) {
    const char* const x = a.data() + at;
    const char* const y = b.data() + at;
    const __m128i same =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(loadBytes(x), loadBytes(y)),
                                    _mm_cmpeq_epi8(loadBytes(x + 16), loadBytes(y + 16))),
                      _mm_and_si128(_mm_cmpeq_epi8(loadBytes(x + 32), loadBytes(y + 32)),
                                    _mm_cmpeq_epi8(loadBytes(x + 48), loadBytes(y + 48))));
    if (_mm_movemask_epi8(same) != 0xffff) break;
  }
  for (; at + 16 <= size; at += 16) {
    const unsigned same = sameBytes(a.data() + at, b.data() + at);
    if (same != 0xffff) return at + static_cast<std::size_t>(__builtin_ctz(~same));
  }
#endif
  while (at < size && a[at] == b[at]) ++at;
  return at;
}

std::size_t findEntry(std::string_view queue, std::string_view entry, std::size_t from,
                      std::size_t until) {
  if (entry.empty() || entry.size() > queue.size()) return std::string_view::npos;
  until = std::min(until, queue.size() - entry.size());
  const auto at = [queue, entry](std::size_t i) {
    return (i == 0 || queue[i - 1] == kEntryEnd) &&
           std::memcmp(queue.data() + i, entry.data(), entry.size()) == 0;
  };
  std::size_t i = from;
#if defined(__SSE2__)
  // The places where the entry's first 4 bytes stand, 16 places a step, each
  // then compared whole. A step reads 19 bytes from its first place.
  if (entry.size() >= 4) {
    const __m128i b0 = _mm_set1_epi8(entry[0]);
    const __m128i b1 = _mm_set1_epi8(entry[1]);
    const __m128i b2 = _mm_set1_epi8(entry[2]);
    const __m128i b3 = _mm_set1_epi8(entry[3]);
    for (; i <= until && i + 19 <= queue.size(); i += 16) {
      const char* const p = queue.data() + i;
      const __m128i found = _mm_and_si128(
          _mm_and_si128(_mm_cmpeq_epi8(loadBytes(p), b0), _mm_cmpeq_epi8(loadBytes(p + 1), b1)),
          _mm_and_si128(_mm_cmpeq_epi8(loadBytes(p + 2), b2),
                        _mm_cmpeq_epi8(loadBytes(p + 3), b3)));
      for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(found)); bits != 0;
           bits &= bits - 1) {
        const std::size_t place = i + static_cast<std::size_t>(__builtin_ctz(bits));
        if (place > until) return std::string_view::npos;
        if (at(place)) return place;
      }
    }
  }
#endif
  for (; i <= until; ++i) {
    if (at(i)) return i;
  }
  return std::string_view::npos;
}

}  // namespace report
