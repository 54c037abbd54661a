#pragma once

#include <string>
#include <vector>

#include "engine/event.h"
#include "starlume_sdk/core/nft_data.h"

namespace starlume::ui {

// What the panel follows of the NFT discovery and the NFT data: the wallet's NFT count, the refreshed
// records, the tokens a level earned; and what it tells them: the player opened the NFT list.
struct NftEvents {
  static engine::Event<int>& WalletNftCountReceived();
  static engine::Event<const std::vector<core::NftData>&>& AllNftDatasUpdateCompleted();
  // (current balance, earned balance).
  static engine::Event<const std::string&, const std::string&>& RewardsForLevelReceived();
  static engine::Event<>& NftSelectionPanelClicked();
};

}  // namespace starlume::ui
