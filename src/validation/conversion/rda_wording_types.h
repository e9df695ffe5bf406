// The plain structs of the RDA wording vocabulary of physical descriptions
// (src/validation/generated/rda_wording_data.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace quillmend::validation::rda {

// A whole subfield text, upper-cased (up to three spellings, unused ones
// empty), and the text that replaces it.
struct RdaWholeForm {
  std::string_view forms[3];
  std::string_view result;
};

// A character of the phrase that is the record's own, in its encoding.
enum class RdaPhraseMark : std::uint8_t { kNone, kSuperscript1, kAcute };

// Phrase = before + mark + after, matched in any case; `subfields` lists
// the codes it applies to, empty for all.
struct RdaPhrase {
  std::string_view before;
  RdaPhraseMark mark;
  std::string_view after;
  std::string_view replacement;
  std::string_view subfields;
};

enum class RdaWordKind : std::uint8_t { kKeep, kDrop, kUnrecognized, kDefault, kReplace, kCount };
// When a word's first step applies; the second applies otherwise.
enum class RdaWordCondition : std::uint8_t {
  kAlways,
  kInSubfield,  // the subfield's code is `argument`
  kAfterSome,   // the part's output so far ends with " (some"
  kWrittenAs,   // the word as written is `argument`
};

// kReplace uses text[0]; kCount the forms for a count of 0, 1 and more.
struct RdaWordStep {
  RdaWordKind kind;
  std::string_view text[3];
};

struct RdaWordEntry {
  std::string_view key;
  RdaWordCondition condition;
  std::string_view argument;
  RdaWordStep then;
  RdaWordStep otherwise;
};

}  // namespace quillmend::validation::rda
