/*
 * Carries out the token balance and rewarding window calls. SendRequest starts the timeout, makes
 * the call through Invoke, then stores the answer and marks success, or hands the outcome to
 * SetFailure with two line builders. Either way it ends in OnRequestCompletedCallback, which
 * raises the matching static event of WavroPlatformClient, so subscribers hear of success and
 * failure through the same event and tell them apart by the status.
 */
#include "backend/sl/sl_request_handlers.h"

#include "engine/invariant.h"
#include "engine/log.h"

namespace backend::sl {
namespace {

using runtime::CallError;

// The lines a failed request of `handler` prints: the service's error as "{message} - {code name}", or
// any other failure.
auto ServiceErrorLine(std::string handler) {
  // Captures the name by value, because the parameter is gone once this function has returned the
  // lambda. An error with message "expired" gives "TokenBalanceRequestHandler Failed with
  // quillmoor error: expired - " and then the name of its code.
  return [handler](const ServiceError& error) {
    return handler + " Failed with quillmoor error: " + error.msg + " - " + CodeName(error.code);
  };
}

auto OtherErrorLine(std::string handler) {
  return [handler](const CallError& error) {
    return handler + " Failed with unknown error. Exception: " + error.ToString();
  };
}

}  // namespace

TokenBalanceRequestHandler::TokenBalanceRequestHandler(const std::shared_ptr<SlRuntime>& runtime,
                                                       std::string walletAddress, std::string nftId)
    : ServiceRequestHandler("TokenBalanceRequestHandler", runtime),
      _walletAddress(std::move(walletAddress)),
      _nftId(std::move(nftId)) {}

void TokenBalanceRequestHandler::SendRequest() {
  StartTimeout();
  auto runtime = TypedRuntime();
  // Without a runtime the session id is empty and the request still goes on to Invoke, so this
  // path also ends in a status and an event.
  auto sessionId = runtime ? runtime->SessionId() : std::string();
  auto outcome = Invoke([&](Service::Client& client, std::stop_token token) {
    // The token has to be passed on: the client's default is a stop token without a state, through
    // which no stop request could reach the call.
    return client.getTokenBalance(sessionId, _walletAddress, _nftId, token);
  });
  if (outcome.ok()) {
    // Stored before the callback runs, which reads it from the member; with the member still
    // empty, even a success would be reported without a balance.
    _tokenBalance = outcome.value();
    engine::Console::WriteLine("Reading Token Balances Succeeded. JOQ balance:" + _tokenBalance->tokens +
                               ", nft id:" + _tokenBalance->nftID);
    SetRequestStatus(RequestStatus::SuccessCompleted);
  } else {
    SetFailure(outcome, ServiceErrorLine("TokenBalanceRequestHandler"), OtherErrorLine("TokenBalanceRequestHandler"));
  }
  OnRequestCompletedCallback(Status());
}

void TokenBalanceRequestHandler::OnRequestCompletedCallback(RequestStatus status) {
  // A failed try reports its own NFT and no balance.
  if (status == RequestStatus::SuccessCompleted && _tokenBalance) {
    // On success the NFT id is the one the service answered with, not the one that was asked for.
    runtime::Raise(WavroPlatformClient::TokenBalanceRequestResulted(), _tokenBalance->nftID, _tokenBalance->tokens,
                   status);
  } else {
    runtime::Raise(WavroPlatformClient::TokenBalanceRequestResulted(), _nftId, std::string(), status);
  }
}

RewardingWindowRequestHandler::RewardingWindowRequestHandler(const std::shared_ptr<SlRuntime>& runtime,
                                                             std::string nftId)
    : ServiceRequestHandler("RewardingWindowRequestHandler", runtime), _nftId(std::move(nftId)) {}

void RewardingWindowRequestHandler::SendRequest() {
  StartTimeout();
  auto runtime = TypedRuntime();
  auto sessionId = runtime ? runtime->SessionId() : std::string();
  auto outcome = Invoke([&](Service::Client& client, std::stop_token token) {
    return client.getRewardingWindow(sessionId, _nftId, token);
  });
  if (outcome.ok()) {
    // Same order as for the token balance: answer, then status, then callback.
    _rewardingWindow = outcome.value();
    engine::Console::WriteLine("RewardingWindowRequestHandler Succeeded. Remaining time:" +
                               engine::invariant::ToString(static_cast<std::int64_t>(_rewardingWindow->secs)) +
                               " for nft id:" + _rewardingWindow->nftID);
    SetRequestStatus(RequestStatus::SuccessCompleted);
  } else {
    SetFailure(outcome, ServiceErrorLine("RewardingWindowRequestHandler"),
               OtherErrorLine("RewardingWindowRequestHandler"));
  }
  OnRequestCompletedCallback(Status());
}

void RewardingWindowRequestHandler::OnRequestCompletedCallback(RequestStatus status) {
  if (status == RequestStatus::SuccessCompleted && _rewardingWindow) {
    runtime::Raise(WavroPlatformClient::RewardingWindowRequestResulted(), _rewardingWindow->nftID,
                   static_cast<std::int64_t>(_rewardingWindow->secs), status);
  } else {
    // A failure reports 0 seconds, which a successful answer with secs 0 would report too, so
    // subscribers must look at the status before they trust the number.
    runtime::Raise(WavroPlatformClient::RewardingWindowRequestResulted(), _nftId, std::int64_t{0}, status);
  }
}

}  // namespace backend::sl
