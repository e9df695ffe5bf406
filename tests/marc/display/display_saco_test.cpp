// The subject-proposal text and the plain text.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/utf8_marc_record.h"
#include "../record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::SameBytes;

struct TextCase {
  std::string_view set;  // CharacterSetOut
  std::string_view text;
  std::string_view shown;
};

void ExpectEach(const TextCase* begin, const TextCase* end, bool saco) {
  for (const TextCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string(c->set) + " " + testing::Show(c->text));
    Utf8MarcRecordClass record;
    record.CharacterSetOut(c->set);
    EXPECT_TRUE(SameBytes(saco ? record.Marc2SacoProposal(c->text) : record.Marc2PlainText(c->text), c->shown));
  }
}

TEST(SacoProposal, SpellsOutEverySpecialCharacter) {
  const TextCase cases[] = {
      {"M", "", ""},
      {"M", "\x1f" "aSmith, John (Fict.)", "Smith, John {(}Fict.{)}"},
      {"M", "\x1f" "aParis\x1fxHistory", "Paris $x History"},
      {"M", "\x1f" "a  Paris  \x1fx History ", "Paris $x History"},
      {"M", "\xe2" "e", "{(}acute{)}e"},
      {"M", "\xa5", "{(}AE{)}"},
      {"M", "5\xa7" "30", "5min. 30"},
      {"M", "\xa7" "a", "{(}miagkii znak{)}a"},
      {"M", "12\xb7" "x", "12sec. x"},
      {"M", "\xc0" "C", "deg. C"},              // the standard meaning of 0xC0
      {"M", "\x93\xab\x95", "\xa9\xb1\xbf"},    // Windows-1252 signs
      {"M", "\xea" "a\xf4\xf5", "dega"},        // circle above, and marks removed
      {"M", "\x1b(Bx", "\x1b{(}Bx"},            // escape sequences are not read
      {"V", "3\xc0" "N", "3deg. N"},
      {"V", "\xc0" "C", "0C"},
      {"V", "\xbe" "x\xcc", "beta x{(}"},
      {"U", "e\xcc\x81", "{(}acute{)}e"},
      {"U", "\xc3\x86", "{(}AE{)}"},
      {"U", "a\xd0\x96\xd7\x90" "b", "ab"},    // other scripts leave no trace
      {"U", "\xc2\xb2", "2"},
      {"U", "\xce\xb2" "x", "beta x"},
      {"U", "\xcc\x81" "a", "a"},               // a mark with no letter before it
      {"U", "a\xd7\x90\xcc\x81", "{(}acute{)}a"},  // ... goes past a dropped character
      {"U", "\xc3\xa9", ""},                    // MARC-8 has no precomposed letters
  };
  ExpectEach(std::begin(cases), std::end(cases), true);
}

TEST(PlainText, DropsMarksAndWritesNearestLetters) {
  const TextCase cases[] = {
      {"M", "", ""},
      {"M", "\xe2" "e", "e"},
      {"M", "\xa1", "L"},
      {"M", "\xaa", "(r)"},
      {"M", "\xab", "+/-"},
      {"M", "(x)", "(x)"},
      {"M", "a\xb0" "b", "a ayn b"},
      {"M", "\xb7\xc0", "\" deg."},
      {"M", "\x1f" "aCaf\xe2" "e", "\x1f" "aCafe"},  // delimiters stay
      {"V", "\xc0\xbe", "0 beta"},
      {"U", "Ko\xcc\x88nig \xc5\x81\xc3\x9e", "Konig LTh"},
  };
  ExpectEach(std::begin(cases), std::end(cases), false);
}

}  // namespace
}  // namespace quillmend::marc
