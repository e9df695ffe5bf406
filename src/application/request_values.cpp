/*
 * Checks a correction request before it is run, and loads a request into the correction engine.
 * CheckCorrectionRequest returns the first fault it meets as a key and a phrase: it looks at
 * overlong keys, then at the octets and subfields of each text value, then at the subject codes
 * and the new heading, and last lets the engine try the definition on a tiny record. That trial
 * uses HandRequestToEngine, which notes the key it is handing over, so that an exception from the
 * engine can be laid to a value of the request.
 */
#include "application/request_values.h"

#include <functional>
#include <string_view>

#include "charset/utf8_check.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "correction/marc_corr_class_utf8.h"

namespace quillmend::application {
namespace {

constexpr char kDelimiter = '\x1F';
// MARC-8 changes character sets by escape sequences, so OctetFault lets this octet pass in a
// MARC-8 request and refuses it in others.
constexpr char kEscape = '\x1B';
// The longest field the exchange format holds: its length has four digits.
constexpr std::size_t kLongestField = 9999;

// What a value is, for the octets it may hold.
enum class Kind {
  kText,     // no control octet at all
  kCoded,    // hex-form text (a caption): the delimiter too
  kField,    // a field text: the delimiter, and whole subfields
  kControlNumber,  // the text of one subfield, as the engine takes it
};

// Where a field's subfield pattern for the engine lies, which the checks
// of subfields leave to the engine's own reading of it.
enum class Pattern {
  // No pattern is expected, so SubfieldFault refuses a subfield coded "*" like any other wrong
  // code.
  kNone,
  kFromFirstStar,   // from the first delimiter and "*" to the end
  kStarSubfields,   // the subfields coded "*"
};

// `text` is a view into the request's own strings, so a Value must not outlive the request it was
// made from. `key` is owned, since the keys of multiple entries are composed.
struct Value {
  std::string key;
  std::string_view text;
  Kind kind = Kind::kText;
  Pattern pattern = Pattern::kNone;
};

std::string Hex2(unsigned char b) { return "0x" + common::HexPair(b); }

// Every value of a request the program keeps as text, in file order.
std::vector<Value> ValuesOf(const CorrectionRequest& r) {
  // The order decides which fault the user hears of, as the check stops at the first one. An entry
  // without a kind is kText, the strictest for octets: it may not hold even a delimiter.
  std::vector<Value> v = {
      {"[General] Initials", r.Initials},
      {"[General] EmailAddress", r.EmailAddress},
      {"[General] SupplementaryEmailAddresses", r.SupplementaryEmailAddresses},
      {"[General] OperatorMessage", r.OperatorMessage},
      {"[General] OwningLibraryLimitation", r.OwningLibraryLimitation},
      {"[Codes] AuthorityDescCatCode", r.AuthorityDescCatCode},
      {"[Codes] AuthoritySeriesCode", r.AuthoritySeriesCode},
      {"[Codes] OldAuthoritySubjectSystemCode", r.OldAuthoritySubjectSystemCode},
      {"[Codes] NewAuthoritySubjectSystemCode", r.NewAuthoritySubjectSystemCode},
      {"[Codes] CharacterSet", r.CharacterSet},
      {"[New] Caption", r.NewCaption, Kind::kCoded},
      {"[New] Field", r.NewField, Kind::kField, Pattern::kFromFirstStar},
      {"[New] GeographicSubdivision", r.NewGeographicSubdivision, Kind::kField},
      {"[New] Indicators", r.NewIndicators},
      {"[New] Tag", r.NewTag},
      {"[New] GeographicSubdivisionsComeAfter", r.GeographicSubdivisionsComeAfter, Kind::kField},
      {"[New] HeadingControlNumber", r.HeadingControlNumber, Kind::kControlNumber},
      {"[Old] Caption", r.OldCaption, Kind::kCoded},
      {"[Old] Field", r.OldField, Kind::kField, Pattern::kStarSubfields},
      {"[Old] GeographicSubdivision", r.OldGeographicSubdivision, Kind::kField},
      {"[Old] Indicators", r.OldIndicators},
      {"[Old] Tag", r.OldTag},
      {"[SupplementaryValidation] File", r.SupplementaryValidationFile},
      {"[RecordsToCorrect] File", r.RecordsToCorrectFile},
      {"[RecordsToCorrect] Handling", r.RecordsToCorrectHandling},
      {"[RecordsToCorrect] Type", r.RecordsToCorrectType},
  };
  for (std::size_t i = 0; i < r.MultipleEntries.size(); ++i) {
    const MultipleEntry& e = r.MultipleEntries[i];
    // Keys count from 1, so the entry at index 0 is reported as Tag1, Indicators1 and Field1.
    const std::string n = std::to_string(i + 1);
    v.push_back({"[Multiple] Tag" + n, e.Tag});
    v.push_back({"[Multiple] Indicators" + n, e.Indicators});
    v.push_back({"[Multiple] Field" + n, e.Field, Kind::kField, Pattern::kFromFirstStar});
  }
  return v;
}

// The C1 controls a request may hold: the non-sort marks, and in MARC-8
// the joiner and non-joiner. Any other would be written into records.
bool IsAllowedC1(unsigned char c1, bool marc8) {
  // The two codings number the non-sort marks differently: 0x88 and 0x89 in MARC-8 are U+0098 and
  // U+009C in Unicode. The Unicode joiners, U+200D and U+200C, lie outside the C1 range and need
  // no exception there.
  return marc8 ? (c1 == 0x88 || c1 == 0x89 || c1 == 0x8D || c1 == 0x8E) : (c1 == 0x98 || c1 == 0x9C);
}

// Positions in the messages count octets, not characters, and start at 1. Control octets are
// looked for over the whole value before its UTF-8 form is checked, so a value with both faults is
// refused for the control.
std::optional<std::string> OctetFault(const Value& v, bool utf8, bool marc8) {
  for (std::size_t i = 0; i < v.text.size(); ++i) {
    const auto b = static_cast<unsigned char>(v.text[i]);
    const std::string at = " at octet " + std::to_string(i + 1);
    if (marc8 && b >= 0x80 && b <= 0x9F && !IsAllowedC1(b, true)) return "holds the control octet " + Hex2(b) + at;
    // UTF-8 writes U+0080 to U+009F as 0xC2 and a second octet of the same number as the
    // character: 0xC2 0x85 is U+0085. The position given is that of the 0xC2. A 0xC2 that ends the
    // value is left to the well-formedness check below.
    if (utf8 && b == 0xC2 && i + 1 < v.text.size()) {
      const auto c1 = static_cast<unsigned char>(v.text[i + 1]);
      if (c1 >= 0x80 && c1 <= 0x9F && !IsAllowedC1(c1, false))
        return "holds the control character U+00" + common::HexPair(c1) + at;
    }
    // Octets from 0x80 up pass here, having been dealt with above or being left to the UTF-8
    // check. What goes on is a control below 0x20 or 0x7F, so a tab or a line end is refused in
    // every kind of value.
    if (b >= 0x20 && b != 0x7F) continue;
    if (b == kDelimiter && (v.kind == Kind::kCoded || v.kind == Kind::kField)) continue;
    if (b == kEscape && marc8) continue;
    return "holds the octet " + Hex2(b) + at;
  }
  if (utf8) {
    const std::size_t bad = charset::FirstInvalidUtf8(v.text);
    if (bad != std::string_view::npos) return "is not well-formed UTF-8 at octet " + std::to_string(bad + 1);
  }
  return std::nullopt;
}

// The length is taken before the pattern is cut off, so the pattern counts towards the 9,999
// octets. Text ahead of the first delimiter is not examined, and a value with no delimiter has no
// fault here.
std::optional<std::string> SubfieldFault(const Value& v) {
  if (v.text.size() > kLongestField) return "is longer than 9,999 octets";
  std::string_view text = v.text;
  if (v.pattern == Pattern::kFromFirstStar) {
    const std::size_t star = text.find(std::string_view("\x1F*", 2));
    // The cut drops the delimiter and "*" as well, so a subfield just before the pattern must
    // still hold text: it now ends the view, and the test for an empty subfield sees that.
    if (star != std::string_view::npos) text = text.substr(0, star);
  }
  for (std::size_t at = text.find(kDelimiter); at != std::string_view::npos; at = text.find(kDelimiter, at + 1)) {
    const std::string where = " at octet " + std::to_string(at + 1);
    // The test for the end comes first because it guards the reading of text[at + 1].
    if (at + 1 == text.size() || text[at + 1] == kDelimiter) return "holds a delimiter without a code" + where;
    const auto code = static_cast<unsigned char>(text[at + 1]);
    // A subfield coded "*" of the old heading is the engine's pattern; it
    // may even be empty, which stands for any subfields.
    if (code == '*' && v.pattern == Pattern::kStarSubfields) continue;
    if (!common::IsAsciiDigit(code) && !(code >= 'a' && code <= 'z'))
      return "holds a subfield coded \"" + std::string(1, static_cast<char>(code)) + "\"" + where +
             ": a code is a lower-case letter or a digit";
    // In a value of delimiter, "a", delimiter, "bX", the first subfield has its next delimiter at
    // index 2, so the fault is an empty subfield $a at octet 1.
    if (at + 2 == text.size() || text[at + 2] == kDelimiter)
      return "holds an empty subfield $" + std::string(1, static_cast<char>(code)) + where;
  }
  return std::nullopt;
}

// Why `code` is no subject system code the engine can take; nothing when
// it is one, or empty (taken as the default). An unknown code would be
// read as LCSH, and so change other headings than the ones named.
std::optional<std::string> SubjectSystemCodeFault(std::string_view code) {
  if (code.empty() || (code.size() == 1 && std::string_view("abcdknrsv*").find(code[0]) != std::string_view::npos))
    return std::nullopt;
  // An empty code has returned above, so code[0] exists. "zlcgft" leaves the source "lcgft", and
  // "z/fast" leaves "fast", as one slash is dropped; "z" and "z/" leave nothing and are refused.
  if (code[0] == 'z') {
    std::string_view source = code.substr(1);
    if (source.starts_with('/')) source.remove_prefix(1);
    if (source.empty())
      return "\"" + std::string(code) + "\" names no source: z is followed by the source code of the fields' $2, as "
             "in zlcgft or z/fast";
    if (source.find(' ') != std::string_view::npos)
      return "\"" + std::string(code) + "\" names a source with a blank in it: a source code is one word";
    return std::nullopt;
  }
  return "\"" + std::string(code) +
         "\" is no subject system code: one of a, b, c, d, k, n, r, s, v, * (any), or z followed by a source code "
         "(zlcgft)";
}

// The first digit and the last two are tested apart. "650" passes with 6 and 50, while "245" fails
// at its first digit.
bool IsHeadingTag(std::string_view tag) {
  if (tag.size() != 3) return false;
  for (const char c : tag) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c))) return false;
  }
  if (std::string_view("14678").find(tag[0]) == std::string_view::npos) return false;
  const std::string_view last = tag.substr(1);
  for (const std::string_view ending : {"00", "10", "11", "30", "40", "50", "51", "55", "80", "81", "82", "85"}) {
    if (last == ending) return true;
  }
  return false;
}

