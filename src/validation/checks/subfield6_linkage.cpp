// The $6 linkage test: the form of every subfield $6, the use of each
// occurrence number, the partner of each linked field on both sides, and
// the agreement of an 880's tag and indicators with its partner's. It only
// reports.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/generated/script_codes_data.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Leaves a parenthesis open; whoever appends the reason must also close it.
constexpr std::string_view kImproper = " has improperly-formatted subfield $6 (";

// True for an empty string, so callers have to pass a slice of known length.
bool Digits(std::string_view s) {
  for (const char c : s) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool ScriptCode(std::string_view s) {
  for (const std::string_view code : {"(3", "(B", "$1", "(N", "(S", "(2"}) {
    if (s == code) return true;
  }
  return false;
}

// A four-letter script code of ISO 15924, which MARC 21 allows beside its own.
bool Iso15924Code(std::string_view s) {
  // Binary search needs the table sorted in string_view order; an entry out of place could be
  // missed. Case counts.
  return std::binary_search(std::begin(kIso15924Scripts), std::end(kIso15924Scripts), s);
}

// The occurrence number a $6 that fails the syntax test still names (a
// tag, a hyphen and one or two digits at its start), 0 when it names none.
int NamedOccurrence(std::string_view s) {
  const auto digit = [&](std::size_t i) { return i < s.size() && common::IsAsciiDigit(static_cast<unsigned char>(s[i])); };
  // "245-3/r" names 3, because the character after the 3 is no digit; "245-123" names 12, since
  // reading stops after two. Shorter text than a tag, a hyphen and one digit names nothing.
  if (s.size() < 5 || !Digits(s.substr(0, 3)) || s[3] != '-' || !digit(4)) return 0;
  return digit(5) ? (s[4] - '0') * 10 + (s[5] - '0') : s[4] - '0';
}

// One linked field of the record's walk, by its occurrence number.
struct Link {
  std::string linkage;  // tag + "-" + two digits; "" for a number no field took
  std::string indicators;
  // Set when an 880 has named this number; numbers still false after both walks are reported.
  bool matched = false;
};

// Whether an 880 may carry other indicators than its partner `tag`.
bool IndicatorsAgree(std::string_view tag, std::string_view regular, std::string_view alternate) {
  // A missing indicator is read as a blank. The caller asks only when the two indicator strings
  // differ. For 245 just the first must agree, so "10" and "13" pass while "10" and "00" do not;
  // that test has to stand before the refusal of all other 2XX tags.
  const auto at = [](std::string_view ind, std::size_t i) { return i < ind.size() ? ind[i] : ' '; };
  if (tag == "245") return at(regular, 0) == at(alternate, 0);
  if (tag.starts_with("2")) return false;
  // For a 6XX the first indicators must be equal, the field itself must have second indicator 0
  // and its 880 must have 4.
  if (tag.starts_with("6")) return at(regular, 0) == at(alternate, 0) && at(regular, 1) == '0' && at(alternate, 1) == '4';
  // For these added entries the first indicators are not compared; each second indicator need only
  // be 0, 1 or blank.
  if (tag == "700" || tag == "710" || tag == "711" || tag == "730" || tag == "740") {
    const std::string_view allowed = "01 ";
    return allowed.find(at(regular, 1)) != std::string_view::npos && allowed.find(at(alternate, 1)) != std::string_view::npos;
  }
  return false;
}

}  // namespace

