/*
 * Runs the JSON-RPC contract gateway against a real HTTPS server on the loopback address. The
 * fixture makes a certificate, starts the server, and points the process-wide web settings at it,
 * so the gateway's ordinary requests for the test host arrive there. A test scripts the chain id
 * and the reply, calls the gateway, and checks the returned text along with the recorded requests.
 * Failures come back as text too, told apart by their opening words.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/web_request.h"
#include "platform/contracts/contract_gateway.h"
#include "services/certificate.h"
#include "services/https_server.h"
#include "tests/support/test_world.h"

namespace {

using services::HttpReply;
using services::HttpRequest;

constexpr const char* kRpc = "https://rpc.node.test/";
constexpr const char* kContract = "0x87cdc2b1dc4ef021e5a7ad25ffa28d1a28e8c912";
constexpr const char* kAbi = R"([
  {"type":"function","name":"tokenURI","inputs":[{"name":"id","type":"uint256"}],"outputs":[{"name":"","type":"string"}]},
  {"type":"function","name":"gameplayLock","inputs":[],"outputs":[{"name":"","type":"uint32"}]}
])";

std::string Word(const std::string& hex) { return std::string(64 - hex.size(), '0') + hex; }

HttpReply Json(const std::string& body, int status = 200) {
  HttpReply reply;
  reply.status = status;
  reply.body = body;
  reply.contentType = "application/json";
  return reply;
}

// Wraps a hex result in the envelope of a successful JSON-RPC answer.
std::string Result(const std::string& result) {
  return nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", result}}.dump();
}

// A JSON-RPC node on a loopback port that answers `eth_chainId` with its chain and `eth_call` with the
// scripted reply.
class GatewayTest : public testing::Test {
 protected:
  // The order matters: the certificate file must exist before the web settings name it as an extra
  // authority, and the server must be running before its port can go into the route. Port 0 lets
  // the system choose a free port, so parallel runs don't collide.
  GatewayTest() {
    auto certificate = services::Certificate::Make({"rpc.node.test"});
    auto server = services::HttpsServer::Start({*certificate, dir.File("ca.pem"), 0, "127.0.0.1"});
    EXPECT_TRUE(server.ok()) << server.error();
    server_ = std::move(*server);
    server_->RouteHosts({"rpc.node.test"}, [this](const HttpRequest& request) {
      // With exceptions turned off, a malformed body gives a discarded value, which is recorded
      // below instead of throwing inside the handler.
      auto body = nlohmann::json::parse(request.body, nullptr, false);
      std::lock_guard lock(mutex_);
      // The chain id question is answered without being recorded, so calls_ counts the remaining
      // requests, such as eth_call.
      if (!body.is_discarded() && body.value("method", "") == "eth_chainId") return Json(Result(chainId_));
      calls_.push_back(body);
      return reply_;
    });
    auto web = std::make_shared<engine::WebSettings>();
    web->extraCaFile = dir.File("ca.pem");
    web->routes.push_back({"rpc.node.test", 443, "127.0.0.1", server_->Port()});
    engine::ProcessWebSettings::Set(web);
  }
  ~GatewayTest() override {
    // Waiting handlers are released before the server is stopped; otherwise the handler of the
    // timeout test could sit out its 30 seconds during teardown.
    server_->ReleaseWaiters();
    server_->Stop();
    // The web settings belong to the process, so they are reset lest a later test be routed to a
    // server that has gone.
    engine::ProcessWebSettings::Reset();
  }

  void Answer(HttpReply reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  void Chain(std::string id) {
    std::lock_guard lock(mutex_);
    chainId_ = std::move(id);
  }
  // Makes a new gateway for each call, so no state of a gateway object passes between calls. The
  // network and contract are fixed; a test needing another network calls the gateway directly.
  std::string Call(const std::string& method, const std::string& args, int timeoutMs = 10000) {
    return standin::contracts::MakeJsonRpcContractGateway(timeoutMs)->Call("polygon", "mainnet", kContract, kAbi,
                                                                           method, args, kRpc);
  }

  testing_support::TempDir dir;
  std::unique_ptr<services::HttpsServer> server_;
  // Guards chainId_, reply_ and calls_, which the server's handler uses while the test scripts
  // them.
  std::mutex mutex_;
  // 0x89 is 137, the chain id expected for polygon mainnet.
  std::string chainId_ = "0x89";
  HttpReply reply_;
  std::vector<nlohmann::json> calls_;
};

TEST_F(GatewayTest, CallsTheContractWithTheEncodedArgumentsAndDecodesTheAnswer) {
  // The answer is an ABI string: offset 0x20, length 3, then 616263, which is "abc", padded with
  // 58 zeros to fill the word.
  Answer(Json(Result("0x" + Word("20") + Word("3") + "616263" + std::string(58, '0'))));
  EXPECT_EQ(Call("tokenURI", R"(["7"])"), "abc");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0]["method"], "eth_call");
  EXPECT_EQ(calls_[0]["params"][0]["to"], kContract);
  // The data is the selector of tokenURI(uint256) followed by the JSON argument "7" as one word.
  EXPECT_EQ(calls_[0]["params"][0]["data"], "0xc87b56dd" + Word("7"));
  EXPECT_EQ(calls_[0]["params"][1], "latest");
  // The empty text stands for no arguments.
  Answer(Json(Result("0x" + Word("e10"))));
  EXPECT_EQ(Call("gameplayLock", "\"\""), "3600");
}

struct FailureCase {
  const char* name;
  HttpReply reply;
  std::string chainId;
  std::string args;
  // The error word the answer starts with.
  std::string expected;
};

// Combines the server fixture with a parameter, so each failure row gets a fresh server and fresh
// settings.
class GatewayFailure : public GatewayTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(GatewayFailure, IsAnErrorTextWithItsWord) {
  Answer(GetParam().reply);
  Chain(GetParam().chainId);
  auto text = Call("tokenURI", GetParam().args);
  // Compares just the start, so the detail after the error word may change without breaking the
  // rows that don't spell it out.
  EXPECT_TRUE(text.starts_with(GetParam().expected)) << text;
}

// A valid "abc" answer, used where the chain or the arguments must be the sole cause of failure.
const std::string kGood = Result("0x" + Word("20") + Word("3") + "616263" + std::string(58, '0'));

// The chain rows probe the width of the number. 0x8000000000000089 is 2^63 + 137 and must print as
// unsigned. 0x10000000000000089 has 17 digits and its low 64 bits are 137, so a parser that
// dropped the overflow would take it for the right chain; it has to be refused as unreadable. In
// OffsetOutOfRange, 0x400 points to byte 1024 of a 64-byte answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, GatewayFailure,
    testing::Values(
        FailureCase{"NotJson", Json("<html>busy</html>"), "0x89", R"(["1"])", "Invalid answer:"},
        FailureCase{"NoResult", Json(R"({"jsonrpc":"2.0","id":1})"), "0x89", R"(["1"])", "Invalid answer:"},
        FailureCase{"RpcError", Json(R"({"jsonrpc":"2.0","id":1,"error":{"code":-32005,"message":"limit exceeded"}})"),
                    "0x89", R"(["1"])", "RPC Error: limit exceeded"},
        FailureCase{
            "Revert",
            Json(R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"execution reverted: no such token"}})"),
            "0x89", R"(["1"])", "RPC Error: execution reverted"},
        FailureCase{"ShortHex", Json(Result("0x" + Word("20") + "00")), "0x89", R"(["1"])", "Invalid answer:"},
        FailureCase{"OffsetOutOfRange", Json(Result("0x" + Word("400") + Word("3"))), "0x89", R"(["1"])",
                    "Invalid answer:"},
        FailureCase{"HttpStatus", Json("", 502), "0x89", R"(["1"])", "RPC Error: HTTP status 502"},
        FailureCase{"OtherChain", Json(kGood), "0x1", R"(["1"])", "RPC Error: the node is on chain 1, not 137"},
        FailureCase{"SixteenDigitChain", Json(kGood), "0xffffffffffffffff", R"(["1"])",
                    "RPC Error: the node is on chain 18446744073709551615, not 137"},
        FailureCase{"ChainAboveInt64", Json(kGood), "0x8000000000000089", R"(["1"])",
                    "RPC Error: the node is on chain 9223372036854775945, not 137"},
        FailureCase{"SeventeenDigitChain", Json(kGood), "0x10000000000000089", R"(["1"])",
                    "Invalid answer: the chain id is no hex quantity"},
        FailureCase{"BadArguments", Json(kGood), "0x89", R"({"id":1})", "Invalid request:"},
        FailureCase{"WrongArgumentCount", Json(kGood), "0x89", R"(["1","2"])", "Invalid request:"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sixteen digits still fit 64 bits, and the comparison is by value, not by text.
TEST_F(GatewayTest, AChainIdWithLeadingZerosIsTheSameChain) {
  Chain("0x0000000000000089");
  Answer(Json(kGood));
  EXPECT_EQ(Call("tokenURI", R"(["1"])"), "abc");
}

TEST_F(GatewayTest, ANodeThatDoesNotAnswerInTimeIsATimeout) {
  auto silent = [this](const HttpRequest&) {
    // Blocks until the fixture's destructor releases it, or for 30 seconds at most. That is far
    // beyond the 300 ms the gateway is given below, so the gateway has to give up first.
    server_->WaitForRelease(std::chrono::seconds(30));
    return Json(kGood);
  };
  // Routes the same host again, after which even the first request goes unanswered, whatever its
  // method.
  server_->RouteHosts({"rpc.node.test"}, silent);
  auto text = Call("tokenURI", R"(["1"])", 300);
  EXPECT_TRUE(text.starts_with("Timeout:")) << text;
}

TEST_F(GatewayTest, AnUnknownChainOrMethodIsARequestThatCannotBeMade) {
  auto gateway = standin::contracts::MakeJsonRpcContractGateway();
  EXPECT_TRUE(gateway->Call("polygon", "testnet", kContract, kAbi, "tokenURI", R"(["1"])", kRpc)
                  .starts_with("Invalid request:"));
  EXPECT_TRUE(Call("mint", R"(["1"])").starts_with("Invalid request:"));
  // Both requests were refused before any contract call reached the node.
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