// The key and the meaning of an answer of the engine that leaves a
// definition unworkable; nothing for any other answer.
std::optional<RequestRefusal> DefinitionFault(int answer) {
  switch (answer) {
    case correction::kOldTagMissing: return RequestRefusal{"[Old] Tag", "is missing"};
    case correction::kOldIndicatorsMissing: return RequestRefusal{"[Old] Indicators", "are missing"};
    case correction::kOldFieldMissing: return RequestRefusal{"[Old] Field", "is missing"};
    case correction::kNewTagMissing: return RequestRefusal{"[New] Tag", "is missing"};
    case correction::kNewIndicatorsMissing: return RequestRefusal{"[New] Indicators", "are missing"};
    case correction::kNewFieldMissing: return RequestRefusal{"[New] Field", "is missing"};
    case correction::kNoTagsToExamine: return RequestRefusal{"[Old] Tag", "names no fields to examine"};
    case correction::kHeadingKindsDoNotFit:
      return RequestRefusal{"[General] ActionType",
                            "does not fit the old and new heading (a heading against a subdivision string)"};
    case correction::kComeAfterNotLeadingPart:
      return RequestRefusal{"[New] GeographicSubdivisionsComeAfter",
                            "is no leading part of the new heading ending before a subfield"};
    case correction::kGeographicPairNeedsX51:
      return RequestRefusal{"[Old] Tag", "does not end in 51, as a pair of geographic subdivisions needs"};
    default: return std::nullopt;
  }
}

