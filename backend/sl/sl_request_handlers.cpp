#include "backend/sl/sl_request_handlers.h"

#include "engine/invariant.h"
#include "engine/log.h"

namespace backend::sl {
namespace {

using runtime::CallError;

// "{0} - {1}": the message, then the code's name.
std::string Quoted(const ServiceError& error) { return error.msg + " - " + CodeName(error.code); }

}  // namespace

TokenBalanceRequestHandler::TokenBalanceRequestHandler(const std::shared_ptr<SlRuntime>& runtime,
                                                       std::string walletAddress, std::string nftId)
    : ServiceRequestHandler("TokenBalanceRequestHandler", runtime),
      _walletAddress(std::move(walletAddress)),
      _nftId(std::move(nftId)) {}

void TokenBalanceRequestHandler::SendRequest() {
  StartTimeout();
  auto runtime = TypedRuntime();
  auto sessionId = runtime ? runtime->SessionId() : std::string();
  auto outcome = Invoke([&](Service::Client& client, std::stop_token token) {
    return client.getTokenBalance(sessionId, _walletAddress, _nftId, token);
  });
  if (outcome.ok()) {
    _tokenBalance = outcome.value();
    engine::Console::WriteLine("Reading Token Balances Succeeded. JOQ balance:" + _tokenBalance->tokens +
                               ", nft id:" + _tokenBalance->nftID);
    SetRequestStatus(RequestStatus::SuccessCompleted);
  } else {
    SetFailure(
        outcome,
        [](const ServiceError& error) {
          return "TokenBalanceRequestHandler Failed with quillmoor error: " + Quoted(error);
        },
        [](const CallError& error) {
          return "TokenBalanceRequestHandler Failed with unknown error. Exception: " + error.ToString();
        });
  }
  OnRequestCompletedCallback(Status());
}

void TokenBalanceRequestHandler::OnRequestCompletedCallback(RequestStatus status) {
  // A failed try reports its own NFT and no balance.
  if (status == RequestStatus::SuccessCompleted && _tokenBalance) {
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
    _rewardingWindow = outcome.value();
    engine::Console::WriteLine("RewardingWindowRequestHandler Succeeded. Remaining time:" +
                               engine::invariant::ToString(static_cast<std::int64_t>(_rewardingWindow->secs)) +
                               " for nft id:" + _rewardingWindow->nftID);
    SetRequestStatus(RequestStatus::SuccessCompleted);
  } else {
    SetFailure(
        outcome,
        [](const ServiceError& error) {
          return "RewardingWindowRequestHandler Failed with quillmoor error: " + Quoted(error);
        },
        [](const CallError& error) {
          return "RewardingWindowRequestHandler Failed with unknown error. Exception: " + error.ToString();
        });
  }
  OnRequestCompletedCallback(Status());
}

void RewardingWindowRequestHandler::OnRequestCompletedCallback(RequestStatus status) {
  if (status == RequestStatus::SuccessCompleted && _rewardingWindow) {
    runtime::Raise(WavroPlatformClient::RewardingWindowRequestResulted(), _rewardingWindow->nftID,
                   static_cast<std::int64_t>(_rewardingWindow->secs), status);
  } else {
    runtime::Raise(WavroPlatformClient::RewardingWindowRequestResulted(), _nftId, std::int64_t{0}, status);
  }
}

}  // namespace backend::sl
