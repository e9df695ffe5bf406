// RdaAbbreviations1: the RDA wording of physical descriptions (300). It
// rewrites the abbreviated wording of older cataloguing ("xii, 300 p. :
// ill.") into the spelled-out wording of RDA ("xii, 300 pages :
// illustrations"), counts that the item does not print ("[2] p.") as
// "unnumbered", and returns the new text; it never changes the record,
// which it reads only for its text services, its leader and its RDA test.
//
// The object holds the change list of its findings (when asked to keep
// them) and nothing else; the validator owns one.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quillmend::marc {
class Utf8MarcRecordClass;
}

namespace quillmend::validation {

struct RdaChangeEntry {
  std::string Tag;           // always "300"
  std::string SubfieldCode;  // the code the subfield was converted with
  std::string Message;
};

// Where findings go: nowhere, as lines into a log stream, or onto the
// change list (which also lets a whole field be re-coded into $b, $c, $e).
enum class RdaFindings { kNone, kLogFile, kChangeList };

class RdaAbbreviations1 {
 public:
  // The text in RDA wording. `text` is one subfield's text (code in
  // `subfield_code`) or a whole field of delimiter-code-text pieces
  // (`subfield_code` empty). Only an empty or "eng" language converts;
  // any other returns `text`. An empty `script_l` is set to the record's
  // script small l for the caller. `log` receives the lines when
  // `findings` is kLogFile.
  std::string ConvertAbbreviations300ToRda(std::string_view language, std::string_view subfield_code,
                                           std::string_view text, const marc::Utf8MarcRecordClass& record,
                                           RdaFindings findings, std::string& script_l,
                                           std::string_view record_identifier, bool pagination, bool merge,
                                           std::ostream* log = nullptr);
  // One subfield's text (no delimiter). Requires: `script_l` not empty.
  std::string ConvertSubfield300ToRda(std::string_view subfield_code, std::string_view text,
                                      const marc::Utf8MarcRecordClass& record, RdaFindings findings,
                                      std::string_view script_l, std::string_view record_identifier,
                                      bool pagination, bool merge, std::ostream* log = nullptr);
  // Sets `count` (0 none yet, 1 singular, above 1 plural) from a word and
  // the text of the parts already finished, or leaves it.
  static void CountFromNumeral(std::int32_t& count, std::string_view preceding_output, std::string_view word);

  // Bracketed counts of an $a text reworded as "unnumbered"; `text`
  // unchanged when the switch is off, the code is not "a" or empty, or the
  // text is one it does not handle.
  static std::string ConvertBracketedPagination(std::string_view subfield_code, std::string_view text,
                                                const marc::Utf8MarcRecordClass& record, bool pagination,
                                                bool merge);
  static std::string TidyUnnumberedWording(std::string_view text, bool merge);
  // False when the 1-based `position` lies between an unclosed "(" before
  // it and a ")" after it.
  static bool NotInsideParentheses(std::string_view text, std::int32_t position);

  const std::vector<RdaChangeEntry>& RdaChangeList() const { return changes_; }
  std::int32_t RdaChangeCount() const { return static_cast<std::int32_t>(changes_.size()); }

  // The record's script small l, superscript one and combining acute in
  // its current encoding.
  static std::string ScriptL(const marc::Utf8MarcRecordClass& record);
  static std::string Superscript1(const marc::Utf8MarcRecordClass& record);
  static std::string Acute(const marc::Utf8MarcRecordClass& record);

 private:
  struct Call;
  void Note(const Call& call, std::string_view message, std::string_view logged);
  void NoteUnrecognized(const Call& call, std::string_view word, std::string_view logged);
  std::string ConvertWords(const Call& call, std::string_view text, std::string_view logged);

  std::vector<RdaChangeEntry> changes_;
};

}  // namespace quillmend::validation
