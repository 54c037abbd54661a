/*
 * Keeps the panel's widgets in step with the wallet. A behaviour that follows the wallet first
 * reads the present state in Awake, so it is right before the next event comes, then subscribes
 * with itself as the owner to hear of later changes. OnDestroy passes the same owner to one shared
 * sweep that drops those subscriptions; the handlers hold raw pointers, so without it a later
 * event would reach a destroyed object. The last four behaviours deal with clicks, drags and
 * frames and follow no wallet event.
 */
#include "starlume_sdk/ui/view_behaviours.h"

#include <algorithm>

#include "engine/device.h"
#include "engine/ui/query.h"
#include "engine/world.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/nft/starlume_calls_controller.h"
#include "starlume_sdk/nft/starlume_data_controller.h"

namespace starlume::ui {
namespace {

using core::SLLogger;
using core::StarlumeController;
using engine::ui::Button;
using engine::ui::Text;

bool NftSelected() { return !StarlumeController::WalletData().SelectedNftData.NftId.empty(); }
bool WalletKnown() { return !StarlumeController::WalletData().WalletAddress.empty(); }

// Forgets what `owner` follows of the wallet's events.
void UnsubscribeWalletEvents(const void* owner) {
  // The sweep also covers events the owner may not follow, so one function serves all the
  // behaviours here. A behaviour that starts to follow another class-wide event needs that event
  // added to this list.
  StarlumeController::WalletPrepared().UnsubscribeAll(owner);
  StarlumeController::SocketDisconnected().UnsubscribeAll(owner);
  StarlumeController::WalletConnectedToPolygon().UnsubscribeAll(owner);
  StarlumeController::WalletConnectedToNotPolygon().UnsubscribeAll(owner);
  StarlumeController::WalletDisconnected().UnsubscribeAll(owner);
  StarlumeController::NftSelected().UnsubscribeAll(owner);
  nft::StarlumeCallsController::WalletNftCountReceived().UnsubscribeAll(owner);
  nft::StarlumeDataController::RewardsForLevelReceived().UnsubscribeAll(owner);
}

// Subscribes `owner` to the wallet's connection and disconnection, setting its object active as told.
void FollowConnection(engine::Component* owner, bool activeWhenConnected) {
  auto* object = &owner->gameObject();
  // Connecting on a chain other than Polygon raises a different event, which is not followed here,
  // so it leaves the object's visibility as it was.
  StarlumeController::WalletConnectedToPolygon().Subscribe(
      owner, "Connected",
      [object, activeWhenConnected](const std::string&) { object->SetActive(activeWhenConnected); });
  StarlumeController::WalletDisconnected().Subscribe(
      owner, "Disconnected",
      [object, activeWhenConnected](const std::string&) { object->SetActive(!activeWhenConnected); });
}

// Subscribes `owner` to the NFT selection and the disconnection, setting its object active as told.
void FollowSelection(engine::Component* owner, bool activeWhenSelected) {
  auto* object = &owner->gameObject();
  // The event alone counts as a selection; the record's id is not looked at. With
  // `activeWhenSelected` false, a selection hides the object and a disconnection shows it again.
  StarlumeController::NftSelected().Subscribe(
      owner, "Selected", [object, activeWhenSelected](const core::NftData&) { object->SetActive(activeWhenSelected); });
  StarlumeController::WalletDisconnected().Subscribe(
      owner, "Disconnected",
      [object, activeWhenSelected](const std::string&) { object->SetActive(!activeWhenSelected); });
}

// A missing text element is skipped, so callers can pass the result of GetComponent or an unset
// field directly.
void SetText(Text* text, const std::string& value) {
  if (text) text->text = value;
}

}  // namespace

void ConnectWalletBehaviour::Awake() {
  // The base class finds the button and fills `button_`, so it has to run first. The handlers
  // below use `button_` without a check, which is why nothing is subscribed when there is no
  // button.
  ClickEventBehaviour::Awake();
  if (!button_) return;
  button_->interactable(StarlumeController::IsSocketConnected() && StarlumeController::AnySupportedWalletInstalled());
  // The wallet flow marks the socket as connected just before it raises this event, so the
  // installed app is the one condition left to test.
  StarlumeController::WalletPrepared().Subscribe(
      this, "WalletPrepared", [this] { button_->interactable(StarlumeController::AnySupportedWalletInstalled()); });
  StarlumeController::SocketDisconnected().Subscribe(this, "SocketDisconnected",
                                                     [this] { button_->interactable(false); });
}

void ConnectWalletBehaviour::OnDestroy() { UnsubscribeWalletEvents(this); }

void ConnectWalletBehaviour::OnClicked() {
  // Disabled before the click is passed on, so that a subscriber whose work enables the button
  // again is not overruled afterwards.
  button_->interactable(false);
  ClickEventBehaviour::OnClicked();
}

engine::Event<>& NftSelectionPanelBehaviour::NftSelectionPanelClicked() {
  return nft::StarlumeDataController::NftSelectionPanelClicked();
}

void NftSelectionPanelBehaviour::Awake() {
  auto* button = gameObject().GetComponent<Button>();
  if (!button) return;
  // The number of NFTs may not be known yet, so a known wallet is enough at first. Each count
  // received then decides: 0 disables the button, 3 enables it.
  button->interactable(WalletKnown());
  button->onClick().AddListener(this, "Clicked", [] { NftSelectionPanelClicked().Invoke(); });
  nft::StarlumeCallsController::WalletNftCountReceived().Subscribe(
      this, "Count", [button](int count) { button->interactable(count > 0); });
}

void NftSelectionPanelBehaviour::OnDestroy() { UnsubscribeWalletEvents(this); }

void WalletAddressBehaviour::Awake() {
  auto* text = gameObject().GetComponent<Text>();
  SetText(text, StarlumeController::WalletData().WalletAddress);
  // The text element is looked up once and captured; when it is null the subscription is still
  // made and SetText ignores the address.
  StarlumeController::WalletConnectedToPolygon().Subscribe(
      this, "Connected", [text](const std::string& address) { SetText(text, address); });
}

void WalletAddressBehaviour::OnDestroy() { UnsubscribeWalletEvents(this); }

void ConnectedWalletTextBehaviour::Awake() {
  SetText(_connectedWalletAddressText, StarlumeController::WalletData().WalletAddress);
  StarlumeController::WalletConnectedToPolygon().Subscribe(
      this, "Connected", [this](const std::string& address) { SetText(_connectedWalletAddressText, address); });
  // This text shows the address on other chains too, unlike WalletAddressBehaviour, which follows
  // Polygon connections alone. The chain argument is not needed for it.
  StarlumeController::WalletConnectedToNotPolygon().Subscribe(
      this, "ConnectedNotPolygon",
      [this](const std::string& address, int) { SetText(_connectedWalletAddressText, address); });
}

void ConnectedWalletTextBehaviour::OnDestroy() { UnsubscribeWalletEvents(this); }

void NftBalanceBehaviour::Awake() {
  Show(StarlumeController::WalletData().SelectedNftData.NftBalance);
  StarlumeController::NftSelected().Subscribe(this, "Selected",
                                              [this](const core::NftData& nft) { Show(nft.NftBalance); });
  // The event carries the current balance and the amount earned; the first replaces the shown
  // balance, and nothing is added up here.
  nft::StarlumeDataController::RewardsForLevelReceived().Subscribe(
      this, "Rewards", [this](const std::string& current, const std::string&) { Show(current); });
}

void NftBalanceBehaviour::OnDestroy() { UnsubscribeWalletEvents(this); }

void NftBalanceBehaviour::Show(const std::string& balance) {
  SetText(gameObject().GetComponent<Text>(), balance);
  SLLogger::Log("Updating Wallet Balance:" + balance);
}

void SelectedNftUpdater::Awake() {
  Fill(StarlumeController::WalletData().SelectedNftData);
  StarlumeController::NftSelected().Subscribe(this, "Selected", [this](const core::NftData& nft) { Fill(nft); });
}

void SelectedNftUpdater::OnDestroy() { UnsubscribeWalletEvents(this); }

void SelectedNftUpdater::Fill(const core::NftData& nft) {
  SetText(_remainingWindowText, std::to_string(nft.RemainingRewardWindow) + " min");
  SetText(_nftBalanceText, nft.NftBalance);
  // With 0 minutes left the alpha is 100/255, about 0.39; with 1 or more it is 1. The title and
  // the window text are faded, while the balance keeps its alpha.
  float alpha = nft.RemainingRewardWindow > 0 ? 1.0f : 100.0f / 255.0f;
  for (auto* text : {_remainingTitleText, _remainingWindowText}) {
    if (text) text->color.a = alpha;
  }
}

void ProfilePictureBehaviour::Awake() {
  Show(StarlumeController::WalletData().SelectedNftData);
  StarlumeController::NftSelected().Subscribe(this, "Selected", [this](const core::NftData& nft) { Show(nft); });
  StarlumeController::WalletDisconnected().Subscribe(this, "Disconnected", [this](const std::string&) {
    if (auto* image = gameObject().GetComponent<engine::ui::RawImage>()) {
      // Show puts the NFT's picture on through SetTexture, so that texture is taken off before the
      // default picture is named.
      image->SetTexture(nullptr);
      image->texture = _defaultProfilePicture;
    }
  });
}

void ProfilePictureBehaviour::OnDestroy() { UnsubscribeWalletEvents(this); }

void ProfilePictureBehaviour::Show(const core::NftData& nft) {
  auto* image = gameObject().GetComponent<engine::ui::RawImage>();
  if (image && nft.NftTexture) image->SetTexture(nft.NftTexture);
}

void ActivateUponWalletConnect::Awake() {
  if (!WalletKnown()) gameObject().SetActive(false);
  // The subscription is made even when the object has just been switched off, since the connection
  // event is what switches it on again.
  FollowConnection(this, true);
}

void ActivateUponWalletConnect::OnDestroy() { UnsubscribeWalletEvents(this); }

void DeactivateUponWalletConnect::Awake() {
  gameObject().SetActive(!WalletKnown());
  FollowConnection(this, false);
}

void DeactivateUponWalletConnect::OnDestroy() { UnsubscribeWalletEvents(this); }

void ActivateUponNftSelection::Awake() {
  // A selection restored from the preferences has its id filled in before the connection is
  // announced, so it counts here as well.
  gameObject().SetActive(NftSelected());
  FollowSelection(this, true);
}

void ActivateUponNftSelection::OnDestroy() { UnsubscribeWalletEvents(this); }

void DeactivateUponNftSelection::Awake() {
  gameObject().SetActive(!NftSelected());
  FollowSelection(this, false);
}

void DeactivateUponNftSelection::OnDestroy() { UnsubscribeWalletEvents(this); }

void CustomUIEvent::Awake() {
  if (auto* button = gameObject().GetComponent<Button>()) {
    // No owner is given, so there is nothing to unsubscribe in OnDestroy. The weak reference
    // yields null once the behaviour is gone, and the click then does nothing. The name and
    // parameters are read at click time, so later changes to them count.
    button->onClick().AddListener([ref = engine::Ref<CustomUIEvent>(this)] {
      if (auto* behaviour = ref.Get()) {
        api::StarlumeEvent::SendCustomEvent(behaviour->_eventName, &behaviour->_customEventParameters);
      }
    });
  }
}

void SendToUrlBehaviour::Awake() {
  if (auto* button = gameObject().GetComponent<Button>()) {
    button->onClick().AddListener([ref = engine::Ref<SendToUrlBehaviour>(this)] {
      auto* behaviour = ref.Get();
      if (!behaviour) return;
      bool android = engine::Device::Get().platform == engine::RuntimePlatform::Android;
      engine::Application::OpenURL(android ? behaviour->_urlToSendAndroid : behaviour->_urlToSendIOS);
    });
  }
}

void DraggableRectTransform::Awake() { canvas_ = engine::ui::CanvasOf(gameObject()); }

void DraggableRectTransform::OnDrag(const engine::ui::PointerEventData& data) {
  if (!_toggleButtonRectTransform) return;
  // The pointer's delta is in screen pixels and the position in canvas units: at a scale factor of
  // 2, a drag of 10 pixels moves the rectangle by 5. A missing canvas or a zero factor falls back
  // to 1, which avoids dividing by zero.
  float scale = canvas_ && canvas_->scaleFactor != 0 ? canvas_->scaleFactor : 1.0f;
  _toggleButtonRectTransform->anchoredPosition =
      _toggleButtonRectTransform->anchoredPosition + data.delta * (1 / scale);
}

// The engine has no smoothed frame time; the frame time stands for it.
void EndlessRotateBehaviour::LateUpdate() {
  // Scaled by the frame time, so the speed does not depend on the frame rate: at 15 degrees a
  // second, a frame of 0.02 seconds turns it by 0.3 degrees.
  transform().localEulerAngles.z -= _rotationSpeed * engine::Time::deltaTime();
}

}  // namespace starlume::ui