// Tests one $6 against the layout its length implies, then the part common to all layouts. The
// first fault is reported and ends the test. True promises three digits, a hyphen and two digits
// at the start, which the caller's occurrence arithmetic depends on. Lengths are in bytes.
bool OrvikClassUtf8::MVMRTS6_GeneralFormatTests(std::string_view sTag, std::string_view sSfdText, std::int16_t iLevel1,
                                                std::int16_t iLevel2, std::string_view sOperatorCorrection) {
  const std::string_view s = sSfdText;
  // Returns false after reporting, so that a test can report and leave in one statement.
  const auto fault = [&](std::string_view text) {
    ReportOneError(-53, iLevel1, iLevel2, sTag, 0, 0, std::string(sTag) + std::string(text), sOperatorCorrection);
    return false;
  };
  const auto improper = [&](std::string_view why) { return fault(std::string(kImproper) + std::string(why) + ")"); };
  // Counts from 1, whereas substr counts from 0: char_at(8) is the first character of s.substr(7,
  // 2).
  const auto char_at = [&](std::size_t position) { return position <= s.size() ? s[position - 1] : '\0'; };
  const bool alternate = sTag == "880";

  switch (s.size()) {
    case 6:
      break;
    // TAG-nn/r, direction without a script code.
    case 8:
      if (!alternate) return improper("directionality code only allowed in 880 fields");
      if (char_at(7) != '/') return improper("slash not in right place");
      if (char_at(8) != 'r') return improper("directionality marker not recognized");
      break;
    // Either TAG-nn/ss or TAG-nn followed directly by a direction mark; the seventh character
    // tells which.
    case 9:
      if (!alternate) return improper("script code only allowed in 880 fields");
      if (char_at(7) == '/') {
        if (!ScriptCode(s.substr(7, 2))) return improper("script code " + std::string(s.substr(7, 2)) + " not recognized");
      } else {
        // In a record outside UTF-8 the marks are empty, and nothing matches.
        const marc::Utf8MarcRecordClass& record = RecordUnderValidation();
        bool mark = false;
        for (const std::string& m : {record.MarcRightToLeftEmbedding(), record.MarcLeftToRightEmbedding(),
                                     record.MarcRightToLeftMarker(), record.MarcLeftToRightMarker(),
                                     record.MarcRightToLeftOverride(), record.MarcLeftToRightOverride()}) {
          // The mark is compared as the three bytes after TAG-nn, which is the length of these
          // Unicode marks in UTF-8.
          if (!m.empty() && s.substr(6, 3) == m) mark = true;
        }
        if (!mark) return improper("slash not in right place");
      }
      break;
    // A slash in position 10 or a two-character script code in 8 and 9 means the first form.
    // "245-01/Cyrl" has "r" in position 10 and "Cy" is no such code, so it is read as the second.
    // The choice also decides the wording of the fault.
    case 11: {
      // TAG-nn/ss/r, or TAG-nn/Ssss with a four-letter script code.
      const bool four_letters = char_at(10) != '/' && !ScriptCode(s.substr(7, 2));
      if (!alternate) {
        return improper(four_letters ? "script code only allowed in 880 fields"
                                     : "script and orientation codes only allowed in 880 fields");
      }
      if (char_at(7) != '/') return improper(four_letters ? "slash not in right place" : "slash 1 not in right place");
      if (four_letters) {
        if (!Iso15924Code(s.substr(7, 4))) return improper("script code " + std::string(s.substr(7, 4)) + " not recognized");
        break;
      }
      if (char_at(10) != '/') return improper("slash 2 not in right place");
      if (!ScriptCode(s.substr(7, 2))) return improper("script code " + std::string(s.substr(7, 2)) + " not recognized");
      if (char_at(11) != 'r') return improper("orientation code " + std::string(s.substr(10, 1)) + " not recognized");
      break;
    }
    case 13:
      // TAG-nn/Ssss/r.
      if (!alternate) return improper("script and orientation codes only allowed in 880 fields");
      if (char_at(7) != '/') return improper("slash 1 not in right place");
      if (char_at(12) != '/') return improper("slash 2 not in right place");
      if (!Iso15924Code(s.substr(7, 4))) return improper("script code " + std::string(s.substr(7, 4)) + " not recognized");
      if (char_at(13) != 'r') return improper("orientation code " + std::string(s.substr(12, 1)) + " not recognized");
      break;
    case 14:
      if (s.substr(7, 2) != "(2" && s.substr(7, 2) != "(3" && s.substr(7, 2) != "(4") {
        return improper("length not correct");
      }
      break;
    default:
      return improper("length not correct");
  }
  // The switch has let through no text shorter than six bytes, so the slices below are complete.
  // The first hyphen must be at offset 3.
  const std::size_t hyphen = s.find('-');
  if (hyphen == std::string_view::npos) return improper("no hyphen");
  if (hyphen != 3) return improper("hyphen not in right place");
  if (!Digits(s.substr(0, 3))) return improper("tag must be numeric");
  if (!Digits(s.substr(4, 2))) return improper("sequence number must be numeric");
  // An 880 must name a tag other than 880, and any other field must name 880. Both sides of the
  // comparison are equal exactly when that is broken: "880-01" is right in a 245 and a fault in an
  // 880.
  if ((s.substr(0, 3) == "880") == alternate) return fault(" has nonsensical tag in subfield $6");
  return true;
}

