// The byte source under Utf8MarcFileClass: a regular file read sequentially
// through a buffer, with a push-back area for text the reader has taken too
// far (the carried text after an early record terminator, look-ahead that
// turned out to belong to the next record). It knows the file offset of
// every byte it hands out, so that the reader can report where trouble is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmend::marc::internal {

class MarcFileSource {
 public:
  MarcFileSource() = default;
  ~MarcFileSource() { Close(); }
  MarcFileSource(const MarcFileSource&) = delete;
  MarcFileSource& operator=(const MarcFileSource&) = delete;

  // Opens a regular file for reading from its start; false (nothing open)
  // when it cannot be opened or is a folder, FIFO or device, which could not
  // be read again from the start or would block.
  bool Open(const std::string& path);
  void Close() noexcept;
  bool IsOpen() const { return fd_ >= 0; }

  // The next byte; false at the end of the file or on a read error.
  bool Next(unsigned char& c) {
    if (carry_pos_ < carry_.size()) {
      c = static_cast<unsigned char>(carry_[carry_pos_++]);
      return true;
    }
    if (buf_pos_ == buf_len_ && !Fill()) return false;
    c = buf_[buf_pos_++];
    return true;
  }
  // Appends up to `n` bytes to `out`; returns how many (fewer only at the
  // end of the file).
  std::size_t Read(std::size_t n, std::string& out);
  // Takes bytes up to and including the first `stop` byte, reading at most
  // `limit` bytes, and appends them to `out` unless it is null; true when
  // `stop` was met.
  bool ReadThrough(unsigned char stop, std::size_t limit, std::string* out);

  // Gives back `text`, the bytes read just before the current position, so
  // that they are read again next.
  // Requires: `text` is exactly what the last reads handed out, in order.
  void PushBack(std::string_view text);

  // The bytes buffered from the current position on, when no pushed-back
  // text comes first (else none); valid until the next read.
  std::string_view Buffered() const {
    if (carry_pos_ < carry_.size()) return {};
    return {reinterpret_cast<const char*>(buf_.data() + buf_pos_), buf_len_ - buf_pos_};
  }
  // Passes over the first `n` bytes of Buffered().
  void Skip(std::size_t n) { buf_pos_ += n; }
  // The bytes that come next without a refill: the rest of the pushed-back
  // text, or else of the buffer; "" when the next read refills. Valid until
  // the next read.
  std::string_view Ahead() const {
    if (carry_pos_ < carry_.size()) return std::string_view(carry_).substr(carry_pos_);
    return Buffered();
  }
  // Passes over the first `n` bytes of Ahead().
  void SkipAhead(std::size_t n) {
    if (carry_pos_ < carry_.size()) {
      carry_pos_ += n;
    } else {
      buf_pos_ += n;
    }
  }
  // The errno of a read that failed, which ended the reading as the end of
  // the file does; 0 while every read succeeded.
  int ReadError() const { return read_error_; }
  // File offset (from 0) of the next byte to be read.
  uint64_t Offset() const {
    if (carry_pos_ < carry_.size()) return carry_offset_ + carry_pos_;
    return buf_file_offset_ + buf_pos_;
  }

 private:
  // Refills the buffer; false at the end of the file or on a read error.
  bool Fill();

  int fd_ = -1;
  int read_error_ = 0;
  std::vector<unsigned char> buf_;
  std::size_t buf_pos_ = 0;
  std::size_t buf_len_ = 0;
  uint64_t buf_file_offset_ = 0;  // offset of buf_[0]
  std::string carry_;
  std::size_t carry_pos_ = 0;
  uint64_t carry_offset_ = 0;  // offset of carry_[0]
};

}  // namespace quillmend::marc::internal
