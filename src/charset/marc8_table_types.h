// Plain structs of the generated MARC-8 and folding tables
// (src/charset/marc8_*_data.h). Only the look-ups in marc8_*.cpp use them.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillmend::charset::marc8_data {

// A character that one MARC-8 octet carries, and the set code reported.
struct FromUnicodeEntry {
  char32_t code_point;
  std::uint8_t octet;
  char set;
};

// An inclusive run of code points carried by one MARC-8 set.
struct CodePointRun {
  char32_t first;
  char32_t last;
  char set;
};

// An EACC code (its three octets as one big-endian number) and its character.
struct EaccEntry {
  std::uint32_t code;
  char32_t code_point;
};

// A character and the UTF-8 text that replaces it.
struct CodePointText {
  char32_t code_point;
  std::string_view utf8;
};

// A key (UTF-8 octets read as one big-endian number) and its UTF-8 text.
struct KeyText {
  std::uint32_t key;
  std::string_view utf8;
};

// A name and the UTF-8 text it stands for.
struct NamedText {
  std::string_view name;
  std::string_view utf8;
};

}  // namespace quillmend::charset::marc8_data