// Works in three steps whose order matters: the regular fields enter their occurrence numbers, the
// 880s are checked against them, and numbers left without an 880 are reported. Because all regular
// fields are entered first, an 880 may stand anywhere in the record.
void OrvikClassUtf8::MyValidateMarcRecordTestSubfield6() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const InternalMessageEntry& entry = InternalError(53);
  const auto report = [&](std::string_view tag, const std::string& text) {
    ReportOneError(-53, entry.Severity1, entry.Severity2, tag, 0, 0, text, entry.OperatorCorrection);
  };
  const auto syntax = [&](std::string_view tag, std::string_view text) {
    return MVMRTS6_GeneralFormatTests(tag, text, entry.Severity1, entry.Severity2, entry.OperatorCorrection);
  };
  // The syntax test has made positions 5-6 digits.
  const auto occurrence = [](std::string_view text) { return (text[4] - '0') * 10 + (text[5] - '0'); };

  // Two digits reach 99 at most, so an occurrence number is always a valid index. Slot 0 is never
  // filled, as 00 names no partner.
  std::array<Link, 100> links{};
  int highest = 0;
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    const std::string tag = record.FldTag();
    if (tag == "880" || !record.SfdFindFirst("6")) continue;
    const std::string text = record.SfdText();
    // A $6 that fails the syntax test enters no number, so the last step does not report it a
    // second time.
    if (!syntax(tag, text)) continue;
    const int n = occurrence(text);
    if (n == 0) {
      report(tag, tag + std::string(kImproper) + "no sequential number after hyphen)");
    } else if (!links[static_cast<std::size_t>(n)].linkage.empty()) {
      // The first field to use a number keeps the slot; later ones are only reported.
      report(tag, tag + " contains '880-" + std::to_string(n) + "'; already used once");
    } else {
      // A 245 with "880-03" is stored in slot 3 as "245-03", the text its 880 is expected to start
      // with.
      links[static_cast<std::size_t>(n)] = Link{tag + "-" + internal::TwoDigits(n), record.FldInd(), false};
      if (n > highest) highest = n;
    }
  }

  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    if (record.FldTag() != "880") continue;
    if (!record.SfdFindFirst("6")) {
      report("880", "880 has no subfield $6");
      continue;
    }
    const std::string text = record.SfdText();
    if (!syntax("880", text)) {
      // Said once, here: the field it names has its partner all the same.
      const int named = NamedOccurrence(text);
      if (named > 0 && named <= highest) {
        // An 880 with the faulty $6 "245-3" marks slot 3 as matched if a 245 holds it, which
        // prevents a second report that the 880 does not exist.
        Link& link = links[static_cast<std::size_t>(named)];
        if (link.linkage.starts_with(text.substr(0, 3))) link.matched = true;
      }
      continue;
    }
    const int n = occurrence(text);
    if (n == 0) continue;  // an 880 without a partner
    const std::string mismatch = "880 subfield $6 (" + text + ") doesn't match corresponding field information";
    if (n > highest) {
      report("880", mismatch);
      continue;
    }
    Link& link = links[static_cast<std::size_t>(n)];
    // Three things must hold: a field took the number, no earlier 880 claimed it, and the tags
    // agree. "245-01/(B" is compared as "245-01". The old value of `matched` is read here, before
    // the next statement sets it, so a second 880 for one number is a mismatch.
    const bool expected = !link.linkage.empty() && !link.matched && link.linkage == text.substr(0, 3) + "-" + internal::TwoDigits(n);
    // Set even on a mismatch; the number has then been reported once and the last step leaves it
    // out.
    link.matched = true;
    if (!expected) {
      report("880", mismatch);
      continue;
    }
    const std::string indicators = record.FldInd();
    if (indicators != link.indicators && !IndicatorsAgree(text.substr(0, 3), link.indicators, indicators)) {
      report("880", "880 indicators (" + text + ") don't match corresponding field");
    }
  }

  // Gaps in the numbering are passed over without a report.
  for (int n = 1; n <= highest; ++n) {
    const Link& link = links[static_cast<std::size_t>(n)];
    if (link.linkage.empty() || link.matched) continue;
    const std::string tag = link.linkage.substr(0, 3);
    report(tag, tag + " subfield $6 refers to non-existent 880 field");
  }
}

}  // namespace quillmend::validation
