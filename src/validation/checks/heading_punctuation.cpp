// Heading punctuation rules: the punctuation inside name and name/title
// headings, field by field, for bibliographic records (built-in test 50)
// and, through the authority punctuation test, for authority records. Two
// walks: the group rules (corporate, title, meeting and personal names),
// then relator terms, title parts, $c qualifiers and trailing commas. The
// rules only report; the record is never changed.
#include "validation/orvik_class_utf8.h"

#include <string>
#include <vector>

#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Each walk copies a field's subfields into a vector, runs the rule helpers over that copy and
// reports the gathered faults under the field's own tag. The first walk puts the field in at most
// one tag group and runs that group's checks; the second looks at what precedes relator and title
// subfields, at $c and at the last text subfield. An 880 is sorted by the tag its $6 opens with,
// yet rules that ask for an X00 tag look at the field's own. Helpers compare neighbouring entries,
// so subfield order matters, and some also question the record about its current field, which must
// therefore be set before they run.
struct Subfield {
  char code;
  std::string text;
};

// The undeleted subfields of the current field.
std::vector<Subfield> SubfieldsOf(marc::Utf8MarcRecordClass& record) {
  std::vector<Subfield> out;
  // Reading moves the record's subfield position, so no caller may rely on that position
  // afterwards.
  record.SfdMoveTop();
  while (record.SfdMoveNext(true)) {
    const std::string code = record.SfdCode();
    // An empty code is kept as a blank, which matches none of the letters or digits the rules look
    // for; the trailing comma test still sees such a subfield.
    out.push_back({code.empty() ? ' ' : code[0], record.SfdText()});
  }
  return out;
}

// Gives an index from 0, or -1 when the code is absent, so the result has to be tested before it
// is cast to an unsigned index.
int FirstOf(const std::vector<Subfield>& subfields, char code) {
  for (std::size_t i = 0; i < subfields.size(); ++i) {
    if (subfields[i].code == code) return static_cast<int>(i);
  }
  return -1;
}

// An empty part is found in any text, which is why callers with a possibly empty tag test its
// length first.
bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool IsDigit(char c) { return common::IsAsciiDigit(static_cast<unsigned char>(c)); }

// A non-Latin first $a: its comparison form empty or opening above 127.
bool NonRomanFirstA(const std::vector<Subfield>& subfields, const marc::Utf8MarcRecordClass& record) {
  const int a = FirstOf(subfields, 'a');
  // A field without $a does not count as non-Latin, so the first walk still applies its group
  // rules to it.
  if (a < 0) return false;
  const std::string norm = record.NormString(subfields[static_cast<std::size_t>(a)].text, true, "V");
  // Without the cast, an octet above 127 would be negative where char is signed, and the
  // comparison could never hold.
  return norm.empty() || static_cast<unsigned char>(norm[0]) > 127;
}

// The faults one field shows, in the order they are reported under its tag.
using Faults = std::vector<std::string>;

// Lower case is found by comparison: if capitalising the first word changes the text, it began
// with a small letter.
bool StartsLower(marc::Utf8MarcRecordClass& record, std::string_view text) {
  return record.UCaseFirstWord(text, false) != text;
}

// A $6 of "245-01" gives "245". With no $6 the result is empty, which the first walk turns back
// into "880" and the second takes as a reason to leave out its part rules.
std::string EffectiveTagOf880(const std::vector<Subfield>& subfields) {
  const int six = FirstOf(subfields, '6');
  return six < 0 ? std::string() : subfields[static_cast<std::size_t>(six)].text.substr(0, 3);
}

// The groups are blank-separated tags, so a substring search will do once the tag is known to have
// three characters; an empty tag would otherwise belong to each group.
bool InGroup(std::string_view group, std::string_view tag) { return tag.size() == 3 && Holds(group, tag); }

