// Standard numbers of a bibliographic record found in other records of the
// ILS: every subfield of the listed code is searched (ISBNs in their 020
// and 024 forms, OCLC numbers with and without their prefixes and padding),
// and the other records found are listed in one message. The numbers reach
// the database only as bound parameters of the reader's searches.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';
constexpr int kRowsPerSearch = 20;

enum class NumberKind { kPlain, kIsbn, kOclc };

// Leading characters other than 1 to 9 removed: prefixes and zeros.
std::string OclcDigits(std::string_view text) {
  const std::size_t first = text.find_first_of("123456789");
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

}  // namespace

void OrvikClassUtf8::ValidateMarcVariableFieldBibDuplicateDetection(int position, std::string_view,
                                                                    std::string_view text) {
  const std::string& list = standard_numbers_to_test_for_duplication_;
  if (position < 1 || static_cast<std::size_t>(position) > list.size()) return;
  const std::size_t from = static_cast<std::size_t>(position - 1);
  const std::string field_tag = list.substr(from, 3);
  const std::string item = list.substr(from, list.find(' ', from) == std::string::npos ? std::string::npos
                                                                                       : list.find(' ', from) - from);
  const std::size_t slash = item.find('/');
  if (slash == std::string::npos) return;
  const std::size_t code_at = item.find_first_not_of(' ', slash + 1);
  if (code_at == std::string::npos) return;
  const char code = item[code_at];

  ilsreader::QuorleClass7& reader = IlsReader();
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string found = " ";
  std::string quoted;
  bool walk_ended = false;

  // One search; false when the reader failed, which ends the walk.
  const auto search = [&](std::string_view tag, std::string_view number, bool truncated, bool oclc) {
    try {
      int result_set = bib_duplicate_result_set_;
      reader.SearchStandardNumber("B", tag, std::string(1, code), number, result_set, truncated, false);
      bib_duplicate_result_set_ = result_set;
      for (int rows = 0; rows < kRowsPerSearch && reader.GetNextRow(result_set); ++rows) {
        context_.Yield();
        const std::string id = reader.CurrentRow(1, -1);
        if (id == marc_record_number_) continue;
        if (oclc && record.SafeUCase(reader.CurrentRow(3, -1)).find("OCOLC") == std::string::npos) continue;
        reader.RetrieveBibRecord(id);
        if (!BibDupAllOwning() && reader.BibOwningLibraryNumber() != vuz_bib_owning_library_) continue;
        if (found.find(" " + id + " ") != std::string::npos) continue;
        found += tag == field_tag ? id + " " : id + " (" + std::string(tag) + ") ";
      }
    } catch (const ComponentError&) {
      return false;
    }
    return true;
  };

  std::string rest(text);
  for (std::size_t at = rest.rfind(kDelimiter); at != std::string::npos && !walk_ended; at = rest.rfind(kDelimiter)) {
    if (at + 1 < rest.size() && rest[at + 1] == code) {
      const std::string number = internal::Trimmed(std::string_view(rest).substr(at + 2));
      std::string prepared = number;
      NumberKind kind = NumberKind::kPlain;
      bool truncated = field_tag == "020" || field_tag == "024";
      if (field_tag == "020") {
        if (prepared.size() == 9) prepared = "0" + prepared;
        prepared = prepared.size() > 12 && prepared.starts_with("978") ? prepared.substr(3, 9) : prepared.substr(0, 9);
        kind = NumberKind::kIsbn;
      } else if (field_tag == "024" && prepared.starts_with("978")) {
        prepared = prepared.substr(3, 9);
        kind = NumberKind::kIsbn;
        truncated = true;
      } else if (field_tag == "019") {
        prepared = OclcDigits(prepared);
        kind = NumberKind::kOclc;
      } else if (field_tag == "035") {
        if (prepared.starts_with("(OCoLC)")) {
          prepared = OclcDigits(prepared);
          kind = NumberKind::kOclc;
        } else if (prepared.empty() || !common::IsAsciiDigit(static_cast<unsigned char>(prepared.back()))) {
          // Not a number to search: the walk ends, and what the later
          // subfields found is still reported.
          break;
        }
      }
      if (kind == NumberKind::kOclc && prepared.empty()) return;
      // The message quotes a number that was searched, never the bad 035
      // that ended the walk.
      quoted = number;

      bool ok = true;
      if (kind == NumberKind::kPlain) {
        ok = search(field_tag, prepared, truncated, false);
      } else if (kind == NumberKind::kIsbn) {
        ok = search("020", prepared, truncated, false) && search("020", "978" + prepared, truncated, false) &&
             search("024", "978" + prepared, truncated, false);
      } else {
        ok = search("019", prepared, false, true) && search("035", prepared, false, true) &&
             search("035", "ocm" + prepared, false, true);
        if (ok && prepared.size() < 8) {
          const std::string padded = std::string(8 - prepared.size(), '0') + prepared;
          ok = search("035", padded, false, true) && search("035", "ocm" + padded, false, true);
        }
      }
      walk_ended = !ok;
    }
    rest.erase(at);
  }

  std::string listed = internal::Trimmed(found);
  for (std::size_t at = listed.find("  "); at != std::string::npos; at = listed.find("  ", at + 2)) {
    listed.replace(at, 2, ", ");
  }
  if (listed.empty()) return;
  ReportBuiltInError(51, field_tag, 0, 0, field_tag + " (" + quoted + ") also occurs in " + listed);
}

}  // namespace quillmend::validation
