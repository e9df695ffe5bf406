// Abbreviations and dates in name headings: the months, eras and places of
// personal-name dates and of corporate and meeting places put into their
// standard forms, full stops that nothing accounts for reported, dates
// without a hyphen or a numeral reported, and the first 300 $a of an RDA
// record checked for abbreviations RDA spells out.
//
// A working copy W and its upper-case twin U are kept position for
// position; a recognised full stop becomes TAB in both (a TAB already in
// the text became a blank first), and every TAB is a full stop again at the
// end. A form is recognised only where a word starts.
#include <algorithm>
#include <memory>
#include <string>

#include "charset/utf8_char_class.h"
#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/conversion/rda_wording.h"
#include "validation/generated/heading_abbreviations_data.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {
namespace {

constexpr std::string_view kBibFirstWalk = "100d 400d 600d 700d 800d 110c 410c 610c 710c 810c 111c 411c 611c 711c 811c";
constexpr std::string_view kAuthFirstWalk = "100d 400d 500d 110c 410c 510c 111c 411c 511c";
constexpr std::string_view kBibSecondWalk = "100c 400c 600c 700c 800c";
constexpr std::string_view kAuthSecondWalk = "100c 400c 500c";

// The subfield code of `tag` in a list of "TAGc" items; 0 when absent.
char ListCode(std::string_view list, std::string_view tag) {
  for (std::size_t at = 0; at + 4 <= list.size(); at += 5) {
    if (list.substr(at, 3) == tag) return list[at + 3];
  }
  return 0;
}

bool HasDigit(std::string_view s) {
  return s.find_first_of("0123456789") != std::string_view::npos;
}

std::string WithTabs(std::string_view standard) {
  std::string out(standard);
  for (char& c : out)
    if (c == '.') c = '\t';
  return out;
}

bool StartsWithIgnoringCase(std::string_view s, std::string_view head) {
  return common::AsciiEqualsIgnoreCase(s.substr(0, head.size()), head);
}
bool HasIgnoringCase(std::string_view s, std::string_view what) {
  return common::AsciiUpper(s).find(common::AsciiUpper(what)) != std::string::npos;
}

}  // namespace

void OrvikClassUtf8::RdaWordingDeleter::operator()(RdaAbbreviations1* wording) const noexcept {
  std::default_delete<RdaAbbreviations1>()(wording);
}

void OrvikClassUtf8::MVMRCA_Replace(std::string& w, std::string& u, std::string_view form,
                                    std::string_view replacement) const {
  std::size_t from = 0;
  for (std::size_t at = u.find(form, from); at != std::string::npos; at = u.find(form, from)) {
    // Only at a word's start: "ME." is no abbreviation at the end of ROME.
    if (at > 0 && common::IsAsciiLetter(static_cast<unsigned char>(u[at - 1]))) {
      from = at + 1;
      continue;
    }
    w.replace(at, form.size(), replacement);
    u.replace(at, form.size(), replacement);
    from = at + replacement.size();
  }
}

void OrvikClassUtf8::MVMRCA_Months(std::string& w, std::string& u) const {
  for (const HeadingAbbreviation& m : kHeadingMonths) MVMRCA_Replace(w, u, m.form, WithTabs(m.standard));
}

void OrvikClassUtf8::MVMRCA_Geographic(std::string& sSfd, std::string& sSfdUpper) const {
  for (const HeadingAbbreviation& p : kHeadingPlaces) MVMRCA_Replace(sSfd, sSfdUpper, p.form, WithTabs(p.standard));
}

bool OrvikClassUtf8::MVMRCAE_PersonalD_RDA(std::string_view sSfdText) {
  return StartsWithIgnoringCase(sSfdText, "active") || HasIgnoringCase(sSfdText, "jin shi") ||
         HasIgnoringCase(sSfdText, "chin shih") || HasIgnoringCase(sSfdText, "ju ren");
}

bool OrvikClassUtf8::MVMRCAE_PersonalD_NonRda(std::string_view sSfdText, bool bFldIsSuppressedReference) {
  if (bFldIsSuppressedReference) return true;
  if (sSfdText.substr(0, 3) == "fl." || sSfdText.find("cent.") != std::string_view::npos) return true;
  if (HasIgnoringCase(sSfdText, "jin shi") || HasIgnoringCase(sSfdText, "chin shih")) return true;
  const std::string_view first_two = sSfdText.substr(0, 2);
  return std::string_view("*b.*d.*").find(first_two) != std::string_view::npos;
}

