// Byte scanners: for a set of octet values, which of the next 16 or 64
// octets are in it (a mask, bit i for the octet i places on), the first of
// a text that is, whether a text holds one, and how many of one value a
// text holds. The record load asks these of every field and subfield.
//
// A set is a small struct with `Has(unsigned char)` and, where SSE2 is at
// hand, `Lanes(__m128i)`: a lane whose high bit is set for each octet in the
// set. The masks are the one place that differs between a processor with
// SSE2 and one without (QM_PORTABLE_SCANNERS builds the second here); the
// searches above them are written once over the masks.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillmend::marc::scan {

// --- Sets --------------------------------------------------------------------

// One octet value.
struct Octet {
  unsigned char value;
  bool Has(unsigned char c) const { return c == value; }
#if defined(__SSE2__)
  __m128i Lanes(__m128i v) const { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(value))); }
#endif
};

// The octets of 0x80 and above.
struct HighOctet {
  bool Has(unsigned char c) const { return c >= 0x80; }
#if defined(__SSE2__)
  __m128i Lanes(__m128i v) const { return v; }
#endif
};

// The octets from `low` to `high`. Requires: low <= high, not all 256.
struct OctetRange {
  unsigned char low;
  unsigned char high;
  bool Has(unsigned char c) const { return static_cast<unsigned char>(c - low) <= high - low; }
#if defined(__SSE2__)
  // x + (0x80 - low) wraps [low, high] onto the lowest signed values.
  __m128i Lanes(__m128i v) const {
    return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - low))),
                          _mm_set1_epi8(static_cast<char>(-0x80 + (high - low + 1))));
  }
#endif
};

// The octets whose bits under `keep` are those of `value`.
struct MaskedOctet {
  unsigned char keep;
  unsigned char value;
  bool Has(unsigned char c) const { return (c & keep) == value; }
#if defined(__SSE2__)
  __m128i Lanes(__m128i v) const {
    return _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(keep))),
                          _mm_set1_epi8(static_cast<char>(value)));
  }
#endif
};

// The octets of either set.
template <typename A, typename B>
struct Either {
  A a;
  B b;
  bool Has(unsigned char c) const { return a.Has(c) || b.Has(c); }
#if defined(__SSE2__)
  __m128i Lanes(__m128i v) const { return _mm_or_si128(a.Lanes(v), b.Lanes(v)); }
#endif
};
template <typename A, typename B>
Either(A, B) -> Either<A, B>;

// --- Masks -------------------------------------------------------------------

// The set's octets among the 16 at `p`. Requires: 16 readable.
template <typename Set>
inline unsigned Mask16(const char* p, const Set& set) {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(set.Lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))));
#else
  unsigned bits = 0;
  for (unsigned i = 0; i < 16; ++i) bits |= static_cast<unsigned>(set.Has(static_cast<unsigned char>(p[i]))) << i;
  return bits;
#endif
}

// The set's octets among the 64 at `p`. Requires: 64 readable.
template <typename Set>
inline std::uint64_t Mask64(const char* p, const Set& set) {
  return std::uint64_t{Mask16(p, set)} | std::uint64_t{Mask16(p + 16, set)} << 16 |
         std::uint64_t{Mask16(p + 32, set)} << 32 | std::uint64_t{Mask16(p + 48, set)} << 48;
}

#if defined(__SSE2__)
// The `n` octets at `p` (at most 16) in the low lanes, the lanes after them
// 0; no octet past them is read. Two reads that overlap cover them and are
// put together in registers: a vector read of octets just stored in pieces
// would wait for the stores to drain.
inline __m128i LoadShort(const char* p, std::size_t n) {
  if (n == 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  if (n >= 8) {
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + n - 8, 8);
    // The last read's octets before the eighth are the first read's.
    high = n > 8 ? high >> (8 * (16 - n)) : 0;
  } else if (n >= 4) {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    low = first | (static_cast<std::uint64_t>(last) >> (8 * (8 - n)) << 32);
  } else {
    for (std::size_t i = 0; i < n; ++i) low |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}
#endif

// The set's octets among the `n` at `p`, fewer than 16; none past them is
// read.
template <typename Set>
inline unsigned MaskShort(const char* p, std::size_t n, const Set& set) {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(set.Lanes(LoadShort(p, n)))) & ((1u << n) - 1);
#else
  unsigned bits = 0;
  for (std::size_t i = 0; i < n; ++i) bits |= static_cast<unsigned>(set.Has(static_cast<unsigned char>(p[i]))) << i;
  return bits;
#endif
}

