#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "starlume_sdk/core/i_controller.h"
#include "starlume_sdk/nft/nft_data.h"

namespace starlume::nft {

// Owns the wallet's NFT list between discoveries and the stored keys of the NFT selection; the stored
// wallet keys are read and written through it (the wallet flow stores the connected wallet's address).
// After each discovery (and when the player opens the NFT list) it asks the SL service for every NFT's
// token balance and rewarding window; 5 s after a level completed with an NFT selected it asks for the
// selected NFT's balance again and announces what was earned. It tells the SDK controller when the
// selected NFT has left the wallet. Its events are raised on the main thread.
class StarlumeDataController : public core::IController {
 public:
  static constexpr std::string_view KEY_WALLET_ADDRESS = "key-starlume-wallet-address";
  static constexpr std::string_view KEY_SELECTED_NFT_ID = "key-starlume-selected-nft-id";
  static constexpr std::string_view KEY_OWNER_ADDRESS = "key-starlume-owner-address";

  // (current balance, earned balance), both with two decimals.
  static engine::Event<const std::string&, const std::string&>& RewardsForLevelReceived();
  static engine::Event<const NftData&>& NftDataUpdated();
  static engine::Event<const std::vector<NftData>&>& AllNftDatasUpdateCompleted();
  static engine::Event<>& SelectedNftGone();
  // Raised by the panel when the player opens the NFT list; the balances are asked for again.
  static engine::Event<>& NftSelectionPanelClicked();

  // The wallet's NFTs from the last discovery, in discovery order; none before the first. Main thread.
  static const std::optional<std::vector<NftData>>& NftDatas();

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

  bool IsInitialized() const override { return _isInitialized; }
  void Init() override;
  void Dispose() override;

  // Forgets the list and every subscriber of the class-wide events (tests).
  static void Reset();

 private:
  bool _isInitialized = false;
};

}  // namespace starlume::nft
