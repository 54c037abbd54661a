/*
 * Covers the encrypted payloads that an app and a wallet exchange and the link that carries their
 * shared key. Payloads go through Encrypt and Decrypt, or through SealPayload and OpenPayload when
 * they hold JSON, and damaged ones must come back as errors. Links are formatted and parsed back,
 * and the parameterised suites feed both halves malformed input, checking too that no error text
 * repeats secret content.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/wallet/connection_uri.h"
#include "platform/wallet/wallet_connect_session.h"
#include "platform/wallet/wallet_crypto.h"

namespace standin::wallet {
namespace {

// The 64 hex digits are the 32 bytes 00 to 1f. The result is dereferenced unchecked, so the text
// must stay valid hex of exactly this length.
SessionKey FixedKey() { return *SessionKeyFromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"); }

TEST(WalletCrypto, APayloadEncryptedByOneSideDecryptsOnTheOtherAndBack) {
  auto key = NewSessionKey();
  std::string request = R"({"id":1,"jsonrpc":"2.0","method":"wc_sessionRequest","params":[]})";
  auto sealed = Encrypt(key, request);
  auto opened = Decrypt(key, sealed);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, request);

  // The reply is sealed with the same key, since one symmetric key serves both directions.
  auto answer = Decrypt(key, Encrypt(key, *opened));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, request);
}

TEST(WalletCrypto, EveryPayloadHasAFreshIvAndTheMacCoversCiphertextAndIv) {
  auto key = FixedKey();
  auto first = Encrypt(key, "same text");
  auto second = Encrypt(key, "same text");
  EXPECT_NE(first.iv, second.iv);
  EXPECT_NE(first.data, second.data);
  // Sizes count hex digits, two to a byte: 32 for the 16-byte IV and 64 for the 32-byte MAC.
  EXPECT_EQ(first.iv.size(), 32u);
  EXPECT_EQ(first.hmac.size(), 64u);

  // Known answer: AES-256-CBC of 16 bytes of zero under the fixed key and a zero IV, padded to two blocks.
  auto fixed = EncryptWithIv(key, std::string(16, '\0'), std::vector<std::uint8_t>(16, 0));
  ASSERT_TRUE(fixed);
  // A text that exactly fills a block still gets a whole block of padding, so 16 bytes become 32,
  // or 64 hex digits. Only the first block is compared with the known value.
  EXPECT_EQ(fixed->data.size(), 64u);
  EXPECT_EQ(fixed->data.substr(0, 32), "f29000b62a499fd0a9f39a6add2e7780");
}

// `change` damages a good payload in place; a plain function pointer is enough because the lambdas
// below capture nothing.
struct Tamper {
  const char* name;
  void (*change)(EncryptedPayload&);
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const Tamper& c, std::ostream* out) { *out << c.name; }

// The digit always changes, '0' to '1' and any other to '0', while length and hex form stay valid.
// Flip("a0", 0) gives "00", for example.
std::string Flip(std::string hex, std::size_t at) {
  hex[at] = hex[at] == '0' ? '1' : '0';
  return hex;
}

class WalletCryptoRefuses : public testing::TestWithParam<Tamper> {};

TEST_P(WalletCryptoRefuses, ATamperedPayload) {
  auto key = NewSessionKey();
  auto payload = Encrypt(key, R"({"secret":"account"})");
  GetParam().change(payload);
  auto opened = Decrypt(key, payload);
  ASSERT_FALSE(opened);
  // The refusal may say what went wrong but must not quote the plaintext.
  EXPECT_EQ(opened.error().find("account"), std::string::npos);
}

// The three flipped cases keep a valid form, so only the content can give them away. The others
// break the form: 30 digits make a 15-byte IV, 62 a 31-byte MAC, "zz" is not hex, and dropping one
// digit leaves half a byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalletCryptoRefuses,
    testing::Values(Tamper{"FlippedCiphertextByte", [](EncryptedPayload& p) { p.data = Flip(p.data, 3); }},
                    Tamper{"FlippedHmacByte", [](EncryptedPayload& p) { p.hmac = Flip(p.hmac, 10); }},
                    Tamper{"FlippedIvByte", [](EncryptedPayload& p) { p.iv = Flip(p.iv, 0); }},
                    Tamper{"ShortIv", [](EncryptedPayload& p) { p.iv = p.iv.substr(0, 30); }},
                    Tamper{"ShortHmac", [](EncryptedPayload& p) { p.hmac = p.hmac.substr(0, 62); }},
                    Tamper{"NotHex", [](EncryptedPayload& p) { p.data = "zz" + p.data.substr(2); }},
                    Tamper{"OddLength", [](EncryptedPayload& p) { p.data.pop_back(); }}),
    [](const testing::TestParamInfo<Tamper>& info) { return info.param.name; });

TEST(WalletCrypto, AnotherKeyIsRefusedAndAKeyOfTheWrongLengthIsAnError) {
  auto payload = Encrypt(NewSessionKey(), "text");
  EXPECT_FALSE(Decrypt(NewSessionKey(), payload));
  EXPECT_FALSE(SessionKeyFromHex("0011"));
  // This text has the right length of 64, so it is refused for its characters and not for its
  // size.
  EXPECT_FALSE(SessionKeyFromHex(std::string(64, 'g')));
}

TEST(WalletCrypto, AnOpenedPayloadMustBeTheThreeHexTextsOfAnObject) {
  auto key = NewSessionKey();
  EXPECT_FALSE(OpenPayload(key, "not json"));
  // The right names as array elements are not enough; they must be the fields of an object, and
  // the next case lacks `iv`.
  EXPECT_FALSE(OpenPayload(key, R"(["data","hmac","iv"])"));
  EXPECT_FALSE(OpenPayload(key, R"({"data":"00","hmac":"00"})"));
  auto sealed = SealPayload(key, engine::json::Json{{"id", 7}});
  auto opened = OpenPayload(key, sealed);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ((*opened)["id"], 7);
}

TEST(ConnectionUri, HasTheVersionOneFormWithTheBridgeEncoded) {
  // The bridge holds a colon, slashes and a space, so the round trip fails if any of them goes
  // unescaped; the space becomes %20, not a plus sign.
  ConnectionUri uri{"8f0e6c2a-1b3d-4e5f-9a7b-0c1d2e3f4a5b", 1, "https://bridge.walletconnect.test:8443/a b",
                    "41d7f8fbd3ae3ec35b1e0e8f3a8d2f4c29e1b6a76b43a9a2b0aa1f8c4e6d7c3b"};
  EXPECT_EQ(uri.Format(),
            "wc:8f0e6c2a-1b3d-4e5f-9a7b-0c1d2e3f4a5b@1?bridge=https%3A%2F%2Fbridge.walletconnect.test%3A8443%2Fa%20b"
            "&key=41d7f8fbd3ae3ec35b1e0e8f3a8d2f4c29e1b6a76b43a9a2b0aa1f8c4e6d7c3b");
  // The short form drops the version as well as the query.
  EXPECT_EQ(uri.WithoutParameters(), "wc:8f0e6c2a-1b3d-4e5f-9a7b-0c1d2e3f4a5b");

  auto parsed = ConnectionUri::Parse(uri.Format());
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->topic, uri.topic);
  EXPECT_EQ(parsed->version, 1);
  EXPECT_EQ(parsed->bridge, uri.bridge);
  EXPECT_EQ(parsed->keyHex, uri.keyHex);
}

class ConnectionUriRefuses : public testing::TestWithParam<const char*> {};

TEST_P(ConnectionUriRefuses, AMalformedLink) {
  auto parsed = ConnectionUri::Parse(GetParam());
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().find("secretkey"), std::string::npos);
}

// In order: no version, a wrong scheme, an empty topic, a version that is no number, no bridge, an
// escape that is not hex, and an escape cut off after one digit.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionUriRefuses,
                         testing::Values("wc:topic", "http://x@1?bridge=a&key=secretkey",
                                         "wc:@1?bridge=a&key=secretkey", "wc:topic@x?bridge=a&key=secretkey",
                                         "wc:topic@1?key=secretkey", "wc:topic@1?bridge=%zz&key=secretkey",
                                         "wc:topic@1?bridge=a%2"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // links themselves can't serve as names.
                           return "Case" + std::to_string(info.index);
                         });

TEST(ConnectionUri, EachSessionHasItsOwnTopicAndKey) {
  WalletConnectSession first({{}, "https://bridge.walletconnect.test", 1, {}});
  WalletConnectSession second({{}, "https://bridge.walletconnect.test", 1, {}});
  auto a = ConnectionUri::Parse(first.ConnectURL());
  auto b = ConnectionUri::Parse(second.ConnectURL());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->topic, b->topic);
  EXPECT_NE(a->keyHex, b->keyHex);
  EXPECT_EQ(a->keyHex.size(), 64u);
  EXPECT_EQ(a->bridge, "https://bridge.walletconnect.test");
}

}  // namespace
}  // namespace standin::wallet
