/*
 * Checks the Kelto client and its types down to the bytes, over a wire held in memory. A test that
 * needs an answer puts the reply on the wire, makes the call, and then looks at the outcome or
 * takes the request the client wrote and compares it as hex. Some replies are written field by
 * field, to see how reading copes with unknown fields, wrong types, repeated keys and broken
 * headers. Other tests cover text forms, equality and hashes, which depend on whether a field is
 * set as well as on its value, and the endpoint addresses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "backend/kelto/kelto_client.h"
#include "tests/backend/wire_support.h"

namespace {

using namespace backend::kelto;
using apache::thrift::TApplicationException;
using apache::thrift::protocol::T_BOOL;
using apache::thrift::protocol::T_EXCEPTION;
using apache::thrift::protocol::T_I64;
using apache::thrift::protocol::T_REPLY;
using apache::thrift::protocol::T_STRING;
using apache::thrift::protocol::T_STRUCT;
using apache::thrift::protocol::TProtocol;
using backend::runtime::CallError;
using wire_support::Hex;
using wire_support::ReplyOf;
using wire_support::ToHex;
using wire_support::Written;

using Wire = wire_support::MemoryWire<Kelto::Client>;

// The generated argument and result classes declare `__set_` members without defining them; their
// fields are set by hand.
std::string LoginReply(const LoginResponse& response, int32_t seqid = 1) {
  Kelto::loginResult result;
  result.success = response;
  // Assigning success does not mark it as present; without the flag the result would be written as
  // a bare stop byte.
  result.__isset.success = true;
  return ReplyOf("login", result, seqid);
}

TEST(KeltoWire, LoginRequestIsWrittenWithTheStrictHeaderAndSequenceIdOne) {
  Wire wire;
  LoginRequest request;
  request.__set_apiKey("key");
  request.__set_plixUserID("u1");
  SessionProperties properties;
  properties.__set_os(OS::Android);
  properties.__set_build(7);
  request.__set_properties(properties);
  // The reply has to be there before the call, because login reads its answer right after sending.
  wire.Reply(LoginReply({}));

  auto outcome = wire.client().login(request);

  ASSERT_TRUE(outcome.ok()) << outcome.error()->ToString();
  // A field is a type byte, a two-byte id and the value: 0b 00 01 00 00 00 03 6b 65 79 is string
  // field 1 with the three bytes "key". Type 08 is an i32 and 0c a struct. The three closing 00
  // bytes end the properties, the request and the argument struct.
  EXPECT_EQ(ToHex(wire.TakeRequest()), ToHex(Hex(R"(
      80 01 00 01  00 00 00 05 6c 6f 67 69 6e  00 00 00 01
      0c 00 01
        0b 00 01 00 00 00 03 6b 65 79
        0b 00 02 00 00 00 02 75 31
        0c 00 05
          08 00 01 00 00 00 01
          08 00 09 00 00 00 07
        00
      00
      00)")));
  EXPECT_EQ(wire.client().SequenceId(), 1);
}

TEST(KeltoWire, SequenceIdsCountUpAndAreNotRewoundAfterAFailedCall) {
  Wire wire;
  wire.Reply("");  // no answer at all: the read fails
  // This call fails while reading, after its request has gone out, so it has used up sequence id
  // 1.
  EXPECT_FALSE(wire.client().isConsentNeeded().ok());
  Kelto::isConsentNeededResult result;
  result.success = true;
  result.__isset.success = true;
  wire.Reply(ReplyOf("isConsentNeeded", result));
  // Throws away the first call's request, so that the comparison below sees the second one alone.
  wire.TakeRequest();

  // In the expected header 0f is 15, the length of "isConsentNeeded", and the last 00 ends the
  // empty argument struct.
  auto outcome = wire.client().isConsentNeeded();

  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome.value());
  // Header of the second call: sequence id 2.
  EXPECT_EQ(ToHex(wire.TakeRequest()),
            ToHex(Hex("80 01 00 01 00 00 00 0f") + "isConsentNeeded" + Hex("00 00 00 02 00")));
}

TEST(KeltoWire, ArgumentStructsAsWritten) {
  struct Case {
    const char* name;
    std::function<void(Kelto::Client&)> call;
    std::string expectedArgs;  // the bytes after the message header
  };
  // The outcomes are dropped with (void): no reply is on the wire, and the test looks only at what
  // was sent.
  std::vector<Case> cases = {
      {"isConsentNeeded arguments are the stop byte alone", [](Kelto::Client& c) { (void)c.isConsentNeeded(); },
       Hex("00")},
      {"an empty batch is a list header of structs with count 0",
       [](Kelto::Client& c) { (void)c.trackEvents("s", {}); },
       Hex("0b 00 01 00 00 00 01 73  0f 00 02 0c 00 00 00 00  00")},
      {"a login request without an auth token leaves field 3 out",
       [](Kelto::Client& c) {
         // Fields that were not set are not written, so the ids go straight from 1 to 4.
         LoginRequest request;
         request.__set_apiKey("k");
         request.__set_deviceToken("d");
         (void)c.login(request);
       },
       Hex("0c 00 01  0b 00 01 00 00 00 01 6b  0b 00 04 00 00 00 01 64  00  00")},
      {"data access input keeps both contact fields",
       [](Kelto::Client& c) {
         DataAccessInput input;
         input.__set_email("e");
         // Setting a field to empty text still marks it as set, so phone goes out as field 2 with
         // length 0.
         input.__set_phone("");
         (void)c.dataRemovalRequest("s", input);
       },
       Hex("0b 00 01 00 00 00 01 73  0c 00 02  0b 00 01 00 00 00 01 65  0b 00 02 00 00 00 00  00  00")},
  };
  for (const auto& c : cases) {
    Wire wire;
    c.call(wire.client());
    auto request = wire.TakeRequest();
    // Header: version word (4), name length (4), name, sequence id (4).
    auto nameLength = static_cast<unsigned char>(request[7]);
    // request[7] is the low byte of the big-endian name length, enough for names under 256 bytes.
    // For isConsentNeeded it is 15, so the arguments start at offset 12 + 15 = 27.
    EXPECT_EQ(ToHex(request.substr(12 + nameLength)), ToHex(c.expectedArgs)) << c.name;
  }
}

TEST(KeltoWire, UnknownAndMistypedFieldsAreSkippedOnRead) {
  Wire wire;
  // Written by hand because the generated types cannot produce unknown ids or a field of the wrong
  // type.
  wire.Reply(Written([](TProtocol& p) {
    p.writeMessageBegin("login", T_REPLY, 1);
    p.writeStructBegin("login_result");
    p.writeFieldBegin("unknown", T_STRING, 5);  // unknown result field
    p.writeString("ignored");
    p.writeFieldEnd();
    // Field 0 is where Thrift puts a method's return value; declared errors take ids from 1 up.
    p.writeFieldBegin("success", T_STRUCT, 0);
    p.writeStructBegin("LoginResponse");
    p.writeFieldBegin("sessionID", T_STRING, 1);
    p.writeString("session-1");
    p.writeFieldEnd();
    p.writeFieldBegin("future", T_STRUCT, 20);  // unknown id 20, a whole struct to skip
    p.writeStructBegin("Future");
    p.writeFieldBegin("x", T_I64, 1);
    p.writeI64(5);
    p.writeFieldEnd();
    p.writeFieldStop();
    p.writeStructEnd();
    p.writeFieldEnd();
    // A known field after the skipped struct: it reads correctly only if the skip consumed the
    // nested field and the inner stop byte too.
    p.writeFieldBegin("serverTime", T_I64, 7);
    p.writeI64(1700000000000);
    p.writeFieldEnd();
    // The skip must go by the type on the wire, eight bytes here. Reading it as the declared i32
    // would leave four bytes behind and spoil debugPanel, which follows.
    p.writeFieldBegin("batchSize", T_I64, 8);  // declared i32
    p.writeI64(50);
    p.writeFieldEnd();
    p.writeFieldBegin("debugPanel", T_BOOL, 9);
    p.writeBool(true);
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
  const auto& response = outcome.value();
  EXPECT_EQ(response.sessionID, "session-1");
  EXPECT_EQ(response.serverTime, 1700000000000);
  EXPECT_TRUE(response.debugPanel);
  // The mistyped field counts as absent and keeps its default; the 50 is not converted.
  EXPECT_FALSE(response.__isset.batchSize);
  EXPECT_EQ(response.batchSize, 0);
  // The text form lists set fields only, which is why BatchSize is missing from it.
  EXPECT_EQ(ToString(response), "LoginResponse(SessionID: session-1, ServerTime: 1700000000000, DebugPanel: True)");
}

TEST(KeltoWire, ConfigMapsKeepTheOrderTheyArriveIn) {
  LoginResponse response;
  Config config;
  // The order is neither alphabetical nor its reverse, so a sorted map would be noticed.
  for (const char* context : {"zeta", "alpha", "mid"}) {
    MLConfig ml;
    // The key's length serves as the value and ties each entry to its key: zeta gives 4, alpha 5
    // and mid 3.
    ml.__set_stdDevLevelDuration(static_cast<int32_t>(std::string(context).size()));
    config.mlConfig[context] = ml;
  }
  // Filling the map directly does not mark it as set, unlike a __set_ call, and an unmarked map
  // would not be written.
  config.__isset.mlConfig = true;
  response.__set_config(config);
  Wire wire;
  wire.Reply(LoginReply(response));

  auto outcome = wire.client().login({});

  ASSERT_TRUE(outcome.ok());
  const auto& ml = outcome.value().config.mlConfig;
  std::vector<std::string> keys;
  for (const auto& [key, value] : ml) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(ml.front().second.stdDevLevelDuration, 4);
  EXPECT_FALSE(outcome.value().config.__isset.advertisementConfig);
}

TEST(KeltoWire, EventDataIsWrittenInInsertionOrder) {
  AnalyticsEvent event;
  TextMap data;
  data["level"] = "3";
  data["case"] = "theft";
  data["level"] = "4";  // a repeated key keeps its first place
  event.__set_data(data);
  // The map is field 3 (0d 00 03) with string keys and values (0b 0b) and a count of 2, as "level"
  // was assigned twice but is held once, with 34, the character 4. The event is written alone, so
  // there is no message header.
  EXPECT_EQ(ToHex(Written([&](TProtocol& p) { event.write(&p); })), ToHex(Hex(R"(
      0d 00 03 0b 0b 00 00 00 02
        00 00 00 05 6c 65 76 65 6c  00 00 00 01 34
        00 00 00 04 63 61 73 65     00 00 00 05 74 68 65 66 74
      00)")));
}

TEST(KeltoWire, RepeatedErrorParamKeysKeepTheLastValue) {
  Wire wire;
  wire.Reply(Written([](TProtocol& p) {
    p.writeMessageBegin("trackEvents", T_REPLY, 1);
    p.writeStructBegin("trackEvents_result");
    // Field 1 of the result struct is the declared error; the client hands it over through
    // serviceError().
    p.writeFieldBegin("error", T_STRUCT, 1);
    p.writeStructBegin("KeltoError");
    p.writeFieldBegin("code", apache::thrift::protocol::T_I32, 1);
    p.writeI32(2);
    p.writeFieldEnd();
    p.writeFieldBegin("params", apache::thrift::protocol::T_MAP, 3);
    // The count covers the entries on the wire, repeats included: three are read and two remain.
    p.writeMapBegin(T_STRING, T_STRING, 3);
    for (auto [k, v] : {std::pair{"a", "1"}, {"b", "2"}, {"a", "3"}}) {
      p.writeString(k);
      p.writeString(v);
    }
    p.writeMapEnd();
    p.writeFieldEnd();
    p.writeFieldStop();
    p.writeStructEnd();
    p.writeFieldEnd();
    p.writeFieldStop();
    p.writeStructEnd();
    p.writeMessageEnd();
  }));

  auto outcome = wire.client().trackEvents("s", {});

  ASSERT_NE(outcome.serviceError(), nullptr);
  const auto& error = *outcome.serviceError();
  EXPECT_EQ(error.code, ErrorCode::InvalidSession);
  ASSERT_EQ(error.params.size(), 2u);
  // Reading a=1, b=2, a=3 replaces the first value in place, so "a" is still in front and now
  // holds 3.
  EXPECT_EQ(error.params.front().second, "3");
  EXPECT_EQ(error.params.find("b")->second, "2");
}

TEST(KeltoWire, ErrorTexts) {
  auto error = [](int code, const char* msg) {
    KeltoError e;
    e.__set_code(code);
    e.__set_msg(msg);
    return e;
  };
  KeltoError withParams = error(1, "m");
  withParams.__set_params(TextMap{{"k", "v"}});
  KeltoError messageOnly;
  messageOnly.__set_msg("only");

  struct Case {
    KeltoError value;
    std::string text;
  };
  // Unset fields are left out, a code without a name is shown as its number, and a map appears as
  // <map> without its contents.
  for (const auto& c : std::vector<Case>{
           {error(2, "Session expired"), "KeltoError(Code: InvalidSession, Msg: Session expired)"},
           {error(4, "bad key"), "KeltoError(Code: InvalidSDKAPIKey, Msg: bad key)"},
           {error(42, "new code"), "KeltoError(Code: 42, Msg: new code)"},
           {withParams, "KeltoError(Code: UnknownError, Msg: m, Params: <map>)"},
           {messageOnly, "KeltoError(Msg: only)"},
           {KeltoError{}, "KeltoError()"},
       }) {
    EXPECT_EQ(ToString(c.value), c.text);
  }
  EXPECT_EQ(CodeName(ErrorCode::ZebedeeUserBanned), "ZebedeeUserBanned");

  LoginRequest request;
  request.__set_apiKey("k");
  Kelto::loginArgs args;
  args.req = request;
  args.__isset.req = true;
  // The text uses the Thrift struct name login_args, not the C++ class name loginArgs.
  EXPECT_EQ(ToString(args), "login_args(Req: LoginRequest(ApiKey: k))");
  AnalyticsEvent event;
  event.__set_replay_id("r");
  event.__set_isOffline(false);
  // Only the first letter of a field name is raised, so replay_id becomes Replay_id. IsOffline is
  // listed although false, because it was set.
  EXPECT_EQ(ToString(event), "AnalyticsEvent(Replay_id: r, IsOffline: False)");
}

// The methods return outcomes with different value types; copying the error out gives them one
// return type, so the calls fit in one table, and the copy outlives the outcome.
template <class Outcome>
std::optional<CallError> ErrorOf(const Outcome& outcome) {
  if (auto* error = outcome.error()) return *error;
  return std::nullopt;
}

TEST(KeltoWire, AResultWithNeitherValueNorErrorFailsWithMissingResult) {
  struct Case {
    const char* text;
    std::function<std::optional<CallError>(Kelto::Client&)> call;
  };
  std::vector<Case> cases = {
      {"login failed: unknown result", [](Kelto::Client& c) { return ErrorOf(c.login({})); }},
      {"trackEvents failed: unknown result", [](Kelto::Client& c) { return ErrorOf(c.trackEvents("s", {})); }},
      {"isConsentNeeded failed: unknown result", [](Kelto::Client& c) { return ErrorOf(c.isConsentNeeded()); }},
      {"dataDownloadRequest failed: unknown result",
       [](Kelto::Client& c) { return ErrorOf(c.dataDownloadRequest("s", {})); }},
      {"dataRemovalRequest failed: unknown result",
       [](Kelto::Client& c) { return ErrorOf(c.dataRemovalRequest("s", {})); }},
  };
  for (const auto& c : cases) {
    Wire wire;
    // A reply whose result struct holds just the stop byte.
    wire.Reply(Hex("80 01 00 02 00 00 00 01 78 00 00 00 01 00"));
    // The reply names its method "x" (78), yet the error text carries the name of the method that
    // was called.
    auto error = c.call(wire.client());
    ASSERT_TRUE(error.has_value()) << c.text;
    EXPECT_EQ(error->kind(), CallError::Kind::Application);
    EXPECT_EQ(error->type(), TApplicationException::MISSING_RESULT);
    EXPECT_EQ(error->message(), c.text);
    EXPECT_EQ(error->ToString(), std::string("TApplicationException(MissingResult): ") + c.text);
  }
}

TEST(KeltoWire, RepliesAreReadAsTheyCome) {
  Kelto::isConsentNeededResult yes;
  yes.success = true;
  yes.__isset.success = true;
  Kelto::isConsentNeededResult declared;
  KeltoError expired;
  expired.__set_code(ErrorCode::InvalidSession);
  declared.error = expired;
  declared.__isset.error = true;

  // A complete, valid result follows the exception message, so the case fails if the client reads
  // on after the exception.
  auto exceptionThenResult = Written([&](TProtocol& p) {
    p.writeMessageBegin("isConsentNeeded", T_EXCEPTION, 1);
    TApplicationException(TApplicationException::INTERNAL_ERROR, "handler crashed").write(&p);
    p.writeMessageEnd();
    yes.write(&p);
  });
  // The old header form: name length, name, message type, sequence id.
  auto oldHeader = Hex("00 00 00 01 78 02 00 00 00 09") + Written([&](TProtocol& p) { yes.write(&p); });

  struct Case {
    const char* name;
    std::string reply;
    std::string expected;  // "true", a service error's text or an error's text form
  };
  // Neither the reply's name nor its sequence id is compared with the call: 99 is accepted where 1
  // was sent. The bad version word starts with 80 02 instead of 80 01. The shortened reply keeps
  // 20 bytes and so ends inside the message header, whose strict form takes 8 + 15 + 4 = 27 bytes
  // for this name.
  std::vector<Case> cases = {
      {"another sequence id and name", ReplyOf("somethingElse", yes, 99), "true"},
      {"a header without the version word", oldHeader, "true"},
      {"the declared error", ReplyOf("isConsentNeeded", declared), "KeltoError(Code: InvalidSession)"},
      {"an Exception reply, although a result follows", exceptionThenResult,
       "TApplicationException(InternalError): handler crashed"},
      {"a bad version word", Hex("80 02 00 02 00 00 00 00 00 00 00 01 00"),
       "TProtocolException(BadVersion): Bad version identifier"},
      {"a body cut short", ReplyOf("isConsentNeeded", yes).substr(0, 20),
       "TTransportException(EndOfFile): No more data to read."},
  };
  for (const auto& c : cases) {
    Wire wire;
    wire.Reply(c.reply);
    auto outcome = wire.client().isConsentNeeded();
    // error() is dereferenced last, once a value and a service error have been ruled out.
    std::string got = outcome.ok()             ? (outcome.value() ? "true" : "false")
                      : outcome.serviceError() ? ToString(*outcome.serviceError())
                                               : outcome.error()->ToString();
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(KeltoWire, EqualityAndHashArePresenceAware) {
  // Builds a new event at each call, so a and b are equal by content and not as copies of one
  // another.
  auto event = [] {
    AnalyticsEvent e;
    e.__set_name("Level_Start");
    e.__set_timestamp(1700000000000);
    e.__set_data(TextMap{{"level", "1"}});
    e.__set_replay_id("5b0f3c52-5b7e-4c3f-9d0e-0a1b2c3d4e5f");
    e.__set_gameSessionID(9);
    return e;
  };
  auto a = event();
  auto b = event();
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetHashCode(a), GetHashCode(b));

  auto offline = event();
  // False is also what an unset flag holds, so a and offline differ in presence alone.
  offline.__set_isOffline(false);
  EXPECT_NE(a, offline);
  EXPECT_NE(GetHashCode(a), GetHashCode(offline));

  auto moreData = a;
  moreData.data = TextMap{{"level", "1"}, {"extra", "x"}};
  EXPECT_NE(a, moreData);

  // With nothing set, the hash is the starting value 157, whatever the type.
  EXPECT_EQ(GetHashCode(AnalyticsEvent{}), 157);
  EXPECT_EQ(GetHashCode(Kelto::isConsentNeededArgs{}), 157);
  SessionProperties one;
  one.__set_build(5);
  // Each set field multiplies the hash by 397 and adds its own: 157 * 397 + 5 = 62334. Unset
  // fields are passed over without a multiplication, or the empty event above would not stay at
  // 157.
  EXPECT_EQ(GetHashCode(one), 157 * 397 + 5);

  std::unordered_set<AnalyticsEvent, Hash> pending{a, offline};
  // b equals a and has the same hash, so the set refuses it and stays at two entries; offline has
  // its own place.
  EXPECT_FALSE(pending.insert(b).second);
  EXPECT_EQ(pending.size(), 2u);
}

TEST(KeltoWire, EndpointsOfTheTwoEnvironments) {
  EXPECT_EQ(LiveEndpoint("kelto.example.test"), "https://kelto.example.test/rpc");
  // The sandbox is a prefix on the host name, not a different path.
  EXPECT_EQ(SandboxEndpoint("kelto.example.test"), "https://sandbox-kelto.example.test/rpc");
}

}  // namespace
