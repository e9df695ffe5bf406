// The scrambled form in which the settings file keeps its passwords and a
// request file its marker: a row of numbers, reversible with the program's
// own constants. It hides a value from a glance, nothing more; it is kept
// because the files written by other programs hold it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmend::application {

// Makes stored forms. The filler that pads a short value depends on how
// many values this object has scrambled before, so the stored form of the
// same value changes from call to call; the application holds one.
class PasswordScrambler {
 public:
  // The stored form of `text` less its blanks at both ends; "" for "" (the
  // call count then stays as it was).
  std::string ScramblePassword(std::string_view text);

 private:
  std::int16_t calls_ = 0;
};

// The value a stored form stands for. A value that is not in the stored form
// (no blank, or not a digit at either end), or that does not decode (a piece
// that is no number, a code outside 0..255, a negative length), comes back
// exactly as given, so a plain value written by hand still works.
std::string DescramblePassword(std::string_view stored);

}  // namespace quillmend::application
