// Golden heading keys: the "V" comparison form of whole heading fields of
// loaded records. The ILS stores its normalised headings in this form and the
// reader looks headings up by it, so every byte counts. Each key below was
// worked out from the rules (counted subfields per format and tag, nonfiling
// indicator or zone of $a, the character forms), not copied from a run.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "marc/utf8_marc_record.h"
#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;
using testing::Show;

// Position 6 is 'z', so records built with it must load as format A, and position 9 is 'a', the
// MARC 21 mark of UTF-8 text, which suits the octets written in the cases.
constexpr std::string_view kAuthorityLeader = "00000nz  a2200000n  4500";

// One heading with the key it must give. The format belongs to the case because it decides how the
// same tag is read: a first indicator of 4 drops 'The ' from a bibliographic 130 and leaves it in
// an authority 130.
struct HeadingKeyCase {
  const char* why;
  // Picks the leader of the built record and the format code the load must report.
  bool authority;
  // The tag must fill the first three characters, since the test cuts it from there to find the
  // field. Both indicators are written out, blank or not: '130  4 ' sets the second one and '130 4
  // ' the first.
  std::string_view line;  // record_test_util line form, UTF-8
  std::string_view key;
};

// Loads a record of one field for each case and compares the key of the whole field. The nonfiling
// count covers the article and its blank: 4 drops 'The ' and leaves CATS. It must be applied
// before punctuation goes: in L'été a count of 2 takes the L and the apostrophe, while removing
// the apostrophe first would cost the é. After a marked zone the count must not be applied again,
// or 4 would eat the whole of 'cats'.
TEST(HeadingKeys, GoldenKeysOfLoadedHeadings) {
  // A literal is split where the character after a hex escape is itself a hex digit, as before
  // 'cats' and 'bastien'; joined, that letter would be read as part of the escape. Keys hold
  // single blanks between words and subfields: 'Smith, John,' and '1900-1980,' give SMITH JOHN
  // 1900 1980, while O'Brien closes up to OBRIEN.
  const HeadingKeyCase cases[] = {
      // --- nonfiling characters of $a (bibliographic) ---
      {"245 ind2 4 drops 'The '; $c is not part of a title key", false,
       "245 14 $aThe cats of Rome /$cby Ann Smith.", "CATS OF ROME"},
      {"245 counts $a $b $n $p; only $a loses an article", false,
       "245 10 $aCats :$bfeline lives.$nPart 2,$pThe kittens /$cAnn Smith.",
       "CATS FELINE LIVES PART 2 THE KITTENS"},
      {"the count is in characters: a precomposed article is one", false,
       "245 12 $a\xC3\x80 la carte.", "LA CARTE"},
      {"a decomposed article is two characters and needs a count of 3", false,
       "245 13 $aA\xCC\x80 la carte.", "LA CARTE"},
      {"a Greek 245: the count is in characters, not octets", false,
       "245 15 $a\xCE\xA4\xCE\xBF\xCF\x85\xCF\x82 "
       "\xCE\x88\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB5\xCF\x82 /$cAnn Smith.",
       "\xCE\x95\xCE\x9B\xCE\x9B\xCE\x97\xCE\x9D\xCE\x95\xCE\xA3"},
      // The first word is upper-cased after the article goes: the precomposed
      // capital it makes must still give its letter.
      {"upper-casing after the article keeps the accented letter", false,
       "245 12 $aL'\xC3\xA9t\xC3\xA9 meurtrier /$cS\xC3\xA9" "bastien Japrisot.", "ETE MEURTRIER"},
      {"a marked zone wins over the indicator count, which is not applied too", false,
       "245 14 $a\xC2\x98The \xC2\x9C" "cats /$cAnn Smith.", "CATS"},
      {"bibliographic 130: ind1 is the nonfiling one; $l $f count, $0 not", false,
       "130 4  $aThe Arabian nights.$lEnglish.$f1990.$0(DLC)no1", "ARABIAN NIGHTS ENGLISH 1990"},
      {"240 has no list of its own: every letter code counts, $6 not", false,
       "240 14 $aDas Lied von der Erde.$lEnglish$6880-03", "LIED VON DER ERDE ENGLISH"},
      {"730 ind1 4 drops 'Les '; lower-case diacritics fold", false,
       "730 42 $aLes Mis\xC3\xA9rables (Motion picture : 2012)$0http://example.org/1",
       "MISERABLES MOTION PICTURE 2012"},
      {"830 ind2 4; a series key leaves out its $v", false,
       "830  4 $aThe Harvard classics ;$vv. 12.", "HARVARD CLASSICS"},
      // --- subfield selections (bibliographic) ---
      {"100 keeps $a $d, drops relator $e, $4 and $0", false,
       "100 1  $aSmith, John,$d1900-1980,$eauthor.$4aut$0(DLC)n79000001", "SMITH JOHN 1900 1980"},
      {"700 name-title with fuller form: $q $t $k count", false,
       "700 12 $aTolkien, J. R. R.$q(John Ronald Reuel),$d1892-1973.$tLord of the rings.$kSelections.",
       "TOLKIEN J R R JOHN RONALD REUEL 1892 1973 LORD OF THE RINGS SELECTIONS"},
      {"110: '&' stays, $e is not in the corporate list", false,
       "110 2  $aAT&T Bell Laboratories.$bResearch Dept.$eissuing body.",
       "AT&T BELL LABORATORIES RESEARCH DEPT"},
      {"111 counts $n $d $c; parentheses and colons become blanks, $j not counted", false,
       "111 2  $aConference on Cats$n(2nd :$d1990 :$cParis, France)$jeditor.",
       "CONFERENCE ON CATS 2ND 1990 PARIS FRANCE"},
      {"650 subdivisions $x $y $z $v count in field order; $2 $0 do not", false,
       "650  7 $aCats$xBehavior$yHistory$zFrance$vJuvenile literature.$2fast$0(OCoLC)fst1",
       "CATS BEHAVIOR HISTORY FRANCE JUVENILE LITERATURE"},
      {"651 counts only $a and subdivisions", false,
       "651  0 $aParis (France)$xHistory$yTo 1500$erelated place.", "PARIS FRANCE HISTORY TO 1500"},
      {"600 name-title subject; apostrophe removed, $2 dropped", false,
       "600 17 $aO'Brien, Flann,$d1911-1966.$tAt Swim-Two-Birds.$xCriticism.$2fast",
       "OBRIEN FLANN 1911 1966 AT SWIM TWO BIRDS CRITICISM"},
      // --- precomposed and decomposed Latin ---
      {"precomposed lower-case diacritics", false,
       "100 1  $aDvo\xC5\x99\xC3\xA1k, Anton\xC3\xADn,$d1841-1904,$ecomposer.", "DVORAK ANTONIN 1841 1904"},
      {"the same name decomposed gives the same key", false,
       "100 1  $aDvor\xCC\x8C" "a\xCC\x81k, Anto\xCC\x81nin,$d1841-1904,$ecomposer.",
       "DVORAK ANTONIN 1841 1904"},
      {"precomposed capital E acute compares like its small letter", false,
       "100 1  $aZola, \xC3\x89mile,$d1840-1902.", "ZOLA EMILE 1840 1902"},
      {"and like its decomposed spelling", false,
       "100 1  $aZola, E\xCC\x81mile,$d1840-1902.", "ZOLA EMILE 1840 1902"},
      // --- vernacular 880s: tag 880 counts every letter code, has no
      // nonfiling indicator, and its $6 before $a is dropped ---
      {"Cyrillic: capitals, short i to I, yo to IE", false,
       "880 1  $6100-01/(N$a\xD0\x94\xD0\xBE\xD1\x81\xD1\x82\xD0\xBE\xD0\xB5\xD0\xB2\xD1\x81\xD0\xBA"
       "\xD0\xB8\xD0\xB9, \xD0\xA4\xD1\x91\xD0\xB4\xD0\xBE\xD1\x80 \xD0\x9C\xD0\xB8\xD1\x85\xD0\xB0"
       "\xD0\xB9\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB8\xD1\x87,$d1821-1881.",
       "\xD0\x94\xD0\x9E\xD0\xA1\xD0\xA2\xD0\x9E\xD0\x95\xD0\x92\xD0\xA1\xD0\x9A\xD0\x98\xD0\x98 "
       "\xD0\xA4\xD0\x95\xD0\x94\xD0\x9E\xD0\xA0 \xD0\x9C\xD0\x98\xD0\xA5\xD0\x90\xD0\x98\xD0\x9B"
       "\xD0\x9E\xD0\x92\xD0\x98\xD0\xA7 1821 1881"},
      {"CJK ideographs stay; an 880 title keeps its $c", false,
       "880 10 $6245-02$a\xE7\xB4\x85\xE6\xA8\x93\xE5\xA4\xA2 /$c\xE6\x9B\xB9\xE9\x9B\xAA"
       "\xE8\x8A\xB9\xE8\x91\x97.",
       "\xE7\xB4\x85\xE6\xA8\x93\xE5\xA4\xA2 \xE6\x9B\xB9\xE9\x9B\xAA\xE8\x8A\xB9\xE8\x91\x97"},
      {"Greek: tonos dropped, final sigma to SIGMA", false,
       "880 10 $6245-03/(S$a\xCE\x97 \xCE\x9F\xCE\xB4\xCF\x8D\xCF\x83\xCF\x83\xCE\xB5\xCE\xB9\xCE\xB1 /"
       "$c\xCE\x8C\xCE\xBC\xCE\xB7\xCF\x81\xCE\xBF\xCF\x82.",
       "\xCE\x97 \xCE\x9F\xCE\x94\xCE\xA5\xCE\xA3\xCE\xA3\xCE\x95\xCE\x99\xCE\x91 "
       "\xCE\x9F\xCE\x9C\xCE\x97\xCE\xA1\xCE\x9F\xCE\xA3"},
      // --- authority headings ---
      {"authority 100: $e and $w are not counted", true,
       "100 1  $aSmith, John,$d1900-1980,$eauthor.$wa", "SMITH JOHN 1900 1980"},
      {"authority 130: ind2 is the nonfiling one", true,
       "130  4 $aThe Arabian nights.$lEnglish.", "ARABIAN NIGHTS ENGLISH"},
      {"authority 130: ind1 is not", true,
       "130 4  $aThe Arabian nights.", "THE ARABIAN NIGHTS"},
      {"authority 150 with subdivisions; $w dropped", true,
       "150  0 $aCats$xBehavior$vJuvenile literature$wg", "CATS BEHAVIOR JUVENILE LITERATURE"},
      {"authority 180 counts its subdivisions only; no $a at all", true,
       "180    $xHistory$yTo 1500", "HISTORY TO 1500"},
  };
  for (const auto& c : cases) {
    // All cases share the same checks, so the trace is what tells which one failed.
    SCOPED_TRACE(std::string(c.why) + ": " + std::string(c.line));
    // A new record for each case, so that no current field or format is carried over.
    Utf8MarcRecordClass record;
    record.MarcRecordIn(BuildRecord({c.line}, c.authority ? kAuthorityLeader : testing::kBibLeader));
    // Checked before the key, because the format chooses the counted subfields and the nonfiling
    // indicator; under the wrong one a key mismatch would point at the wrong rule. A failure here
    // ends the test, later cases included.
    ASSERT_EQ(record.MarcRecordFormat(), c.authority ? "A" : "B");
    // FldNorm takes no tag and reads the current field, so the heading has to be made current
    // first.
    ASSERT_TRUE(record.FldFindFirst(c.line.substr(0, 3)));
    // A mismatch here still lets the remaining cases run.
    EXPECT_EQ(Show(record.FldNorm()), Show(c.key));
  }
}

}  // namespace
}  // namespace quillmend::marc