void OrvikClassUtf8::MyValidateMarcRecordCheckAbbreviations() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string format = record.MarcRecordFormat();
  const bool authority = format == "A";
  if (!authority && (format.size() != 1 || std::string_view("BDFMPSU").find(format) == std::string_view::npos)) {
    return;
  }
  CheckAbbreviationsRdaExtent();
  CheckAbbreviationsHeadingDates(authority, !MakeNoChange());
  CheckAbbreviationsNumeralQualifiers(authority);
}

void OrvikClassUtf8::ReportUnrecognisedAbbreviation(std::string_view tag, char code, std::string_view text) {
  ReportBuiltInError(62, tag, 0, 0,
                     "Unrecognized abbreviation or full stop in " + std::string(tag) + " $" + std::string(1, code) +
                         ": " + std::string(text),
                     false);
}

void OrvikClassUtf8::ReportHeadingDateFault(std::string_view text) {
  ReportBuiltInError(63, text.substr(0, 3), 0, 0, text, false);
}

void OrvikClassUtf8::CheckAbbreviationsRdaExtent() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!record_is_rda_ || !record.FldFindFirst("300") || !record.SfdFindFirst("a")) return;
  const std::string a = record.SfdText();
  const std::size_t open = a.find('(');
  if (a.find('.') == std::string::npos) return;  // nothing to account for
  if (open == std::string::npos || a.substr(0, open).find('.') != std::string::npos) {
    ReportUnrecognisedAbbreviation("300", 'a', a);
    return;
  }
  std::string inner(common::Trim(std::string_view(a).substr(open + 1)));
  for (const auto& [from, to] : {std::pair{"min.", "minutes"}, std::pair{"sec.", "seconds"},
                                 std::pair{"in.", "inches"}, std::pair{"ft.", "feet"}}) {
    inner = record.ReplaceCharacters(inner, from, to, false);
  }
  if (!rda_wording_) rda_wording_.reset(std::make_unique<RdaAbbreviations1>().release());
  std::string script_l;
  if (rda_wording_->ConvertAbbreviations300ToRda("eng", "a", inner, record, RdaFindings::kNone, script_l, "", true,
                                                 false) != inner) {
    ReportUnrecognisedAbbreviation("300", 'a', a);
  }
}

void OrvikClassUtf8::CheckAbbreviationsHeadingDates(bool authority, bool edit) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string_view first_list = authority ? kAuthFirstWalk : kBibFirstWalk;
  const bool etc_is_rda =
      authority ? record.Get008Value(10, 1) == "z"
                : record.GetLeaderValue(18, 1) == "i" && record.MarcRecordIn().find("\x1f" "erda") != std::string::npos;
  for (const int index : FieldsInOrderNow()) {
    record.FldPointer(index);
    const std::string tag = record.FldTag();
    const char code = ListCode(first_list, tag);
    if (code == 0) continue;
    const bool suppressed = record.FldIsSuppressedReference();
    record.FldPointer(index);
    if (authority) {
      if (suppressed) continue;
      if (!record.SfdFindFirst("a") || record.FldContainsVernacularData()) continue;
    } else if (!record.SfdMoveFirst(true)) {
      continue;
    }
    const bool personal = tag.substr(1) == "00";
    const char ind1 = record.FldInd().empty() ? ' ' : record.FldInd()[0];
    for (bool more = true; more; more = record.SfdMoveNext(true)) {
      if (record.SfdCode() != std::string(1, code)) continue;
      const std::string text = record.SfdText();
      std::string w = text;
      for (char& c : w)
        if (c == '\t') c = ' ';
      if (personal) {
        const std::size_t hyphen = w.find('-');
        if (hyphen != std::string::npos) {
          const std::string_view r = std::string_view(w).substr(hyphen + 1);
          if (!common::Trim(r).empty()) {
            if (ind1 != '3') break;
            if (r.front() == ' ') {
              ReportHeadingDateFault(tag + " $d (" + text + ") has space after hyphen");
              break;
            }
          }
        } else if (ind1 != '3') {
          const bool fine = record.RdaRecord() ? MVMRCAE_PersonalD_RDA(text)
                                               : MVMRCAE_PersonalD_RDA(text) || MVMRCAE_PersonalD_NonRda(text, suppressed);
          if (!fine && !(authority && suppressed)) {
            ReportHeadingDateFault(tag + " $d (" + text + ") contains no hyphen");
            break;
          }
        }
      }
      if (w.size() >= 2 && w.back() == '.' &&
          (w[w.size() - 2] == ')' || common::IsAsciiDigit(static_cast<unsigned char>(w[w.size() - 2])))) {
        w.back() = '\t';
      }
      if (w.find('.') != std::string::npos) {
        std::string u = record.SafeUCase(w);
        if (u.size() != w.size()) u = common::AsciiUpper(w);  // keeps the two aligned
        StandardiseHeadingAbbreviations(w, u, personal, ind1, etc_is_rda);
        if (w.find('.') != std::string::npos) {
          MVMRCA_Geographic(w, u);
          if (w.find('.') != std::string::npos) ReportUnrecognisedAbbreviation(tag, code, text);
        }
        for (char& c : w)
          if (c == '\t') c = '.';
        if (w != text && edit) {
          record.SfdText(w);
          marc_record_modified_ = true;
        }
      }
      if (personal && code == 'd' && !HasDigit(w))
        ReportHeadingDateFault(tag + " $d (" + text + ") contains no numeral");
    }
  }
}

