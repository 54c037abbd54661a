#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "backend/runtime/http_transport.h"
#include "backend/runtime/service_client.h"
#include "backend/runtime/struct_forms.h"
#include "backend/sl/Service.h"

// The wire protocol of the platform service SL: the structs and enums generated from sl.thrift
// (`LoginRequest`, `TokenBalance`, `ServiceError`, `ContractType` ...), and by hand on top of the
// generated argument and result classes, the calls as the web3 SDK makes them. The names repeat those of
// the Kelto protocol in a namespace of their own; the layouts differ.
namespace backend::sl {

template <class T>
using Outcome = runtime::CallOutcome<T, ServiceError>;

// The service: its argument and result structs and its client.
struct Service {
  using loginArgs = Service_login_args;
  using loginResult = Service_login_result;
  using trackEventsArgs = Service_trackEvents_args;
  using trackEventsResult = Service_trackEvents_result;
  using getTokenBalanceArgs = Service_getTokenBalance_args;
  using getTokenBalanceResult = Service_getTokenBalance_result;
  using getRewardingWindowArgs = Service_getRewardingWindow_args;
  using getRewardingWindowResult = Service_getRewardingWindow_result;

  // Each call writes its request with the next sequence id, flushes (one HTTP exchange over the HTTP
  // transport) and reads the reply; the outcome holds the value, the `ServiceError` the service
  // declared, or any other failure.
  class Client : public runtime::ServiceClient<ServiceError> {
   public:
    using ServiceClient::ServiceClient;

    Outcome<LoginResponse> login(const LoginRequest& req, std::stop_token token = {});
    Outcome<bool> trackEvents(const std::string& sessionID, const std::vector<AnalyticsEvent>& events,
                              std::stop_token token = {});
    Outcome<TokenBalance> getTokenBalance(const std::string& sessionID, const std::string& walletAddr,
                                          const std::string& nftID, std::stop_token token = {});
    Outcome<RewardingWindow> getRewardingWindow(const std::string& sessionID, const std::string& nftID,
                                                std::stop_token token = {});
  };
};

using WavroHttpTransport = runtime::HttpTransport;

// The one endpoint: HTTPS on the live host, path "/rpc".
std::string Endpoint(std::string_view domain);

const runtime::StructNaming& Naming();

// The text form, "ServiceError(Code: InvalidSession, Msg: expired)".
template <class T>
std::string ToString(const T& value) {
  return runtime::TextOf(value, Naming());
}

using runtime::GetHashCode;
using Hash = runtime::StructHasher;

std::string CodeName(std::int32_t code);

}  // namespace backend::sl