void CheckLanguageCase(marc::Utf8MarcRecordClass& record, const std::vector<Subfield>& subfields, Faults& faults) {
  const int l = FirstOf(subfields, 'l');
  if (l >= 0 && StartsLower(record, subfields[static_cast<std::size_t>(l)].text)) {
    faults.push_back(" Subfield $l begins with lower-case letter: " + subfields[static_cast<std::size_t>(l)].text);
  }
}

// A corporate name's $b, or a meeting name's $e: each of a run after the
// first subfield follows a full stop.
void CheckSubordinateUnits(const std::vector<Subfield>& subfields, char code, Faults& faults) {
  const int from = FirstOf(subfields, code);
  // A unit in first place has nothing before it, so the run is then checked from index 1, while
  // from >= 0 stops an absent code from being treated the same way. The run ends at the first
  // other code: in $a $b $b $n $b, indexes 1 and 2 are examined and the last $b is not.
  for (int j = std::max(from, 1); from >= 0 && j < static_cast<int>(subfields.size()) &&
                                  subfields[static_cast<std::size_t>(j)].code == code;
       ++j) {
    const std::string& before = subfields[static_cast<std::size_t>(j - 1)].text;
    if (before.ends_with(".") || before.ends_with(".\"") || before.ends_with(".'")) continue;
    faults.push_back("(" + before + ") Expected punctuation not found before $" + std::string(1, code));
    // One fault is enough for a field; later units of the run are not reported.
    break;
  }
}

// A personal name: the commas of an X00's $a, the form of $d and $q, and
// the commas between its parts.
void CheckPersonalName(marc::Utf8MarcRecordClass& record, const std::string& tag,
                       const std::vector<Subfield>& subfields, Faults& faults) {
  const int a = FirstOf(subfields, 'a');
  if (a < 0) return;
  const std::string& a_text = subfields[static_cast<std::size_t>(a)].text;
  // This is the field's own tag, so an 880 linked to a 100 skips the comma count here but still
  // goes through the pair rules below.
  if (tag.size() == 3 && tag.substr(1) == "00") {
    // The comma that closes $a before the next subfield is taken off first, with its quote if it
    // has one, so that "Smith, John," is judged as "Smith, John" with a single comma.
    std::string name = internal::Trimmed(a_text);
    if (name.ends_with(",")) {
      name.pop_back();
    } else if (name.ends_with(",\"") || name.ends_with(",'")) {
      name.resize(name.size() - 2);
    }
    const std::size_t first = name.find(',');
    if (first != std::string::npos) {
      // Rat's answer is compared as a one-based position of the last comma, hence first + 1. In
      // "Smith, John" both are 6; in "Smith, John, Jr" the last is 12, so there is more than one.
      if (first + 1 != static_cast<std::size_t>(record.Rat(name, ","))) {
        faults.push_back(" $a has multiple commas: " + a_text);
      } else if (first + 1 >= name.size() || name[first + 1] != ' ') {
        // Also reached when a comma is all that is left at the end: "Smith,," loses one comma
        // above and keeps the other. The size test comes first, so the next character is read only
        // where there is one.
        faults.push_back(" $a has comma without following space: " + a_text);
      }
    }
  }
  // The indicators come from the record's current field, not from the copied subfields, so the
  // caller has to have set the field pointer.
  const std::string indicators = record.FldInd();
  // First indicator 3 marks a family name, which is excused below from the comma between $a and
  // $d.
  const bool family = !indicators.empty() && indicators[0] == '3';
  // Starting after $a guarantees a previous subfield for each one examined.
  for (std::size_t i = static_cast<std::size_t>(a) + 1; i < subfields.size(); ++i) {
    const Subfield& s = subfields[i];
    const Subfield& previous = subfields[i - 1];
    const std::string end = record.SafeRight(previous.text, 1);
    const std::string code(1, s.code);
    if (s.code == 'd' && Holds(s.text, "--")) faults.push_back(" $d contains double hyphen: " + s.text);
    if (s.code == 'q') {
      if (!s.text.starts_with("(")) {
        if (!s.text.ends_with(")")) faults.push_back(" $q does not contain proper punctuation: " + s.text);
      } else if (!(s.text.ends_with(")") || s.text.ends_with("),") || s.text.ends_with(")."))) {
        // A closing parenthesis that is present but not at the end, as in "(John) Jr", gets the
        // message about adjusting or recoding; one that is missing altogether gets the plain
        // message.
        faults.push_back(Holds(s.text, ")")
                             ? " $q is not correct (Adjust punct.? Add'l. sfd. code needed?): " + s.text
                             : " $q does not contain proper punctuation: " + s.text);
      }
    }
    // Only direct neighbours are judged: $a $q $d is tested as "aq" and "qd", never as "ad".
    const std::string pair = std::string(1, previous.code) + code;
    if ((pair == "ad" || pair == "bc" || pair == "cd" || pair == "qd") && end != ",") {
      // A comma inside a closing quote hides behind the quote in the one-character ending, so it
      // is looked for again here, but only between $a and $d.
      const bool excused = pair == "ad" && (family || (end == "\"" && previous.text.ends_with(",\"")));
      if (!excused) faults.push_back(" Comma missing before $" + code);
    }
    // A qualifier in parentheses follows the name without a comma; a $c that opens otherwise is
    // not faulted here.
    if ((pair == "bc" || pair == "ac") && end == "," && s.text.starts_with("(")) {
      faults.push_back(" Comma present before $" + code);
    }
    if ((pair == "aq" || pair == "cq") && end == ",") faults.push_back(" Comma present before $" + code);
  }
}

