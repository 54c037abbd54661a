/*
 * Reads the NFT contract through the contract gateway without blocking the main thread. Each
 * public read wraps Read, which has StartCall run the gateway on a worker thread, polls for the
 * answer and passes it to AnyError to decide on another try. The endpoint index, the try count and
 * the settings sit in one ReadState that all reads share and only the main thread may touch;
 * workers get copies. The age check combines two such reads with the clock.
 */
#include "starlume_sdk/nft/starlume_contract_methods.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "engine/clock.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/saturating.h"
#include "platform/contracts/contract_gateway.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/nft/json_member.h"

namespace starlume::nft {
namespace {

using core::SLLogger;

// Atomic because the main thread raises it and the workers lower it. It goes up before the thread
// is made, so a call whose thread has not begun is counted too.
std::atomic<int> g_readsInFlight{0};

// The largest 32-bit unsigned value. The bound also keeps the lock far from overflowing when it is
// turned into milliseconds.
constexpr std::int64_t kMaxGameplayLockSeconds = 4294967295;

// The fail-over state and the settings; main thread.
struct ReadState {
  int rpcIndex = 0;
  // Starts at 1 because the first attempt counts as a try.
  int currentTryCount = 1;
  std::optional<ContractSettings> settings;
};

ReadState& State() {
  static ReadState state;
  return state;
}

// One gateway call on a worker thread.
struct PendingCall {
  // Set after the text is written; the text may be read only once this is true, as the flag is
  // what makes the worker's write visible.
  std::atomic<bool> done{false};
  std::string text;
};

std::shared_ptr<PendingCall> StartCall(const std::string& method, const std::string& args, const std::string& rpc) {
  const auto& settings = StarlumeContractMethods::Settings();
  auto call = std::make_shared<PendingCall>();
  auto gateway = standin::contracts::ContractGateway::Get();
  ++g_readsInFlight;
  // The strings are copied because the settings belong to the main thread and may be replaced
  // meanwhile. The detached thread shares ownership of the call, so it can finish even when the
  // waiting routine is gone.
  std::thread([call, gateway, method, args, rpc, contract = settings.NFT_TOKEN_ADDRESS, abi = settings.NFT_TOKEN_ABI] {
    call->text = gateway->Call(std::string(StarlumeContractMethods::CHAIN),
                               std::string(StarlumeContractMethods::NETWORK), contract, abi, method, args, rpc);
    call->done.store(true);
    --g_readsInFlight;
  }).detach();
  return call;
}

// Builds a JSON array of texts. An index stays a quoted text, not a number: an address and 3
// become ["address","3"].
std::string Args(std::initializer_list<std::string> args) {
  return nlohmann::json(std::vector<std::string>(args)).dump();
}

// One read with the fail-over: tried again on the next endpoint while the answer holds an error word
// and tries are left.
engine::Routine Read(std::string_view method, std::string args, bool logEndpoint, std::shared_ptr<std::string> result) {
  while (true) {
    const auto& rpcs = StarlumeContractMethods::Settings().RPCS;
    // The remainder keeps the index inside the list after UseSettings has put in a shorter one:
    // index 4 with 3 endpoints reads entry 1.
    std::string rpc = rpcs.empty() ? std::string() : rpcs[static_cast<std::size_t>(State().rpcIndex) % rpcs.size()];
    if (logEndpoint) SLLogger::Log("Trying rpc:" + rpc);
    auto call = StartCall(std::string(method), args, rpc);
    auto answered = [call] { return call->done.load(); };
    co_await engine::WaitUntil{answered};
    std::string text = call->text;
    if (method == StarlumeContractMethods::ADDRESS_ASSOCIATIONS_METHOD) {
      // Turns a list such as ["12","15"] into 12,15, the form GetAddressAssociations splits.
      std::erase_if(text, [](char c) { return c == '"' || c == '[' || c == ']'; });
    }
    // AnyError has by now moved to the next endpoint. When the tries are used up it returns false
    // for an error text too, so that text becomes the result and the caller has to check it.
    if (StarlumeContractMethods::AnyError(text)) continue;
    *result = std::move(text);
    co_return;
  }
}

// A missing field becomes an empty text and does not reject the item; only text that is no JSON
// object does.
std::optional<NftItemData> ParseItem(const std::string& text) {
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  auto field = [&](std::string_view name) { return MemberText(json, name); };
  return NftItemData{field("dob"), field("summonCount"), field("lastSummoned"), field("summonedFrom"),
                     field("summoned")};
}

}  // namespace

// The address, the ABI and the endpoints are required and any fault in them fails the load, while
// a bad MaxNftCount only falls back to the default. The ABI is kept as JSON text because the
// gateway call takes it that way.
engine::Result<ContractSettings> ContractSettings::Load() {
  auto json = engine::Resources::LoadJson(AssetPath);
  if (!json) return engine::Error{json.error()};
  const auto& root = *json;
  ContractSettings settings;
  if (!root.is_object() || !root.contains("NftTokenAddress") || !root["NftTokenAddress"].is_string() ||
      !root.contains("NftTokenAbi") || !root["NftTokenAbi"].is_array() || !root.contains("Rpcs") ||
      !root["Rpcs"].is_array()) {
    return engine::Error{"asset " + std::string(AssetPath) + " needs NftTokenAddress, NftTokenAbi and Rpcs"};
  }
  settings.NFT_TOKEN_ADDRESS = root["NftTokenAddress"].get<std::string>();
  settings.NFT_TOKEN_ABI = root["NftTokenAbi"].dump();
  for (const auto& rpc : root["Rpcs"]) {
    if (!rpc.is_string()) return engine::Error{"asset " + std::string(AssetPath) + ": an endpoint is no text"};
    settings.RPCS.push_back(rpc.get<std::string>());
  }
  if (settings.RPCS.empty()) return engine::Error{"asset " + std::string(AssetPath) + " lists no endpoint"};
  if (root.contains("MaxNftCount")) {
    const auto& most = root["MaxNftCount"];
    // Only a JSON integer passes, so 50 is taken while 50.0 and a quoted 50 are not.
    if (most.is_number_integer() && most.get<std::int64_t>() >= 0 &&
        most.get<std::int64_t>() <= std::numeric_limits<int>::max()) {
      settings.MaxNftCount = most.get<int>();
    } else {
      engine::Log::Warning("asset " + std::string(AssetPath) + ": MaxNftCount " + most.dump() +
                           " is no count from 0; the default " + engine::invariant::ToString(settings.MaxNftCount) +
                           " is used");
    }
  }
  return settings;
}

const ContractSettings& StarlumeContractMethods::Settings() {
  auto& state = State();
  if (!state.settings) {
    auto loaded = ContractSettings::Load();
    if (!loaded) {
      engine::Log::Error("[StarlumeSDK] The contract settings cannot be loaded: " + loaded.error());
      // The defaults are stored after a failure as well, so the asset is not loaded and the error
      // not logged again at every read.
      state.settings = ContractSettings{};
    } else {
      state.settings = std::move(*loaded);
    }
  }
  return *state.settings;
}

void StarlumeContractMethods::UseSettings(ContractSettings settings) { State().settings = std::move(settings); }

// Load refuses negative counts, but UseSettings takes any, so the floor of 0 is applied here.
int StarlumeContractMethods::MostNftsPerRefresh() { return std::max(0, Settings().MaxNftCount); }

int StarlumeContractMethods::RPC_INDEX() { return State().rpcIndex; }
int StarlumeContractMethods::CURRENT_TRY_COUNT() { return State().currentTryCount; }
int StarlumeContractMethods::ReadsInFlight() { return g_readsInFlight.load(); }

// The reads in flight are left alone: running workers still lower that number, and zeroing it
// would take it below 0.
void StarlumeContractMethods::Reset() { State() = ReadState{}; }

// More than a test: an error counts a try and moves the endpoint. If MAX_TRY_COUNT were 3, three
// error texts in a row would give true, true and false, the last setting the count back to 1.
// False therefore means that no further try is due, not that the text is free of errors.
bool StarlumeContractMethods::AnyError(const std::string& text) {
  auto& state = State();
  bool error = std::any_of(ERROR_LOGS.begin(), ERROR_LOGS.end(),
                           [&](std::string_view word) { return text.find(word) != std::string::npos; });
  if (error && state.currentTryCount < MAX_TRY_COUNT) {
    ++state.currentTryCount;
    SetRPCIndexToNext();
    return true;
  }
  state.currentTryCount = 1;
  return false;
}

void StarlumeContractMethods::SetRPCIndexToNext() {
  auto& state = State();
  // At least 1, so an empty list does not lead to a division by zero. With 3 endpoints, index 2 is
  // followed by 0.
  auto count = static_cast<int>(std::max<std::size_t>(Settings().RPCS.size(), 1));
  state.rpcIndex = (state.rpcIndex + 1) % count;
  const auto& rpcs = Settings().RPCS;
  std::string rpc = rpcs.empty() ? std::string() : rpcs[static_cast<std::size_t>(state.rpcIndex)];
  SLLogger::Log("RPC Set To Index:" + engine::invariant::ToString(state.rpcIndex) + ", RPC:" + rpc);
}

engine::Routine StarlumeContractMethods::GetAssociationCount(std::string walletAddress,
                                                             std::shared_ptr<std::string> result) {
  auto read = Read(ADDRESS_ASSOCIATION_COUNT_METHOD, Args({walletAddress}), true, result);
  co_await read;
}

engine::Routine StarlumeContractMethods::GetAssociationByAddressIndex(std::string walletAddress, std::string index,
                                                                      std::shared_ptr<std::string> result) {
  auto read = Read(GET_ADDRESS_ASSOCIATION_BY_INDEX_METHOD, Args({walletAddress, index}), true, result);
  co_await read;
}

engine::Routine StarlumeContractMethods::GetTokenURI(std::string nftId, std::shared_ptr<std::string> result) {
  auto read = Read(TOKEN_URI_METHOD, Args({nftId}), false, result);
  co_await read;
}

engine::Routine StarlumeContractMethods::GetOwnerOfNft(std::string nftId, std::shared_ptr<std::string> result) {
  auto read = Read(OWNER_OF_METHOD, Args({nftId}), false, result);
  co_await read;
}

engine::Routine StarlumeContractMethods::GetAddressAssociations(std::string walletAddress,
                                                                std::shared_ptr<std::vector<std::string>> result) {
  auto text = std::make_shared<std::string>();
  auto read = Read(ADDRESS_ASSOCIATIONS_METHOD, Args({walletAddress}), true, text);
  co_await read;
  result->clear();
  std::size_t start = 0;
  // Splits at the commas, so 12,15 gives two entries, while an empty text gives one empty entry
  // and not an empty list.
  while (true) {
    auto comma = text->find(',', start);
    result->push_back(text->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

// Ids are compared as texts, so 007 does not match 7.
engine::Routine StarlumeContractMethods::HasNft(std::string walletAddress, std::string nftId,
                                                std::shared_ptr<bool> result) {
  auto list = std::make_shared<std::vector<std::string>>();
  auto read = GetAddressAssociations(std::move(walletAddress), list);
  co_await read;
  *result = std::find(list->begin(), list->end(), nftId) != list->end();
}

// The result is Failed from the start, so each early return leaves it that way. Cancellation is
// checked at the start of an attempt, not between its two reads.
engine::Routine StarlumeContractMethods::IsEnoughTimePassedAfterNftBorned(std::string nftId, CancellationToken token,
                                                                          std::shared_ptr<NftAge> result) {
  *result = NftAge::Failed;
  // Every endpoint failing would otherwise start the check again for ever.
  for (int attempt = 0; attempt < MAX_TRY_COUNT; ++attempt) {
    if (token.IsCancellationRequested()) co_return;
    auto lockText = std::make_shared<std::string>();
    {
      auto read = Read(GAME_LOCK_METHOD, "\"\"", false, lockText);
      co_await read;
    }
    // An error text arrives here after Read has used up its own tries. AnyError can then move on
    // once more, and the attempt starts over.
    if (AnyError(*lockText)) continue;
    auto lock = engine::invariant::ParseInt64(*lockText);
    if (!lock) {
      SLLogger::LogError("The gameplay lock '" + *lockText + "' is no integer");
      co_return;
    }
    // The contract declares the lock as seconds in 32 bits; a node that answers more is held to that.
    if (*lock < 0 || *lock > kMaxGameplayLockSeconds) {
      auto clamped = std::clamp<std::int64_t>(*lock, 0, kMaxGameplayLockSeconds);
      SLLogger::LogWarning(std::string(GAME_LOCK_METHOD) + " answered " + *lockText +
                           " seconds, outside 0 to 4294967295; taken as " + engine::invariant::ToString(clamped));
      lock = clamped;
    }
    auto itemText = std::make_shared<std::string>();
    {
      auto read = Read(NFT_ITEM_METHOD, Args({nftId}), false, itemText);
      co_await read;
    }
    // An error here repeats the lock read too, as the loop starts again from the top.
    if (AnyError(*itemText)) continue;
    auto item = ParseItem(*itemText);
    auto dob = item ? engine::invariant::ParseInt64(item->DOB) : std::nullopt;
    if (!dob) {
      SLLogger::LogError("The item of NFT " + nftId + " has no readable date of birth");
      co_return;
    }
    // The birth date is compared in milliseconds, hence the factor. At 1700000000000 with a lock
    // of 3600 seconds the limit is 1699996400000; an NFT born at or before it is old enough.
    auto unlockedBefore = engine::SaturatingSub(engine::Clock::UtcNowUnixMilliseconds(), *lock * 1000);
    *result = unlockedBefore >= *dob ? NftAge::OldEnough : NftAge::TooYoung;
    co_return;
  }
  // Reached only when every attempt ended in an error text; the result is still Failed.
  SLLogger::LogWarning("The age of NFT " + nftId + " could not be read from any endpoint");
}

}  // namespace starlume::nft
