// Coded fields 040 to 048: language codes (040 $b, 041) and the country of
// 044 $a against the 008 elements' code lists, the form of composition of
// 047 $a against the music 008, geographic area codes of 043 $a against
// gacs.cfg, and performer codes of 048 against codes.cfg. An obsolete
// geographic area code is replaced by its successors when changes are
// allowed. Other subfields of these fields are coded subfields.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/ini.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// The subfield delimiter. The 041 and 043 tests search the raw field text, where a subfield is
// this octet, then its code letter, then its data.
constexpr char kDelimiter = '\x1f';

// The 008 elements the coded fields use: material format and 1-based start.
enum ElementUse { kLanguage = 0, kPlace = 1, kComposition = 2 };
// Both arrays are indexed by ElementUse, so their order must follow the enum.
constexpr std::string_view kUseFormats[3] = {"BDFMPSU", "BDFMPSU", "M"};
// The starts count from 1: 36 is the position MARC calls 008/35, 16 is 008/15 and 19 is 008/18.
constexpr std::int16_t kUseStarts[3] = {36, 16, 19};

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

// Format B alone is tried only when the search for the whole format group leaves the definition at
// 0.
void OrvikClassUtf8::FindAllFormats008Element(std::int16_t& definition, std::int16_t& element,
                                              std::int16_t start) const {
  FindBib008Element(definition, element, "BDFMPSU", start);
  if (definition == 0) FindBib008Element(definition, element, "B", start);
}

// Both references are bound to members, so indexes once found are kept and later calls skip the
// search. Index 0 means not found. The result is null when there is no usable element, and callers
// then pass over the list test.
const FfdElement* OrvikClassUtf8::CodedFieldElement(int use) {
  std::int16_t& definition = coded_field_definitions_[static_cast<std::size_t>(use)];
  std::int16_t& element = coded_field_elements_[static_cast<std::size_t>(use)];
  // A failed search is made again at the next call.
  if (element == 0) {
    if (kUseFormats[use] == "BDFMPSU") {
      FindAllFormats008Element(definition, element, kUseStarts[use]);
    } else {
      FindBib008Element(definition, element, kUseFormats[use], kUseStarts[use]);
    }
  }
  // The indexes are held against the table's present size, so one outside it gives null instead of
  // a read past the end.
  if (definition < 1 || element < 1 || static_cast<std::size_t>(definition) >= gblsConfigBTags.Ffd.size()) {
    return nullptr;
  }
  const FfdEntry& entry = gblsConfigBTags.Ffd[static_cast<std::size_t>(definition)];
  if (static_cast<std::size_t>(element) >= entry.Data.size()) return nullptr;
  return &entry.Data[static_cast<std::size_t>(element)];
}