// --- Searches ----------------------------------------------------------------

// Position of the first octet of the set in `text` from `pos` on; the size
// when there is none. Sixteen at a time, the last block read from the
// text's end; a text shorter than a block is read once, and with
// `readable_end` (the end of the buffer the text lies in) as one block
// when the buffer holds one there.
template <typename Set>
inline std::size_t FindFirst(std::string_view text, std::size_t pos, const Set& set,
                             const char* readable_end = nullptr) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (pos >= n) return n;
  if (n < 16) {
    const std::size_t left = n - pos;
    const unsigned found = readable_end != nullptr && readable_end - (p + pos) >= 16
                               ? Mask16(p + pos, set) & ((1u << left) - 1)
                               : MaskShort(p + pos, left, set);
    return found != 0 ? pos + static_cast<std::size_t>(std::countr_zero(found)) : n;
  }
  for (; n - pos >= 16; pos += 16) {
    const unsigned found = Mask16(p + pos, set);
    if (found != 0) return pos + static_cast<std::size_t>(std::countr_zero(found));
  }
  if (pos == n) return n;
  // The last block, its octets before `pos` searched already.
  const std::size_t last = n - 16;
  const unsigned found = Mask16(p + last, set) >> (pos - last);
  return found != 0 ? pos + static_cast<std::size_t>(std::countr_zero(found)) : n;
}

// Whether `text` holds an octet of the set. The octets are read in whole
// blocks, those past a multiple of 64 read back from the end, and tested
// once at the end: a text of up to 64 octets, as most field texts are, is
// read without a branch on its octets. `readable_end` as for FindFirst.
template <typename Set>
inline bool Any(std::string_view text, const Set& set, const char* readable_end = nullptr) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n < 16) {
    if (readable_end != nullptr && readable_end - p >= 16) return (Mask16(p, set) & ((1u << n) - 1)) != 0;
    return MaskShort(p, n, set) != 0;
  }
  const char* const last = p + n - 16;
  unsigned found = Mask16(last, set);
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64)
    found |= Mask16(p + i, set) | Mask16(p + i + 16, set) | Mask16(p + i + 32, set) | Mask16(p + i + 48, set);
  // Fewer than 64 left, the last 16 read already.
  const auto at = [&](std::size_t k) { return p + i + k < last ? p + i + k : last; };
  return (found | Mask16(at(0), set) | Mask16(at(16), set) | Mask16(at(32), set)) != 0;
}

// How many octets `c` the text holds. A record's data area holds one field
// terminator per field, too many for a search that stops at each: they are
// counted 64 octets at a time, each byte lane of the counter going up by
// the matches of its four lanes of the block and summed before it can
// wrap. The octets after the last whole block are read as the last 64 of
// the text, those counted already left out by a mask.
inline std::size_t Count(std::string_view text, char c) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::size_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  const __m128i zero = _mm_setzero_si128();
  const auto matches = [wanted](const char* at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), wanted);
  };
  const auto add_lanes = [&count, zero](__m128i lanes) {
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  };
  while (n - i >= 64) {
    // A lane goes up by at most 4 a block: 63 blocks keep it below 256.
    const std::size_t block_end = i + std::min((n - i) / 64, std::size_t{63}) * 64;
    __m128i lanes = zero;
    for (; i < block_end; i += 64) {
      const char* const at = p + i;
      const __m128i pair = _mm_add_epi8(matches(at), matches(at + 16));
      lanes = _mm_sub_epi8(lanes, _mm_add_epi8(pair, _mm_add_epi8(matches(at + 32), matches(at + 48))));
    }
    add_lanes(lanes);
  }
  if (i < n && n >= 64) {
    // Lanes 64 to 127 are set: the mask from n - i takes the last n - i
    // octets of the 64.
    static constexpr std::array<char, 128> kLast = [] {
      std::array<char, 128> m{};
      for (std::size_t k = 64; k < 128; ++k) m[k] = static_cast<char>(0xFF);
      return m;
    }();
    const char* const last = p + n - 64;
    const char* const mask = kLast.data() + (n - i);
    const auto masked = [&](std::size_t k) {
      return _mm_and_si128(matches(last + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + k)));
    };
    const __m128i pair = _mm_add_epi8(masked(0), masked(16));
    add_lanes(_mm_sub_epi8(zero, _mm_add_epi8(pair, _mm_add_epi8(masked(32), masked(48)))));
    i = n;
  }
#endif
  for (; i < n; ++i) count += p[i] == c;
  return count;
}

}  // namespace quillmend::marc::scan
