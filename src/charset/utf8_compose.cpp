#include "charset/utf8_compose.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "charset/utf8_check.h"
#include "charset/utf8_encode.h"

namespace quillmend::charset {
namespace {

struct Decomposition {
  char32_t code_point;
  char32_t first;
  char32_t second;
};
struct Composition {
  char32_t first;
  char32_t second;
  char32_t composite;
};
struct CombiningClass {
  char32_t code_point;
  std::uint8_t combining_class;
};

#include "charset/generated/char_compose_data.inc"

// Hangul syllables, composed and decomposed by their arithmetic.
constexpr char32_t kSBase = 0xAC00;
constexpr char32_t kLBase = 0x1100;
constexpr char32_t kVBase = 0x1161;
constexpr char32_t kTBase = 0x11A7;
constexpr char32_t kLCount = 19;
constexpr char32_t kVCount = 21;
constexpr char32_t kTCount = 28;
constexpr char32_t kNCount = kVCount * kTCount;
constexpr char32_t kSCount = kLCount * kNCount;

// The code points of well-formed UTF-8 text.
void Decode(std::string_view text, std::vector<char32_t>& out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
}

// Appends the full canonical decomposition of `cp`.
void Decompose(char32_t cp, std::vector<char32_t>& out) {
  if (cp >= kSBase && cp < kSBase + kSCount) {
    const char32_t s = cp - kSBase;
    out.push_back(kLBase + s / kNCount);
    out.push_back(kVBase + s % kNCount / kTCount);
    if (s % kTCount != 0) out.push_back(kTBase + s % kTCount);
    return;
  }
  const auto* d = std::lower_bound(std::begin(kDecompositions), std::end(kDecompositions), cp,
                                   [](const Decomposition& row, char32_t v) { return row.code_point < v; });
  if (d == std::end(kDecompositions) || d->code_point != cp) {
    out.push_back(cp);
    return;
  }
  Decompose(d->first, out);
  if (d->second != 0) Decompose(d->second, out);
}

// The primary composite of a pair; 0 when there is none.
char32_t Composite(char32_t first, char32_t second) {
  if (first >= kLBase && first < kLBase + kLCount && second >= kVBase && second < kVBase + kVCount) {
    return kSBase + ((first - kLBase) * kVCount + (second - kVBase)) * kTCount;
  }
  if (first >= kSBase && first < kSBase + kSCount && (first - kSBase) % kTCount == 0 && second > kTBase &&
      second < kTBase + kTCount) {
    return first + (second - kTBase);
  }
  const auto* c = std::lower_bound(std::begin(kCompositions), std::end(kCompositions), std::pair(first, second),
                                   [](const Composition& row, const std::pair<char32_t, char32_t>& v) {
                                     return row.first != v.first ? row.first < v.first : row.second < v.second;
                                   });
  return c != std::end(kCompositions) && c->first == first && c->second == second ? c->composite : 0;
}

// Decomposed (into `d`, a scratch list), reordered and composed in place.
void Normalize(std::vector<char32_t>& cps, std::vector<char32_t>& d) {
  d.clear();
  for (const char32_t cp : cps) Decompose(cp, d);
  // Each run of non-starters in order of their classes, equal ones kept in
  // their order.
  for (std::size_t i = 0; i < d.size();) {
    if (CanonicalCombiningClass(d[i]) == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < d.size() && CanonicalCombiningClass(d[end]) != 0) ++end;
    std::stable_sort(d.begin() + static_cast<std::ptrdiff_t>(i), d.begin() + static_cast<std::ptrdiff_t>(end),
                     [](char32_t a, char32_t b) { return CanonicalCombiningClass(a) < CanonicalCombiningClass(b); });
    i = end;
  }
  cps.clear();
  std::size_t starter = 0;  // in cps; meaningful while has_starter
  bool has_starter = false;
  int last_class = -1;  // of the last character kept after the starter; -1 none
  for (const char32_t cp : d) {
    const int cc = CanonicalCombiningClass(cp);
    // Not blocked: nothing between the starter and it, or all of lower class.
    if (has_starter && (last_class == -1 || (last_class != 0 && last_class < cc))) {
      if (const char32_t c = Composite(cps[starter], cp)) {
        cps[starter] = c;
        continue;
      }
    }
    if (cc == 0) {
      starter = cps.size();
      has_starter = true;
      last_class = -1;
    } else {
      last_class = cc;
    }
    cps.push_back(cp);
  }
}

struct Lists {
  std::vector<char32_t> cps, scratch;
};

void AppendStretchComposed(std::string_view text, Lists& lists, std::string& out) {
  // Below U+0300 nothing composes or reorders: such text stays as it is.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0xCC; })) {
    out.append(text);
    return;
  }
  lists.cps.clear();
  Decode(text, lists.cps);
  Normalize(lists.cps, lists.scratch);
  for (const char32_t cp : lists.cps) AppendUtf8(cp, out);
}

// An ASCII character composes with nothing before it and is never
// reordered: each run of octets from 0x80 is composed on its own, with the
// ASCII character before it (which may compose with the run), and the ASCII
// between the runs is copied.
void AppendComposed(std::string_view text, Lists& lists, std::string& out) {
  const auto ascii = [&](std::size_t at) { return static_cast<unsigned char>(text[at]) < 0x80; };
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    std::size_t high = i;
    while (high < n && ascii(high)) ++high;
    if (high == n) {
      out.append(text.substr(i));
      return;
    }
    const std::size_t from = high > i ? high - 1 : high;
    out.append(text.substr(i, from - i));
    std::size_t end = high;
    while (end < n && !ascii(end)) ++end;
    AppendStretchComposed(text.substr(from, end - from), lists, out);
    i = end;
  }
}

}  // namespace

std::uint8_t CanonicalCombiningClass(char32_t code_point) {
  if (code_point < 0x0300) return 0;
  const auto* c = std::lower_bound(std::begin(kCombiningClasses), std::end(kCombiningClasses), code_point,
                                   [](const CombiningClass& row, char32_t v) { return row.code_point < v; });
  return c != std::end(kCombiningClasses) && c->code_point == code_point ? c->combining_class : 0;
}

std::string ComposedUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Lists lists;
  while (!text.empty()) {
    const std::size_t bad = FirstInvalidUtf8(text);
    AppendComposed(text.substr(0, bad), lists, out);
    if (bad == std::string_view::npos) break;
    out += text[bad];
    text.remove_prefix(bad + 1);
  }
  return out;
}

}  // namespace quillmend::charset
