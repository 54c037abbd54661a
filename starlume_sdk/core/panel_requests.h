#pragma once

#include "engine/event.h"
#include "starlume_sdk/core/wallet_data.h"

namespace starlume::core {

// What the player asks of the SDK controller through the SDK's panel: connect a wallet, disconnect it,
// and pick an NFT of the list. The panel is built above the controller, so these events are kept here
// and the controller follows them itself; the panel's buttons raise them under the panel's names
// (`ConnectWalletBehaviour::ConnectWalletCLicked`, which is `StarlumeViewController::ConnectClicked`;
// `DisconnectWalletBehaviour::DisconnectWalletClicked`, which is `StarlumeViewController::DisconnectClicked`;
// `NftImageBehaviour::NftSelected`). Main thread.
class PanelRequests {
 public:
  static engine::Event<>& ConnectClicked();
  static engine::Event<>& DisconnectClicked();
  static engine::Event<const NftData&>& NftSelected();

  // Forgets every subscriber (tests).
  static void Reset();
};

}  // namespace starlume::core
