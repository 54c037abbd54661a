/*
 * Implements the calls of one Thrift service on the client side, along with the naming its structs
 * use in text form. Each call points a generated argument struct at the caller's values, then
 * hands it to `Invoke` with the method's wire name, the result struct to read and the stop token.
 */
#include "backend/sl/sl_client.h"

namespace backend::sl {
namespace {

// Compares the raw names that the generated writer passes, before a prefix is stripped for
// display. An enum field with no line here reads as its number.
const char* EnumName(std::string_view structName, std::string_view field, std::int32_t value) {
  if (structName == "ServiceError" && field == "code") return runtime::EnumValueName(_ErrorCode_VALUES_TO_NAMES, value);
  if (structName == "SessionProperties" && field == "os") return runtime::EnumValueName(_OS_VALUES_TO_NAMES, value);
  if (structName == "TokenBalance" && field == "ct")
    return runtime::EnumValueName(_ContractType_VALUES_TO_NAMES, value);
  return nullptr;
}

}  // namespace

const runtime::StructNaming& Naming() {
  // Static, so the references handed out stay valid for walkers that hold on to them.
  static const runtime::StructNaming naming{"Service_", &EnumName};
  return naming;
}

std::string CodeName(std::int32_t code) { return runtime::EnumValueText(_ErrorCode_VALUES_TO_NAMES, code); }

std::string Endpoint(std::string_view domain) { return runtime::RpcEndpoint(domain); }

Outcome<LoginResponse> Service::Client::login(const LoginRequest& req, std::stop_token token) {
  Service_login_pargs args;
  // The struct borrows the request rather than copying it, so the request must stay alive until
  // `Invoke` returns.
  args.req = &req;
  return Invoke<Service_login_result>("login", args, token);
}

Outcome<bool> Service::Client::trackEvents(const std::string& sessionID, const std::vector<AnalyticsEvent>& events,
                                           std::stop_token token) {
  Service_trackEvents_pargs args;
  args.sessionID = &sessionID;
  // The events are written from the caller's vector, with no copy of the batch made here.
  args.events = &events;
  return Invoke<Service_trackEvents_result>("trackEvents", args, token);
}

Outcome<TokenBalance> Service::Client::getTokenBalance(const std::string& sessionID, const std::string& walletAddr,
                                                       const std::string& nftID, std::stop_token token) {
  Service_getTokenBalance_pargs args;
  // The generated writer follows each pointer without a check, so all three must be set before
  // `Invoke`.
  args.sessionID = &sessionID;
  args.walletAddr = &walletAddr;
  args.nftID = &nftID;
  return Invoke<Service_getTokenBalance_result>("getTokenBalance", args, token);
}

Outcome<RewardingWindow> Service::Client::getRewardingWindow(const std::string& sessionID, const std::string& nftID,
                                                             std::stop_token token) {
  Service_getRewardingWindow_pargs args;
  args.sessionID = &sessionID;
  args.nftID = &nftID;
  return Invoke<Service_getRewardingWindow_result>("getRewardingWindow", args, token);
}

}  // namespace backend::sl