// The tag picks one branch, and a tag without a branch ends with no report. Only the 043 branch
// can alter the text and set changed; the others report or hand the subfield on.
void OrvikClassUtf8::ValidateMarcVariableFieldCodedField(std::string_view tag_view, std::string_view code_view,
                                                         std::string_view data, std::string& text, bool& changed) {
  changed = false;
  const std::string tag(tag_view);
  const std::string code(code_view);
  const std::string value(data);
  const std::string place = tag + "/" + code;
  const auto length_fault = [&] {
    ReportBuiltInError(16, tag, 0, 0, "Subfield " + place + " (" + value + ") has incorrect length");
  };
  const auto undefined = [&] { ReportBuiltInError(17, tag, 0, 0, "Code (" + value + ") in " + place + " not defined"); };
  const auto coded_subfield = [&] { ValidateMarcVariableFieldCodedSubfield(tag, code, value, text); };

  if (tag == "040") {
    if (code != "b") return coded_subfield();
    // The length comes first because the list is searched as one string: a short piece such as
    // "en" would be found inside "eng".
    if (value.size() != 3) return length_fault();
    const FfdElement* languages = CodedFieldElement(kLanguage);
    if (languages != nullptr && !Holds(languages->Codes, value)) undefined();
    return;
  }

  if (tag == "041") {
    std::string first_a;
    // Only the first $a is compared with $b. The 2 steps over the delimiter and the code letter.
    if (const std::size_t a = text.find(std::string{kDelimiter, 'a'}); a != std::string::npos) {
      const std::string_view rest = std::string_view(text).substr(a + 2);
      first_a = internal::Trimmed(rest.substr(0, rest.find(kDelimiter)));
    }
    if (first_a.size() > 3) {
      // A comma before each code, so codes match only on their own places.
      std::string marked;
      // Codes are cut off from the end and put in front of those already taken: "engfre" gives
      // ",fre", then ",eng,fre". A length that is no multiple of 3 leaves its short piece at the
      // front.
      for (std::size_t end = first_a.size(); end > 0;) {
        const std::size_t begin = end >= 3 ? end - 3 : 0;
        marked.insert(0, "," + first_a.substr(begin, end - begin));
        end = begin;
      }
      first_a = marked;
    }
    const FfdElement* languages = CodedFieldElement(kLanguage);
    if (languages == nullptr) return;
    // A length that is no multiple of 3 ends the test, since the cuts below would be out of step.
    // An empty value has length 0, passes and gives no codes.
    if (value.size() % 3 != 0) return length_fault();
    for (std::size_t i = 0; i < value.size(); i += 3) {
      const std::string one = value.substr(i, 3);
      if (!Holds(languages->Codes, one)) {
        ReportBuiltInError(17, tag, 0, 0, "Code " + one + " in " + place + " not defined");
      }
      if (code == "b" && Holds(first_a, one)) {
        ReportBuiltInError(19, tag, 0, 0, "Code " + one + " in " + place + " also appears in $a");
      }
    }
    // Six codes of three characters make 18, so a value of 21, seven codes, is reported on top of
    // the errors for its single codes.
    if (value.size() > 18) {
      ReportBuiltInError(18, tag, 0, 0, "Subfield $" + code + " in 041 field has more than 6 codes");
    }
    return;
  }

  if (tag == "043") {
    if (code != "a") return coded_subfield();
    ValidateCoded043(tag, code, value, text, changed);
    return;
  }

  if (tag == "044") {
    if (code != "a") return coded_subfield();
    const FfdElement* places = CodedFieldElement(kPlace);
    if (places == nullptr) return;
    const std::size_t at = places->Codes.find(value);
    if (at == std::string::npos) return undefined();
    const std::size_t mark = at + value.size();
    // The character right after the match says whether the code is obsolete: a two-letter code
    // found at 10 has its mark at 12. The size test must come first, as a code at the list's end
    // has nothing after it.
    if (mark < places->Codes.size() && places->Codes[mark] == '^' && ReportObsolete() && places->FirstObsolete < 0) {
      ReportBuiltInError(21, tag, 0, 0, "Code (" + value + ") in " + place + " obsolete");
    }
    return;
  }

  if (tag == "047") {
    if (code != "a") return coded_subfield();
    const FfdElement* forms = CodedFieldElement(kComposition);
    if (forms == nullptr) return;
    if (value.size() != 2) return length_fault();
    if (!Holds(forms->Codes, value)) undefined();
    return;
  }

  if (tag == "048") {
    if (code != "a" && code != "b") return coded_subfield();
    if (value.size() != 2 && value.size() != 4) return length_fault();
    // With read set the lookup returns a value in every case, "NONE" for a missing key, so it can
    // be dereferenced. The answer goes into the cache the coded subfields also use.
    const std::string entries = *CodedValueEntries(value.substr(0, 2), true, 200);
    if (!Holds(entries, record_kind_ + place)) return undefined();
    // The two digits are optional. "va01" looks up "va" and then tests 0 and 1; with "va0x" the
    // whole value is reported.
    if (value.size() == 4 && (!common::IsAsciiDigit(static_cast<unsigned char>(value[2])) ||
                              !common::IsAsciiDigit(static_cast<unsigned char>(value[3])))) {
      undefined();
    }
  }
}

