/*
 * Pins down the byte layout and the texts of the SL service's client, above all where its structs
 * resemble Kelto's but use different field ids. Structs are written to memory and their ids read
 * back, or hand-made replies are laid on an in-memory wire before a call reads them. The remaining
 * checks compare the texts of values and errors, and the bytes of one outgoing request.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/kelto/kelto_client.h"
#include "backend/sl/sl_client.h"
#include "tests/backend/wire_support.h"

namespace {

using namespace backend::sl;
using apache::thrift::protocol::T_I64;
using apache::thrift::protocol::T_REPLY;
using apache::thrift::protocol::T_STOP;
using apache::thrift::protocol::T_STRING;
using apache::thrift::protocol::T_STRUCT;
using apache::thrift::protocol::TProtocol;
using apache::thrift::protocol::TType;
using wire_support::Hex;
using wire_support::ReplyOf;
using wire_support::Written;

using Wire = wire_support::MemoryWire<Service::Client>;

// The field ids of the struct `bytes` holds, in the order they were written.
std::vector<int> FieldIds(const std::string& bytes) {
  // The bytes have to hold one whole struct with its stop byte, since that byte is what ends the
  // loop.
  auto buffer = std::make_shared<wire_support::TMemoryBuffer>();
  buffer->write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
  apache::thrift::protocol::TBinaryProtocol p(buffer);
  std::vector<int> ids;
  std::string name;
  p.readStructBegin(name);
  while (true) {
    TType type;
    int16_t id;
    p.readFieldBegin(name, type, id);
    // The stop marker has no id and no value, so the loop leaves before recording or skipping
    // anything.
    if (type == T_STOP) break;
    ids.push_back(id);
    // Skipping consumes the value, nested ones included, so that the next read starts at a field
    // header.
    p.skip(type);
    p.readFieldEnd();
  }
  return ids;
}

// Writes the bare struct without a message header, which is the form FieldIds expects.
template <class T>
std::string StructBytes(const T& value) {
  return Written([&](TProtocol& p) { value.write(&p); });
}

TEST(SlWire, SessionPropertiesUseTheirOwnIds) {
  SessionProperties sl;
  sl.__set_os(OS::Android);
  sl.__set_idfa("ad-id");
  sl.__set_sdkVersion("0.1.2");
  sl.__set_appVersion("1.0.0");
  sl.__set_bundleID("com.example");
  sl.__set_build(12);
  sl.__set_installTime(1700000000000);
  sl.__set_deviceModel("Phone");
  sl.__set_osVersion("Android 13");
  EXPECT_EQ(FieldIds(StructBytes(sl)), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // The same nine values go into Kelto's struct, so the differing id lists come from the two
  // definitions alone. They agree on 1 and 2 and then part: the third field written is 3 in SL and
  // 4 in Kelto.
  backend::kelto::SessionProperties kelto;
  kelto.__set_os(sl.os);
  kelto.__set_idfa(sl.idfa);
  kelto.__set_sdkVersion(sl.sdkVersion);
  kelto.__set_appVersion(sl.appVersion);
  kelto.__set_bundleID(sl.bundleID);
  kelto.__set_build(sl.build);
  kelto.__set_installTime(sl.installTime);
  kelto.__set_deviceModel(sl.deviceModel);
  kelto.__set_osVersion(sl.osVersion);
  EXPECT_EQ(FieldIds(StructBytes(kelto)), (std::vector<int>{1, 2, 4, 5, 8, 9, 10, 11, 12}));
}

TEST(SlWire, AnI64UnderTheKeltoServerTimeIdIsSkipped) {
  Wire wire;
  // Written field by field, because SL's own writer would not put an i64 under id 7.
  wire.Reply(Written([](TProtocol& p) {
    p.writeMessageBegin("login", T_REPLY, 1);
    p.writeStructBegin("login_result");
    p.writeFieldBegin("success", T_STRUCT, 0);
    p.writeStructBegin("LoginResponse");
    p.writeFieldBegin("sessionID", T_STRING, 1);
    p.writeString("sl-session");
    p.writeFieldEnd();
    p.writeFieldBegin("serverTime", T_I64, 7);  // Kelto's id of serverTime; SL's 7 is the i32 batchSize
    p.writeI64(1700000000000);
    p.writeFieldEnd();
    p.writeFieldStop();
    p.writeStructEnd();
    p.writeFieldEnd();
    p.writeFieldStop();
    p.writeStructEnd();
    p.writeMessageEnd();
  }));

  auto outcome = wire.client().login({});

  ASSERT_TRUE(outcome.ok()) << outcome.error()->ToString();
  EXPECT_EQ(outcome.value().sessionID, "sl-session");
  // The reader compares the type as well as the id. On a mismatch it skips all eight bytes; taking
  // only four of them as an i32 would leave the rest to be misread as the next field.
  EXPECT_FALSE(outcome.value().__isset.batchSize);
  EXPECT_FALSE(outcome.value().__isset.serverTime);
  EXPECT_EQ(outcome.value().serverTime, 0);
}

TEST(SlWire, TokenBalanceKeepsAContractNumberThatNamesNoValue) {
  TokenBalance balance;
  balance.__set_ct(5);
  balance.__set_nftID("77");
  balance.__set_tokens("1250");
  Service::getTokenBalanceResult result;
  result.success = balance;
  result.__isset.success = true;
  Wire wire;
  wire.Reply(ReplyOf("getTokenBalance", result));

  auto outcome = wire.client().getTokenBalance("s", "0xabc", "77");

  ASSERT_TRUE(outcome.ok());
  // The number survives reading although no enumerator has it, and the text falls back to the
  // digits. With a known value, as below, the name is printed instead.
  EXPECT_EQ(outcome.value().ct, 5);
  EXPECT_EQ(ToString(outcome.value()), "TokenBalance(Ct: 5, NftID: 77, Tokens: 1250)");
  balance.__set_ct(ContractType::JOQ);
  EXPECT_EQ(ToString(balance), "TokenBalance(Ct: JOQ, NftID: 77, Tokens: 1250)");
}

TEST(SlWire, ErrorAndMissingResultTexts) {
  ServiceError error;
  error.__set_code(ErrorCode::InvalidSession);
  error.__set_msg("expired");
  EXPECT_EQ(ToString(error), "ServiceError(Code: InvalidSession, Msg: expired)");
  RewardingWindow window;
  window.__set_nftID("3");
  window.__set_secs(0);
  EXPECT_EQ(ToString(window), "RewardingWindow(NftID: 3, Secs: 0)");

  struct Case {
    const char* text;
    std::function<std::string(Service::Client&)> call;
  };
  // Turns a call that unexpectedly succeeds into an empty text, so it fails the comparison instead
  // of dereferencing a null error.
  auto message = [](const auto& outcome) { return outcome.error() ? outcome.error()->message() : std::string(); };
  std::vector<Case> cases = {
      {"login failed: unknown result", [&](Service::Client& c) { return message(c.login({})); }},
      {"trackEvents failed: unknown result", [&](Service::Client& c) { return message(c.trackEvents("s", {})); }},
      {"getTokenBalance failed: unknown result",
       [&](Service::Client& c) { return message(c.getTokenBalance("s", "w", "n")); }},
      {"getRewardingWindow failed: unknown result",
       [&](Service::Client& c) { return message(c.getRewardingWindow("s", "n")); }},
  };
  for (const auto& c : cases) {
    Wire wire;
    // A valid reply header followed by a lone stop byte: the result struct is readable but holds
    // neither a value nor an error.
    wire.Reply(Hex("80 01 00 02 00 00 00 01 78 00 00 00 01 00"));
    EXPECT_EQ(c.call(wire.client()), c.text);
  }
}

TEST(SlWire, TokenBalanceArgumentsCarryTheirThreeTexts) {
  // No reply is laid on the wire, so the outcome of the call is discarded; only the bytes it sent
  // are of interest.
  Wire wire;
  (void)wire.client().getTokenBalance("sess", "0xw", "9");
  auto request = wire.TakeRequest();
  EXPECT_EQ(request.substr(0, 4), Hex("80 01 00 01"));
  // The arguments start at byte 27: 12 bytes for the version word, name length and sequence
  // number, and 15 for the name "getTokenBalance". Each argument is type 0b, a two-byte id, a
  // four-byte length and the text, and a stop byte ends the struct.
  EXPECT_EQ(request.substr(12 + 15), Hex("0b 00 01 00 00 00 04") + "sess" + Hex("0b 00 02 00 00 00 03") + "0xw" +
                                         Hex("0b 00 03 00 00 00 01") + "9" + Hex("00"));
}

}  // namespace
