#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/texture.h"

namespace starlume::nft {

// One trait of an NFT's metadata document ("trait_type", "value").
struct NftAttributes {
  std::string Trait_Type;
  std::string Value;
};

// One NFT of the connected wallet. The discovery fills the id, the metadata, the picture and the owner;
// the data controller fills the balance and the rewarding window. An empty record (id and owner empty)
// stands for no NFT.
struct NftData {
  // The token id, decimal text.
  std::string NftId;
  std::string Name;
  std::string Description;
  // The picture's URL.
  std::string Image;
  std::string OwnerAddress;
  // The downloaded picture; none until it is in.
  std::shared_ptr<engine::Texture> NftTexture;
  std::vector<NftAttributes> Attributes;
  bool Rewardable = false;
  // Whole minutes left in the rewarding window.
  std::int32_t RemainingRewardWindow = 0;
  // The JOQ token balance as the service wrote it.
  std::string NftBalance = "0";
};

// The contract's `items` answer for one token, as texts.
struct NftItemData {
  std::string DOB;
  std::string SummonCount;
  std::string LastSummoned;
  std::string SummonedFrom;
  std::string Summoned;
};

}  // namespace starlume::nft