// The punctuation before a relator term ($e, a meeting's $j) and before
// a title part ($k, $t, $l), for the subfields after `start`.
void CheckPartPunctuation(marc::Utf8MarcRecordClass& record, const std::string& tag, const std::string& effective,
                          int start, const std::vector<Subfield>& subfields, Faults& faults) {
  // In meeting names $j carries the relator term and $e a subordinate unit, so the linked tag
  // decides which of the two is examined.
  const bool meeting_tag = effective.size() == 3 && effective.substr(1) == "11";
  // The subfield at start is never judged itself; it serves as the predecessor of the next one.
  for (std::size_t i = static_cast<std::size_t>(start) + 1; i < subfields.size(); ++i) {
    const Subfield& s = subfields[i];
    const std::string& before = subfields[i - 1].text;
    const std::string code(1, s.code);
    // Both tags are tested so that an 880 linked to a 2XX field is left out as well. Reading their
    // first characters relies on the caller passing no empty tag.
    const bool relator = (s.code == 'e' && !meeting_tag && tag[0] != '2' && effective[0] != '2') ||
                         (s.code == 'j' && meeting_tag);
    if (relator) {
      // An empty suffix means no fault. The order of the tests matters: the endings quote-comma,
      // hyphen-comma and stop-comma all end in a comma too, and would pass as correct if the plain
      // comma were tested first.
      std::string suffix;
      if (before.ends_with("-")) {
      } else if (before.ends_with("\",")) {
        suffix = " incorrect: comma goes inside quote";
      } else if (before.ends_with("-,")) {
        suffix = " incorrect: do not follow hyphen with comma";
      } else if (before.ends_with(".,")) {
        // The comma is cut off before asking, so "Smith, J.," is put to the record as "Smith, J.";
        // an answer of 1 lets both marks stand.
        if (record.IsTheFullStopAtTheEndProbablyIntegral(before.substr(0, before.size() - 1)) != 1) {
          suffix = " MAY be incorrect: both full stop and comma?";
        }
      } else if (before.ends_with(",") || before.ends_with(",\"")) {
      } else {
        suffix = " incorrect: comma needed";
      }
      if (!suffix.empty()) faults.push_back(" Punctuation before $" + code + suffix);
    } else if (s.code == 'k' || s.code == 't' || s.code == 'l') {
      const std::string end = record.SafeRight(before, 1);
      const std::string expected = " Expected punctuation not found before $" + code;
      // These marks suffice by themselves, but a closing parenthesis is accepted before $t alone.
      if (end == "-" || end == "?" || end == "!" || (end == ")" && s.code == 't')) {
      } else if (end == ".") {
        // A full stop after a closing quote is misplaced, except where the apostrophe belongs to a
        // name: "Alembert, Jean d'." ends in " d'." and is let through.
        const bool quote_outside =
            before.ends_with("\".") ||
            (before.ends_with("'.") && record.SafeUCase(record.SafeRight(before, 4)) != " D'.");
        if (quote_outside) faults.push_back(" Punctuation before $" + code + " incorrect: full stop goes inside quote");
      } else if (end == "\"") {
        if (!before.ends_with(".\"")) faults.push_back(expected);
      } else if (end == "'") {
        if (!before.ends_with(".'")) faults.push_back(expected);
      } else {
        // Any other ending lands here, a comma or an empty preceding subfield included.
        faults.push_back(expected);
      }
    }
  }
}