// A bibliographic record of a leader and a 001, in the request's coding.
std::string TrialRecord(bool utf8) {
  // The numbers must agree with the octets. Leader 24, directory entry 12 and its terminator 1 put
  // the data at 37; the field "0" with its terminator takes 2, as the entry's 0002 says, and the
  // record terminator makes 40.
  std::string leader = "00040nam a2200037 a 4500";
  // Leader position 9 tells the coding: "a" is Unicode, a blank is MARC-8.
  if (!utf8) leader[9] = ' ';
  // The terminator and the "0" stay separate literals because a hex escape takes in every hex
  // digit that follows it.
  return leader + "001000200000" + "\x1E" + "0\x1E" + "\x1D";
}

std::optional<RequestRefusal> TryDefinition(const Context& ctx, const CorrectionRequest& request) {
  // The engine's record object gets a context that never yields: nothing
  // may run while the engine holds a record.
  Context quiet;
  quiet.settings_folder = ctx.settings_folder;
  correction::MarcCorrClassUtf8 engine(quiet);
  // `key` follows the work, so the handler can name what was being set when the engine threw. It
  // starts at the character set, which is given outside HandRequestToEngine, and moves to "the
  // definition" once the values are in.
  std::string key = "[Codes] CharacterSet";
  try {
    engine.CharacterSet(request.CharacterSet);
    HandRequestToEngine(engine, request, &key);
    key = "the definition";
    std::string record = TrialRecord(request.CharacterSet.starts_with("U"));
    // A trial that changes nothing is no fault: DefinitionFault picks out only the answers that
    // call the definition itself unworkable.
    return DefinitionFault(engine.ChangeThisRecord(record));
  } catch (const ComponentError& e) {
    return RequestRefusal{key, "is refused: " + std::string(e.what())};
  }
}

}  // namespace

