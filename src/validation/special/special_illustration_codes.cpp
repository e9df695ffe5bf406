// Special test and force 7: the illustration codes of 008/18-21 against the
// words of the record's first 300. Codes present must each be borne out by
// a term; a blank 008/18-21 beside a 300 that names illustrations is
// reported, and the force fills it with the codes of the terms found.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

struct TermCode {
  std::string_view term;
  char code;
};

// Terms that fill a blank 008/18-21, in the order they are tried (which is
// the codes' order).
constexpr TermCode kFillTerms[] = {
    {"ILL", 'a'},          {"DIAGR", 'a'},          {"PHOTO", 'a'},         {"TAB", 'a'},
    {"GRAPH", 'a'},        {"ILLUMINATION", 'a'},   {"MAP", 'b'},           {"PORT", 'c'},
    {"CHART", 'd'},        {"PLAN", 'e'},           {"PLATE", 'f'},         {"PL.", 'f'},
    {"PLS.", 'f'},         {"MUSIC", 'g'},          {"FACSIM", 'h'},        {"COAT OF ARMS", 'i'},
    {"COATS OF ARMS", 'i'}, {"GENEAL. TABLE", 'j'}, {"GENEAL.TABLE", 'j'},  {"GENEALOGICAL TABLE", 'j'},
    {"FORM", 'k'},         {"SAMPLE", 'l'},         {"CASSETTE", 'm'},      {"PHONODISC", 'm'},
    {"PHONOTAPE", 'm'},    {"SOUND", 'm'},
};

// Terms of which one must be present for a code already in 008/18-21; a
// code not listed needs none.
constexpr TermCode kCheckTerms[] = {
    {"ILL", 'a'},        {"DIAGR", 'a'},        {"PHOTO", 'a'},     {"VIGNETTE", 'a'},  {"TAB", 'a'},
    {"MAP", 'b'},        {"PORT", 'c'},         {"CHART", 'd'},     {"PLAN", 'e'},      {"PL", 'f'},
    {"MUSIC", 'g'},      {"FACSIM", 'h'},       {"COAT OF ARM", 'i'}, {"COATS OF ARM", 'i'}, {"GENEAL", 'j'},
    {"FORM", 'k'},       {"SAMPLE", 'l'},       {"CASSETTE", 'm'},  {"PHONODISC", 'm'}, {"PHONODISCS", 'm'},
    {"PHONOTAPE", 'm'},  {"SOUND", 'm'},        {"PHOTO", 'o'},     {"ILLUMINATION", 'p'},
};

bool TextHasTerm(std::string_view text, std::string_view term) { return text.find(term) != std::string_view::npos; }

void AddIllustrationCode(std::string& codes, std::string_view text, std::string_view term, char code) {
  if (TextHasTerm(text, term) && codes.find(code) == std::string::npos) codes += code;
}

// Whether a code in 008/18-21 is borne out by the 300's text.
bool CodeIsBorneOut(char code, std::string_view text) {
  bool listed = false;
  for (const TermCode& t : kCheckTerms) {
    if (t.code != code) continue;
    listed = true;
    if (TextHasTerm(text, t.term)) return true;
  }
  return !listed;
}

constexpr std::string_view kChangeText = "Illustration codes in 008 field set to match 300 field";

}  // namespace

void OrvikClassUtf8::SpecialTest_00007_IllustrationCodes(bool correct) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!record.FldFindFirst("300")) return;
  const std::string text300 = record.SafeUCase(record.FldText());
  if (!record.FldFindFirst("008")) return;
  const std::string run = record.Get008Value(18, 4);
  if (run != "    ") {
    for (std::size_t i = 0; i < 4; ++i) {
      // A position the 008 lacks holds no code to bear out.
      if (i < run.size() && !CodeIsBorneOut(run[i], text300)) {
        test_result_ = kMatchFails;
        return;
      }
    }
    test_result_ = kMatchHolds;
    return;
  }
  std::string codes;
  for (const TermCode& t : kFillTerms) AddIllustrationCode(codes, text300, t.term, t.code);
  if (codes.empty()) return;
  codes = internal::PadRight(codes.substr(0, 4), 4);
  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, "008");
  if (entry == nullptr) return;
  if (!correct) {
    test_result_ = kMatchFails;
    return;
  }
  record.Change008Value(18, codes);
  CorrectEntry(*entry, record.SafeStuff(entry->Text, 19, 4, codes), "008", std::string(kChangeText));
  special_record_modified_ = true;
}

}  // namespace quillmend::validation
