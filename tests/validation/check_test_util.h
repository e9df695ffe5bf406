// Helpers for the tests of the field, record and authority checks: a
// validator with a record taken in, and OrvikCheckAccess, which runs one
// check on it and reads what the check keeps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "validation/validation_run_test_util.h"

namespace quillmend::validation {

// Forwards to members of OrvikClassUtf8 and holds no state of its own, so what a check leaves
// behind lives in the object passed in. Singles and Doubles copy two differently shaped tables
// into one DiacriticView, which stays valid after the table is read again. FirstWord and Article
// turn long lists of out-parameters into one returned struct.
struct OrvikCheckAccess {
  // --- Diacritics ---
  struct DiacriticView {
    std::string character;
    std::string name;
    std::string bases;
    bool left = false;
    bool right = false;
    bool pair = false;
  };
  static std::vector<DiacriticView> Singles(const OrvikClassUtf8& o) {
    std::vector<DiacriticView> out;
    for (const auto& e : o.diacritics_) out.push_back({e.Character, e.Name, e.BaseList, e.LeftHalf, e.RightHalf, e.PairList});
    return out;
  }
  // A combination is not split into halves, so both half flags are fixed at false here and say
  // nothing about the entry.
  static std::vector<DiacriticView> Doubles(const OrvikClassUtf8& o) {
    std::vector<DiacriticView> out;
    for (const auto& e : o.diacritic_combinations_) out.push_back({e.Combination, e.Name, e.BaseList, false, false, e.PairList});
    return out;
  }
  // The returned reference points into the object, so its text changes when the table is read
  // again; copy it to compare two readings.
  static const std::string& SingleString(const OrvikClassUtf8& o) { return o.diacritic_characters_; }
  static const std::string& CombinationString(const OrvikClassUtf8& o) { return o.diacritic_combination_string_; }
  static void Diacritics(OrvikClassUtf8& o) { o.MyValidateMarcRecordDiacritics(); }
  // --- Subfield $6 ---
  static void Subfield6(OrvikClassUtf8& o) { o.MyValidateMarcRecordTestSubfield6(); }

  // --- Initial articles ---
  struct Word {
    std::int16_t remaining = 0;
    std::string word;
    bool ended = false;
    bool started = false;
    bool plus = false;
    bool apostrophe = false;
    std::int16_t count = 0;
    std::string raw;
  };
  // The text goes in by non-const reference, so the call may alter the caller's string, and a
  // literal cannot be passed.
  static Word FirstWord(OrvikClassUtf8& o, std::string& text) {
    Word w;
    o.CIA_GetFirstWord(w.remaining, w.word, text, w.ended, w.started, w.plus, w.apostrophe, w.count, w.raw);
    return w;
  }
  struct LookUp {
    std::string entry;
    std::string key;
    bool found = false;
    std::string tried;
  };
  // The last out-parameter must be supplied but is dropped here, so a test cannot see it.
  static LookUp Article(OrvikClassUtf8& o, std::string_view word, std::string_view field_key) {
    LookUp l;
    std::string rest;
    o.CIA_LookUpInitialArticle(l.entry, l.key, word, field_key, l.found, l.tried, rest);
    return l;
  }
  // Both values stay on the object until they are overwritten, so a test that reuses the object
  // must set them again.
  static void SetArticleLanguages(OrvikClassUtf8& o, std::string_view record_key, std::string_view list_041) {
    o.record_language_key_ = record_key;
    o.codes_041_ = list_041;
  }

  static std::string CharacterDisplay(const OrvikClassUtf8& o, std::string_view s) {
    return o.MVMRD_CharacterDisplay(s);
  }
};

}  // namespace quillmend::validation
