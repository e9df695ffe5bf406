#include "application/password_scramble.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "common/ascii.h"

namespace quillmend::application {
namespace {

// Added to a character's code at odd places of the row, taken at even ones.
constexpr int kShift = 7;
// Added to the value's length to make the fifth number.
constexpr int kLengthOffset = 37;
// Follows the numbers of a value of eleven or more characters.
constexpr std::string_view kLongFormSuffix = " QX";
// Pads a short value to ten characters; printable, no blank.
constexpr std::array<std::string_view, 7> kFillers = {
    "Qv7#mK2!pZ9", "t4@Lw8$Rc1%", "Hn6^dF3&yB0", "e9*Gs5(Jx2)",
    "Uk1+Wa7=Po4", "r3?Zm8<Vq6>", "Cy5/Ti0~Lb9",
};

constexpr std::size_t kPaddedLength = 10;
constexpr std::size_t kLengthPlace = 5;

// The filler for the n-th call: the entry of the call count's band (the
// seconds of the clock that once took part stay below ten, so they never
// change the band), rotated by five on even calls.
std::string FillerFor(int calls) {
  const auto entry = static_cast<std::size_t>(std::min(calls, static_cast<int>(kFillers.size()) - 1));
  std::string filler(kFillers[entry]);
  if (calls % 2 == 0) filler = filler.substr(5) + filler.substr(0, 5);
  return filler;
}

std::optional<int> Number(std::string_view piece) {
  int value = 0;
  const char* end = piece.data() + piece.size();
  const auto [ptr, ec] = std::from_chars(piece.data(), end, value);
  if (ec != std::errc() || ptr != end || piece.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string PasswordScrambler::ScramblePassword(std::string_view text) {
  if (text.empty()) return {};
  ++calls_;
  const std::string filler = FillerFor(calls_);
  if (calls_ > 8) calls_ = 0;
  const std::string_view trimmed = common::Trim(text);
  const std::size_t n = trimmed.size();
  std::string padded;
  if (n < kPaddedLength) padded = filler.substr(filler.size() - (kPaddedLength - n));
  padded += trimmed;

  // The length takes the fifth place; the characters the others, plus the
  // shift at odd places and less it at even ones.
  std::string row;
  std::size_t place = 0;
  auto put = [&](int number) {
    if (++place > 1) row += ' ';
    row += std::to_string(number);
  };
  for (const char c : padded) {
    if (place + 1 == kLengthPlace) put(static_cast<int>(n) + kLengthOffset);
    const int code = static_cast<unsigned char>(c);
    put((place + 1) % 2 == 1 ? code + kShift : code - kShift);
  }
  if (n > kPaddedLength) row += kLongFormSuffix;
  return std::string(common::Trim(row));
}

std::string DescramblePassword(std::string_view stored) {
  std::string_view v = common::Trim(stored);
  if (v.size() >= kLongFormSuffix.size() && v.substr(v.size() - kLongFormSuffix.size()) == kLongFormSuffix)
    v = common::Trim(v.substr(0, v.size() - kLongFormSuffix.size()));
  if (v.find(' ') == std::string_view::npos || !common::IsAsciiDigit(static_cast<unsigned char>(v.front())) ||
      !common::IsAsciiDigit(static_cast<unsigned char>(v.back())))
    return std::string(stored);

  std::string joined;
  int length = 0;
  std::size_t place = 0;
  while (!v.empty()) {
    const std::size_t blank = v.find(' ');
    const std::string_view piece = v.substr(0, blank);
    v = blank == std::string_view::npos ? std::string_view() : v.substr(blank + 1);
    ++place;
    const std::optional<int> number = Number(piece);
    if (!number) return std::string(stored);
    if (place == kLengthPlace) {
      length = *number - kLengthOffset;
      if (length < 0) return std::string(stored);
      continue;
    }
    const int code = place % 2 == 1 ? *number - kShift : *number + kShift;
    if (code < 0 || code > 255) return std::string(stored);
    joined += static_cast<char>(code);
  }
  if (static_cast<std::size_t>(length) >= kPaddedLength || static_cast<std::size_t>(length) >= joined.size())
    return joined;
  return joined.substr(joined.size() - static_cast<std::size_t>(length));
}

}  // namespace quillmend::application
