#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/result.h"

// The WalletConnect v1 payload encryption: AES-256-CBC under the session's 32-byte key with a fresh
// random 16-byte IV for every payload, and an HMAC-SHA256 under the same key over the ciphertext
// followed by the IV. A payload travels as the JSON object {"data", "hmac", "iv"}, each in lower-case
// hexadecimal.
namespace standin::wallet {

using SessionKey = std::array<std::uint8_t, 32>;

struct EncryptedPayload {
  std::string data;
  std::string hmac;
  std::string iv;

  engine::json::Json ToJson() const;
  // An object with the three texts; anything else is an error value.
  static engine::Result<EncryptedPayload> FromJson(const engine::json::Json& json);
};

// `count` bytes from the system's secure random source.
std::vector<std::uint8_t> RandomBytes(std::size_t count);
SessionKey NewSessionKey();

std::string ToHex(const std::uint8_t* bytes, std::size_t size);
inline std::string ToHex(const std::vector<std::uint8_t>& bytes) { return ToHex(bytes.data(), bytes.size()); }
inline std::string ToHex(const SessionKey& key) { return ToHex(key.data(), key.size()); }
// Even-length hexadecimal of either case; anything else is an error value.
engine::Result<std::vector<std::uint8_t>> FromHex(std::string_view hex);
engine::Result<SessionKey> SessionKeyFromHex(std::string_view hex);

EncryptedPayload Encrypt(const SessionKey& key, std::string_view plaintext);
// Same, with a given IV (16 bytes); tests use it to fix the ciphertext.
engine::Result<EncryptedPayload> EncryptWithIv(const SessionKey& key, std::string_view plaintext,
                                               const std::vector<std::uint8_t>& iv);
// Checks the HMAC (in constant time) before anything is decrypted; a wrong HMAC, an IV that is not 16
// bytes, malformed hexadecimal or bad padding is an error value that names no part of the payload.
engine::Result<std::string> Decrypt(const SessionKey& key, const EncryptedPayload& payload);

}  // namespace standin::wallet
