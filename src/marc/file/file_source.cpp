#include "marc/file/file_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmend::marc::internal {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}  // namespace

bool MarcFileSource::Open(const std::string& path) {
  Close();
  // O_NONBLOCK so that a FIFO in the file's place cannot hang the open; it
  // is refused below with every other file that is not a regular one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  buf_.resize(kBufferSize);
  return true;
}

void MarcFileSource::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  read_error_ = 0;
  buf_pos_ = buf_len_ = 0;
  buf_file_offset_ = 0;
  carry_.clear();
  carry_pos_ = 0;
  carry_offset_ = 0;
}

bool MarcFileSource::Fill() {
  if (fd_ < 0) return false;
  buf_file_offset_ += buf_len_;
  buf_pos_ = buf_len_ = 0;
  for (;;) {
    const ssize_t got = ::read(fd_, buf_.data(), buf_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) read_error_ = errno;
    if (got <= 0) return false;
    buf_len_ = static_cast<std::size_t>(got);
    return true;
  }
}

std::size_t MarcFileSource::Read(std::size_t n, std::string& out) {
  std::size_t done = 0;
  while (done < n) {
    if (carry_pos_ < carry_.size()) {
      const std::size_t take = std::min(n - done, carry_.size() - carry_pos_);
      out.append(carry_, carry_pos_, take);
      carry_pos_ += take;
      done += take;
      continue;
    }
    if (buf_pos_ == buf_len_ && !Fill()) break;
    const std::size_t take = std::min(n - done, buf_len_ - buf_pos_);
    out.append(reinterpret_cast<const char*>(buf_.data() + buf_pos_), take);
    buf_pos_ += take;
    done += take;
  }
  return done;
}

bool MarcFileSource::ReadThrough(unsigned char stop, std::size_t limit, std::string* out) {
  std::size_t done = 0;
  while (done < limit) {
    const char* from;
    std::size_t avail;
    if (carry_pos_ < carry_.size()) {
      from = carry_.data() + carry_pos_;
      avail = carry_.size() - carry_pos_;
    } else {
      if (buf_pos_ == buf_len_ && !Fill()) return false;
      from = reinterpret_cast<const char*>(buf_.data() + buf_pos_);
      avail = buf_len_ - buf_pos_;
    }
    avail = std::min(avail, limit - done);
    const void* hit = std::memchr(from, stop, avail);
    const std::size_t take =
        hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - from) + 1 : avail;
    if (out) out->append(from, take);
    if (carry_pos_ < carry_.size()) {
      carry_pos_ += take;
    } else {
      buf_pos_ += take;
    }
    done += take;
    if (hit) return true;
  }
  return false;
}

void MarcFileSource::PushBack(std::string_view text) {
  if (text.empty()) return;
  // Bytes handed out of the pushed-back text itself are given back by
  // stepping back in it: a large text (the rest of a file a broken MARCXML
  // record was read to the end of) is not copied again for each record
  // read out of it.
  if (text.size() <= carry_pos_ && Offset() == carry_offset_ + carry_pos_) {
    carry_pos_ -= text.size();
    return;
  }
  const uint64_t offset = Offset() - text.size();
  std::string rest(text);
  if (carry_pos_ < carry_.size()) rest.append(carry_, carry_pos_, std::string::npos);
  carry_ = std::move(rest);
  carry_pos_ = 0;
  carry_offset_ = offset;
}

}  // namespace quillmend::marc::internal
