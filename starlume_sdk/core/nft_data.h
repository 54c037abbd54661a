#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/texture.h"

namespace starlume::core {

// One NFT of the connected wallet; an empty record (both texts empty) stands for no NFT.
struct NftData {
  std::string NftId;
  std::string OwnerAddress;
  // Its rewarding window is open.
  bool Rewardable = false;
  // Whole minutes left in the rewarding window.
  std::int32_t RemainingRewardWindow = 0;
  // The JOQ token balance as the service wrote it.
  std::string NftBalance = "0";
  // The downloaded picture; none until it is in.
  std::shared_ptr<engine::Texture> NftTexture;
};

}  // namespace starlume::core
