// Protected form of the ILS password kept in QUORLE.INI, standing in for a
// per-user secret store: authenticated encryption (libsodium secretbox)
// under a per-user key file in the settings folder. The key file is created
// with mode 0600 and refused when anyone else could read or write it.
#pragma once

#include <string>
#include <string_view>

#include "common/context.h"

namespace quillmend::ilsreader {

struct SecretResult {
  bool ok = false;
  std::string value;    // protected or clear text, as asked
  std::string message;  // why it failed; never holds the secret
};

// True when `stored` carries the versioned marker of a protected value.
bool IsProtectedSecret(std::string_view stored);

// The protected form of `clear`: the marker followed by the nonce and the
// sealed text in base64. Creates the key file on first use.
SecretResult ProtectSecret(const Context& context, std::string_view clear);

// The clear text of a protected value. Fails (never returning the stored
// text as a password) when the key file is missing or too open, or when the
// value was altered or sealed under another key.
SecretResult UnprotectSecret(const Context& context, std::string_view stored);

}  // namespace quillmend::ilsreader
