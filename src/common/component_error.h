// The one exception type for errors the system raises: a number, the
// component that raised it ("MarcClass", "Quorle", ...) and a text.
#pragma once

#include <stdexcept>
#include <string>

namespace quillmend {

// Error numbers shared across components.
inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kOverflow = 6;

class ComponentError : public std::runtime_error {
 public:
  ComponentError(int number, std::string source, std::string text)
      : std::runtime_error(text), number_(number), source_(std::move(source)) {}

  int Number() const noexcept { return number_; }
  const std::string& Source() const noexcept { return source_; }
  // Same as what(), kept for symmetry with Number and Source.
  std::string Text() const { return what(); }

 private:
  int number_;
  std::string source_;
};

}  // namespace quillmend
