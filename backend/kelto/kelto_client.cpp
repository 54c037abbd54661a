/*
 * Turns each service call into an argument struct, a method name and a result type, and leaves the
 * exchange itself to the base client's Invoke. The argument structs hold pointers to the caller's
 * objects, so nothing is copied here and those objects must stay alive until the call returns. The
 * rest supplies the endpoints and the enum names used in text forms.
 */
#include "backend/kelto/kelto_client.h"

namespace backend::kelto {
namespace {

// The number alone does not tell which enum it belongs to, so struct and field together pick the
// table. A pair not listed gets null; a new enum field needs its own line here.
const char* EnumName(std::string_view structName, std::string_view field, std::int32_t value) {
  if (structName == "KeltoError" && field == "code") return runtime::EnumValueName(_ErrorCode_VALUES_TO_NAMES, value);
  if (structName == "SessionProperties" && field == "os") return runtime::EnumValueName(_OS_VALUES_TO_NAMES, value);
  return nullptr;
}

}  // namespace

const runtime::StructNaming& Naming() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const runtime::StructNaming naming{"Kelto_", &EnumName};
  return naming;
}

std::string CodeName(std::int32_t code) { return runtime::EnumValueText(_ErrorCode_VALUES_TO_NAMES, code); }

std::string LiveEndpoint(std::string_view domain) { return runtime::RpcEndpoint(domain); }

// The prefix joins the first label of the host: "play" becomes "sandbox-play".
std::string SandboxEndpoint(std::string_view domain) { return runtime::RpcEndpoint("sandbox-" + std::string(domain)); }

Outcome<LoginResponse> Kelto::Client::login(const LoginRequest& req, std::stop_token token) {
  Kelto_login_pargs args;
  args.req = &req;
  // Method name and result type belong together: the reply is read as the type given here.
  return Invoke<Kelto_login_result>("login", args, token);
}

Outcome<bool> Kelto::Client::trackEvents(const std::string& sessionID, const std::vector<AnalyticsEvent>& events,
                                         std::stop_token token) {
  Kelto_trackEvents_pargs args;
  args.sessionID = &sessionID;
  args.events = &events;
  return Invoke<Kelto_trackEvents_result>("trackEvents", args, token);
}

Outcome<bool> Kelto::Client::isConsentNeeded(std::stop_token token) {
  Kelto_isConsentNeeded_pargs args;
  return Invoke<Kelto_isConsentNeeded_result>("isConsentNeeded", args, token);
}

Outcome<DataAccessResponse> Kelto::Client::dataDownloadRequest(const std::string& sessionID,
                                                               const DataAccessInput& params, std::stop_token token) {
  Kelto_dataDownloadRequest_pargs args;
  args.sessionID = &sessionID;
  args.params = &params;
  return Invoke<Kelto_dataDownloadRequest_result>("dataDownloadRequest", args, token);
}

Outcome<DataAccessResponse> Kelto::Client::dataRemovalRequest(const std::string& sessionID,
                                                              const DataAccessInput& params, std::stop_token token) {
  Kelto_dataRemovalRequest_pargs args;
  args.sessionID = &sessionID;
  args.params = &params;
  return Invoke<Kelto_dataRemovalRequest_result>("dataRemovalRequest", args, token);
}

}  // namespace backend::kelto