// An X00's parenthesised $c begins with a capital.
void CheckQualifierCase(marc::Utf8MarcRecordClass& record, const std::string& tag,
                        const std::vector<Subfield>& subfields, Faults& faults) {
  if (tag.size() != 3 || tag.substr(1) != "00") return;
  const int c = FirstOf(subfields, 'c');
  if (c >= 0 && subfields[static_cast<std::size_t>(c)].text.starts_with("(")) {
    const std::string inside = subfields[static_cast<std::size_t>(c)].text.substr(1);
    // The text after the parenthesis is judged, and "fils " is allowed to stay in lower case.
    if (StartsLower(record, inside) && !inside.starts_with("fils ")) {
      faults.push_back(" $c text should begin with uppercase letter");
    }
  }
}

// The last subfield of text (not $w, $i or a digit) ends in no comma.
void CheckTrailingComma(const std::vector<Subfield>& subfields, Faults& faults) {
  // Counting down from size() and reading i - 1 keeps the unsigned index from wrapping. In $a $d
  // $e $0 the $0 is passed over, $e is judged, and the search stops there.
  for (std::size_t i = subfields.size(); i > 0; --i) {
    const Subfield& s = subfields[i - 1];
    if (s.code == 'w' || s.code == 'i' || IsDigit(s.code)) continue;
    if (s.text.ends_with(",")) faults.push_back(" $" + std::string(1, s.code) + " ends in unexpected comma");
    break;
  }
}

}  // namespace

void OrvikClassUtf8::MyValidateMarcRecordBibHeadingPunctuation() {
  const std::string& format = RecordUnderValidation().MarcRecordFormat();
  // The length test has to come first: an empty format, or a run such as "BD", would also be found
  // in the list.
  if (format.size() != 1 || std::string_view("BDFMPSU").find(format) == std::string_view::npos) return;
  // The digits choose the fields whose part punctuation is checked in the second walk, so 5XX
  // fields are left out; the lists after them are the groups of the first walk.
  MyValidateMarcRecordHeadingPunctuationRules(50, "124678", "100 400 600 700 800", "110 410 610 710 810",
                                              "111 411 611 711 811", "130 240 630 730 830");
}

