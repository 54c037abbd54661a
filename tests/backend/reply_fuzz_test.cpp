/*
 * Plays raw reply bytes into the clients of two services over an in-memory wire and sorts each
 * outcome into one of three endings. KeltoCalls and SlCalls build a table in which every call
 * carries two well-formed replies and a reader that performs the call on given bytes. The tests
 * walk that table, first with the intact replies to show that the readers work, then with
 * prefixes, edited copies, noise and forged sizes derived from them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "backend/kelto/kelto_client.h"
#include "backend/sl/sl_client.h"
#include "tests/backend/wire_support.h"

// Every call's reader fed truncated, mutated and random replies: each ends in a value or an error of
// the call, never in a crash, an exception or a hang (this suite runs under the sanitizers).
namespace {

using wire_support::Hex;
using wire_support::ReplyOf;

// ServiceError is an error declared by the service and decoded from the reply; Error is every
// other failure, such as a reply that breaks off or holds no result.
enum class Ending { Value, ServiceError, Error };

struct Call {
  std::string name;
  std::vector<std::string> replies;  // well-formed replies: a value and a declared error
  std::function<Ending(const std::string& reply)> read;
};

// Hides the differing result types of the calls behind one signature, so that all of them fit in
// one table. Client has to be named by the user because it cannot be deduced, while Invoke is. The
// callable is copied into the closure and so outlives this function.
template <class Client, class Invoke>
std::function<Ending(const std::string&)> Reader(Invoke invoke) {
  return [invoke](const std::string& reply) {
    // A new wire for each read keeps bytes left over from one broken reply out of the next.
    wire_support::MemoryWire<Client> wire;
    wire.Reply(reply);
    auto outcome = invoke(wire.client());
    if (outcome.ok()) return Ending::Value;
    return outcome.serviceError() ? Ending::ServiceError : Ending::Error;
  };
}

// Serializes the two results a call can declare, under the call's own message name. The order is
// fixed: index 0 holds the value and index 1 the error, and the tests rely on it.
template <class Result, class Success, class Error>
std::vector<std::string> Replies(const std::string& name, const Success& success, const Error& error) {
  Result withValue;
  withValue.success = success;
  // Assigning the member directly does not mark it as present; without the flag the result would
  // be written as an empty struct.
  withValue.__isset.success = true;
  Result withError;
  withError.error = error;
  withError.__isset.error = true;
  return {ReplyOf(name, withValue), ReplyOf(name, withError)};
}

// Fills the text and the map as well as the code, so that cuts and edits also land inside string
// lengths and map entries. Map is a parameter because each service brings its own map type.
template <class Error, class Map>
Error RichError() {
  Error error;
  error.__set_code(2);
  error.__set_msg("session expired");
  error.__set_params(Map{{"retry", "later"}, {"where", "login"}});
  return error;
}

std::vector<Call> KeltoCalls() {
  using namespace backend::kelto;
  using C = Kelto::Client;
  // The login answer is filled deeply, with maps of structs that hold further maps and structs,
  // which gives the truncation test cut points at many nesting levels.
  LoginResponse login;
  login.__set_sessionID("s");
  login.__set_plixUserID("u");
  login.__set_serverTime(1700000000000);
  login.__set_batchSize(10);
  Config config;
  MLConfig ml;
  ml.__set_stdDevLevelDuration(40);
  ml.__set_featureConstants(::backend::runtime::OrderedMap<std::string, double>{{"a", 1.5}});
  ModelConfig model;
  model.__set_intercept(-1.25);
  model.__set_H1_CompletedLevels(0.5);
  ml.__set_Hardcore(model);
  config.mlConfig["ctx"] = ml;
  AdvertisementConfig ad;
  ad.__set_skipAfterRewarded(true);
  config.advertisementConfig["ctx"] = ad;
  // The maps were filled through operator[], which raises no presence flags, so they are raised by
  // hand before the config is handed to the login answer.
  config.__isset.mlConfig = config.__isset.advertisementConfig = true;
  login.__set_config(config);
  DataAccessResponse data;
  data.__set_ok(true);
  auto error = RichError<KeltoError, TextMap>();
  return {
      {"login", Replies<Kelto::loginResult>("login", login, error), Reader<C>([](C& c) { return c.login({}); })},
      {"trackEvents", Replies<Kelto::trackEventsResult>("trackEvents", true, error),
       Reader<C>([](C& c) { return c.trackEvents("s", {}); })},
      {"isConsentNeeded", Replies<Kelto::isConsentNeededResult>("isConsentNeeded", false, error),
       Reader<C>([](C& c) { return c.isConsentNeeded(); })},
      {"dataDownloadRequest", Replies<Kelto::dataDownloadRequestResult>("dataDownloadRequest", data, error),
       Reader<C>([](C& c) { return c.dataDownloadRequest("s", {}); })},
      {"dataRemovalRequest", Replies<Kelto::dataRemovalRequestResult>("dataRemovalRequest", data, error),
       Reader<C>([](C& c) { return c.dataRemovalRequest("s", {}); })},
  };
}

// The labels "sl login" and "sl trackEvents" only tell failures apart from the Kelto calls of the
// same name; the message name inside the replies stays "login" or "trackEvents".
std::vector<Call> SlCalls() {
  using namespace backend::sl;
  using C = Service::Client;
  LoginResponse login;
  login.__set_sessionID("s");
  login.__set_slUserID("u");
  login.__set_serverTime(1700000000000);
  TokenBalance balance;
  balance.__set_ct(2);
  balance.__set_nftID("7");
  balance.__set_tokens("100");
  RewardingWindow window;
  window.__set_nftID("7");
  window.__set_secs(60);
  auto error = RichError<ServiceError, TextMap>();
  return {
      {"sl login", Replies<Service::loginResult>("login", login, error), Reader<C>([](C& c) { return c.login({}); })},
      {"sl trackEvents", Replies<Service::trackEventsResult>("trackEvents", true, error),
       Reader<C>([](C& c) { return c.trackEvents("s", {}); })},
      {"getTokenBalance", Replies<Service::getTokenBalanceResult>("getTokenBalance", balance, error),
       Reader<C>([](C& c) { return c.getTokenBalance("s", "w", "7"); })},
      {"getRewardingWindow", Replies<Service::getRewardingWindowResult>("getRewardingWindow", window, error),
       Reader<C>([](C& c) { return c.getRewardingWindow("s", "7"); })},
  };
}

// The temporary list from SlCalls lives until the loop ends, so moving its entries out is fine.
std::vector<Call> AllCalls() {
  auto calls = KeltoCalls();
  for (auto& call : SlCalls()) calls.push_back(std::move(call));
  return calls;
}

TEST(ReplyFuzz, WellFormedRepliesAreRead) {
  for (const auto& call : AllCalls()) {
    EXPECT_EQ(call.read(call.replies[0]), Ending::Value) << call.name;
    EXPECT_EQ(call.read(call.replies[1]), Ending::ServiceError) << call.name;
  }
}

TEST(ReplyFuzz, EveryTruncationIsAnError) {
  for (const auto& call : AllCalls()) {
    for (const auto& reply : call.replies) {
      // The length stops one short of the full reply, so each prefix lacks at least the stop byte
      // that closes the result struct. Length 0 covers an empty reply.
      for (std::size_t length = 0; length < reply.size(); ++length) {
        EXPECT_EQ(call.read(reply.substr(0, length)), Ending::Error) << call.name << " cut at " << length;
      }
    }
  }
}

TEST(ReplyFuzz, MutatedAndRandomRepliesEndCleanly) {
  // The fixed seed makes every run produce the same edits, so a failure can be repeated.
  std::mt19937 random(20240601);
  auto byte = [&] { return static_cast<char>(random() & 0xff); };
  for (const auto& call : AllCalls()) {
    for (int round = 0; round < 1500; ++round) {
      // Even rounds edit the value reply and odd rounds the error reply, 750 times each.
      std::string reply = call.replies[round % 2];
      int edits = 1 + static_cast<int>(random() % 4);
      // Erasing can empty the string, and the check keeps the modulo below from dividing by zero.
      for (int e = 0; e < edits && !reply.empty(); ++e) {
        auto at = random() % reply.size();
        switch (random() % 4) {
          case 0: reply[at] = byte(); break;
          case 1: reply.insert(reply.begin() + static_cast<std::ptrdiff_t>(at), byte()); break;
          case 2: reply.erase(at, 1); break;
          default: reply[at] = static_cast<char>(reply[at] ^ (1 << (random() % 8))); break;
        }
      }
      // The ending is ignored on purpose: a changed letter inside a text still leaves a readable
      // reply, so either kind of ending can be right here.
      call.read(reply);
    }
    for (int round = 0; round < 300; ++round) {
      std::string noise(random() % 80, '\0');
      for (auto& c : noise) c = byte();
      // Half of them behind a valid header, so that the result struct's reader gets the noise.
      if (round % 2) noise = Hex("80 01 00 02 00 00 00 01 78 00 00 00 01") + noise;
      call.read(noise);
    }
  }
}

TEST(ReplyFuzz, HostileSizesAndNestingAreRefused) {
  // A strict binary header: version and reply type 2, a name of length 1 ("x"), then sequence
  // number 1. The result struct starts right behind it.
  auto header = Hex("80 01 00 02 00 00 00 01 78 00 00 00 01");
  // An unknown field of ever deeper structs: its skip stops at the nesting limit.
  std::string deep = header;
  // Each three bytes open a struct (type 0c) as field 0x0014 = 20 of the one before, and nothing
  // ever closes them.
  for (int i = 0; i < 200; ++i) deep += Hex("0c 00 14");
  struct Case {
    const char* name;
    std::string reply;
  };
  // The sizes promise far more than the bytes that follow: 7f ff ff ff announces 2147483647 with
  // at most one byte behind it, and ff ff ff f0 reads as -16. Types are 0b string, 0c struct, 0d
  // map and 0f list. In the last case the first word lacks the version bit, so it stands for a
  // name length in the older header form.
  std::vector<Case> cases = {
      {"a name of 2 GiB", Hex("80 01 00 02 7f ff ff ff 78")},
      {"a negative name length", Hex("80 01 00 02 ff ff ff f0 78")},
      {"an unknown string of 2 GiB", header + Hex("0b 00 14 7f ff ff ff")},
      {"an unknown map of 2^31 entries", header + Hex("0d 00 14 0b 0b 7f ff ff ff")},
      {"an unknown list of 2^30 structs", header + Hex("0f 00 14 0c 40 00 00 00")},
      {"an unknown field of type 99", header + Hex("63 00 14 00")},
      {"200 nested structs", deep},
      {"an old header of 2 GiB", Hex("7f ff ff ff 78")},
  };
  for (const auto& call : AllCalls()) {
    for (const auto& c : cases) EXPECT_EQ(call.read(c.reply), Ending::Error) << call.name << ": " << c.name;
  }
}

}  // namespace
