// Untrusted octets through every MARC-8 look-up: bare MARC-8 text, one
// character under each designation, UTF-8 characters back to MARC-8,
// decomposition, folding and entity references.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/utf8_char_class.h"

using quillmend::charset::Utf8CharClass;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  Utf8CharClass c;
  std::string out;
  bool changed = false;
  bool error = false;

  out = Utf8CharClass::Marc82Utf8(in, "M");
  out = Utf8CharClass::Marc82Utf8(in, "V");

  // The first octet picks a designation; the rest is the character.
  static constexpr std::string_view kDesignations[] = {
      "1", "s",  "(B", ")!E", "(!E", "2",  "g", "3",  "b",  "4", "p",  "5",  "(2", ")2", "(N", ")N",
      ":", ")Q", "(Q", "7",   "(3",  ")3", ";", ")4", "(4", "8", "(S", ")S", "9",  "$1", ""};
  if (!in.empty()) {
    const auto pick = static_cast<unsigned char>(in[0]) % std::size(kDesignations);
    Utf8CharClass::TranslateMarc2Utf8OneCharacter("V", kDesignations[pick], in.substr(1), out,
                                                  changed, error);
  }
  c.Marc8Char(in);

  std::string table;
  Utf8CharClass::TranslateUtf82MarcOneCharacter("M", table, in, out, changed, error);
  Utf8CharClass::TranslateUtf82MarcOneCharacter("V", table, in, out, changed, error);
  c.SubstituteUtf8Char(in, out);
  c.Utf8Char(in);
  out = c.Utf8CharCategoryMarc8();
  c.TranslateEntityReference(in, out);
  return 0;
}
