// Parses a profile text and writes one key into it through the byte-buffer
// entry points, checking what a write promises: the key reads back as
// written, nothing outside one line changes, a second identical write is a
// no-op, and the section's key list gains the key only when it was missing.
//
// Input: section \x01 key \x01 value \x01 text (missing parts are empty).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile_file.h"

namespace {

using quillmend::platform::FindProfileValue;
using quillmend::platform::ProfileEdit;
using quillmend::platform::ProfileKeyNames;
using quillmend::platform::ProfileSectionLines;
using quillmend::platform::SetProfileValue;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// What reading gives back for a written value.
std::string AsRead(std::string_view v) {
  v = Trim(v);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

std::string_view NextPart(std::string_view& rest) {
  const std::size_t cut = rest.find('\x01');
  const std::string_view part = rest.substr(0, cut);
  rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view section = NextPart(rest);
  const std::string_view key = NextPart(rest);
  const std::string_view value = NextPart(rest);
  const std::string_view text = rest;

  const std::optional<std::string> before = FindProfileValue(text, section, key);
  const std::vector<std::string> names_before = ProfileKeyNames(text, section);
  (void)ProfileSectionLines(text, section);

  const ProfileEdit edit = SetProfileValue(text, section, key, value);
  if (!edit.ok) {
    Check(!edit.message.empty());
    return 0;
  }
  const std::string& out = edit.text;

  Check(FindProfileValue(out, section, key) == AsRead(value));

  // Only part of one line may differ: whatever lies between the common
  // prefix and the common suffix of the old text holds no line break.
  std::size_t prefix = 0;
  while (prefix < text.size() && prefix < out.size() && text[prefix] == out[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < text.size() - prefix && suffix < out.size() - prefix &&
         text[text.size() - 1 - suffix] == out[out.size() - 1 - suffix])
    ++suffix;
  Check(text.substr(prefix, text.size() - prefix - suffix).find_first_of("\r\n") ==
        std::string_view::npos);

  const ProfileEdit again = SetProfileValue(out, section, key, value);
  Check(again.ok && again.text == out);

  std::vector<std::string> names_after = ProfileKeyNames(out, section);
  if (!before) {
    Check(!names_after.empty() && names_after.back() == Trim(key));
    names_after.pop_back();
  }
  Check(names_after == names_before);
  return 0;
}
