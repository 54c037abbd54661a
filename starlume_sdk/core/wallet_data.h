#pragma once

#include <cstdint>
#include <string>

#include "starlume_sdk/nft/nft_data.h"

namespace starlume::core {

// The core names the NFT record as its own; it is declared with the NFT library's types.
using NftData = nft::NftData;

// The process's one wallet state (`StarlumeController::WalletData`). Main thread.
struct WalletData {
  // The selected NFT; an empty record when none is selected.
  NftData SelectedNftData;
  // The connected or restored wallet's address; kept after a disconnection.
  std::string WalletAddress;
  // The chain the wallet reported.
  std::int32_t ConnectedChainId = 0;
};

}  // namespace starlume::core
