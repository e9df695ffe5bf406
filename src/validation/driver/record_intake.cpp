// Record intake: a record is taken in as the catalogue loader takes it, a
// repair of its load being a note of it (MarcRecordInRepairText), and the
// per-record values the checks read (number, kind, format, years, RDA flag,
// the language of an authority's work).
#include "validation/orvik_class_utf8.h"

#include <string>
#include <utility>

#include "common/ascii.h"
#include "common/component_error.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

constexpr std::string_view kInvalid = "Invalid value for MarcRecordIn property: ";

std::string_view Mid(std::string_view s, std::size_t start, std::size_t length) {
  if (start >= s.size()) return {};
  return s.substr(start, length);
}

}  // namespace

const std::string& OrvikClassUtf8::MarcRecordIn() { return RecordUnderValidation().MarcRecordIn(); }

const std::string& OrvikClassUtf8::MarcRecordInRepairText() { return RecordUnderValidation().MarcRecordInRepairText(); }

bool OrvikClassUtf8::MarcRecordInLosesData() { return RecordUnderValidation().MarcRecordInLosesData(); }

void OrvikClassUtf8::RefuseRecord(int number, std::string text) {
  marc_record_.clear();
  throw ComponentError(kObjectErrorBase + number, kOrvikSource, std::string(kInvalid) + text);
}

void OrvikClassUtf8::MarcRecordIn(std::string_view v) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  record.MakeNoChange(MakeNoChange());
  marc_record_ = v;
  marc_record_modified_ = false;
  marc_record_number_.clear();
  work_language1_norm_.clear();
  work_language2_norm_.clear();
  work_language1_.clear();
  work_language2_.clear();
  if (v.empty()) {
    record.MarcRecordIn("");
    return;
  }
  record.MarcRecordIn(v);
  TestRecordStructure(v);
  if (record.MarcRecordModified()) marc_record_modified_ = true;
  const std::string& format = record.MarcRecordFormat();
  if (format.size() != 1 || std::string_view("ABDFHMPSU").find(format) == std::string_view::npos) {
    RefuseRecord(0x13, "unrecognized record type (" + std::string(Mid(v, 6, 1)) + ")");
  }
  DeriveRecordValues();
}

void OrvikClassUtf8::TestRecordStructure(std::string_view record_text) {
  // What a catalogue holds is validated: a record is refused only as the
  // catalogue loader refuses it, in its words. What the load repairs (leader
  // lengths, text before a field's first delimiter, an empty field) is one
  // of its notes, which the caller reads.
  const marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.FldCount() == 0)
    RefuseRecord(0x09, record.IsMarcErrorText().empty() ? "it has no fields" : record.IsMarcErrorText());
  // A record whose leader says UTF-8 and whose octets are not would be read
  // as other letters and written back so.
  if (std::string reason = marc::NotUtf8Reason(record_text); !reason.empty()) RefuseRecord(0x18, std::move(reason));
  record_tags_ = "*000*";
  const std::string_view directory = record.Directory();
  for (std::size_t at = 0; at + 12 <= directory.size(); at += 12) {
    const std::string tag(directory.substr(at, 3));
    if (record_tags_.find(tag) == std::string::npos) record_tags_ += "*" + tag;
  }
}

std::string OrvikClassUtf8::InitialArticleFieldsFor(std::string_view format) const {
  const std::size_t at = std::string_view("BDFMPSUA").find(format);
  if (format.size() != 1 || at == std::string_view::npos) return {};
  return initial_article_field_lists_[at];
}

void OrvikClassUtf8::DeriveRecordValues() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.FldFindFirst("001")) marc_record_number_ = record.FldText();

  record_is_rda_ = false;
  if (record.FldFindFirst("040") && record.SfdMoveFirst(true)) {
    // A $e that opens the field does not count.
    while (record.SfdMoveNext(true)) {
      if (record.SfdCode() == "e" && record.SfdText() == "rda") {
        record_is_rda_ = true;
        break;
      }
    }
  }

  // 00 to 66 are this century, 67 to 99 (and the fill character) the last.
  const std::string yy = record.Get008Value(0, 2);
  entry_year_ = (yy > "66" ? "19" : "20") + yy;
  std::string year = entry_year_.substr(0, 4);
  year.resize(4, '0');
  for (char& c : year) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c))) c = '0';
  }
  comparison_year_ = (std::to_string(std::stoi(year) - adjustment_for_obsolete_data_) + "0000").substr(0, 4);

  record_kind_ = "B";
  url_subfields_ = bib_url_subfields_;
  marc_record_format_ = record.MarcRecordFormat();
  if (marc_record_format_ == "A") {
    record_kind_ = "A";
    url_subfields_ = auth_url_subfields_;
    initial_article_fields_ = InitialArticleFieldsFor("A");
    FindWorkLanguage();
  } else if (marc_record_format_ == "H") {
    record_kind_ = "H";
    url_subfields_ = hold_url_subfields_;
    initial_article_fields_.clear();
  } else {
    initial_article_fields_ = InitialArticleFieldsFor(marc_record_format_);
  }
}

void OrvikClassUtf8::FindWorkLanguage() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!record.FldFindFirst("1")) return;
  work_language1_ = work_language2_ = "unknown";
  if (!record.SfdFindFirst("l")) return;
  const std::string t = record.SfdText();
  const auto name = [&](std::string& written, std::string& norm, std::string_view s) {
    written = common::Trim(s);
    norm = record.NormString(written, true, "V");
  };
  if (const std::size_t k = t.find('&'); k != std::string::npos) {
    name(work_language1_, work_language1_norm_, std::string_view(t).substr(0, k));
    name(work_language2_, work_language2_norm_, std::string_view(t).substr(k + 1));
  } else if (const std::size_t a = t.find(" and "); a != std::string::npos) {
    name(work_language1_, work_language1_norm_, std::string_view(t).substr(0, a));
    name(work_language2_, work_language2_norm_, std::string_view(t).substr(a + 4));
  } else {
    name(work_language1_, work_language1_norm_, t);
  }
}

}  // namespace quillmend::validation
