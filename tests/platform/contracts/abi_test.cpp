/*
 * Checks the contract encoding layer from the bottom up: the Keccak digest, the four-byte selector
 * taken from it, the encoding of call arguments and the decoding of answers. The functions under
 * test are looked up by name in one ABI text, so the parser takes part in nearly every case beyond
 * the digests. Expected data is assembled from 32-byte words, which keeps offsets, lengths and
 * values visible in each test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/contracts/abi.h"
#include "platform/contracts/keccak.h"

namespace {

using standin::contracts::AbiFunction;
using standin::contracts::DecodeOutput;
using standin::contracts::EncodeCall;
using standin::contracts::FindFunction;

std::string Hex(const std::array<std::uint8_t, 32>& digest) {
  return standin::contracts::ToHex(digest.data(), digest.size());
}

// Left-pads hex digits to one 32-byte word, as ABI numbers and addresses are laid out: "e10"
// becomes 61 zeros followed by e10. The input must have at most 64 digits, since the subtraction
// is unsigned and would wrap.
std::string Word(const std::string& hex) { return std::string(64 - hex.size(), '0') + hex; }

// The reads of the NFT contract, as its ABI declares them.
constexpr const char* kAbi = R"([
  {"type":"constructor","inputs":[{"name":"lockSeconds","type":"uint32"}]},
  {"type":"function","name":"getAddressAssociations","inputs":[{"name":"owner","type":"address"}],
   "outputs":[{"name":"","type":"uint256[]"}],"stateMutability":"view"},
  {"type":"function","name":"getAssociationByAddressIndex",
   "inputs":[{"name":"owner","type":"address"},{"name":"index","type":"uint256"}],
   "outputs":[{"name":"","type":"uint256"}],"stateMutability":"view"},
  {"type":"function","name":"tokenURI","inputs":[{"name":"id","type":"uint256"}],
   "outputs":[{"name":"","type":"string"}],"stateMutability":"view"},
  {"type":"function","name":"ownerOf","inputs":[{"name":"id","type":"uint256"}],
   "outputs":[{"name":"","type":"address"}],"stateMutability":"view"},
  {"type":"function","name":"gameplayLock","inputs":[],"outputs":[{"name":"","type":"uint32"}]},
  {"type":"function","name":"items","inputs":[{"name":"","type":"uint256"}],
   "outputs":[{"name":"dob","type":"uint256"},{"name":"summonCount","type":"uint256"},
              {"name":"lastSummoned","type":"uint256"},{"name":"summonedFrom","type":"uint256"},
              {"name":"summoned","type":"bool"}]}
])";

// A failed lookup is recorded and an empty function is returned, so the calling test goes on and
// reports its own mismatch as well.
AbiFunction Function(const char* name) {
  auto function = FindFunction(kAbi, name);
  EXPECT_TRUE(function.ok()) << function.error();
  return function.value_or(AbiFunction{});
}

TEST(Keccak256, GivesTheKnownDigests) {
  EXPECT_EQ(Hex(standin::contracts::Keccak256("")), "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
  EXPECT_EQ(Hex(standin::contracts::Keccak256("abc")),
            "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45");
}

// Messages of "a"s around the 136-byte block: the padding's two bits in one byte, a padding block of
// its own, a message over two blocks and over three.
TEST(Keccak256, GivesTheKnownDigestsAroundTheBlockSize) {
  // Lengths 135, 136 and 137 sit just below, on and just above one block. At 300 bytes, two full
  // blocks take 272 and the remaining 28 share the third with the padding.
  const std::vector<std::pair<std::size_t, std::string>> cases{
      {135, "34367dc248bbd832f4e3e69dfaac2f92638bd0bbd18f2912ba4ef454919cf446"},
      {136, "a6c4d403279fe3e0af03729caada8374b5ca54d8065329a3ebcaeb4b60aa386e"},
      {137, "d869f639c7046b4929fc92a4d988a8b22c55fbadb802c0c66ebcd484f1915f39"},
      {300, "5b7e0e47a96f32a88b4f14ca177982790807c40e1a105742ba0fc1babe1ef826"},
  };
  for (const auto& [length, digest] : cases) {
    EXPECT_EQ(Hex(standin::contracts::Keccak256(std::string(length, 'a'))), digest) << length << " bytes";
  }
}

struct SelectorCase {
  const char* name;
  const char* signature;
  const char* selector;
};

// Runs once per SelectorCase. The signature is compared before the selector, so a failure shows
// whether the text or its digest went wrong.
class SelectorTest : public testing::TestWithParam<SelectorCase> {};

TEST_P(SelectorTest, IsTheFirstFourBytesOfTheSignaturesDigest) {
  auto function = Function(GetParam().name);
  EXPECT_EQ(function.Signature(), GetParam().signature);
  auto selector = function.Selector();
  EXPECT_EQ(standin::contracts::ToHex(selector.data(), selector.size()), GetParam().selector);
}

// The function name becomes the test's suffix. GoogleTest wants such names unique and made of
// letters, digits or underscores, so a new row must follow that.
INSTANTIATE_TEST_SUITE_P(NftReads, SelectorTest,
                         testing::Values(SelectorCase{"ownerOf", "ownerOf(uint256)", "6352211e"},
                                         SelectorCase{"tokenURI", "tokenURI(uint256)", "c87b56dd"},
                                         SelectorCase{"items", "items(uint256)", "bfb231d2"},
                                         SelectorCase{"gameplayLock", "gameplayLock()", "f19f8d5a"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AbiEncode, PutsEachArgumentInItsWordAfterTheSelector) {
  auto encoded =
      EncodeCall(Function("getAssociationByAddressIndex"), {"0x3b7C4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b", "11"});
  ASSERT_TRUE(encoded.ok()) << encoded.error();
  auto selector = Function("getAssociationByAddressIndex").Selector();
  // The address is given in mixed case and comes out in lower case, left-padded to a word. The
  // decimal text "11" becomes the hex digit b in the second word.
  EXPECT_EQ(*encoded, "0x" + standin::contracts::ToHex(selector.data(), 4) +
                          Word("3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b") + Word("b"));
  // Without arguments the call data is the bare selector, with no empty word after it.
  auto none = EncodeCall(Function("gameplayLock"), {});
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, "0xf19f8d5a");
}

TEST(AbiEncode, RefusesArgumentsTheFunctionCannotTake) {
  auto owner = Function("ownerOf");
  EXPECT_FALSE(EncodeCall(owner, {}).ok());
  EXPECT_FALSE(EncodeCall(owner, {"-1"}).ok());
  EXPECT_FALSE(EncodeCall(owner, {"12a"}).ok());
  // This number is 2^256, one more than a uint256 can hold; the largest valid value is the one
  // decoded as max in the next test.
  EXPECT_FALSE(
      EncodeCall(owner, {"115792089237316195423570985008687907853269984665640564039457584007913129639936"}).ok());
  // Two bytes are no address: a short one is refused and not padded to twenty bytes.
  EXPECT_FALSE(EncodeCall(Function("getAddressAssociations"), {"0x3b7c"}).ok());
  EXPECT_FALSE(FindFunction(kAbi, "mint").ok());
  // Well-formed JSON is not enough, because the ABI has to be a list at its top level.
  EXPECT_FALSE(FindFunction("{\"not\":\"a list\"}", "ownerOf").ok());
}

TEST(AbiDecode, ReadsEachKindOfAnswer) {
  const std::string max = "115792089237316195423570985008687907853269984665640564039457584007913129639935";
  EXPECT_EQ(*DecodeOutput(Function("ownerOf"), "0x" + Word("3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b")),
            "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b");
  // A word of 64 f digits is 2^256 - 1, far beyond native integers, so numbers have to travel as
  // decimal text.
  EXPECT_EQ(*DecodeOutput(Function("getAssociationByAddressIndex"), "0x" + std::string(64, 'f')), max);
  EXPECT_EQ(*DecodeOutput(Function("gameplayLock"), "0x" + Word("e10")), "3600");
  // "Hello": the offset of the text, its length, then its bytes padded to a word.
  EXPECT_EQ(*DecodeOutput(Function("tokenURI"), "0x" + Word("20") + Word("5") + "48656c6c6f" + std::string(54, '0')),
            "Hello");
  // A list has the same layout as text: offset 0x20 leads to the count 3, then one word per
  // element. The elements come back as JSON strings, which keeps large values exact.
  EXPECT_EQ(*DecodeOutput(Function("getAddressAssociations"),
                          "0x" + Word("20") + Word("3") + Word("1") + Word("2") + Word("3")),
            R"(["1","2","3"])");
  // Several outputs become one object keyed by the output names in the ABI, with the bool as text
  // too. The first word, 0x17e12ef9c00, is 1640995200000.
  auto items =
      DecodeOutput(Function("items"), "0x" + Word("17e12ef9c00") + Word("2") + Word("0") + Word("7") + Word("1"));
  ASSERT_TRUE(items.ok()) << items.error();
  // Both sides are parsed first so that spacing and key order don't matter.
  EXPECT_EQ(
      nlohmann::json::parse(*items),
      nlohmann::json::parse(
          R"({"dob":"1640995200000","summonCount":"2","lastSummoned":"0","summonedFrom":"7","summoned":"true"})"));
}

struct BadAnswer {
  const char* name;
  const char* function;
  // A std::string, unlike the two fields above, because the rows build it by concatenation.
  std::string hex;
};

class AbiDecodeBadAnswer : public testing::TestWithParam<BadAnswer> {};

TEST_P(AbiDecodeBadAnswer, IsAnErrorNeverACrash) {
  auto decoded = DecodeOutput(Function(GetParam().function), GetParam().hex);
  // The streamed value is evaluated only when the expectation fails, which is when decoded does
  // hold a value.
  EXPECT_FALSE(decoded.ok()) << *decoded;
}

// The last four cases pass the hex checks and break a bound. OffsetPastTheEnd points to byte 64 of
// a 64-byte answer, so no length word is left to read. HugeOffset would wrap if a word size were
// added before comparing. TextPastTheEnd claims 0x21, or 33 bytes, where 32 follow. ListPastTheEnd
// claims three elements and carries one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AbiDecodeBadAnswer,
    testing::Values(BadAnswer{"Empty", "ownerOf", "0x"}, BadAnswer{"OddDigits", "ownerOf", "0x" + Word("1") + "0"},
                    BadAnswer{"NotHex", "ownerOf", "0x" + std::string(64, 'z')},
                    BadAnswer{"PartWord", "ownerOf", "0x" + Word("1") + "00"},
                    BadAnswer{"TooFewOutputs", "items", "0x" + Word("1") + Word("2")},
                    BadAnswer{"OffsetPastTheEnd", "tokenURI", "0x" + Word("40") + Word("5")},
                    BadAnswer{"HugeOffset", "tokenURI", "0x" + std::string(64, 'f') + Word("5")},
                    BadAnswer{"TextPastTheEnd", "tokenURI", "0x" + Word("20") + Word("21") + Word("41")},
                    BadAnswer{"ListPastTheEnd", "getAddressAssociations", "0x" + Word("20") + Word("3") + Word("1")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
