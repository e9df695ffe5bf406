// Runs the record's text rules over arbitrary bytes in every mode: field
// texts come from untrusted records, so no rule may read out of bounds,
// loop for ever or break its own invariants.
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "marc/text/text_rules_internal.h"

using namespace quillmend::marc::text_rules;

namespace {
// Fails loudly in every build type (assert vanishes under NDEBUG).
void Require(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const char set = "UMOVL"[data[0] % 5];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  TextMode mode;
  mode.utf8 = set == 'U';
  mode.charset = set;
  mode.naco_delimiter = (data[0] & 8) != 0;

  const std::string plain = NormString(text, true, mode);
  Require(plain.find("  ") == std::string::npos);
  NormStringNaco(text, "P", "A", "100", "d", mode);
  NormStringNaco(text, "P", "B", "245", "a", mode);
  GenerateNacoFormFromRaw("100", text, mode);
  std::string contributing;
  NormalizeWholeField("P", "B", "245", "14", text, contributing, mode);
  NormalizeWholeField("V", "A", "130", " 9", text, contributing, mode);
  std::string zone(text);
  RemoveNonfilingZone(zone, mode.utf8);
  Require(zone.size() <= text.size());

  SafeUCase(text, mode.utf8);
  SafeLCase(text, mode.utf8);
  UCaseFirstWord(text, true, mode.utf8);
  LCaseFirstWord(text, mode.utf8);
  SafeTitleCase(text, "*THE* *OF*", mode);
  SafeSentenceCase(text, mode.utf8);
  AddSpacesAroundDelimiters(text);
  RemoveSpacesAroundDelimiters(text);
  RemoveDelimiters(text, "", "");
  int value = 0;
  CharIsNumeric(text, value, mode.utf8);
  LastNondiacriticCharacter(text, mode.utf8);
  RemoveDiacritics(text);
  SafeMid(text, data[0] % 7, 3, true, mode.utf8);
  SafeRight(text, 2, mode.utf8);
  ReplaceCharacters(text, "--", "-", true);

  ThesisNoteRules rules;
  rules.normalize = [&mode](std::string_view s) { return NormString(s, true, mode); };
  rules.ucase_first_word = [&mode](std::string_view s) { return UCaseFirstWord(s, false, mode.utf8); };
  rules.home_institution = "Pellmoor";
  ThesisNoteParts parts;
  const long result = ParseThesisNote(text, "1990", true, rules, parts);
  Require(result != 1 || !parts.degree.empty());
  return 0;
}
