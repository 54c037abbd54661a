#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "starlume_sdk/core/i_controller.h"
#include "starlume_sdk/nft/nft_data.h"

namespace starlume::nft {

struct RefreshRun;

// Finds the connected wallet's NFTs of the platform's contract: on a wallet connected to Polygon and
// after every level that earned tokens it reads the wallet's NFT count, then runs one pipeline per NFT
// (token id, age check, metadata, picture, owner), five at a time, and raises the NFTs that passed
// every step in index order. A refresh asked for while one runs is dropped; a disconnection cancels
// the running one. Its events are raised on the main thread.
class StarlumeCallsController : public core::ICallsController {
 public:
  StarlumeCallsController();
  ~StarlumeCallsController() override;

  static engine::Event<const std::vector<NftData>&>& NftDatasRefreshed();
  static engine::Event<int>& WalletNftCountReceived();
  static engine::Event<>& Error();

  // The token ids of every association the last refresh read, set before `NftDatasRefreshed`; none when
  // a read failed, the refresh read fewer than the wallet has or none has ended yet.
  static const std::optional<std::vector<std::string>>& AssociatedNftIds();
  static void AssociatedNftIds(std::optional<std::vector<std::string>> ids);

  engine::Event<>& Initialized() { return initialized_; }

  bool IsInitialized() const override { return _isInitialized; }
  void Init() override;
  void Dispose() override;

  // Starts a refresh for `walletAddress` unless one is running. Main thread.
  void RefreshNftDatas(const std::string& walletAddress);
  // Cancels the running refresh, if any; it ends at its next check.
  void CancelProcess();
  // Whether a refresh is running.
  bool TasksInProgress() const { return _tasksInProgress; }

  // Forgets every subscriber of the class-wide events (tests).
  static void Reset();

 private:
  engine::Event<> initialized_;
  std::shared_ptr<RefreshRun> _run;
  bool _tasksInProgress = false;
  bool _isInitialized = false;
};

}  // namespace starlume::nft
