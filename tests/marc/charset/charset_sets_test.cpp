/*
 * Checks how a record object settles, reports and changes its character set, and what a load does
 * to the octets of its fields. Most tests keep one order: settings first, then MarcRecordIn with a
 * record built from text lines, then the text of a field read back, since the load acts on the
 * settings in force when it runs. Setters called after a load act on the record held, which
 * several tests use to set off a pass. Tests that depend on the settings file share a fixture with
 * a folder of its own.
 */
#include "marc/utf8_marc_record.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/component_error.h"
#include "common/context.h"
#include "marc/record_test_util.h"
#include "support/scratch_folder.h"

namespace quillmend::marc {
namespace {

using testing::Show;

// The halves stand one after each letter, while U+0361 is a single mark between the two: "ts" is t
// FE20 s FE21 in the first form and t 0361 s in the second.
const std::string kLigL = "\xEF\xB8\xA0";  // U+FE20
const std::string kLigR = "\xEF\xB8\xA1";  // U+FE21
const std::string kDwLig = "\xCD\xA1";     // U+0361

// A loadable record (the structure test wants 50 bytes) holding the lines.
std::string Record(std::string_view line1, std::string_view line2 = {},
                   std::string_view leader = testing::kBibLeader) {
  // The padding is plain ASCII in a control field, so it adds length but nothing to translate or
  // decompose, and no test looks it up.
  constexpr std::string_view kPad = "003 record-for-character-set-tests";
  return line2.empty() ? testing::BuildRecord({kPad, line1}, leader)
                       : testing::BuildRecord({kPad, line1, line2}, leader);
}

// The text of the first field with `tag`; "" when there is none.
std::string FieldText(Utf8MarcRecordClass& r, std::string_view tag) {
  // The search makes the found field current and FldText reads that one, so a call moves the field
  // pointer. A missing field and an empty one look the same to the caller.
  return r.FldFindFirst(tag) ? r.FldText() : std::string();
}

// Runs `f` and checks number, source and a part of the message. The checks do not stop the test,
// so the caller can go on to see which value the property holds after a refusal.
template <typename F>
void ExpectComponentError(F&& f, int number, std::string_view text) {
  try {
    f();
    // Reached only when `f` returns normally. ADD_FAILURE records the failure without throwing, so
    // the handler below is not entered.
    ADD_FAILURE() << "expected ComponentError " << number;
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number(), number);
    EXPECT_EQ(e.Source(), "MarcClass");
    EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
  }
}

TEST(RecordCharset, SettersTakeTheirLettersAndRefuseOthersUnchanged) {
  Utf8MarcRecordClass r;
  // Only the first letter is kept, and this setter does not fold case: "Mixed" gives M, but "u" is
  // refused.
  r.CharacterSetIn("Mixed");
  EXPECT_EQ(r.CharacterSetIn(), "M");
  ExpectComponentError([&] { r.CharacterSetIn("u"); }, 380,
                       "Invalid value for CharacterSetIn property");
  ExpectComponentError([&] { r.CharacterSetIn(""); }, 380, "CharacterSetIn");
  EXPECT_EQ(r.CharacterSetIn(), "M");

  struct Case { std::string_view value; std::string_view set; bool utf8; };
  // The output setter trims and folds case before it takes the first letter, so " u " and "ulc"
  // both give U. Y is no set of its own here and is held as M.
  const Case cases[] = {{" u ", "U", true}, {"Y", "M", false}, {"ulc", "U", true},
                        {"v", "V", false},  {"O", "O", false}, {"L", "L", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    r.CharacterSetOut(c.value);  // no record held: nothing to translate
    EXPECT_EQ(r.CharacterSetOut(), c.set);
    EXPECT_EQ(r.Utf8Mode(), c.utf8);
  }
  // The message repeats the value untrimmed, hence two blanks before the q. The L read afterwards
  // is left from the last row of the table.
  ExpectComponentError([&] { r.CharacterSetOut(" q"); }, 380,
                       "Invalid value for CharacterSetOut property:  q");
  EXPECT_EQ(r.CharacterSetOut(), "L");

  r.NormalizationScheme(" p");
  EXPECT_EQ(r.NormalizationScheme(), "P");
  // Here the folded letter is kept although the call raises, so the property reads X afterwards,
  // unlike the two character set properties.
  ExpectComponentError([&] { r.NormalizationScheme("x"); }, 380,
                       "Invalid value for NormalizationScheme property");
  EXPECT_EQ(r.NormalizationScheme(), "X");
}

TEST(RecordCharset, LoadSettlesTheInputSet) {
  // The literal is split because a hex escape takes in every hex digit that follows, and "e" is
  // one. In MARC-8 the acute, 0xE2, comes before its letter.
  const std::string latin = "245 10 $aCaf\xE2" "e";
  struct Case {
    const char* name;
    std::string leader;
    std::string line;
    std::string_view declared;
    std::string_view settled;
  };
  // `declared` is set before the load and `settled` is what must be read after it. A leader with
  // "a" overrules a declared M. A declared U that the leader contradicts is replaced by what the
  // octets suggest, so 0xC0 settles as M, yet the same octet under a declared O stays O.
  const Case cases[] = {
      {"leader says UTF-8", std::string(testing::kBibLeader), "245 10 $aCaf\xC3\xA9", "M", "U"},
      {"census: MARC-8", std::string(testing::kMarc8Leader), latin, "U", "M"},
      {"census: Y read as M", std::string(testing::kMarc8Leader), "245 10 $a\xC0", "U", "M"},
      {"census: X read as V", std::string(testing::kMarc8Leader), "245 10 $a\xBE", "U", "V"},
      {"census: sharp s and euro", std::string(testing::kMarc8Leader), "245 10 $aGro\xC7" "e 5 \xC8", "U", "M"},
      {"census: O", std::string(testing::kMarc8Leader), "245 10 $a\xC3\x1B(B", "U", "O"},
      {"declared set used as declared", std::string(testing::kMarc8Leader), "245 10 $a\xC0", "O",
       "O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.CharacterSetIn(c.declared);
    // Held in the set it arrives in, so that no translation is asked for.
    r.CharacterSetOut(c.settled);
    // The empty braces stand for the second line, which is left out, so that the leader can be
    // passed.
    const std::string in = Record(c.line, {}, c.leader);
    r.MarcRecordIn(in);
    EXPECT_EQ(r.CharacterSetIn(), c.settled);
    EXPECT_EQ(r.CharacterSetOut(), c.settled);
    EXPECT_EQ(r.CharacterEncodingScheme(), std::string(1, c.leader[9]));
    EXPECT_FALSE(r.MarcRecordTranslated());
    // For a MARC-8 leader the expected letter is worked out from the input and not from `settled`,
    // because the two can differ: a record characterized as Y settles as M.
    EXPECT_EQ(r.CharacterizeCharacterSet("").substr(0, 1),
              c.leader[9] == 'a' ? "U" : r.CharacterizeCharacterSet(in).substr(0, 1));
  }
}

TEST(RecordCharset, LoadIntoAnotherSetAsksForItsPass) {
  const std::string marc8 =
      Record("245 10 $aCaf\xE2" "e", {}, testing::kMarc8Leader);
  // Into Windows text a MARC-8 record is taken as it stands.
  Utf8MarcRecordClass to_windows;
  // The output set reads L afterwards, yet the field still holds the MARC-8 octets, mark before
  // letter.
  to_windows.CharacterSetOut("L");
  to_windows.MarcRecordIn(marc8);
  EXPECT_EQ(to_windows.CharacterSetIn(), "M");
  EXPECT_EQ(to_windows.CharacterSetOut(), "L");
  EXPECT_EQ(Show(FieldText(to_windows, "245")), Show("\x1f" "aCaf\xE2" "e"));

  Utf8MarcRecordClass to_variant;
  to_variant.CharacterSetOut("V");
  // The degree sign moves from 0xC0 in MARC-8 to 0x90 in V, so this load has something to
  // translate and must set the flag.
  to_variant.MarcRecordIn(Record("245 10 $a20\xC0" "C", {}, testing::kMarc8Leader));
  EXPECT_EQ(to_variant.CharacterSetOut(), "V");
  EXPECT_TRUE(to_variant.MarcRecordTranslated());
  EXPECT_EQ(Show(FieldText(to_variant, "245")), Show("\x1f" "a20\x90" "C"));

  // Setting the set the record is already in runs nothing.
  Utf8MarcRecordClass same;
  same.CharacterSetOut("M");
  same.MarcRecordIn(marc8);
  // Folded to M, this equals the current set. The flag has to be checked before the switch to U
  // below, which does run a pass and sets it.
  same.CharacterSetOut("m");
  EXPECT_FALSE(same.MarcRecordTranslated());
  same.CharacterSetOut("U");
  EXPECT_TRUE(same.MarcRecordTranslated());
  EXPECT_TRUE(same.Utf8Mode());
}

// A new record has only control fields, which the table passes leave alone, so the set changes
// while the record stays untranslated. Two objects are used so that each switch starts from V.
TEST(RecordCharset, NewRecordInVariantVNeedsNoPassToMarc8) {
  Utf8MarcRecordClass r;
  r.CharacterSetOut("V");
  r.NewRecord("a", "m");
  r.CharacterSetOut("M");
  EXPECT_EQ(r.CharacterSetOut(), "M");

  Utf8MarcRecordClass o;
  o.CharacterSetOut("V");
  o.NewRecord("a", "m");
  o.CharacterSetOut("O");
  EXPECT_EQ(o.CharacterSetOut(), "O");
  EXPECT_FALSE(o.MarcRecordTranslated()) << "only control fields: nothing to translate";
}

// A record object whose settings folder is a scratch folder, so that the
// registry stand-in can be written.
class RecordCharsetSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = scratch_.path();
    // Must stop the test here: with an empty folder, WriteSettings would build a path in the root
    // directory.
    ASSERT_FALSE(folder_.empty());
    context_.settings_folder = folder_;
  }
  // Binary mode keeps the CR LF pairs as written. The stream is a temporary, closed at the end of
  // the statement, so the file is complete before a record is built.
  void WriteSettings(std::string_view text) {
    std::ofstream(folder_ + "/MarcRecordClass.INI", std::ios::binary) << text;
  }
  const test_support::ScratchFolder scratch_;
  std::string folder_;
  // Outlives the records that are given it, because they are locals of the test bodies and the
  // fixture is destroyed after the body ends.
  Context context_;
};

TEST_F(RecordCharsetSettings, RegistryValuesComeFromTheSettingsFile) {
  WriteSettings("[Registry]\r\nBypassAutoDecompose=True\r\n");
  Utf8MarcRecordClass r(context_);
  const std::string key = "Software\\VB and VBA Program Settings\\VuzoderCat\\Preferences";
  // The value is found by its name under [Registry], though the key path appears nowhere in the
  // file. An unknown name or an unknown root gives an empty string and no error.
  EXPECT_EQ(r.ReadRegistryValue("HKEY_CURRENT_USER", key, "BypassAutoDecompose"), "True");
  EXPECT_EQ(r.ReadRegistryValue("HKEY_CURRENT_USER", key, "Missing"), "");
  EXPECT_EQ(r.ReadRegistryValue("HKEY_NOWHERE", key, "BypassAutoDecompose"), "");
}

TEST_F(RecordCharsetSettings, LoadDecomposesUnlessSwitchedOff) {
  WriteSettings("[Registry]\r\nBypassAutoDecompose=true\r\n");
  // The same composed letter stands in a control field and in a data field, so one load shows both
  // that 245 is decomposed and that 001 is not.
  const std::string in = Record("001 caf\xC3\xA9", "245 10 $aCaf\xC3\xA9");
  const std::string decomposed = "\x1f" "aCafe\xCC\x81";

  Utf8MarcRecordClass plain(context_);  // the preference is not consulted
  plain.MarcRecordIn(in);
  EXPECT_EQ(Show(FieldText(plain, "245")), Show(decomposed));
  EXPECT_EQ(Show(FieldText(plain, "001")), Show("caf\xC3\xA9")) << "control fields stay";
  EXPECT_TRUE(plain.CharactersDecomposed());

  Utf8MarcRecordClass bypassed(context_);
  // Makes the load consult the preference. The file has "true" here and "True" in the test above,
  // which ReadRegistryValue hands back as written.
  bypassed.ReferringToVuzoderIsOK(true);
  bypassed.MarcRecordIn(in);
  EXPECT_EQ(Show(FieldText(bypassed, "245")), Show("\x1f" "aCaf\xC3\xA9"));
  EXPECT_FALSE(bypassed.CharactersDecomposed());

  Utf8MarcRecordClass disabled(context_);
  // The preference is not consulted on this object either, as `plain` shows, so the composed text
  // can only come from this switch.
  disabled.DisableUtf8Decomposition(true);
  disabled.MarcRecordIn(in);
  EXPECT_EQ(Show(FieldText(disabled, "245")), Show("\x1f" "aCaf\xC3\xA9"));
}

TEST(RecordCharset, Utf8LoadTakesTheDoubleWidthForm) {
  const std::string in =
      Record("009 t" + kDwLig + "se", "245 10 $at" + kDwLig + "se");
  Utf8MarcRecordClass r;
  r.MarcRecordIn(in);
  EXPECT_EQ(Show(FieldText(r, "245")), Show("\x1f" "at" + kLigL + "s" + kLigR + "e"));
  EXPECT_EQ(Show(FieldText(r, "009")), Show("t" + kDwLig + "se")) << "control fields stay";

  // Changing the property rewrites the record already held, with no new load. The pointer is
  // checked before FieldText, whose search would make a field current again.
  r.UseDoubleWidthDiacritics(true);
  EXPECT_EQ(r.FldPointer(), -1) << "the whole-record pass leaves no field current";
  EXPECT_EQ(Show(FieldText(r, "245")), Show("\x1f" "at" + kDwLig + "se"));
}

// The load leaves out its double-width pass when the passes that decompose
// the fields met no lead octet of a mark: a mark wherever the load takes a
// field from must still be found.
TEST(RecordCharset, DoubleWidthLoadFindsTheMarkWhicheverPathTookTheField) {
  const std::string halves = "t" + kLigL + "s" + kLigR + "e";
  const std::string single = "t" + kDwLig + "se";
  struct Case { std::string what; std::vector<std::string> lines; std::string tag; };
  const Case cases[] = {
      {"halves in a field with text to decompose", {"100 1  $aCaf\xC3\xA9", "245 10 $aCaf\xC3\xA9 " + halves}, "245"},
      {"the double-width mark in such a field", {"245 10 $aCaf\xC3\xA9 " + single}, "245"},
      {"halves in a record otherwise of ASCII", {"100 1  $aSmith", "245 10 $aTitle$b" + halves, "500   $aNote"}, "245"},
      {"the double-width mark so", {"100 1  $aSmith", "245 10 $a" + single}, "245"},
      {"halves in a field of the general path", {"245 10 $aTitle", "880 10 $6245-01$a" + halves}, "880"},
      {"the double-width mark there", {"245 10 $aCaf\xC3\xA9", "880 10 $6245-01$aCaf\xC3\xA9 " + single}, "880"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines{"003 record-for-character-set-tests"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    Utf8MarcRecordClass r;
    // Set before the load on purpose. Set afterwards, its own pass over the whole record would
    // repair a mark that the load had missed.
    r.UseDoubleWidthDiacritics(true);
    r.MarcRecordIn(testing::BuildRecord(lines));
    const std::string held = FieldText(r, c.tag);
    // Both checks are needed: the first fails when a single mark was split or lost, the second
    // when a left half stayed behind.
    EXPECT_NE(held.find(single), std::string::npos) << Show(held);
    EXPECT_EQ(held.find(kLigL), std::string::npos) << Show(held);
  }
}

TEST(RecordCharset, UndecomposedLoadFindsTheDoubleWidthMarkWhereverItStands) {
  // The load looks for the marks a word of octets at a time: the mark is
  // put at every place of texts short and long, and in a later subfield.
  for (size_t before = 0; before <= 20; ++before) {
    for (size_t after = 0; after <= 20; after += 4) {
      for (const bool later_subfield : {false, true}) {
        const std::string head = later_subfield ? "$aA first subfield of some length$b" : "$a";
        const std::string text = "t" + std::string(before, 'x') + kDwLig + std::string(after, 'y') + "s";
        SCOPED_TRACE(head + text);
        Utf8MarcRecordClass r;
        // With decomposition on, the passes that decompose would meet the mark first, and this
        // search would not be what is tested.
        r.DisableUtf8Decomposition(true);
        r.MarcRecordIn(Record("245 10 " + head + text));
        const std::string held = FieldText(r, "245");
        EXPECT_EQ(held.find(kDwLig), std::string::npos) << Show(held);
        EXPECT_NE(held.find(kLigL), std::string::npos) << Show(held);
      }
    }
  }
}

TEST(RecordCharset, DoubleWidthPassNeverRewritesMarc8Octets) {
  // 0xCD 0xA1 is a double-width ligature in UTF-8 but two characters here.
  const std::string text = "\x1f" "at\xCD\xA1" "se";
  const std::string in = Record("245 10 $at\xCD\xA1" "se", {}, testing::kMarc8Leader);
  Utf8MarcRecordClass r;
  // Input and output set are both M, so the load translates nothing and the octets stay as given.
  r.CharacterSetIn("M");
  r.CharacterSetOut("M");
  r.MarcRecordIn(in);
  EXPECT_EQ(Show(FieldText(r, "245")), Show(text));
  // Two changes of the property and then the direct call: each would rewrite 0xCD 0xA1 in a UTF-8
  // record, and none may do so here.
  r.UseDoubleWidthDiacritics(true);
  r.UseDoubleWidthDiacritics(false);
  r.AdjustDoubleHalfDiacriticsAllFields();
  EXPECT_EQ(Show(FieldText(r, "245")), Show(text));
}

TEST(RecordCharset, SpecialCharactersFollowTheMode) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.MarcDoubleWidthTilde(), "\xCD\xA0");
  EXPECT_EQ(r.MarcDoubleWidthLigature(), "\xCD\xA1");
  EXPECT_EQ(r.MarcSpacingUnderscore(), "_");
  EXPECT_EQ(Show(r.MsoftAscii2Marc("\xB2")), Show("\xC2\xB2"));
  // No record is held, so this changes only the mode. Outside UTF-8 the double-width marks come
  // back empty, and superscript two, 0xB2 in Windows text, becomes the single byte 0xC2 in place
  // of 0xC2 0xB2.
  r.CharacterSetOut("V");
  EXPECT_EQ(r.MarcDoubleWidthTilde(), "");
  EXPECT_EQ(r.MarcDoubleWidthLigature(), "");
  EXPECT_EQ(r.MarcSpacingUnderscore(), "_");
  EXPECT_EQ(Show(r.MsoftAscii2Marc("\xB2")), Show("\xC2"));
}

}  // namespace
}  // namespace quillmend::marc
