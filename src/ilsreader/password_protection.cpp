#include "ilsreader/password_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "platform/folders.h"

namespace quillmend::ilsreader {
namespace {

constexpr std::string_view kMarker = "QMPWD1:";
constexpr const char* kKeyFileName = "quillmend-secret.key";

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

struct KeyResult {
  bool ok = false;
  Key key{};
  std::string message;
};

// The key file's path, or the folder's refusal (ok false) with its reason.
platform::FolderResult KeyPath(const Context& context) {
  platform::FolderResult f = platform::SettingsFolder(context.settings_folder);
  if (f.ok) f.path += std::string("/") + kKeyFileName;
  return f;
}

bool ReadAll(int fd, unsigned char* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, out + got, n - got);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

// Opens the key file, making it (0600, never replacing one) when `create`.
KeyResult LoadKey(const Context& context, bool create) {
  KeyResult result;
  if (sodium_init() < 0) {
    result.message = "the encryption library cannot start";
    return result;
  }
  const platform::FolderResult key_path = KeyPath(context);
  if (!key_path.ok) {
    result.message = "no settings folder for the key file: " + key_path.message;
    return result;
  }
  const std::string& path = key_path.path;
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && create) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      crypto_secretbox_keygen(result.key.data());
      const bool written = ::write(fd, result.key.data(), result.key.size()) ==
                           static_cast<ssize_t>(result.key.size());
      ::close(fd);
      if (!written) {
        ::unlink(path.c_str());
        result.message = "cannot write the key file " + path;
        return result;
      }
      result.ok = true;
      return result;
    }
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);  // lost a race: read the winner's
  }
  if (fd < 0) {
    result.message = "cannot open the key file " + path;
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    result.message = "the key file " + path + " must be a file of this user with mode 0600";
    return result;
  }
  const bool read = st.st_size == static_cast<off_t>(result.key.size()) &&
                    ReadAll(fd, result.key.data(), result.key.size());
  ::close(fd);
  if (!read) {
    result.message = "the key file " + path + " is damaged";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

bool IsProtectedSecret(std::string_view stored) { return stored.substr(0, kMarker.size()) == kMarker; }

SecretResult ProtectSecret(const Context& context, std::string_view clear) {
  SecretResult result;
  KeyResult key = LoadKey(context, true);
  if (!key.ok) {
    result.message = key.message;
    return result;
  }
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size());
  unsigned char* nonce = sealed.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), nonce,
                        key.key.data());
  sodium_memzero(key.key.data(), key.key.size());
  std::string b64(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(b64.data(), b64.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
  b64.resize(b64.find('\0'));
  result.ok = true;
  result.value = std::string(kMarker) + b64;
  return result;
}

SecretResult UnprotectSecret(const Context& context, std::string_view stored) {
  SecretResult result;
  if (!IsProtectedSecret(stored)) {
    result.message = "the value is not in protected form";
    return result;
  }
  const std::string_view b64 = stored.substr(kMarker.size());
  std::vector<unsigned char> sealed(b64.size());
  size_t length = 0;
  if (sodium_init() < 0 ||
      sodium_base642bin(sealed.data(), sealed.size(), b64.data(), b64.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    result.message = "the protected value is damaged";
    return result;
  }
  KeyResult key = LoadKey(context, false);
  if (!key.ok) {
    result.message = key.message;
    return result;
  }
  std::string clear(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                            sealed.data() + crypto_secretbox_NONCEBYTES,
                                            length - crypto_secretbox_NONCEBYTES, sealed.data(), key.key.data());
  sodium_memzero(key.key.data(), key.key.size());
  if (rc != 0) {
    result.message = "the protected value does not open with this user's key";
    return result;
  }
  result.ok = true;
  result.value = std::move(clear);
  return result;
}

}  // namespace quillmend::ilsreader