void OrvikClassUtf8::StandardiseHeadingAbbreviations(std::string& w, std::string& u, bool personal, char ind1,
                                                     bool etc_is_rda) const {
  if (!personal) {
    MVMRCA_Months(w, u);
    if (!etc_is_rda) {
      for (std::size_t at = w.find("etc."); at != std::string::npos; at = w.find("etc.", at + 4)) w[at + 3] = '\t';
    }
    return;
  }
  for (const HeadingAbbreviation& e : kHeadingEras) MVMRCA_Replace(w, u, e.form, WithTabs(e.standard));
  MVMRCA_Months(w, u);
  for (const std::string_view lead : {"B.", "D."}) {
    if (u.substr(0, 2) == lead) w[1] = u[1] = '\t';
  }
  if (ind1 == '3') MVMRCA_Replace(w, u, "CENTURIES.", "centuries\t");
  MVMRCA_Replace(w, u, "CENTURY.", "century\t");
  MVMRCA_Replace(w, u, "CENT.", "cent\t");
  MVMRCA_Replace(w, u, "FL.", "fl\t");
  MVMRCA_Replace(w, u, "CA.", "ca\t");
}

void OrvikClassUtf8::CheckAbbreviationsNumeralQualifiers(bool authority) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string_view second_list = authority ? kAuthSecondWalk : kBibSecondWalk;
  const std::string f008_10 = record.Get008Value(10, 1);
  for (const int index : FieldsInOrderNow()) {
    record.FldPointer(index);
    const std::string tag = record.FldTag();
    if (ListCode(second_list, tag) == 0) continue;
    if (authority) {
      if (!record.SfdFindFirst("a")) continue;
      const std::string a = record.SfdText();
      bool non_roman = false;
      std::size_t at = 0;
      for (int n = 0; n < 3 && at < a.size(); ++n) {
        charset::Utf8CharClass ch;
        ch.Utf8Char(std::string_view(a).substr(at));
        non_roman = non_roman || ch.Utf8CharNonRoman();
        at += static_cast<std::size_t>(std::max<std::int32_t>(1, ch.Utf8CharOctets(std::string_view(a).substr(at))));
      }
      if (non_roman) continue;
    }
    if (record.FldIsSuppressedReference()) continue;
    record.FldPointer(index);
    for (bool more = record.SfdFindFirst("c"); more; more = record.SfdFindNext("c")) {
      const std::string text = record.SfdText();
      if (text.empty() || !common::IsAsciiDigit(static_cast<unsigned char>(text[0]))) continue;
      if (authority && (f008_10 == "a" || f008_10 == "b" || f008_10.empty())) continue;
      const std::string n = record.SfdNorm() + "   ";
      const std::string p = n.substr(0, 3);
      bool fault = false;
      constexpr std::string_view kOrdinals[] = {"1ST", "2ND", "2D ", "3RD", "3D ", "4TH",
                                                "5TH", "6TH", "7TH", "8TH", "9TH"};
      if (std::find(std::begin(kOrdinals), std::end(kOrdinals), p) != std::end(kOrdinals)) {
        fault = HasDigit(std::string_view(n).substr(3));
      } else {
        const std::string_view th = std::string_view(n).substr(2, 2);
        fault = !((th == "TH" || th == "ND") && n.size() > 4 && n[4] == ' ' && n[0] >= '1' && n[0] <= '9' &&
                  common::IsAsciiDigit(static_cast<unsigned char>(n[1])));
      }
      if (fault) ReportHeadingDateFault(tag + " $c (" + text + ") begins with a numeral; use $d?");
    }
  }
}

}  // namespace quillmend::validation