// Faults are phrases that read on from the key, as in "[Old] Tag is missing"; a new one has to be
// worded to fit.
std::string RefusalText(const RequestRefusal& refusal) { return refusal.key + " " + refusal.fault; }

std::optional<RequestRefusal> CheckCorrectionRequest(const Context& ctx, const CorrectionRequest& request,
                                                     const std::vector<OverlongKey>& overlong) {
  // The request holds such a value only in part, so checking its text further would judge
  // something the user did not write.
  if (!overlong.empty()) {
    const OverlongKey& k = overlong.front();
    return RequestRefusal{k.key, "holds more than the " + std::to_string(k.kept) + " characters a request keeps of it"};
  }
  const bool utf8 = request.CharacterSet.starts_with("U");
  const bool marc8 = request.CharacterSet.starts_with("M");
  for (const Value& v : ValuesOf(request)) {
    // An empty string from ControlNumberFault means no fault. A number that passes still goes
    // through OctetFault, which allows it no delimiter.
    if (v.kind == Kind::kControlNumber) {
      if (std::string fault = correction::ControlNumberFault(v.text, utf8); !fault.empty())
        return RequestRefusal{v.key, std::move(fault)};
    }
    if (std::optional<std::string> fault = OctetFault(v, utf8, marc8)) return RequestRefusal{v.key, *fault};
    if (v.kind != Kind::kField) continue;
    if (std::optional<std::string> fault = SubfieldFault(v)) return RequestRefusal{v.key, *fault};
  }
  // Both codes are checked whatever ChangeSubjCode says, though HandRequestToEngine passes the new
  // one on only when that is set.
  for (const auto& [key, code] : {std::pair{"[Codes] OldAuthoritySubjectSystemCode", &request.OldAuthoritySubjectSystemCode},
                                   std::pair{"[Codes] NewAuthoritySubjectSystemCode", &request.NewAuthoritySubjectSystemCode}}) {
    if (std::optional<std::string> fault = SubjectSystemCodeFault(*code)) return RequestRefusal{key, *fault};
  }
  // For other action types an empty new field or tag is not refused here; the engine's answer to
  // the trial decides.
  if (request.ActionType == 0 || request.ActionType == 3) {
    if (request.NewField.empty()) return RequestRefusal{"[New] Field", "is empty: the action needs a new heading"};
    if (!IsHeadingTag(request.NewTag))
      return RequestRefusal{"[New] Tag", "\"" + request.NewTag +
                                             "\" is no heading tag: three digits, the first 1, 4, 6, 7 or 8, the "
                                             "last two 00, 10, 11, 30, 40, 50, 51, 55, 80, 81, 82 or 85"};
  }
  // The trial comes last, so the engine sees only values that passed the checks above.
  return TryDefinition(ctx, request);
}

