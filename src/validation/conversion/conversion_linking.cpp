// Linking-field completion, the search: each linking entry field (76X to
// 78X) without a $t is looked up by its numbers in the ILS, or by its OCLC
// number on the host's Z39.50 server, and the record found (the target)
// is held in the validator's second record object while the field is
// built anew from it (conversion_linking_build.cpp).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"
#include "validation/conversion/zoom_client.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

struct Subfield {
  char code;
  std::string text;
};

// Text before the first delimiter is ignored, and so is a delimiter at the very end, which has no
// code after it.
std::vector<Subfield> SubfieldsOf(std::string_view text) {
  std::vector<Subfield> out;
  for (std::size_t at = text.find(kDelimiter); at != std::string_view::npos;) {
    const std::size_t next = text.find(kDelimiter, at + 1);
    if (at + 1 < text.size()) {
      const std::size_t end = next == std::string_view::npos ? text.size() : next;
      // Two delimiters in a row put the end before at + 2. The test gives empty text then, where
      // the unsigned subtraction would wrap round to a huge length.
      out.push_back({text[at + 1], std::string(text.substr(at + 2, end > at + 2 ? end - at - 2 : 0))});
    }
    at = next;
  }
  return out;
}

// An OCLC number without its prefix, letters and leading zeros.
std::string OclcNumber(std::string_view text) {
  // "(OCoLC)ocm00012345" becomes "12345". Whatever follows the first nonzero digit is kept, and
  // text without such a digit gives an empty string.
  const std::size_t first = text.find_first_of("123456789");
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// Pads and never cuts: "1234567" at width 8 becomes "01234567", while a longer number comes back
// unchanged.
std::string ZeroPadded(const std::string& number, std::size_t width) {
  return number.size() >= width ? number : std::string(width - number.size(), '0') + number;
}

}  // namespace

void OrvikClassUtf8::LinkingFieldSearchPreference(std::string_view v) {
  // The stored text is exactly ten characters long: "XX" is filled up with asterisks, and a longer
  // value loses its end.
  conv_.linking_search_preference = (std::string(v) + "**********").substr(0, 10);
}

// Returns the first hit that belongs to the library vuz_bib_owning_library_, else the first usable
// hit, else nothing. The record being validated is skipped, so that a field cannot link to its own
// record.
std::optional<std::string> OrvikClassUtf8::LinkingTargetByOwningLibrary(std::string_view tag, std::string_view code,
                                                                        std::string_view term, bool truncated,
                                                                        bool oclc) {
  ilsreader::QuorleClass7& reader = IlsReader();
  int result_set = bib_duplicate_result_set_;
  reader.SearchStandardNumber("B", tag, code, term, result_set, truncated, false);
  bib_duplicate_result_set_ = result_set;
  std::optional<std::string> remembered;
  while (reader.GetNextRow(result_set)) {
    context_.Yield();
    const std::string id = reader.CurrentRow(1, -1);
    if (id == marc_record_number_) continue;
    // The same digits may stand in an 035 of another system, so for an OCLC search the row has to
    // show the OCLC prefix, in upper or lower case.
    if (oclc && common::AsciiLower(reader.CurrentRow(3, -1)).find("ocolc") == std::string::npos) continue;
    reader.RetrieveBibRecord(id);
    if (reader.BibOwningLibraryNumber() == vuz_bib_owning_library_) return reader.BibRecord();
    if (!remembered) remembered = reader.BibRecord();
  }
  return remembered;
}

