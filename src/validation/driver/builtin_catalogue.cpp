// The built-in message catalogue: the severities (and operator corrections)
// with which the built-in checks report, as bibvalid.cfg sets them, and the
// list of coded subfields from codes.cfg. Rebuilt at every tag-table load.
#include "validation/orvik_class_utf8.h"

#include <array>
#include <string>

#include "common/ini.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// A catalogue key: its built-in number, the key in bibvalid.cfg, the value
// used when the key is missing, and the key of its operator correction in
// "OperatorCorrectionsForBuiltInErrors" ("" for none).
struct CatalogueKey {
  // Also the index of the entry in the vector that the reader fills. It is not checked there, so
  // it must not exceed the maximum below; when a number occurs twice, the later read overwrites
  // the earlier one.
  int number;
  std::string_view key;
  // Goes through the same parsing as a configured value, so it has to be a well-formed severity
  // pair itself.
  std::string_view fallback;
  std::string_view correction_key;
};

// Errors in the order they are read: the order shows when a value fails,
// since every entry after it keeps nothing. Error 40 is read twice.
constexpr std::array<CatalogueKey, 53> kErrorKeys{{
    {65, "CannotParse502", "9:9", ""},
    {63, "PersonalDHasNoNumeral", "9:9", ""},
    {62, "UnrecognizedAbbreviation", "9:9", ""},
    {61, "AuthorityLacks4xx", "9:9", ""},
    {64, "AuthorityX00HasParens", "9:9", ""},
    {60, "RedundantAuthorityFields", "9:9", ""},
    {58, "Authority670NeedsB", "0:0", ""},
    {59, "UrlHasParens", "0:0", ""},
    {51, "BibDuplicateDetection", "0:0", "BibDuplicateDetection"},
    {40, "UrlNotFound", "0:0", "UrlNotFound"},
    {1, "FfdObsolete", "0:0", "FfdObsolete"},
    {2, "FfdUndefined", "1:3", "FfdUndefined"},
    {3, "TagUndefined", "9:9", "TagUndefined"},
    {4, "TagObsolete", "9:9", "TagObsolete"},
    {5, "IndicatorObsolete", "0:0", "IndicatorObsolete"},
    {6, "SubfieldObsolete", "0:0", "SubfieldObsolete"},
    {7, "IndicatorUndefined", "9:9", "IndicatorUndefined"},
    {8, "SubfieldUndefined", "9:9", "SubfieldUndefined"},
    {9, "SubfieldRepeated", "1:3", "SubfieldRepeated"},
    {10, "MandatorySubfield", "9:9", "MandatorySubfield"},
    {11, "FieldNotRepeatable", "9:9", "FieldNotRepeatable"},
    {13, "MandatoryField", "9:9", "MandatoryField"},
    {16, "CodedSubfieldHasImproperLength", "5:9", "CodedSubfieldHasImproperLength"},
    {17, "CodeInCodedFieldNotDefined", "5:9", "CodeInCodedFieldNotDefined"},
    {18, "SubfieldIn041HasOver6Codes", "5:9", "SubfieldIn041HasOver6Codes"},
    {19, "CodeIn041BAppearsIn041A", "5:9", "CodeIn041BAppearsIn041A"},
    {21, "CodeObsolete", "0:0", "CodeObsolete"},
    {22, "New043Codes", "0:0", "New043Codes"},
    {29, "InitialArticle", "5:9", "InitialArticle"},
    {30, "PccElAnd042Disagree", "5:9", "PccElAnd042Disagree"},
    {31, "PccSrcAnd042Disagree", "5:9", "PccSrcAnd042Disagree"},
    {32, "PccElAndSrcCallFor042", "5:9", "PccElAndSrcCallFor042"},
    {33, "SeriesVXOutOfOrder", "5:9", "SeriesXVOutOfOrder"},
    {34, "InitialArticleOrNumeral", "5:9", "InitialArticleOrNumeral"},
    {36, "SfdWHasIButNoSfdI", "5:9", "SfdWHasIButNoSfdI"},
    {37, "EmptySubfield", "9:9", "EmptySubfield"},
    {38, "SubfieldsOutOfOrder", "9:9", "SubfieldsOutOfOrder"},
    {39, "FieldsOutOfOrder", "9:9", "FieldsOutOfOrder"},
    {40, "UrlNotFound", "0:0", "UrlNotFound"},
    {41, "SubfieldBlank", "9:9", "SubfieldBlank"},
    {42, "CharactersNotWanted", "9:9", "CharactersNotWanted"},
    {43, "Improper005", "9:9", "Improper005"},
    {44, "UnbalancedParenthesesEtc", "3:5", ""},
    {45, "UnbalancedNonfiling", "9:9", ""},
    {46, "SubfieldHUndefined", "5:9", ""},
    {47, "SubfieldHCodeMissing", "5:9", ""},
    {48, "041RepeatabilityPattern", "5:9", ""},
    {49, "Series duplication", "5:9", ""},
    {50, "BibliographicPunctuation", "5:9", ""},
    {52, "DiacriticError", "5:9", ""},
    {53, "Subfield6Error", "5:9", ""},
    {54, "LinkingFieldLinks", "5:9", ""},
    {57, "AuthorityPunctuation", "5:9", ""},
}};

