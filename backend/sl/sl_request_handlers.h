/*
 * Each handler keeps its arguments as strings of its own while it waits in the queue, so the
 * caller's may go away. SendRequest fills the optional answer, and OnRequestCompletedCallback
 * reads it to choose what to raise.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/sl/wavro_platform_client.h"

// The requests only the SL client has, both on the session queue: each carries its own wallet, NFT
// and answer.
namespace backend::sl {

class TokenBalanceRequestHandler final : public runtime::ServiceRequestHandler<SlTraits> {
 public:
  TokenBalanceRequestHandler(const std::shared_ptr<SlRuntime>& runtime, std::string walletAddress, std::string nftId);

  const std::string& walletAddress() const { return _walletAddress; }
  const std::string& nftId() const { return _nftId; }
  // Empty until a call succeeds; SendRequest does not touch it on failure.
  const std::optional<TokenBalance>& tokenBalance() const { return _tokenBalance; }

  void SendRequest() override;
  void OnRequestCompletedCallback(RequestStatus status) override;

 private:
  std::string _walletAddress;
  // Needed beside the id in the answer, since a failed call has no answer to take one from.
  std::string _nftId;
  std::optional<TokenBalance> _tokenBalance;
};

class RewardingWindowRequestHandler final : public runtime::ServiceRequestHandler<SlTraits> {
 public:
  RewardingWindowRequestHandler(const std::shared_ptr<SlRuntime>& runtime, std::string nftId);

  const std::string& nftId() const { return _nftId; }
  const std::optional<RewardingWindow>& rewardingWindow() const { return _rewardingWindow; }

  void SendRequest() override;
  void OnRequestCompletedCallback(RequestStatus status) override;

 private:
  std::string _nftId;
  // Checked together with the status before it is dereferenced.
  std::optional<RewardingWindow> _rewardingWindow;
};

}  // namespace backend::sl
