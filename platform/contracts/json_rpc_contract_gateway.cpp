/*
 * Turns one contract call into JSON-RPC exchanges and hands back the decoded text or a failure
 * text. Call first settles everything local (chain name, ABI, arguments, call data), then has
 * CheckChain confirm the node's chain id, then sends eth_call and decodes the result. Both
 * exchanges go through Post, which gives either a JSON result or a failure text that is passed up
 * unchanged. Calls from several threads share the curl handle pool and the record of nodes already
 * checked, the latter under a mutex.
 */
#include <curl/curl.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/curl_https.h"
#include "engine/invariant.h"
#include "engine/web_request.h"
#include "platform/contracts/abi.h"
#include "platform/contracts/contract_gateway.h"

namespace standin::contracts {
namespace {

constexpr std::size_t kMaxAnswerBytes = 4u * 1024u * 1024u;

// The chain ids of the chain and network names the gateway knows.
std::optional<std::uint64_t> ChainId(const std::string& chain, const std::string& network) {
  static const std::map<std::pair<std::string, std::string>, std::uint64_t> kChains{
      {{"polygon", "mainnet"}, 137},
  };
  auto it = kChains.find({chain, network});
  if (it == kChains.end()) return std::nullopt;
  return it->second;
}

// The `result` of one JSON-RPC exchange, or the failure text.
struct RpcAnswer {
  // Empty on failure, and then `failure` holds the text; callers test this field, not the text.
  std::optional<nlohmann::json> result;
  std::string failure;
};

RpcAnswer Post(engine::CurlHandlePool& pool, const std::string& rpc, const nlohmann::json& request, int timeoutMs) {
  auto settings = engine::ProcessWebSettings::Get();
  engine::CurlHttps https(settings->routes, settings->extraCaFile);
  if (!https.CaError().empty()) return {std::nullopt, "RPC Error: " + https.CaError()};
  // libcurl keeps only the pointers to this text and to the header list, so both must outlive
  // curl_easy_perform.
  std::string payload = request.dump();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  engine::CurlBody body;
  body.limit = kMaxAnswerBytes;
  char errors[CURL_ERROR_SIZE] = {0};
  CURLcode code = CURLE_FAILED_INIT;
  long status = 0;
  {
    engine::PooledCurl handle(pool, https);
    CURL* easy = handle.get();
    if (!easy) {
      curl_slist_free_all(headers);
      return {std::nullopt, "RPC Error: libcurl could not start"};
    }
    https.Apply(easy, rpc, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
    body.Apply(easy);
    code = curl_easy_perform(easy);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  }
  curl_slist_free_all(headers);
  if (code == CURLE_OPERATION_TIMEDOUT) return {std::nullopt, "Timeout: the node did not answer in time"};
  if (code != CURLE_OK) {
    // A body that stops the transfer at the limit surfaces as a curl error, so the flag is looked
    // at first to give the more exact reason.
    if (body.tooLarge) return {std::nullopt, "Invalid answer: the answer is longer than the limit"};
    return {std::nullopt, std::string("RPC Error: ") + (errors[0] ? errors : curl_easy_strerror(code))};
  }
  // Checked before the body is parsed, so a JSON error sent with status 500 is reported as "RPC
  // Error: HTTP status 500" and its own message is dropped.
  if (status >= 400) {
    return {std::nullopt, "RPC Error: HTTP status " + engine::invariant::ToString(static_cast<std::int64_t>(status))};
  }
  auto answer = nlohmann::json::parse(body.text, nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) return {std::nullopt, "Invalid answer: the answer is not JSON"};
  // A null error counts as none. {"error":{"message":"out of gas"}} gives "RPC Error: out of gas";
  // an error without a text message is given as its whole JSON.
  if (answer.contains("error") && !answer["error"].is_null()) {
    const auto& error = answer["error"];
    std::string message = error.is_object() && error.contains("message") && error["message"].is_string()
                              ? error["message"].get<std::string>()
                              : error.dump();
    return {std::nullopt, "RPC Error: " + message};
  }
  if (!answer.contains("result") || answer["result"].is_null()) {
    return {std::nullopt, "Invalid answer: the answer holds no result"};
  }
  return {answer["result"], {}};
}

nlohmann::json Request(const char* method, nlohmann::json params) {
  return {{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", std::move(params)}};
}

// A hex quantity of up to 16 digits, read unsigned: every one of them is a number of its own.
std::optional<std::uint64_t> ParseQuantity(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  auto text = value.get<std::string>();
  // One to 16 digits after "0x" fit 64 bits, so the sum below cannot overflow. "0x89" gives 8 * 16
  // + 9 = 137.
  if (!text.starts_with("0x") || text.size() < 3 || text.size() > 18) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : text.substr(2)) {
    int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                            : -1;
    if (digit < 0) return std::nullopt;
    number = number * 16 + digit;
  }
  return number;
}

engine::Result<std::vector<std::string>> ParseArgs(const std::string& args) {
  auto json = nlohmann::json::parse(args, nullptr, false);
  if (json.is_discarded()) return engine::Error{"the arguments are not JSON"};
  std::vector<std::string> list;
  // The JSON text of an empty text means no arguments, just as [] does; a text of no characters at
  // all is not JSON and is refused above.
  if (json.is_string() && json.get<std::string>().empty()) return list;
  if (!json.is_array()) return engine::Error{"the arguments are no JSON list"};
  for (const auto& arg : json) {
    if (!arg.is_string()) return engine::Error{"an argument is no text"};
    list.push_back(arg.get<std::string>());
  }
  return list;
}

class JsonRpcContractGateway : public IContractGateway {
 public:
  explicit JsonRpcContractGateway(int timeoutMs) : timeoutMs_(timeoutMs) {}

  std::string Call(const std::string& chain, const std::string& network, const std::string& contract,
                   const std::string& abi, const std::string& method, const std::string& args,
                   const std::string& rpc) override {
    auto chainId = ChainId(chain, network);
    if (!chainId) return "Invalid request: the gateway knows no chain " + chain + "/" + network;
    auto function = FindFunction(abi, method);
    if (!function) return "Invalid request: " + function.error();
    auto list = ParseArgs(args);
    if (!list) return "Invalid request: " + list.error();
    auto data = EncodeCall(*function, *list);
    if (!data) return "Invalid request: " + data.error();
    // The contract address has its meaning only on the expected chain, so the node's chain is
    // settled before the call is sent. On a first call both exchanges get the full time-out, so
    // the default 10000 ms may add up to about 20 seconds.
    if (auto failure = CheckChain(rpc, *chainId); !failure.empty()) return failure;
    // The first parameter becomes a JSON object because both its entries are pairs that begin with
    // a text; "latest" asks for the state at the newest block.
    auto answer = Post(pool_, rpc, Request("eth_call", {{{"to", contract}, {"data", *data}}, "latest"}), timeoutMs_);
    if (!answer.result) return answer.failure;
    if (!answer.result->is_string()) return "Invalid answer: the call's result is no hex text";
    auto decoded = DecodeOutput(*function, answer.result->get<std::string>());
    if (!decoded) return "Invalid answer: " + decoded.error();
    return *decoded;
  }

 private:
  // Empty when the node at `rpc` is on chain `expected`; asked once per node.
  std::string CheckChain(const std::string& rpc, std::uint64_t expected) {
    {
      // The lock covers only the lookup, not the request below, so a slow node does not hold up
      // calls to others. Two threads may both ask a new node; the second insert then changes
      // nothing.
      std::lock_guard lock(mutex_);
      if (checked_.contains(rpc)) return {};
    }
    auto answer = Post(pool_, rpc, Request("eth_chainId", nlohmann::json::array()), timeoutMs_);
    if (!answer.result) return answer.failure;
    auto id = ParseQuantity(*answer.result);
    if (!id) return "Invalid answer: the chain id is no hex quantity";
    if (*id != expected) {
      return "RPC Error: the node is on chain " + engine::invariant::ToString(*id) + ", not " +
             engine::invariant::ToString(expected);
    }
    // Only a matching node is remembered; after a failure or a mismatch the next call asks again.
    std::lock_guard lock(mutex_);
    checked_.insert({rpc, true});
    return {};
  }

  int timeoutMs_;
  engine::CurlHandlePool pool_;
  std::mutex mutex_;
  // Keys are the `rpc` texts exactly as given; presence alone counts, the bool is not read.
  // Guarded by mutex_.
  std::map<std::string, bool> checked_;
};

}  // namespace

std::shared_ptr<IContractGateway> MakeJsonRpcContractGateway(int timeoutMs) {
  return std::make_shared<JsonRpcContractGateway>(timeoutMs);
}

std::shared_ptr<IContractGateway> MakeDefaultContractGateway() { return MakeJsonRpcContractGateway(); }

}  // namespace standin::contracts
