#pragma once

#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/elements.h"
#include "engine/ui/pointer.h"
#include "starlume_sdk/api/starlume_event.h"
#include "starlume_sdk/core/panel_requests.h"
#include "starlume_sdk/core/wallet_data.h"

// The panel's small behaviours: each sits on one object of the panel and turns its button's clicks into
// a class-wide event, or keeps its text, picture or visibility in step with the wallet. Whatever follows a
// class-wide event stops following it when its object goes. Main thread.
namespace starlume::ui {

// The class-wide event of a button behaviour whose clicks only the panel follows.
template <class Behaviour>
engine::Event<>& OwnClickEvent() {
  static engine::Event<> clicked;
  return clicked;
}

// A button that, when clicked, raises the class-wide event that `clicked` gives.
template <engine::Event<>& (*clicked)()>
class ClickEventBehaviour : public engine::Component {
 protected:
  void Awake() override {
    button_ = gameObject().GetComponent<engine::ui::Button>();
    if (!button_) return;
    button_->onClick().AddListener(this, "Clicked", [ref = engine::Ref<ClickEventBehaviour>(this)] {
      if (auto* behaviour = ref.Get()) behaviour->OnClicked();
    });
  }
  virtual void OnClicked() { clicked().Invoke(); }

  engine::ui::Button* button_ = nullptr;
};

// Interactable while the wallet socket is up and a supported wallet app is installed; a click makes it
// not interactable until the wallet is ready again. The SDK controller follows its clicks.
class ConnectWalletBehaviour : public ClickEventBehaviour<&core::PanelRequests::ConnectClicked> {
 public:
  static engine::Event<>& ConnectWalletCLicked() { return core::PanelRequests::ConnectClicked(); }

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnClicked() override;
};

// The SDK controller follows its clicks, and the disconnect popup closes on them.
class DisconnectWalletBehaviour : public ClickEventBehaviour<&core::PanelRequests::DisconnectClicked> {
 public:
  static engine::Event<>& DisconnectWalletClicked() { return core::PanelRequests::DisconnectClicked(); }
};

class CollapseBehaviour : public ClickEventBehaviour<&OwnClickEvent<CollapseBehaviour>> {
 public:
  static engine::Event<>& CollapseClicked() { return OwnClickEvent<CollapseBehaviour>(); }
};

class UncollapseBehaviour : public ClickEventBehaviour<&OwnClickEvent<UncollapseBehaviour>> {
 public:
  static engine::Event<>& UncollapseClicked() { return OwnClickEvent<UncollapseBehaviour>(); }
};

class OpenOrbexPanelUncollapsed : public ClickEventBehaviour<&OwnClickEvent<OpenOrbexPanelUncollapsed>> {
 public:
  static engine::Event<>& OpenOrbexPanelUncollapsedClicked() { return OwnClickEvent<OpenOrbexPanelUncollapsed>(); }
};

class CloseNftPanelBehaviour : public ClickEventBehaviour<&OwnClickEvent<CloseNftPanelBehaviour>> {
 public:
  static engine::Event<>& CloseNftPanelClicked() { return OwnClickEvent<CloseNftPanelBehaviour>(); }
};

// Opens the NFT list; interactable while a wallet is known, then while the wallet holds NFTs.
class NftSelectionPanelBehaviour : public engine::Component {
 public:
  // The data controller asks for fresh balances on it, the panel opens the list.
  static engine::Event<>& NftSelectionPanelClicked();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

// The connected wallet's address.
class WalletAddressBehaviour : public engine::Component {
 protected:
  void Awake() override;
  void OnDestroy() override;
};

class ConnectedWalletTextBehaviour : public engine::Component {
 public:
  engine::ui::Text* _connectedWalletAddressText = nullptr;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

class INftBalance {
 public:
  virtual ~INftBalance() = default;
};

// The selected NFT's balance, and the new balance after a rewarded level.
class NftBalanceBehaviour : public engine::Component, public INftBalance {
 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Show(const std::string& balance);
};

// The selected NFT's rewarding window and balance; the window's texts are faded while it is closed.
class SelectedNftUpdater : public engine::Component {
 public:
  engine::ui::Text* _remainingWindowText = nullptr;
  engine::ui::Text* _remainingTitleText = nullptr;
  engine::ui::Text* _nftBalanceText = nullptr;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Fill(const core::NftData& nft);
};

// The selected NFT's picture; the default picture once the wallet is gone. A record without a picture
// leaves it as it is.
class ProfilePictureBehaviour : public engine::Component {
 public:
  std::string _defaultProfilePicture;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Show(const core::NftData& nft);
};

// Visible while a wallet is connected.
class ActivateUponWalletConnect : public engine::Component {
 protected:
  void Awake() override;
  void OnDestroy() override;
};

// Visible while no wallet is connected.
class DeactivateUponWalletConnect : public engine::Component {
 protected:
  void Awake() override;
  void OnDestroy() override;
};

// Visible while an NFT is selected.
class ActivateUponNftSelection : public engine::Component {
 protected:
  void Awake() override;
  void OnDestroy() override;
};

// Visible while no NFT is selected.
class DeactivateUponNftSelection : public engine::Component {
 protected:
  void Awake() override;
  void OnDestroy() override;
};

// A click sends its designer-set custom event.
class CustomUIEvent : public engine::Component {
 public:
  std::string _eventName;
  api::StarlumeEvent::CustomEventParameters _customEventParameters;

 protected:
  void Awake() override;
};

// A click opens the Android address on Android and the iOS address elsewhere.
class SendToUrlBehaviour : public engine::Component {
 public:
  std::string _urlToSend;
  std::string _urlToSendAndroid;
  std::string _urlToSendIOS;

 protected:
  void Awake() override;
};

// Dragging moves the toggle button's rectangle with the pointer, in the canvas's units.
class DraggableRectTransform : public engine::Component, public engine::ui::IDragHandler {
 public:
  engine::ui::RectTransform* _toggleButtonRectTransform = nullptr;
  void OnDrag(const engine::ui::PointerEventData& data) override;

 protected:
  void Awake() override;

 private:
  engine::ui::Canvas* canvas_ = nullptr;
};

// Turns clockwise about its forward axis at `_rotationSpeed` degrees a second.
class EndlessRotateBehaviour : public engine::Component {
 public:
  float _rotationSpeed = 15;

 protected:
  void LateUpdate() override;
};

}  // namespace starlume::ui
