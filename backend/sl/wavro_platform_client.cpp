/*
 * Static entry points over one shared instance: a query becomes a handler on that instance's
 * request queue, and its result comes back later through one of two static events. The events live
 * outside the instance, so Reset has to deal with both.
 */
#include "backend/sl/wavro_platform_client.h"

#include "backend/sl/sl_request_handlers.h"

namespace backend::sl {
namespace {

struct SlEvents {
  engine::Event<const std::string&, const std::string&, RequestStatus> tokenBalanceRequestResulted;
  engine::Event<const std::string&, std::int64_t, RequestStatus> rewardingWindowRequestResulted;
};

// Outlives every instance and every worker thread.
SlEvents& OwnEvents() {
  // Allocated once, on first use, and never deleted, so no destructor at exit can take the events
  // from a thread still raising one.
  static auto* events = new SlEvents;
  return *events;
}

}  // namespace

engine::Event<const std::string&, const std::string&, RequestStatus>&
WavroPlatformClient::TokenBalanceRequestResulted() {
  return OwnEvents().tokenBalanceRequestResulted;
}
engine::Event<const std::string&, std::int64_t, RequestStatus>& WavroPlatformClient::RewardingWindowRequestResulted() {
  return OwnEvents().rewardingWindowRequestResulted;
}

std::string WavroPlatformClient::EndPoint() { return Endpoint(Domain()); }

void WavroPlatformClient::Initialize(EnvironmentMode, bool debugMode) { Instance()->Initialize(EndPoint(), debugMode); }

void WavroPlatformClient::GetTokenBalances(const std::string& walletAddress, const std::string& nftId) {
  // Fetched once, so that the handler is built on the same instance whose queue it joins.
  auto instance = Instance();
  instance->AddToRequestQueue(std::make_shared<TokenBalanceRequestHandler>(instance, walletAddress, nftId));
}

void WavroPlatformClient::GetRewardingWindow(const std::string& nftId) {
  auto instance = Instance();
  instance->AddToRequestQueue(std::make_shared<RewardingWindowRequestHandler>(instance, nftId));
}

std::shared_ptr<Service::Client> WavroPlatformClient::SLClient() { return Instance()->ServiceClient(); }

bool WavroPlatformClient::Initialized() { return Instance()->Initialized(); }

void WavroPlatformClient::Initialized(bool initialized) { Instance()->Initialized(initialized); }

void WavroPlatformClient::Reset(runtime::ClientSettings settings) {
  // Replacing the instance would leave these subscribers in place. They are cleared first, so a
  // request that completes during the shutdown no longer reaches them.
  OwnEvents().tokenBalanceRequestResulted.Clear();
  OwnEvents().rewardingWindowRequestResulted.Clear();
  ResetInstance(std::move(settings));
}

}  // namespace backend::sl
