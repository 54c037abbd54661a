#include "starlume_sdk/ui/nft_events.h"

namespace starlume::ui {

// Until the NFT library is in, the panel's own events stand in for its events.
engine::Event<int>& NftEvents::WalletNftCountReceived() {
  static engine::Event<int> event;
  return event;
}

engine::Event<const std::vector<core::NftData>&>& NftEvents::AllNftDatasUpdateCompleted() {
  static engine::Event<const std::vector<core::NftData>&> event;
  return event;
}

engine::Event<const std::string&, const std::string&>& NftEvents::RewardsForLevelReceived() {
  static engine::Event<const std::string&, const std::string&> event;
  return event;
}

engine::Event<>& NftEvents::NftSelectionPanelClicked() {
  static engine::Event<> event;
  return event;
}

}  // namespace starlume::ui
