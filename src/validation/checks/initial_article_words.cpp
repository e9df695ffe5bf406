// The word reader and the article look-up of the initial-article tests:
// the first word of a title in its comparison form with the count of the
// characters read, and whether codes.cfg lists that word as an article in
// the record's language or one of its 041 languages. Found articles and
// language names are remembered for the object's life.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "charset/utf8_char_class.h"
#include "common/ascii.h"
#include "common/ini.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

// CIA_GetFirstWord eats a title from the front and hands back its first word, with flags and a
// count that tell how the reading ended. CIA_LookUpInitialArticle joins a word to a language key,
// the record's own first and then those from codes_041_, until LookUpArticleEntry knows one. The
// two caches differ: article entries keep hits only, language names keep misses too. The record's
// language key has to be filled before a look-up, since EmptyInitialArticleWorkingTexts leaves it
// blank.
constexpr char kDelimiter = '\x1f';
constexpr char kEscape = '\x1b';
// Serves both as the fallback given to the reader and as the sign of a miss, so a configured value
// of "NONE" counts as no entry.
constexpr std::string_view kNone = "NONE";
// The longest value the look-ups see is one character less.
constexpr int kValueSize = 15;

}  // namespace

// Clears texts that belong to one record; the article and language name caches are left alone.
void OrvikClassUtf8::EmptyInitialArticleWorkingTexts() {
  record_language_key_.clear();
  article_place_names_.clear();
}

// "The cat" yields the comparison form of "The", a count of 4 and "cat" left in text. The flags
// plus and apostrophe and the count are not reset here, so the caller sets them beforehand, and
// the count adds up over successive calls.
void OrvikClassUtf8::CIA_GetFirstWord(std::int16_t& remaining, std::string& word, std::string& text, bool& ended,
                                      bool& started, bool& plus, bool& apostrophe, std::int16_t& count,
                                      std::string& raw) {
  const marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const bool utf8 = record.CharacterSetOut() == "U";
  static const charset::Utf8CharClass kChar;
  const auto length_of = [&](std::size_t at) -> std::size_t {
    if (at >= text.size()) return 0;
    const std::size_t n = utf8 ? static_cast<std::size_t>(kChar.Utf8CharOctets(std::string_view(text).substr(at))) : 1;
    // The cap keeps a character cut short at the end of the text from reaching past it.
    return std::min(n, text.size() - at);
  };
  // Limited to what the 16-bit counter can hold; the counter runs in octets, while count runs in
  // characters.
  remaining = static_cast<std::int16_t>(std::min<std::size_t>(text.size(), 32767));
  word.clear();
  raw.clear();
  ended = false;
  started = false;
  while (remaining >= 1 && !text.empty()) {
    const std::size_t n = length_of(0);
    const std::string c = text.substr(0, n);
    // Added before the character is judged, so raw also holds the one that stops the reading.
    raw += c;
    if (c == "+" || c == "&") {
      // The sign starts the word without adding to it: "& " returns at the blank with plus set and
      // an empty word.
      plus = true;
      ++count;
      text.erase(0, 1);
      --remaining;
      started = true;
    } else if (c[0] == kEscape) {
      // The escape and the character it introduces are not counted.
      text.erase(0, n + length_of(n));
      remaining = static_cast<std::int16_t>(remaining - 2);
    } else if (c == " ") {
      ++count;
      text.erase(0, 1);
      --remaining;
      // Leading blanks are counted and passed over; only a blank after something was read ends the
      // word.
      if (started) return;
    } else if (c == "'" && !word.empty()) {
      // "L'homme" stops here with the form of "L", a count of 2 and "homme" left in text.
      apostrophe = true;
      ++count;
      text.erase(0, 1);
      ended = true;
      return;
    } else if (c == "-" || c == ".") {
      ++count;
      text.erase(0, 1);
      // A leading hyphen or full stop is skipped but counted; after a start it ends the word, so
      // "Al-Kitab" leaves "Kitab".
      if (started) {
        ended = true;
        return;
      }
      --remaining;
    } else if (c[0] == kDelimiter) {
      // The delimiter stays in text, uncounted, so the caller finds the next subfield there.
      return;
    } else {
      word += record.NormString(c, true, "V");
      ++count;
      text.erase(0, n);
      remaining = static_cast<std::int16_t>(remaining - static_cast<std::int16_t>(n));
      started = true;
      if (text.empty()) {
        // The text ran out within its first word, so a title that is just "The" is not handed on
        // as an article.
        word = "+++";
        return;
      }
    }
  }
}

// Keys join word and language, so the same word in two languages makes two entries.
std::string OrvikClassUtf8::LookUpArticleEntry(const std::string& key) {
  if (const auto cached = article_entries_.find(key); cached != article_entries_.end()) return cached->second;
  const std::string value = kept_files_.ReadIniValueForDataKey(FileIn(configuration_file_path_, "codes.cfg"),
                                                               "InitialArticles", key, kNone, kValueSize);
  // A word that is no article is looked up again at its next use.
  if (value != kNone) article_entries_.emplace(key, value);
  return value;
}

void OrvikClassUtf8::CIA_LookUpInitialArticle(std::string& entry, std::string& key, std::string_view word,
                                              std::string_view field_language_key, bool& found,
                                              std::string& language_tried, std::string& list_rest) {
  entry.clear();
  key = std::string(word) + record_language_key_;
  // The record's language is passed over when the field's key already contains it.
  if (field_language_key.empty() || field_language_key.find(record_language_key_) == std::string_view::npos) {
    const std::string value = LookUpArticleEntry(key);
    if (value != kNone) {
      entry = value;
      found = true;
      return;
    }
  }
  found = false;
  // Returns with language_tried and list_rest as the caller left them.
  if (codes_041_.empty()) return;
  const marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  list_rest = codes_041_;
  while (true) {
    // Codes are taken three characters at a time: "engfre" gives "_ENG" and leaves "fre". After a
    // hit, list_rest holds the codes not yet tried.
    language_tried = "_" + record.SafeUCase(list_rest.substr(0, 3));
    list_rest = list_rest.size() > 3 ? std::string(common::Trim(std::string_view(list_rest).substr(3))) : std::string();
    if (language_tried != field_language_key) {
      key = std::string(word) + language_tried;
      const std::string value = LookUpArticleEntry(key);
      if (value != kNone) {
        entry = value;
        found = true;
        return;
      }
    }
    // Tested at the end so that the last code is still looked up.
    if (list_rest.empty()) return;
  }
}

std::string OrvikClassUtf8::ArticleLanguageCode(const std::string& name) {
  if (const auto cached = article_language_names_.find(name); cached != article_language_names_.end()) {
    return cached->second;
  }
  const marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string value = kept_files_.ReadIniValueForDataKey(FileIn(configuration_file_path_, "codes.cfg"),
                                                               "LanguagesByName", name, kNone, kValueSize);
  // The normalised form is what gets cached, for an unknown name the form of "NONE", so a name is
  // read from the file once.
  return article_language_names_.emplace(name, record.NormString(value, true, "V")).first->second;
}

}  // namespace quillmend::validation
