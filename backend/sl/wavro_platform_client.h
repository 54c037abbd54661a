#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/runtime/client_facade.h"
#include "backend/runtime/endpoint_settings.h"
#include "backend/sl/sl_client.h"
#include "engine/clock.h"
#include "engine/event.h"

// The web3 SDK's client of the platform service SL: the same request queues and loops as the Kelto
// client, with its one endpoint, token balances and rewarding windows.
namespace backend::sl {

// Accepted by `Initialize` and not used: there is one endpoint.
enum class EnvironmentMode : std::int32_t { Sandbox = 0, Live = 1 };

class WavroPlatformConfig {
 public:
  // 10, whatever a login answers.
  static int MaxAnalyticsEventBatchCount() { return 10; }
};

struct SlTraits {
  using Client = Service::Client;
  using Error = ServiceError;
  using LoginRequest = sl::LoginRequest;
  using LoginResponse = sl::LoginResponse;
  using AnalyticsEvent = sl::AnalyticsEvent;

  static constexpr const char* kHandlerNamespace = "Wavro.Platform.RequestHandlers.";
  static constexpr const char* kErrorName = "QuillmoorError";
  static constexpr const char* kCloseErrorLine = "[WavroPlatformClient] QuillmoorClient couldn't be disposed.";
  static constexpr const char* kClientName = "WavroPlatformClient";
  static constexpr const char* kEndpointAsset = runtime::kSlEndpointAsset;

  static std::string Text(const ServiceError& error) { return ToString(error); }
  static const std::string& UserId(const LoginResponse& response) { return response.slUserID; }
  static int MaxAnalyticsEventBatchCount() { return WavroPlatformConfig::MaxAnalyticsEventBatchCount(); }
  static void OnLoginSucceeded(const LoginResponse&) {}
};

using RequestHandler = runtime::RequestHandler;
using RequestStatus = runtime::RequestStatus;
using OpenTransportRequestHandler = runtime::OpenTransportRequestHandler<SlTraits>;
using LoginRequestHandler = runtime::LoginRequestHandler<SlTraits>;
using TrackAnalyticsEventsRequestHandler = runtime::TrackAnalyticsEventsRequestHandler<SlTraits>;
using SlRuntime = runtime::ServiceRuntime<SlTraits>;

using OnTokenBalanceRequestResulted =
    std::function<void(const std::string& nftId, const std::string& joqBalance, RequestStatus status)>;
using OnRewardingWindowRequestResulted =
    std::function<void(const std::string& nftId, std::int64_t rewardingWindow, RequestStatus status)>;

class WavroPlatformClient : public runtime::ClientFacade<SlTraits> {
 public:
  static engine::Event<const std::string&, const std::string&, RequestStatus>& TokenBalanceRequestResulted();
  static engine::Event<const std::string&, std::int64_t, RequestStatus>& RewardingWindowRequestResulted();

  // Starts the main loop and builds the service client for the one endpoint; does nothing once the
  // transport is open.
  static void Initialize(EnvironmentMode env, bool debugMode);
  static void GetTokenBalances(const std::string& walletAddress, const std::string& nftId);
  static void GetRewardingWindow(const std::string& nftId);

  // Calls through it must not overlap the client's own: the client holds it for each of its calls.
  static std::shared_ptr<Service::Client> SLClient();
  static bool Initialized();
  static void Initialized(bool initialized);

  // HTTPS on the live host, path "/rpc".
  static std::string EndPoint();

  // Shuts the instance down and puts a fresh one in its place; clears every subscriber (tests).
  static void Reset(runtime::ClientSettings settings = {});
};

using WavroPlatformUtils = runtime::ClientUtils<AnalyticsEvent>;

}  // namespace backend::sl
