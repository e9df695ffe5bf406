// RDA conversions of headings and imprints: the relator "author." for the
// main entry, 260 to 264, and the earlier and later headings of authority
// 5XX as relationship designators. A report-only run changes nothing.
#include <string>

#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {
namespace {

bool IsBibliographic(std::string_view format, std::string_view letters) {
  return format.size() == 1 && letters.find(format) != std::string_view::npos;
}

// "TAG" + the current field's first $6 from its fourth character on: the
// $6 its 880 partner carries exactly. "" without a $6.
std::string PartnerLinkage(marc::Utf8MarcRecordClass& record, std::string_view tag) {
  if (!record.SfdFindFirst("6")) return {};
  const std::string text = record.SfdText();
  return std::string(tag) + (text.size() > 3 ? text.substr(3) : std::string());
}

// Makes the first 880 whose first $6 is `linkage` current; false when none.
bool FindPartner(marc::Utf8MarcRecordClass& record, std::string_view linkage) {
  for (bool found = record.FldFindFirst("880"); found; found = record.FldFindNext("880")) {
    if (record.SfdFindFirst("6") && record.SfdText() == linkage) return true;
  }
  return false;
}

}  // namespace

void OrvikClassUtf8::MVMRRda_AddEAuthorTo100() {
  if (!AddEAuthorTo100() || MakeNoChange()) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!IsBibliographic(record.MarcRecordFormat(), "BDFMPSU")) return;
  if (!record.FldFindFirst("100") || record.SfdFindFirst("e")) return;
  const std::string linkage = PartnerLinkage(record, "100");
  MVMRRda_AddRelatorAuthor();
  if (!linkage.empty() && FindPartner(record, linkage)) MVMRRda_AddRelatorAuthor();
}

void OrvikClassUtf8::MVMRRda_AddRelatorAuthor() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  bool found = false;
  for (bool more = record.SfdMoveLast(true); more; more = record.SfdMovePrev(true)) {
    const std::string code = record.SfdCode();
    if (code.size() == 1 && code[0] >= '0' && code[0] <= '9') continue;
    found = code == "a" || code == "b" || code == "c" || code == "d" || code == "q";
    break;
  }
  // A field of control subfields alone has no name to follow: nothing is
  // added to it.
  if (!found) return;
  std::string text = record.SfdText();
  const std::size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (!text.empty() && text.back() == '.') {
    const bool initial = text.size() >= 2 && text[text.size() - 2] >= 'A' && text[text.size() - 2] <= 'Z';
    if (initial) {
      text += ',';
    } else {
      text.back() = ',';
    }
  } else if (!text.empty() && text.back() == ')') {
    text += ',';
  }
  record.SfdText(text);
  record.SfdInsertAfter("e", "author.");
  marc_record_modified_ = true;
}

void OrvikClassUtf8::MVMRRda_Convert260To264() {
  if (!Convert260to264() || MakeNoChange()) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!IsBibliographic(record.MarcRecordFormat(), "BDFMPU")) return;
  for (const int index : FieldsInOrderNow()) {
    record.FldPointer(index);
    if (record.FldTag() != "260") continue;
    const std::string linkage = PartnerLinkage(record, "260");
    record.FldInd(" 1");
    record.FldTag("264");
    marc_record_modified_ = true;
    if (linkage.empty()) continue;
    if (FindPartner(record, linkage)) {
      record.SfdText("264" + linkage.substr(3));
      record.FldInd(" 1");
    }
  }
}

void OrvikClassUtf8::MVMRRda_Convert5xxW() {
  if (!Convert5xxWIfPossibleName() && !Convert5xxWIfPossibleTitle()) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!record.IsAuthority() || MakeNoChange()) return;
  struct Row {
    std::string_view tag;
    std::string_view w;
    bool title;
    std::string_view designator;
  };
  constexpr Row kRows[] = {
      {"510", "a", false, "Predecessor:"},         {"510", "b", false, "Successor:"},
      {"511", "a", false, "Predecessor:"},         {"511", "b", false, "Successor:"},
      {"530", "a", true, "Continues (work):"},     {"530", "b", true, "Continued by (work):"},
  };
  // After each conversion the walk starts again from the top; a converted
  // field's $w is "r" and is passed over.
  for (bool again = true; again;) {
    again = false;
    for (bool found = record.FldFindFirst("5"); found && !again; found = record.FldFindNext("5")) {
      if (!record.SfdFindFirst("w")) continue;
      const std::string w = record.SfdText();
      const std::string tag = record.FldTag();
      for (const Row& r : kRows) {
        if (r.tag != tag || r.w != w) continue;
        if (!(r.title ? Convert5xxWIfPossibleTitle() : Convert5xxWIfPossibleName())) break;
        record.SfdText("r");
        record.SfdAdd("i", r.designator);
        marc_record_modified_ = true;
        again = true;
        break;
      }
    }
  }
}

}  // namespace quillmend::validation