// Tries the kinds of search in order for each field: 1 is the own system's number, 2 the OCLC
// number and 3 the DLC number, all from $w; 4 is $x or $z and 5 is $y. An X at that place in the
// preference turns the kind on.
void OrvikClassUtf8::MyValidateMarcRecordBuildLinkingFields() {
  const std::string& preference = conv_.linking_search_preference;
  bool any_kind = false;
  for (std::size_t k = 0; k < 5 && k < preference.size(); ++k) any_kind = any_kind || preference[k] == 'X';
  // Without a search kind nothing is looked up, and without changes
  // allowed nothing would be written: the record objects stay untouched.
  if (!any_kind || MakeNoChange()) return;

  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  marc::Utf8MarcRecordClass& target = WorkRecord();
  // The second record object is shared with other code, so its content is kept here and put back
  // after the last field.
  const std::string saved_target = target.MarcRecordOut();
  PrimeIlsReader();
  ilsreader::QuorleClass7& reader = IlsReader();

  for (bool found = record.FldMoveTop() && record.FldFindNext("7"); found; found = record.FldFindNext("7")) {
    context_.Yield();
    // Building and writing the field move the pointer. Without this position the search for the
    // next 7XX would go on from the wrong place.
    const int position = record.FldPointer();
    const std::string tag = record.FldTag();
    if ((!tag.starts_with("76") && !tag.starts_with("77") && !tag.starts_with("78")) || record.SfdFindFirst("t"))
      continue;
    const std::string old_text = record.FldText();
    const std::vector<Subfield> subfields = SubfieldsOf(old_text);

    // The target's record text and the organisation code its numbers go
    // under; a Z39.50 record is loaded into the target object already.
    std::optional<std::string> found_record;
    std::string organisation;
    bool from_z3950 = false;
    // The kind is the outer loop, so it outranks the order of the subfields: with kinds 2 and 4
    // on, an OCLC number in a later $w is tried before an earlier $x.
    for (int kind = 1; kind <= 5 && !found_record && !from_z3950; ++kind) {
      if (static_cast<std::size_t>(kind) > preference.size() || preference[kind - 1] != 'X') continue;
      for (const Subfield& s : subfields) {
        context_.Yield();
        if (kind <= 3 && s.code == 'w') {
          const std::size_t close = s.text.find(')');
          if (!s.text.starts_with("(") || close == std::string::npos) continue;
          const std::string prefix = record.NormString(std::string_view(s.text).substr(0, close), true, "V");
          const std::string number = s.text.substr(close + 1);
          // The kind follows from the prefix in parentheses. DLC is tested first, so it stays kind
          // 3 even where the own code is DLC as well.
          const int selected = prefix == "DLC" ? 3 : prefix == NucCode() ? 1 : prefix == "OCOLC" ? 2 : 0;
          if (selected != kind) continue;
          if (kind == 1) {
            organisation = "ZRK";
            // A number beginning with A is looked up in 035 $9, and the first record other than
            // this one is taken. Other numbers are used directly as record numbers, provided they
            // begin with 1 to 9 and are not this record's own.
            if (number.starts_with("A")) {
              int result_set = bib_duplicate_result_set_;
              reader.SearchStandardNumber("B", "035", "9", number, result_set, true, false);
              bib_duplicate_result_set_ = result_set;
              while (reader.GetNextRow(result_set)) {
                context_.Yield();
                const std::string id = reader.CurrentRow(1, -1);
                if (id == marc_record_number_) continue;
                reader.RetrieveBibRecord(id);
                found_record = reader.BibRecord();
                break;
              }
            } else if (!number.empty() && number[0] >= '1' && number[0] <= '9' && number != marc_record_number_) {
              try {
                reader.RetrieveBibRecord(number);
                if (!reader.BibRecord().empty()) found_record = reader.BibRecord();
              } catch (const ComponentError&) {
                // An own-system number the ILS cannot give: the next subfield.
              }
            }
          } else if (kind == 2) {
            organisation = "ZRK";
            const std::string oclc = OclcNumber(s.text);
            if (oclc.empty()) continue;
            // The number may be indexed in several forms. For "1234567" these are tried in turn:
            // "1234567", "01234567", "ocm1234567" and "ocm01234567"; a nine-digit number gives the
            // bare form and the one with "ocn".
            std::vector<std::string> forms{oclc};
            if (oclc.size() < 8) forms.push_back(ZeroPadded(oclc, 8));
            forms.push_back((oclc.size() <= 8 ? "ocm" : "ocn") + oclc);
            if (oclc.size() <= 8) forms.push_back("ocm" + ZeroPadded(oclc, 8));
            bool search_failed = false;
            for (const std::string& form : forms) {
              try {
                found_record = LinkingTargetByOwningLibrary("035", "a", form, false, true);
              } catch (const ComponentError&) {
                search_failed = true;
              }
              // A search that failed says nothing about whether the ILS has the record, so the
              // other forms and the Z39.50 server are skipped too.
              if (found_record || search_failed) break;
            }
            if (!found_record && !search_failed && Z3950Connection() != nullptr) {
              Zoom1& zoom = *Z3950Connection();
              zoom.ZoomConnect();
              if (zoom.ZoomSearchStandardNumber("OCLC", oclc) > 0) {
                std::string text = zoom.ZoomGetRecord(1);
                if (!text.empty()) {
                  // In MARC 21 an "a" at leader position 9 marks a Unicode record. Others are read
                  // through the target object under character set "M" and written out again. The
                  // set must be back at "U" before the converted text is loaded, and for the ILS
                  // records loaded later.
                  if (text.size() < 10 || text[9] != 'a') {
                    target.MarcRecordIn("");
                    target.CharacterSetIn("M");
                    target.MarcRecordIn(text);
                    text = target.MarcRecordOut();
                    target.MarcRecordIn("");
                    target.CharacterSetIn("U");
                  }
                  target.MarcRecordIn(text);
                  // The number that was searched replaces the server's own control number, and it
                  // goes with the organisation OCoLC set below.
                  if (target.FldFindFirst("001")) target.FldText(oclc);
                  organisation = "OCoLC";
                  from_z3950 = true;
                }
              }
            }
          } else {
            organisation = NucCode();
            found_record = LinkingTargetByOwningLibrary("010", "a", number, false, false);
          }
        } else if (kind == 4 && (s.code == 'x' || s.code == 'z')) {
          // An $x is searched in 022 and a $z in 020, both truncated, so that text after the
          // number in the index does not prevent a hit.
          organisation = "ZRK";
          found_record = LinkingTargetByOwningLibrary(s.code == 'x' ? "022" : "020", "a", s.text, true, false);
        } else if (kind == 5 && s.code == 'y') {
          organisation = "ZRK";
          found_record = LinkingTargetByOwningLibrary("030", "a", s.text, false, false);
        }
        // Leaving at once keeps organisation at the value set for the search that succeeded; every
        // later attempt would overwrite it.
        if (found_record || from_z3950) break;
      }
    }
    if (found_record) target.MarcRecordIn(*found_record);
    if (found_record || from_z3950) {
      std::string new_text, new_880;
      MyValidateMarcRecordBuildLinkingFieldsOne(tag, target, old_text, organisation, new_text, new_880);
      record.FldPointer(position);
      WriteLinkingField(position, tag, old_text, new_text, new_880);
    }
    record.FldPointer(position);
  }
  target.MarcRecordIn(saved_target);
}

