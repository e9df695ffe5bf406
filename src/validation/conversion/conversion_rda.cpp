// The RDA pass: RdaCodes.cfg read once into the RDA code table, then the
// fixed row of RDA steps over the record in hand.
#include <string>

#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {
namespace {

// The medium of the carrier terms that follow, from the first five
// characters of a 338 term's plain form; "" keeps the one before.
std::string MediumWord(std::string_view plain) {
  const std::string_view five = plain.substr(0, 5);
  if (five == "AUDIO") return "AUDIO";
  if (five == "COMPU") return "COMPUTER";
  if (five == "MICRO") return plain.find("SLIDE") != std::string_view::npos ? "MICROSCOPIC" : "MICROFORM";
  if (five == "FILM ") return "PROJECTED";
  if (five == "STERE") return "STEREOGRAPHIC";
  if (five == "VOLUM") return "UNMEDIATED";
  if (five == "VIDEO") return "VIDEO";
  return {};
}

}  // namespace

void OrvikClassUtf8::MyValidateMarcRecordRda() {
  MVMRRda_ReadRdaCodes();
  MVMRRda_AddEAuthorTo100();
  MVMRRda_Convert260To264();
  MVMRRda_Split33xFields();
  MVMRRda_Supply33xSubfields();
  MVMRRda_Check33xTermsAndCodes();
  MVMRRda_Convert5xxW();
  MyValidateMarcRecordDualLanguage(OperatorIsStandingBy(), DualLanguageSubfieldLHandling(),
                                   DualLanguageSubfieldLRetain240(), DualLanguageSubfieldLRetainL(),
                                   DualLanguageSubfieldLRetainE(), DualLanguageSubfieldLRetainF());
  RdaValidation_08_3XX_Subfields();
  RdaValidation_09_Authority377();
  RdaValidation_10_Authority046();
}

// The dual-language step of the pass changes nothing: splitting a $l asks
// an operator, which an unattended validation never has.

void OrvikClassUtf8::MVMRRda_ReadRdaCodes() {
  if (rda_codes_read_) return;
  rda_codes_read_ = true;
  rda_term_index_.clear();
  rda_code_index_.clear();
  const marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string file = ConfigurationFilePath() + "RdaCodes.cfg";
  for (const std::string tag : {"336", "337", "338"}) {
    std::string medium;
    for (int n = 1;; ++n) {
      std::string rest = kept_files_.ReadIniValueNoDefault(file, "Field" + tag, std::to_string(n), 1000);
      if (rest.empty()) break;
      std::string term;
      std::string code;
      common::SplitAtSeparator(rest, term, "/");
      common::SplitAtSeparator(rest, code, "/");
      const std::string plain_term = record.NormString(term);
      const std::string plain_code = record.NormString(code);
      if (tag == "338" && plain_term != "OTHER") {
        const std::string word = MediumWord(plain_term);
        if (!word.empty()) medium = word;
      }
      const auto found = rda_term_index_.find(tag + plain_term);
      if (found == rda_term_index_.end()) {
        rda_codes_.push_back({tag, term, code, plain_term == "OTHER" ? rest : std::string()});
        const std::size_t number = rda_codes_.size() - 1;
        rda_term_index_.emplace(tag + plain_term, number);
        rda_code_index_.emplace(tag + plain_code, number);
      } else if (tag == "338" && plain_term == "OTHER") {
        rda_codes_[found->second].other_codes += "\t" + medium + ":" + code;
        rda_code_index_.emplace(tag + plain_code, found->second);
      }
    }
  }
  // The field validation leaves the codes of 33X to the RDA pass while the
  // table has entries.
  rda_codes_loaded_ = !rda_codes_.empty();
}

const OrvikClassUtf8::RdaCodeEntry* OrvikClassUtf8::RdaTerm(std::string_view tag, std::string_view plain) const {
  const auto it = rda_term_index_.find(std::string(tag) + std::string(plain));
  return it == rda_term_index_.end() ? nullptr : &rda_codes_[it->second];
}

const OrvikClassUtf8::RdaCodeEntry* OrvikClassUtf8::RdaCode(std::string_view tag, std::string_view plain) const {
  const auto it = rda_code_index_.find(std::string(tag) + std::string(plain));
  return it == rda_code_index_.end() ? nullptr : &rda_codes_[it->second];
}

}  // namespace quillmend::validation
