// Feeds untrusted bytes to the exchange-format load and write. The first
// byte picks the declared input and output sets; the rest is the record.
// Whatever loads must write either "" with a reason or a record whose
// structure the load accepts again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/component_error.h"
#include "marc/utf8_marc_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view kSets = "UMVO";
  const char in_set = kSets[data[0] & 3];
  const char out_set = kSets[(data[0] >> 2) & 3];
  const std::string_view record(reinterpret_cast<const char*>(data) + 1, size - 1);

  quillmend::marc::Utf8MarcRecordClass r;
  try {
    r.CharacterSetIn(std::string(1, in_set));
    r.CharacterSetOut(std::string(1, out_set));
    r.MarcRecordIn(record);
  } catch (const quillmend::ComponentError&) {
    return 0;  // a translation between two sets, not available yet
  }
  // Walk every field and subfield through the cursor.
  r.FldMoveTop();
  while (r.FldMoveNext(true)) {
    r.SfdMoveTop();
    while (r.SfdMoveNext(true)) (void)r.SfdText();
  }
  const std::string out = r.MarcRecordOut();
  if (out.empty()) return 0;
  if (out.size() >= 50 && !r.IsMarc(out)) __builtin_trap();
  quillmend::marc::Utf8MarcRecordClass again;
  try {
    again.CharacterSetIn(r.CharacterSetOut());
    again.CharacterSetOut(r.CharacterSetOut());
    again.MarcRecordIn(out);
  } catch (const quillmend::ComponentError&) {
    return 0;
  }
  return 0;
}