// Replaces the linking field and brings its 880 into line: deletes the old partner, adds a new one
// or updates the one there is. Empty new text changes nothing. The modified flag is set only where
// something was written or deleted.
void OrvikClassUtf8::WriteLinkingField(int position, std::string_view tag, std::string_view old_text,
                                       std::string new_text, std::string new_880) {
  if (new_text.empty()) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string tag6, occurrence, suffix;
  // The 880 whose $6 begins with `key`, made current; false when none.
  const auto find_partner = [&record](const std::string& key) {
    for (bool f = record.FldMoveTop() && record.FldFindNext("880"); f; f = record.FldFindNext("880"))
      if (record.SfdFindFirst("6") && record.SfdText().starts_with(key)) return true;
    return false;
  };
  record.FldPointer(position);
  const bool had_six = record.SfdFindFirst("6");
  const std::string old_six = had_six ? record.SfdText() : std::string();
  // The partner's $6 names this field's tag with the same number, so "880-03" in a 775 leads to an
  // 880 whose $6 begins "775-03". The min keeps substr from throwing on a $6 shorter than three
  // characters.
  if (new_880.empty() && had_six && find_partner(std::string(tag) + old_six.substr(std::min<std::size_t>(3, old_six.size())))) {
    record.FldDelete();
    marc_record_modified_ = true;
  }

  record.FldPointer(position);
  // Read while the linking field is current, because a new 880 is given the same indicators.
  const std::string indicators = record.FldInd();
  if (new_text != old_text) {
    record.FldText(new_text);
    marc_record_modified_ = true;
  }
  const int written = record.FldPointer();
  if (!record.SfdFindFirst("6") || new_880.empty()) {
    record.FldPointer(written);
    return;
  }
  const std::string six = record.SfdText();
  // Question marks in $6 mean that no link number has been given yet. Otherwise the number stands
  // and the existing partner is looked up by it.
  if (six.find("??") != std::string::npos) {
    int highest = 0;
    for (bool f = record.FldMoveTop() && record.FldFindNext("880"); f; f = record.FldFindNext("880")) {
      if (!record.SfdFindFirst("6")) continue;
      const std::string other = record.SfdText();
      // In "775-03" positions 4 and 5 hold the number, here 3. The new link gets the highest one
      // plus 1, so gaps are not filled.
      if (other.size() >= 6 && common::IsAsciiDigit(other[4]) && common::IsAsciiDigit(other[5]))
        highest = std::max(highest, (other[4] - '0') * 10 + (other[5] - '0'));
    }
    record.FldPointer(written);
    record.SfdFindFirst("6");
    if (highest >= 99) {
      // No two-digit number is free: the field goes without a link.
      record.SfdDelete();
    } else {
      const int n = highest + 1;
      const std::string nn = n < 10 ? "0" + std::to_string(n) : std::to_string(n);
      std::string linked = six;
      if (linked.size() >= 6) linked.replace(4, 2, nn);
      record.SfdText(linked);
      const std::size_t hole = new_880.find("-??");
      if (hole != std::string::npos) new_880.replace(hole + 1, 2, nn);
      record.FldAdd("880", indicators, new_880, false);
    }
    marc_record_modified_ = true;
  } else if (find_partner(std::string(tag) + six.substr(std::min<std::size_t>(3, six.size())))) {
    // Comparing first keeps an unchanged 880 from marking the record as modified.
    if (record.FldText() != new_880) {
      record.FldText(new_880);
      marc_record_modified_ = true;
    }
  }
  record.FldPointer(written);
}

}  // namespace quillmend::validation
