/*
 * Encrypts text with AES-256-CBC and protects it with HMAC-SHA256, both under the same 32-byte
 * key, and carries the parts as hexadecimal text. Encrypt draws a random IV and passes it to
 * EncryptWithIv, which enciphers first and then computes the HMAC over the result. Decrypt goes
 * the other way and checks the HMAC before it deciphers. Bad input comes back as an error value,
 * while a failing random source throws.
 */
#include "platform/wallet/wallet_crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace standin::wallet {
namespace {

// This is also the AES block size, which is why Crypt uses it as room for padding.
constexpr std::size_t kIvSize = 16;

std::vector<std::uint8_t> Mac(const SessionKey& key, const std::vector<std::uint8_t>& cipher,
                              const std::vector<std::uint8_t>& iv) {
  // The HMAC covers the ciphertext followed by the IV. Both sides must join them in this order, or
  // no payload would verify.
  std::vector<std::uint8_t> signed_(cipher);
  signed_.insert(signed_.end(), iv.begin(), iv.end());
  // The buffer has room for the longest digest and is cut to the 32 bytes that SHA-256 yields.
  std::vector<std::uint8_t> mac(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), signed_.data(), signed_.size(), mac.data(), &size);
  mac.resize(size);
  return mac;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

engine::Result<std::vector<std::uint8_t>> Crypt(bool encrypt, const SessionKey& key,
                                                const std::vector<std::uint8_t>& iv, const std::uint8_t* in,
                                                std::size_t size) {
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context) return engine::Error{"the cipher could not start"};
  if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    return engine::Error{"the cipher could not start"};
  }
  // Padding adds 1 to 16 bytes when encrypting: 5 bytes become 16, and 16 become 32, exactly the
  // room given here.
  std::vector<std::uint8_t> out(size + kIvSize);
  int written = 0;
  int last = 0;
  // The final call writes behind what the update wrote. When decrypting it also fails on bad
  // padding or on a length that is not a multiple of 16.
  if (EVP_CipherUpdate(context.get(), out.data(), &written, in, static_cast<int>(size)) != 1 ||
      EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1) {
    return engine::Error{encrypt ? "the payload could not be encrypted" : "the payload does not decrypt"};
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

}  // namespace

engine::json::Json EncryptedPayload::ToJson() const {
  return engine::json::Json{{"data", data}, {"hmac", hmac}, {"iv", iv}};
}

engine::Result<EncryptedPayload> EncryptedPayload::FromJson(const engine::json::Json& json) {
  if (!json.is_object()) return engine::Error{"the payload is not a JSON object"};
  EncryptedPayload payload;
  // Pairs each JSON name with the member it fills, so one loop checks all three. The error names
  // the field but does not repeat its content.
  for (auto [name, field] : {std::pair{"data", &payload.data}, {"hmac", &payload.hmac}, {"iv", &payload.iv}}) {
    auto it = json.find(name);
    if (it == json.end() || !it->is_string())
      return engine::Error{std::string("the payload has no text \"") + name + "\""};
    *field = it->get<std::string>();
  }
  return payload;
}

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  // Failure throws, so no caller can go on with bytes that are not random. A count of 0 gives an
  // empty vector.
  if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
    throw std::runtime_error("the secure random source failed");
  }
  return bytes;
}

SessionKey NewSessionKey() {
  auto bytes = RandomBytes(32);
  SessionKey key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  // Wipes the temporary copy of the key before its memory is freed; unlike a plain memset, this
  // call is not optimised away.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return key;
}

std::string ToHex(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return hex;
}

// Takes digits in either case, two to a byte with the high half first: "3F" gives 3 * 16 + 15 =
// 63. Empty text gives an empty vector, so callers check the length they need.
engine::Result<std::vector<std::uint8_t>> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return engine::Error{"hexadecimal text of odd length"};
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = digit(hex[i]);
    int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return engine::Error{"not hexadecimal text"};
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

engine::Result<SessionKey> SessionKeyFromHex(std::string_view hex) {
  auto bytes = FromHex(hex);
  // FromHex words its errors so that they complete this sentence, as in "the key is not
  // hexadecimal text".
  if (!bytes) return engine::Error{"the key is " + bytes.error()};
  if (bytes->size() != 32) return engine::Error{"the key is not 32 bytes long"};
  SessionKey key{};
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

EncryptedPayload Encrypt(const SessionKey& key, std::string_view plaintext) {
  auto payload = EncryptWithIv(key, plaintext, RandomBytes(kIvSize));
  // The IV drawn here has the right length, so an error can only come from the cipher itself and
  // is thrown.
  if (!payload) throw std::runtime_error(payload.error());
  return std::move(payload).value();
}

// The same key, text and IV give the same result. Reusing an IV under one key would show which
// messages begin alike, so ordinary callers go through Encrypt.
engine::Result<EncryptedPayload> EncryptWithIv(const SessionKey& key, std::string_view plaintext,
                                               const std::vector<std::uint8_t>& iv) {
  if (iv.size() != kIvSize) return engine::Error{"the IV is not 16 bytes long"};
  auto cipher = Crypt(true, key, iv, reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size());
  if (!cipher) return engine::Error{cipher.error()};
  return EncryptedPayload{ToHex(*cipher), ToHex(Mac(key, *cipher, iv)), ToHex(iv)};
}

engine::Result<std::string> Decrypt(const SessionKey& key, const EncryptedPayload& payload) {
  auto cipher = FromHex(payload.data);
  auto iv = FromHex(payload.iv);
  auto mac = FromHex(payload.hmac);
  if (!cipher || !iv || !mac) return engine::Error{"the payload is not hexadecimal text"};
  if (iv->size() != kIvSize) return engine::Error{"the IV is not 16 bytes long"};
  auto expected = Mac(key, *cipher, *iv);
  // The lengths are compared first because CRYPTO_memcmp reads the same count from both sides. Its
  // running time does not depend on where the bytes differ, so it gives no hint about the expected
  // HMAC.
  if (mac->size() != expected.size() || CRYPTO_memcmp(mac->data(), expected.data(), expected.size()) != 0) {
    return engine::Error{"the payload's HMAC does not match"};
  }
  // Reached only with a matching HMAC, so altered ciphertext does not get as far as the padding
  // check.
  auto plain = Crypt(false, key, *iv, cipher->data(), cipher->size());
  if (!plain) return engine::Error{plain.error()};
  return std::string(plain->begin(), plain->end());
}

}  // namespace standin::wallet
