// Record intake: the strict structural tests a record must pass before the
// validation object takes it, and the per-record values the checks read
// (number, kind, format, years, RDA flag, the language of an authority's
// work).
#include "validation/orvik_class_utf8.h"

#include <string>

#include "charset/utf8_check.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {
namespace {

constexpr char kEndOfRecord = '\x1d';
constexpr char kEndOfField = '\x1e';
constexpr char kDelimiter = '\x1f';
constexpr std::string_view kInvalid = "Invalid value for MarcRecordIn property: ";

// The structure of a record is tested on ASCII digits only: a directory or
// leader holding other digits is no exchange-format record.
bool AllAsciiDigits(std::string_view s) {
  for (const char c : s) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The number the leading digits of `s` write; 0 when it starts otherwise.
// Stops before it could pass what a record's length can be.
std::size_t LeadingDigitsValue(std::string_view s) {
  std::size_t value = 0;
  for (const char c : s) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c)) || value > 100000000) break;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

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
  TestRecordStructure(v);

  record.MarcRecordIn(v);
  if (record.MarcRecordModified()) marc_record_modified_ = true;
  const std::string& format = record.MarcRecordFormat();
  if (format.size() != 1 || std::string_view("ABDFHMPSU").find(format) == std::string_view::npos) {
    RefuseRecord(0x13, "unrecognized record type (" + std::string(Mid(v, 6, 1)) + ")");
  }
  DeriveRecordValues();
}

void OrvikClassUtf8::TestRecordStructure(std::string_view record) {
  const std::size_t length = record.size();
  if (record.back() != kEndOfRecord) {
    RefuseRecord(0x08, "does not end with MARC end-of-record character");
  }
  if (record.find(kEndOfRecord) != length - 1) {
    RefuseRecord(0x17, "contains MARC end-of-record character within the record");
  }
  const std::string_view stated = Mid(record, 0, 5);
  if (LeadingDigitsValue(stated) != length) {
    RefuseRecord(0x14, "record's stated length (" + std::string(stated) + ") does not match actual length (" +
                           std::to_string(length) + ")");
  }
  if (!AllAsciiDigits(stated)) RefuseRecord(0x10, "leader does not have proper record length (00-04)");
  if (Mid(record, 10, 2) != "22") {
    RefuseRecord(0x0E, "leader does not have proper indicator and subfield code counts (10-11)");
  }
  const std::string_view base_text = Mid(record, 12, 5);
  if (base_text.size() != 5 || !AllAsciiDigits(base_text)) {
    RefuseRecord(0x0D, "leader does not have proper 'base address of data' (12-16)");
  }
  if (Mid(record, 20, 2) != "45") RefuseRecord(0x0F, "leader does not have proper length information (20-21)");
  // The first field terminator ends the directory. One inside the leader
  // leaves no directory at all.
  const std::size_t terminator = record.find(kEndOfField);
  if (terminator == std::string_view::npos || terminator < 24) {
    RefuseRecord(0x09, "does not have a recognizeable directory");
  }
  const std::size_t base = terminator + 1;  // where the data begins
  if (LeadingDigitsValue(base_text) != base) RefuseRecord(0x15, "leader's base address of data incorrect");
  const std::string_view directory = record.substr(24, terminator - 24);
  if (directory.size() % 12 != 0) RefuseRecord(0x07, "directory not a multiple of 12 in length");
  if (!AllAsciiDigits(directory)) RefuseRecord(0x16, "directory contains characters other than numerals");

  const std::string_view data = record.substr(base);
  // A record whose leader says UTF-8 and whose octets are not would be read
  // as other letters and written back so: it is refused whole, after every
  // structural test.
  const bool utf8 = Mid(record, 9, 1) == "a";
  std::string not_utf8;
  record_tags_ = "*000*";
  for (std::size_t at = 0; at < directory.size(); at += 12) {
    const std::string_view entry = directory.substr(at, 12);
    const std::string tag(entry.substr(0, 3));
    const std::size_t field_length = LeadingDigitsValue(entry.substr(3, 4));
    const std::size_t start = LeadingDigitsValue(entry.substr(7, 5));
    const std::string_view field = Mid(data, start, field_length);
    if (field.empty() || field.back() != kEndOfField) {
      RefuseRecord(0x0C, "field " + tag + " does not end with end-of-field marker");
    }
    if (record_tags_.find(tag) == std::string::npos) record_tags_ += "*" + tag;
    if (!tag.starts_with("00")) {
      if (field.find(kDelimiter) != 2) {
        RefuseRecord(0x0B, "field " + tag + " does not contain first delimiter in correct location");
      }
    }
    if (utf8 && not_utf8.empty()) {
      const std::size_t bad = charset::FirstInvalidUtf8(field);
      if (bad != std::string_view::npos) {
        not_utf8 = "Field " + tag + " holds an octet not valid in UTF-8 at offset " + std::to_string(bad);
      }
    }
  }
  if (!not_utf8.empty()) RefuseRecord(0x18, not_utf8);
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
