#pragma once

#include <string>
#include <string_view>

namespace starlume::wallet {

// The web3 SDK's stored wallet keys in the preferences store: the wallet connected to Polygon and the
// selected NFT. The start-up reads them to restore a saved wallet.
class StarlumeDataController {
 public:
  static constexpr std::string_view KEY_WALLET_ADDRESS = "key-starlume-wallet-address";
  static constexpr std::string_view KEY_SELECTED_NFT_ID = "key-starlume-selected-nft-id";
  static constexpr std::string_view KEY_OWNER_ADDRESS = "key-starlume-owner-address";

  static bool HasWalletAddress();
  static bool HasSelectedNft();
  static bool HasOwnerAddress();
  // The stored text, or an empty text when the key is missing.
  static std::string GetWalletAddress();
  static std::string GetSelectedNftId();
  static std::string GetOwnerAddress();
  static void SaveWalletAddress(std::string_view address);
  static void SaveNftId(std::string_view nftId);
  static void SaveOwnerAddress(std::string_view ownerAddress);
};

}  // namespace starlume::wallet