// `key` may be null when the caller does not need to know where an exception arose. Otherwise it
// is set before each step, never after, so that it names the value being handed over when a setter
// throws. A new setter needs its own call of `at`, or its refusal is laid to the key before it.
void HandRequestToEngine(correction::MarcCorrClassUtf8& e, const CorrectionRequest& r, std::string* key) {
  const auto at = [key](const char* name) {
    if (key) *key = name;
  };
  at("-");
  e.Reset();
  at("[General] ActionType");
  e.ActionType(r.ActionType);
  at("[Codes] AuthorityDescCatCode");
  e.AuthorityDescCatCode(r.AuthorityDescCatCode);
  at("[Codes] AuthoritySeriesCode");
  e.AuthoritySeriesCode(r.AuthoritySeriesCode);
  // The setters in this group share one key, so a refusal names the section and not the single
  // switch.
  at("[Booleans]");
  e.ChangeOnly651s(r.ChangeOnly651s);
  e.ChangeOnlyWholeGeographicSubdivision(r.ChangeOnlyWholeGeographicSubdivision);
  e.ChangeOnlyIfNotWholeGeographicSubdivision(r.ChangeOnlyIfNotWholeGeogSub);
  e.CreateAddedEntryForDroppedMainEntry(r.CreateAddedEntryForDroppedMainEntry);
  e.GeographicSubdivisionCanFollow(r.GeographicSubdivisionCanFollow);
  at("[New] GeographicSubdivisionsComeAfter");
  e.GeographicSubdivisionsComeAfter(r.GeographicSubdivisionsComeAfter);
  at("[New] HeadingControlNumber");
  e.HeadingControlNumber(r.HeadingControlNumber);
  at("[Booleans] MoveTerminalNOrPToV");
  e.MoveTerminalNOrPToV(r.MoveTerminalNOrPToV);
  at("[Codes] NewAuthoritySubjectSystemCode");
  if (r.ChangeSubjCode) e.NewAuthoritySubjectSystemCode(r.NewAuthoritySubjectSystemCode);
  at("[New] Field");
  e.NewField(r.NewField);
  at("[New] Caption");
  e.NewCaption(r.NewCaption);
  at("[New] GeographicSubdivision");
  e.NewGeographicSubdivision(r.NewGeographicSubdivision);
  at("[New] Indicators");
  e.NewIndicators(r.NewIndicators);
  at("[New] Tag");
  e.NewTag(r.NewTag);
  at("[Booleans] NonSubjectsOnly");
  e.NonSubjectsOnly(r.NonSubjectsOnly);
  at("[Codes] OldAuthoritySubjectSystemCode");
  // A code the engine refuses is replaced by "n" and the hand-over goes on, so this refusal does
  // not reach the caller. CheckCorrectionRequest tests the code on its own before the trial.
  try {
    e.OldAuthoritySubjectSystemCode(r.OldAuthoritySubjectSystemCode);
  } catch (const ComponentError&) {
    e.OldAuthoritySubjectSystemCode("n");
  }
  at("[Old] Caption");
  e.OldCaption(r.OldCaption);
  at("[Old] Field");
  e.OldField(r.OldField);
  at("[Old] GeographicSubdivision");
  e.OldGeographicSubdivision(r.OldGeographicSubdivision);
  at("[Old] Indicators");
  e.OldIndicators(r.OldIndicators);
  at("[Old] Tag");
  e.OldTag(r.OldTag);
  // The key returns to the section here; otherwise a refusal of a switch below would be laid to
  // the old tag.
  at("[Booleans]");
  e.OverlookSubfieldVXDifferences(r.OverlookSubfieldVXDifferences);
  // The engine is told about V and X coding only when their differences are overlooked.
  if (r.OverlookSubfieldVXDifferences) e.PreserveVXCodingDuringChange(r.PreserveVXCodingDuringChange);
  e.RomanizationChange(r.RomanizationChange);
  e.RemoveSingleSfdZKeepDoubleZ(r.RemoveSingleSfdZ);
  e.SubdivisionsCanFloat(r.SubdivisionsCanFloat);
  e.SubjectsOnly(r.SubjectsOnly);
  e.TreatFormGenreAsTopical(r.TreatFormGenreAsTopical);
  e.VernacularData(r.VernacularData);
  for (std::size_t i = 0; i < r.MultipleEntries.size(); ++i) {
    const MultipleEntry& m = r.MultipleEntries[i];
    // The number matches the keys of ValuesOf, counted from 1. Tag, indicators and field go over
    // in one call, so a refusal of any of them is reported under the field's key.
    if (key) *key = "[Multiple] Field" + std::to_string(i + 1);
    e.AddMultipleExtension(m.Tag, m.Indicators, m.Field);
  }
}

}  // namespace quillmend::application