// The order is remembered answers, current codes, obsolete codes, then replacement or report.
// Valid codes are remembered as "*key*" and obsolete ones as "*key+". Undefined and replaced codes
// are not remembered, so each later occurrence takes the full path again.
void OrvikClassUtf8::ValidateCoded043(std::string_view tag_view, std::string_view code_view, std::string_view value_view,
                                      std::string& text, bool& changed) {
  const std::string tag(tag_view);
  const std::string code(code_view);
  const std::string value(value_view);
  // "n-us---" becomes "nHusHHH", the form used for gacs.cfg and for the remembered codes. Messages
  // and the search in the field text keep the original value.
  const std::string key = internal::ReplaceChar(value, '-', 'H');
  if (Holds(judged_043_codes_, "*" + key + "*")) return;
  const auto obsolete = [&] {
    if (ReportObsolete()) ReportBuiltInError(21, tag, 0, 0, "Code " + value + " in 043 field obsolete");
  };
  if (Holds(judged_043_codes_, "*" + key + "+")) return obsolete();

  const std::string gacs = FileIn(configuration_file_path_, "gacs.cfg");
  if (kept_files_.ReadIniValueForDataKey(gacs, "GACs", key, "NONE", 80) != "NONE") {
    judged_043_codes_ += "*" + key + "*";
    return;
  }
  const std::string successor_text = kept_files_.ReadIniValueForDataKey(gacs, "GacsObsolete", key, "NONE", 80);
  if (successor_text == "NONE") {
    ReportBuiltInError(17, tag, 0, 0, "Code (" + value + ") in " + tag + "/" + code + " not defined");
    return;
  }

  // A replacement changes the record: it is said in the change list, with
  // the severities the obsolete code would have been reported with.
  const auto report_replaced = [&](std::string_view codes) {
    const InternalMessageEntry& e = InternalError(21);
    ReportOneChange(-21, e.Severity1, e.Severity2, tag, 0, 0,
                    "Code " + value + " in 043 field replaced by " + std::string(codes));
  };
  // The successors stand after the last "//" of the entry. Without that mark, with changes off, or
  // with the value not in the field text, the code goes on to the obsolete report.
  const std::size_t slashes = successor_text.rfind("//");
  const std::size_t found = text.find(value);
  if (!MakeNoChange() && slashes != std::string::npos && found != std::string::npos) {
    const std::string successors = successor_text.substr(slashes + 2);
    if (successors.size() == 7) {
      text.replace(found, value.size(), successors);
      changed = true;
      report_replaced(successors);
      return;
    }
    // Two successors take 7 + 2 + 7 = 16 characters and three take 25, with "|a" at 7 and 16. An
    // entry of another shape leaves the text untouched and falls through to the obsolete report.
    if ((successors.size() == 16 || successors.size() == 25) && successors.compare(7, 2, "|a") == 0 &&
        (successors.size() == 16 || successors.compare(16, 2, "|a") == 0)) {
      int delimiters = 0;
      for (const char c : text) delimiters += c == kDelimiter ? 1 : 0;
      const std::string first = successors.substr(0, 7);
      text.replace(found, value.size(), first);
      const std::size_t after_first = found + first.size();
      // The further codes start at 9 and 18. Insertion stops once the text holds three delimiters,
      // so a field with a single $a can gain two. Each goes in right behind the first successor,
      // so the third code ends up before the second.
      for (std::size_t at = 9; at < successors.size() && delimiters <= 2; at += 9) {
        const std::string next = successors.substr(at, 7);
        const std::string subfield = std::string{kDelimiter, 'a'} + next;
        // A successor the field already has in $a is not added a second time.
        if (Holds(text, subfield)) continue;
        text.insert(after_first, subfield);
        ++delimiters;
      }
      changed = true;
      report_replaced(RecordUnderValidation().ReplaceCharacters(successors, "|a", ", "));
      return;
    }
  }
  judged_043_codes_ += "*" + key + "+";
  obsolete();
}

}  // namespace quillmend::validation