// The correction key is empty throughout, and the loop that reads the changes does not look at it.
constexpr std::array<CatalogueKey, 9> kChangeKeys{{
    {1, "MarcRecordTranslated", "1:1", ""},
    {2, "FieldOrderShiftedDuringCleanup", "1:1", ""},
    {3, "PccModeConverted", "1:1", ""},
    {4, "CharactersNotWanted", "1:1", ""},
    {5, "UndefinedFixedFieldToBlank", "1:1", ""},
    {6, "SubfieldOrder", "1:1", ""},
    {7, "Changed005", "1:1", ""},
    {8, "SeriesDuplication", "5:9", ""},
    {10, "ThesisNoteReCast", "1:1", ""},
}};

// The vectors are made one longer than these maxima so that a message number is its own index.
// Slot 0 and the numbers without a key keep a default entry. A key with a higher number needs its
// maximum raised first, or the reader would write past the end.
constexpr int kInternalErrorMax = 65;
constexpr int kInternalChangeMax = 10;

// Reads a severity pair ("5:9", "7", "5:", ":7") into the entry, severity 1
// first; false at the first number outside 16 bits, the entry keeping what
// was read before it.
bool ReadSeverityPair(std::string_view value, InternalMessageEntry& entry) {
  const std::size_t colon = value.find(':');
  std::int16_t first = 0;
  if (!internal::ReadInt16(value.substr(0, colon), first)) return false;
  // Stored before the second number is tried: "5:99999" leaves Severity1 at 5 and Severity2 as it
  // was, and the call returns false.
  entry.Severity1 = first;
  if (colon == std::string_view::npos) {
    // A single number counts for both severities, so "7" reads like "7:7".
    entry.Severity2 = first;
    return true;
  }
  std::int16_t second = 0;
  if (!internal::ReadInt16(value.substr(colon + 1), second)) return false;
  entry.Severity2 = second;
  return true;
}

}  // namespace

// Gives a default entry for any number outside the table, and for every number before the first
// load, when the vector is still empty. The reference points into the vector, so it should not be
// kept across a reload, which assigns the vector anew.
const InternalMessageEntry& OrvikClassUtf8::InternalError(int n) const {
  static const InternalMessageEntry kNone;
  // The test for n < 1 comes first so that a negative number is not turned into a huge index by
  // the cast.
  if (n < 1 || static_cast<std::size_t>(n) >= internal_errors_.size()) return kNone;
  return internal_errors_[static_cast<std::size_t>(n)];
}

// Works as InternalError does, on the table of changes and with the same limit on keeping the
// reference.
const InternalMessageEntry& OrvikClassUtf8::InternalChange(int n) const {
  static const InternalMessageEntry kNone;
  if (n < 1 || static_cast<std::size_t>(n) >= internal_changes_.size()) return kNone;
  return internal_changes_[static_cast<std::size_t>(n)];
}

// Everything is reset before anything is read, so no setting of an earlier load survives, even
// when reading stops halfway. The codes are read first, then the errors, then the changes.
void OrvikClassUtf8::ReadAdditionalConfiguration() {
  internal_errors_.assign(kInternalErrorMax + 1, InternalMessageEntry{});
  internal_changes_.assign(kInternalChangeMax + 1, InternalMessageEntry{});
  coded_subfields_.clear();
  coded_places_.clear();

  const auto fault = [this](std::string_view description) {
    context_.MessageBox("in ReadAdditionalConfiguration", description);
  };
  // The reading sits in a lambda called on the spot so that a return inside it ends only this
  // part; the diacritics below are read in either case.
  [&] {
    // Keys run from 1 without a gap; "NONE" (as written) ends the list.
    const std::string codes = FileIn(configuration_file_path_, "codes.cfg");
    for (int n = 1;; ++n) {
      // "NONE" is also the default for a missing key, so the first gap ends the list: with keys 1,
      // 2 and 4, the fourth is not read.
      const std::string value = kept_files_.ReadIniValue(codes, "CodedSubfields", std::to_string(n), "NONE", 200);
      if (value == "NONE") break;
      // The comma goes in before every value but the first, so the list has none at either end.
      if (!coded_subfields_.empty()) coded_subfields_ += ',';
      coded_subfields_ += value;
    }

    const std::string rules = FileIn(configuration_file_path_, "bibvalid.cfg");
    for (const CatalogueKey& k : kErrorKeys) {
      InternalMessageEntry& entry = internal_errors_[static_cast<std::size_t>(k.number)];
      const std::string value = kept_files_.ReadIniValue(rules, "BuiltInErrors", k.key, k.fallback, 10);
      // One bad value stops the reading: the errors after it in the table and all the changes keep
      // their default entries, not the fallbacks of their keys.
      if (!ReadSeverityPair(value, entry)) return fault("Overflow");
      // An empty key means that the message has no operator correction, and the entry keeps its
      // default one.
      if (!k.correction_key.empty()) {
        entry.OperatorCorrection =
            kept_files_.ReadIniValueNoDefault(rules, "OperatorCorrectionsForBuiltInErrors", k.correction_key, 260);
      }
    }
    for (const CatalogueKey& k : kChangeKeys) {
      InternalMessageEntry& entry = internal_changes_[static_cast<std::size_t>(k.number)];
      const std::string value = kept_files_.ReadIniValue(rules, "BuiltInChanges", k.key, k.fallback, 10);
      // A failure here leaves the errors read above in place and drops only the changes that
      // follow.
      if (!ReadSeverityPair(value, entry)) return fault("Overflow");
    }
  }();
  ReadAdditionalConfiguration_Diacritics();
}

}  // namespace quillmend::validation
