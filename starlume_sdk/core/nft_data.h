#pragma once

#include "starlume_sdk/nft/nft_data.h"

namespace starlume::core {

// The core speaks of the NFT record by the same name; it is declared with the NFT library's types.
using NftData = nft::NftData;

}  // namespace starlume::core
