// Helpers that the .cpp files of Quillmend share.
#pragma once

namespace quillmend::application::internal {

// Sets a flag for the life of a scope and clears it on every way out,
// ProgramEnd's unwinding included.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = false; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace quillmend::application::internal