void OrvikClassUtf8::MyValidateMarcRecordHeadingPunctuationRules(std::int16_t test, std::string_view first_digits,
                                                                 std::string_view personal,
                                                                 std::string_view corporate,
                                                                 std::string_view meeting, std::string_view titles) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const bool authority = record.IsAuthority();
  const bool ignore_non_roman = IgnoreNonRoman4xxFields();
  const auto report = [&](const std::string& tag, const Faults& faults) {
    // The tag is put in front here, which is why the fault texts open with a blank or a
    // parenthesis.
    for (const std::string& text : faults) ReportBuiltInError(test, tag, 0, 0, tag + text, false);
  };
  // Both walks share this list of field indexes, which stays valid because the rules change
  // nothing in the record.
  const std::vector<int> fields = FieldsInOrderNow();

  // First walk: the rules of the tag groups.
  for (const int index : fields) {
    record.FldPointer(index);
    const std::string tag = record.FldTag();
    const std::vector<Subfield> subfields = SubfieldsOf(record);
    // Set again after the subfields were read, so that the questions put to the record below
    // concern this field.
    record.FldPointer(index);
    Faults faults;
    std::string effective = tag;
    if (tag >= "400" && tag <= "499") {
      // Leaves the field out of this walk only; the second walk visits it again.
      if (authority && record.FldIsSuppressedReference()) continue;
      if (ignore_non_roman && authority && NonRomanFirstA(subfields, record)) continue;
    } else if (tag >= "500" && tag <= "599") {
      // The fault is noted and the group rules still run on the field.
      if (authority && record.FldContainsVernacularData()) faults.push_back(" Field contains vernacular data");
    } else if (tag == "880") {
      effective = EffectiveTagOf880(subfields);
      if (effective.empty()) effective = "880";
    }

    // The groups exclude one another in this order, so a tag listed in two of them follows the
    // first.
    const bool is_corporate = InGroup(corporate, effective);
    const bool is_title = !is_corporate && InGroup(titles, effective);
    const bool is_meeting = !is_corporate && !is_title && InGroup(meeting, effective);
    const bool is_personal = !is_corporate && !is_title && !is_meeting && InGroup(personal, effective);
    if (is_corporate || is_title || is_meeting) {
      CheckLanguageCase(record, subfields, faults);
      if (!is_title) CheckSubordinateUnits(subfields, is_corporate ? 'b' : 'e', faults);
    } else if (is_personal) {
      CheckLanguageCase(record, subfields, faults);
      CheckPersonalName(record, tag, subfields, faults);
    }
    report(tag, faults);
  }

  // Second walk: relator terms, title parts, $c qualifiers, trailing commas.
  for (const int index : fields) {
    context_.Yield();
    record.FldPointer(index);
    const std::string tag = record.FldTag();
    const std::vector<Subfield> subfields = SubfieldsOf(record);
    record.FldPointer(index);
    Faults faults;
    std::string effective = tag;
    bool subfield_rules = true;
    int start = 0;  // the subfields after this one are examined
    if (tag >= "400" && tag <= "499" && ignore_non_roman && authority) {
      if (NonRomanFirstA(subfields, record)) {
        // Switches off the part punctuation only; the $c and trailing comma tests below have their
        // own conditions.
        subfield_rules = false;
      } else {
        start = FirstOf(subfields, 'a');
        if (start < 0) subfield_rules = false;
      }
    } else if (tag == "880") {
      effective = EffectiveTagOf880(subfields);
      start = FirstOf(subfields, '6');
      // An 880 linked to a 760-799 field is treated like those fields themselves, whose part
      // punctuation is not examined.
      if (effective.empty() || (effective >= "760" && effective <= "799")) subfield_rules = false;
    } else if (tag >= "760" && tag <= "799") {
      subfield_rules = false;
    }
    // The empty test protects two things: an empty digit would be found in any list, and the
    // called rules read the first character of the tag.
    if (subfield_rules && !effective.empty() && Holds(first_digits, effective.substr(0, 1)))
      CheckPartPunctuation(record, tag, effective, start, subfields, faults);
    CheckQualifierCase(record, tag, subfields, faults);
    if (authority && !tag.empty() && (tag[0] == '1' || tag[0] == '4' || tag[0] == '5') &&
        !record.FldIsSuppressedReference() && !record.FldIsFormerHeading() && !record.FldContainsVernacularData())
      CheckTrailingComma(subfields, faults);
    report(tag, faults);
  }
}

}  // namespace quillmend::validation
