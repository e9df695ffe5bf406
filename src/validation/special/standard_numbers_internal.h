// The branches of the standard-number checker, one per kind of number, and
// the character reading they share: octet by octet, or by whole UTF-8
// characters when the record is in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "validation/special/standard_numbers.h"

namespace quillmend::validation::internal {

// Reads texts by characters: whole UTF-8 characters, or octets.
class CharacterReader {
 public:
  explicit CharacterReader(bool utf8) : utf8_(utf8) {}

  bool utf8() const { return utf8_; }
  // Octets of the character that starts at `at` (0-based), never past the
  // text's end; 0 at or past the end.
  std::size_t OctetsAt(std::string_view text, std::size_t at) const;
  // The character that starts at `at`.
  std::string_view CharAt(std::string_view text, std::size_t at) const {
    return text.substr(at, OctetsAt(text, at));
  }
  std::size_t Count(std::string_view text) const;
  // The first (last) `n` characters; all of the text when it has fewer.
  std::string_view Left(std::string_view text, std::size_t n) const;
  std::string_view Right(std::string_view text, std::size_t n) const;

 private:
  bool utf8_;
};

// Blanks (code 32 only) taken off both ends.
std::string_view TrimBlanks(std::string_view text);

StandardNumberResult CheckLccn(const StandardNumberField& field, StandardNumberHost& host, std::string& value,
                               std::string& prefix, std::string& message);
StandardNumberResult CheckIsbn(const StandardNumberField& field, std::string& value, std::string& message);
StandardNumberResult CheckIssn(const StandardNumberField& field, bool utf8, std::string& value,
                               std::string& message);
StandardNumberResult CheckIsmn(const StandardNumberField& field, std::string& value, std::string& message);
StandardNumberResult CheckNationalBibliographyNumber(bool utf8, std::string& value);
StandardNumberResult CheckTimePeriod(char code, std::string_view value);
StandardNumberResult CheckSpecialCodedDate(char code, std::string_view value);
StandardNumberResult CheckProjectedPublicationDate(std::string_view value);

}  // namespace quillmend::validation::internal
