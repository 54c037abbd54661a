#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "backend/kelto/Kelto.h"
#include "backend/runtime/http_transport.h"
#include "backend/runtime/service_client.h"
#include "backend/runtime/struct_forms.h"

// The wire protocol of the service Kelto: the structs and enums generated from kelto.thrift
// (`LoginRequest`, `AnalyticsEvent`, `KeltoError`, `ErrorCode` ...), and by hand on top of the generated
// argument and result classes, the calls as the SDK makes them.
namespace backend::kelto {

template <class T>
using Outcome = runtime::CallOutcome<T, KeltoError>;

// The service: its argument and result structs and its client.
struct Kelto {
  using loginArgs = Kelto_login_args;
  using loginResult = Kelto_login_result;
  using trackEventsArgs = Kelto_trackEvents_args;
  using trackEventsResult = Kelto_trackEvents_result;
  using isConsentNeededArgs = Kelto_isConsentNeeded_args;
  using isConsentNeededResult = Kelto_isConsentNeeded_result;
  using dataDownloadRequestArgs = Kelto_dataDownloadRequest_args;
  using dataDownloadRequestResult = Kelto_dataDownloadRequest_result;
  using dataRemovalRequestArgs = Kelto_dataRemovalRequest_args;
  using dataRemovalRequestResult = Kelto_dataRemovalRequest_result;

  // Each call writes its request with the next sequence id, flushes (one HTTP exchange over the HTTP
  // transport) and reads the reply; the outcome holds the value, the `KeltoError` the service declared,
  // or any other failure. The token cancels the call at its next step, an exchange at once.
  class Client : public runtime::ServiceClient<KeltoError> {
   public:
    using ServiceClient::ServiceClient;

    Outcome<LoginResponse> login(const LoginRequest& req, std::stop_token token = {});
    Outcome<bool> trackEvents(const std::string& sessionID, const std::vector<AnalyticsEvent>& events,
                              std::stop_token token = {});
    Outcome<bool> isConsentNeeded(std::stop_token token = {});
    Outcome<DataAccessResponse> dataDownloadRequest(const std::string& sessionID, const DataAccessInput& params,
                                                    std::stop_token token = {});
    Outcome<DataAccessResponse> dataRemovalRequest(const std::string& sessionID, const DataAccessInput& params,
                                                   std::stop_token token = {});
  };
};

using PlixHttpTransport = runtime::HttpTransport;

// The endpoints: HTTPS on the live host, or on "sandbox-" + the live host, path "/rpc".
std::string LiveEndpoint(std::string_view domain);
std::string SandboxEndpoint(std::string_view domain);

// Struct names and enum value names of this service's text forms.
const runtime::StructNaming& Naming();

// The text form, "KeltoError(Code: InvalidSession, Msg: expired)".
template <class T>
std::string ToString(const T& value) {
  return runtime::TextOf(value, Naming());
}

using runtime::GetHashCode;
using Hash = runtime::StructHasher;

std::string CodeName(std::int32_t code);

}  // namespace backend::kelto
