#pragma once

#include <string>

namespace starlume::core {

// One NFT of the connected wallet; an empty record (both texts empty) stands for no NFT.
struct NftData {
  std::string NftId;
  std::string OwnerAddress;
  // Its rewarding window is open.
  bool Rewardable = false;
};

}  // namespace starlume::core
