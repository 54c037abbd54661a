#pragma once

#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "starlume_sdk/core/i_controller.h"
#include "starlume_sdk/ui/nft_images_view.h"
#include "starlume_sdk/ui/popups.h"

namespace starlume::ui {

// The SDK's panel over the game: hidden (collapsed) or shown on one of its six screens, picked from the
// wallet's state; its popups' container, the top-side widget and the fly-in after a rewarded level. The
// SDK controller starts it after the platform login. Main thread.
class StarlumeViewController : public engine::Component, public core::IViewController {
 public:
  // The player asked to connect a wallet, or to disconnect it: the connect and disconnect buttons raise
  // these, and the SDK controller acts on them.
  static engine::Event<>& ConnectClicked();
  static engine::Event<>& DisconnectClicked();

  bool IsInitialized() const override { return _isInitialized; }
  void Init() override;
  void Dispose() override;

  void CollapseStarlumicOrbexPanel();
  // Shown on the screen that fits the wallet's state.
  void UnCollapseStarlumicOrbexPanel();
  // Exactly the screen of that name is active.
  void OpenPanel(engine::GameObject* screen);
  void ArrangeUIsForDisConnection();

  engine::GameObject* CurrentScreen() const { return _currentScreen; }

  // The template of the fly-in.
  std::string _rewardBehaviour;
  engine::GameObject* _unCollapsedNotConnectedObject = nullptr;
  engine::GameObject* _unCollapsedConnectedNoNftSelectedObject = nullptr;
  engine::GameObject* _unCollapsedConnectedNotPolygonChainObject = nullptr;
  engine::GameObject* _unCollapsedConnectedNftSelectedObject = nullptr;
  engine::GameObject* _unCollapsedConnectedHasNoNftObject = nullptr;
  engine::GameObject* _nftsListPanelObject = nullptr;
  engine::GameObject* _popupsContainer = nullptr;
  engine::GameObject* _topSideWidget = nullptr;
  NftImagesView* _nftImagesView = nullptr;

  // Forgets the subscribers of the connect and disconnect requests (tests).
  static void Reset();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Subscribe();
  void Unsubscribe();
  void OnWalletNftCountReceived(int count);
  void OnRewardsForLevelReceived(const std::string& current, const std::string& earned);
  bool ListOpen() const { return _currentScreen == _nftsListPanelObject; }

  std::vector<IPop*> _popups;
  engine::GameObject* _currentScreen = nullptr;
  bool _isInitialized = false;
};

}  // namespace starlume::ui
