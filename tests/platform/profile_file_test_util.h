// Helpers shared by the profile-file tests: fixtures, scratch folders and a
// byte comparison that shows where two texts part.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace quillmend::platform::testing_util {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Contents of tests/data/profile/<name>.
inline std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(QM_TEST_DATA_DIR) + "/profile/" + name);
}

using Scratch = test_support::ScratchFolder;

// Bytes shown with C escapes so CR, LF and high octets are visible.
inline std::string Escaped(std::string_view s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

inline void ExpectSameBytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return;
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  ADD_FAILURE() << "bytes differ from offset " << at << "\n  actual:   \"" << Escaped(actual)
                << "\"\n  expected: \"" << Escaped(expected) << "\"";
}

}  // namespace quillmend::platform::testing_util
