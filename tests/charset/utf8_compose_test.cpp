#include "charset/utf8_compose.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "charset/utf8_encode.h"

namespace quillmend::charset {
namespace {

// Unicode's own test of normalisation, as Debian's unicode-data ships it.
constexpr const char* kNormalizationTest = "/usr/share/unicode/NormalizationTest.txt.bz2";

// A column of the test file: code points in hex, blank-separated.
std::string Column(const std::string& field) {
  std::istringstream in(field);
  std::string out;
  for (std::string hex; in >> hex;) AppendUtf8(static_cast<char32_t>(std::stoul(hex, nullptr, 16)), out);
  return out;
}

TEST(ComposedUtf8, MeetsEveryCaseOfUnicodesNormalizationTest) {
  struct stat st{};
  if (::stat(kNormalizationTest, &st) != 0) GTEST_SKIP() << kNormalizationTest << " is not installed";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("bzip2 -dc /usr/share/unicode/NormalizationTest.txt.bz2", "r"),
                                                   ::pclose);
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
  std::istringstream lines(text);
  int cases = 0;
  int failures = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#' || line[0] == '@') continue;
    std::vector<std::string> c;
    std::istringstream fields(line);
    for (std::string field; c.size() < 5 && std::getline(fields, field, ';');) c.push_back(Column(field));
    ASSERT_EQ(c.size(), 5u) << line;
    ++cases;
    // NFC: c2 == NFC(c1) == NFC(c2) == NFC(c3), c4 == NFC(c4) == NFC(c5).
    const bool holds = ComposedUtf8(c[0]) == c[1] && ComposedUtf8(c[1]) == c[1] && ComposedUtf8(c[2]) == c[1] &&
                       ComposedUtf8(c[3]) == c[3] && ComposedUtf8(c[4]) == c[3];
    if (!holds && ++failures <= 5) ADD_FAILURE() << line;
  }
  EXPECT_GT(cases, 15000);
  EXPECT_EQ(failures, 0);
}

TEST(ComposedUtf8, ComposesEachStretchOfUtf8AndKeepsTheOctetsAround) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"Railroads -- Russia", "Railroads -- Russia"},
      {"Cafe\xCC\x81s", "Caf\xC3\xA9s"},
      {"Caf\xC3\xA9s", "Caf\xC3\xA9s"},
      // Cyrillic short i from its letter and breve; Vietnamese with two
      // marks given in the other order.
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2, \xD0\xB8\xCC\x86", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2, \xD0\xB9"},
      {"Vie\xCC\xA3\xCC\x82t", "Vi\xE1\xBB\x87t"},
      // Hangul jamo into their syllable.
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", "\xEA\xB0\x81"},
      // An octet outside UTF-8 stays, and nothing composes across it.
      {"\xFF" "e\xCC\x81", "\xFF\xC3\xA9"},
      {"e\xFF\xCC\x81", "e\xFF\xCC\x81"},
      {"e\xCC", "e\xCC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ComposedUtf8(c.in), c.out);
  }
  EXPECT_EQ(CanonicalCombiningClass(U'a'), 0);
  EXPECT_EQ(CanonicalCombiningClass(0x0301), 230);
  EXPECT_EQ(CanonicalCombiningClass(0x0323), 220);
}

}  // namespace
}  // namespace quillmend::charset
