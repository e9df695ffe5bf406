// Test helpers for the record object: records built from a readable line
// form, so no test hand-writes a directory, and a byte comparison that
// prints a hex diff with offsets.
//
// Line form: "245 10 $aTitle$cBy me" (tag, blank, two indicators, blank,
// text with "$" for the delimiter); a control field is "001 text".
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/show_bytes.h"

namespace quillmend::marc::testing {

inline constexpr std::string_view kBibLeader = "00000nam a2200000 a 4500";
inline constexpr std::string_view kMarc8Leader = "00000nam  2200000 a 4500";

// "$" → delimiter 0x1F.
inline std::string Dollars(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '$') c = '\x1f';
  return out;
}

inline std::string Digits(size_t value, size_t width) {
  std::string d = std::to_string(value);
  return std::string(width > d.size() ? width - d.size() : 0, '0') + d;
}

// An exchange-format record from a leader and lines; lengths, base address
// and directory are computed.
template <typename Lines>
std::string BuildRecordOf(const Lines& lines, std::string_view leader) {
  std::string directory;
  std::string data;
  for (const std::string_view line : lines) {
    const std::string tag(line.substr(0, 3));
    std::string field;
    if (tag.starts_with("00")) {
      field = Dollars(line.size() > 4 ? line.substr(4) : std::string_view());
    } else {
      field = std::string(line.substr(4, 2)) + Dollars(line.size() > 7 ? line.substr(7) : std::string_view());
    }
    field += '\x1e';
    directory += tag + Digits(field.size(), 4) + Digits(data.size(), 5);
    data += field;
  }
  std::string out(leader);
  out += directory;
  out += '\x1e';
  const size_t base = out.size();
  out += data;
  out += '\x1d';
  out.replace(12, 5, Digits(base, 5));
  out.replace(0, 5, Digits(out.size(), 5));
  return out;
}
inline std::string BuildRecord(std::initializer_list<std::string_view> lines,
                               std::string_view leader = kBibLeader) {
  return BuildRecordOf(lines, leader);
}
// The same from lines made at run time.
inline std::string BuildRecord(const std::vector<std::string>& lines, std::string_view leader = kBibLeader) {
  return BuildRecordOf(lines, leader);
}

using test_support::Show;

// Equal bytes, or a failure naming the first differing offset with a hex
// window around it.
inline ::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  auto window = [at](std::string_view s) {
    const size_t from = at > 8 ? at - 8 : 0;
    std::string hex;
    for (size_t i = from; i < s.size() && i < at + 8; ++i) {
      char b[4];
      std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(s[i]));
      hex += b;
    }
    return hex;
  };
  return ::testing::AssertionFailure()
         << "bytes differ at offset " << at << " (sizes " << actual.size() << " and "
         << expected.size() << ")\n  actual:   " << window(actual) << "\n  expected: "
         << window(expected) << "\n  actual text:   " << Show(actual)
         << "\n  expected text: " << Show(expected);
}

}  // namespace quillmend::marc::testing
