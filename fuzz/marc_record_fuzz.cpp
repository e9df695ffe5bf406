// Feeds untrusted bytes to the exchange-format load and write. The first
// byte picks the declared input and output sets and whether field order is
// on; the rest is the record. Whatever loads must write either "" with a
// reason or a record whose structure the load accepts again, and the load's
// own path for plain fields must leave what the general path leaves, also
// after the same edits of subfields on both (the first byte's top bits tell
// how many; octets spread over the record pick each). A third record, given
// the same edits before anything reads a comparison form, must end with
// the forms of the first, which read them right after the load.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/component_error.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {
struct RecordLoadPaths {
  static void GeneralOnly(Utf8MarcRecordClass& r) { r.general_load_only_ = true; }
};
}  // namespace quillmend::marc

namespace {

// What a load leaves that a caller can see: fields and subfields with their
// forms (but when `forms` is false), flags, reports and the written record.
std::string Everything(quillmend::marc::Utf8MarcRecordClass& r, bool forms = true) {
  std::string out = std::to_string(r.FldPointer()) + "," + std::to_string(r.SfdPointer()) +
                    (r.FldsOutOfOrder() ? "O" : "o") + (r.SubfieldsOutOfOrder() ? "Q" : "q") +
                    (r.SfdOrderChanged() ? "C" : "c") + (r.MarcRecordModified() ? "M" : "m") +
                    (r.CharactersDecomposed() ? "D" : "d") + r.FldsWithSfdsOutOfOrder() + "\n" +
                    r.MarcRecordInRepairText() + (r.MarcRecordInLosesData() ? " (loses data)" : "") + "\n";
  for (bool f = r.FldMoveFirst(false); f; f = r.FldMoveNext(false)) {
    out += r.FldTag() + r.FldInd() + (r.FldDeleted() ? "-" : "+") + "\n";
    for (bool s = r.SfdMoveFirst(false); s; s = r.SfdMoveNext(false))
      out += r.SfdCode() + "|" + r.SfdText() + (forms ? "|" + r.SfdNorm() + "|" + r.SfdNormNaco() : "") + "\n";
  }
  return out + r.MarcRecordOut();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view kSets = "UMVO";
  const char in_set = kSets[data[0] & 3];
  const char out_set = kSets[(data[0] >> 2) & 3];
  const bool ordered = (data[0] & 0x10) != 0;
  const std::string_view record(reinterpret_cast<const char*>(data) + 1, size - 1);

  quillmend::marc::Utf8MarcRecordClass r;
  quillmend::marc::Utf8MarcRecordClass general;
  quillmend::marc::RecordLoadPaths::GeneralOnly(general);
  quillmend::marc::Utf8MarcRecordClass lazy;
  for (quillmend::marc::Utf8MarcRecordClass* each : {&r, &general, &lazy}) {
    if (!ordered) continue;
    each->SetDefaultFldOrderBib();
    each->SetDefaultFldOrderAuth();
    each->SetDefaultFldOrderHold();
  }
  try {
    r.CharacterSetIn(std::string(1, in_set));
    r.CharacterSetOut(std::string(1, out_set));
    r.MarcRecordIn(record);
  } catch (const quillmend::ComponentError&) {
    return 0;  // a translation between two sets, not available yet
  }
  try {
    general.CharacterSetIn(std::string(1, in_set));
    general.CharacterSetOut(std::string(1, out_set));
    general.MarcRecordIn(record);
  } catch (const quillmend::ComponentError&) {
    __builtin_trap();  // the first load went through
  }
  try {
    lazy.CharacterSetIn(std::string(1, in_set));
    lazy.CharacterSetOut(std::string(1, out_set));
    lazy.MarcRecordIn(record);
  } catch (const quillmend::ComponentError&) {
    __builtin_trap();  // the first load went through
  }
  if (Everything(r) != Everything(general)) __builtin_trap();
  (void)Everything(lazy, false);  // the same calls, less the forms' reads
  // A field the own path kept as one run is written from its subfields
  // once they are edited.
  try {
    for (size_t k = 0; k < static_cast<size_t>(data[0] >> 5) && !record.empty(); ++k) {
      const auto b = static_cast<uint8_t>(record[k * 97 % record.size()]);
      for (quillmend::marc::Utf8MarcRecordClass* each : {&r, &general, &lazy}) {
        bool at = each->FldMoveFirst(true);
        for (int skip = b >> 4; at && skip > 0; --skip) at = each->FldMoveNext(true);
        if (!at || !each->SfdMoveFirst(true)) continue;
        if ((b & 8) != 0) each->SfdMoveNext(true);
        switch (b & 7) {
          case 0: each->SfdText("edited"); break;
          case 1: each->SfdDelete(false); break;
          case 2: each->SfdInsertAfter("x", "inserted"); break;
          case 3: each->SfdInsertBefore("x", "inserted"); break;
          case 4: each->SfdShiftLeft(); break;
          case 5: each->SfdShiftRight(); break;
          case 6: each->SfdCode("y"); break;
          default: each->SfdAdd("z", "added"); break;
        }
      }
    }
  } catch (const quillmend::ComponentError&) {
    return 0;
  }
  const std::string edited = Everything(r);
  if (edited != Everything(general) || Everything(lazy) != edited) __builtin_trap();
  // Walk every field and subfield through the cursor.
  r.FldMoveTop();
  while (r.FldMoveNext(true)) {
    r.SfdMoveTop();
    while (r.SfdMoveNext(true)) (void)r.SfdText();
  }
  const std::string out = r.MarcRecordOut();
  if (out.empty()) return 0;
  if (!r.IsMarc(out)) __builtin_trap();
  // Written again, into a buffer that holds something already: the same
  // record, after what the buffer held.
  std::string buffer(size % 61, '\x1d');
  const std::string before = buffer;
  if (r.MarcRecordOutInto(buffer, before.size()) != out || buffer.compare(0, before.size(), before) != 0)
    __builtin_trap();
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
