/*
 * Decides which of the panel's six screens is open. Init subscribes to the SDK's wallet, NFT and
 * reward events and to the panel's own buttons; the handlers that change screens end in OpenPanel,
 * which records its choice in `_currentScreen`. Collapsing switches off the whole panel object,
 * and uncollapsing chooses a screen again from the connection and the selected NFT. The handlers
 * capture `this`, so Dispose and OnDestroy both remove them.
 */
#include "starlume_sdk/ui/starlume_view_controller.h"

#include "engine/invariant.h"
#include "engine/resources.h"
#include "starlume_sdk/api/starlume_widget.h"
#include "starlume_sdk/core/panel_requests.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/nft/starlume_calls_controller.h"
#include "starlume_sdk/nft/starlume_data_controller.h"
#include "starlume_sdk/ui/reward_behaviour.h"
#include "starlume_sdk/ui/view_behaviours.h"

namespace starlume::ui {
namespace {

using core::SLLogger;
using core::StarlumeController;

// An empty id in the wallet data stands for no selection.
bool NftSelected() { return !StarlumeController::WalletData().SelectedNftData.NftId.empty(); }

}  // namespace

engine::Event<>& StarlumeViewController::ConnectClicked() { return core::PanelRequests::ConnectClicked(); }
engine::Event<>& StarlumeViewController::DisconnectClicked() { return core::PanelRequests::DisconnectClicked(); }

// Numbers are written invariantly everywhere, so the main thread's culture needs no change here.
void StarlumeViewController::Init() {
  // The popups are built inactive, hence the `true`; without it they would be missed and their
  // buttons never hooked.
  _popups = gameObject().GetComponentsInChildren<IPop>(true);
  for (auto* popup : _popups) popup->Init();
  CollapseStarlumicOrbexPanel();
  // Gives `_currentScreen` a value before the first event can arrive.
  ArrangeUIsForDisConnection();
  Subscribe();
  if (_nftImagesView) _nftImagesView->Init();
  _isInitialized = true;
}

void StarlumeViewController::Dispose() {
  if (_nftImagesView) _nftImagesView->Dispose();
  Unsubscribe();
}

// Collapsed from the first frame: Init comes only once the SDK has logged in.
void StarlumeViewController::Awake() { CollapseStarlumicOrbexPanel(); }

void StarlumeViewController::OnDestroy() { Unsubscribe(); }

void StarlumeViewController::Subscribe() {
  StarlumeController::WalletConnectedToPolygon().Subscribe(this, "View", [this](const std::string&) {
    // Without a selected NFT nothing opens yet: the NFT count decides between the screen for
    // picking one and the screen for a wallet that has none. An open list is left in place.
    if (NftSelected() && !ListOpen()) OpenPanel(_unCollapsedConnectedNftSelectedObject);
  });
  StarlumeController::WalletConnectedToNotPolygon().Subscribe(
      this, "View", [this](const std::string&, int) { OpenPanel(_unCollapsedConnectedNotPolygonChainObject); });
  StarlumeController::WalletDisconnected().Subscribe(this, "View",
                                                     [this](const std::string&) { ArrangeUIsForDisConnection(); });
  nft::StarlumeCallsController::WalletNftCountReceived().Subscribe(
      this, "View", [this](int count) { OnWalletNftCountReceived(count); });
  nft::StarlumeDataController::RewardsForLevelReceived().Subscribe(
      this, "View",
      [this](const std::string& current, const std::string& earned) { OnRewardsForLevelReceived(current, earned); });
  api::StarlumeWidget::ChangeTopSideWidgetStatus().Subscribe(this, "View", [this](bool on) {
    // The widget lies outside the panel object, so this works while the panel is collapsed.
    if (_topSideWidget) _topSideWidget->SetActive(on);
  });
  NftSelectionPanelBehaviour::NftSelectionPanelClicked().Subscribe(this, "View",
                                                                   [this] { OpenPanel(_nftsListPanelObject); });
  // Back does not return to a remembered screen; it runs the same choice as uncollapsing, so a
  // selection made in the list is taken into account.
  CloseNftPanelBehaviour::CloseNftPanelClicked().Subscribe(this, "View", [this] { UnCollapseStarlumicOrbexPanel(); });
  CollapseBehaviour::CollapseClicked().Subscribe(this, "View", [this] { CollapseStarlumicOrbexPanel(); });
  UncollapseBehaviour::UncollapseClicked().Subscribe(this, "View", [this] { UnCollapseStarlumicOrbexPanel(); });
  OpenOrbexPanelUncollapsed::OpenOrbexPanelUncollapsedClicked().Subscribe(this, "View",
                                                                          [this] { UnCollapseStarlumicOrbexPanel(); });
  PopupBaseBehaviour::PopupOpened().Subscribe(this, "View", [this](PopupBaseBehaviour*) {
    if (_popupsContainer) _popupsContainer->SetActive(true);
  });
  PopupBaseBehaviour::PopupClosed().Subscribe(this, "View", [this](PopupBaseBehaviour*) {
    if (_popupsContainer) _popupsContainer->SetActive(false);
  });
}

// Mirrors Subscribe. An event added there needs its line here too, or its handler would run with a
// dead `this`.
void StarlumeViewController::Unsubscribe() {
  StarlumeController::WalletConnectedToPolygon().UnsubscribeAll(this);
  StarlumeController::WalletConnectedToNotPolygon().UnsubscribeAll(this);
  StarlumeController::WalletDisconnected().UnsubscribeAll(this);
  nft::StarlumeCallsController::WalletNftCountReceived().UnsubscribeAll(this);
  nft::StarlumeDataController::RewardsForLevelReceived().UnsubscribeAll(this);
  api::StarlumeWidget::ChangeTopSideWidgetStatus().UnsubscribeAll(this);
  NftSelectionPanelBehaviour::NftSelectionPanelClicked().UnsubscribeAll(this);
  CloseNftPanelBehaviour::CloseNftPanelClicked().UnsubscribeAll(this);
  CollapseBehaviour::CollapseClicked().UnsubscribeAll(this);
  UncollapseBehaviour::UncollapseClicked().UnsubscribeAll(this);
  OpenOrbexPanelUncollapsed::OpenOrbexPanelUncollapsedClicked().UnsubscribeAll(this);
  PopupBaseBehaviour::PopupOpened().UnsubscribeAll(this);
  PopupBaseBehaviour::PopupClosed().UnsubscribeAll(this);
}

void StarlumeViewController::CollapseStarlumicOrbexPanel() { gameObject().SetActive(false); }

void StarlumeViewController::UnCollapseStarlumicOrbexPanel() {
  // Switched on first, as the screens are children of this object and cannot show while it is off.
  gameObject().SetActive(true);
  if (!StarlumeController::IsConnected()) {
    OpenPanel(_unCollapsedNotConnectedObject);
  } else if (NftSelected()) {
    OpenPanel(_unCollapsedConnectedNftSelectedObject);
  } else if (StarlumeController::IsConnectedToPolygon()) {
    // The NFT count is not stored, so the current screen is the only trace of a wallet without
    // NFTs. That screen is kept; any other, such as the list, gives way to the one for picking an
    // NFT.
    OpenPanel(_currentScreen == _unCollapsedConnectedHasNoNftObject ? _unCollapsedConnectedHasNoNftObject
                                                                    : _unCollapsedConnectedNoNftSelectedObject);
  } else {
    OpenPanel(_unCollapsedConnectedNotPolygonChainObject);
  }
}

void StarlumeViewController::OpenPanel(engine::GameObject* screen) {
  _currentScreen = screen;
  for (auto* candidate : {_unCollapsedNotConnectedObject, _unCollapsedConnectedNoNftSelectedObject,
                          _unCollapsedConnectedNotPolygonChainObject, _unCollapsedConnectedNftSelectedObject,
                          _unCollapsedConnectedHasNoNftObject, _nftsListPanelObject}) {
    // Screens are matched by name, so their names must differ. A null `screen` closes them all,
    // and screens that were never assigned are skipped.
    if (candidate) candidate->SetActive(screen && candidate->name() == screen->name());
  }
}

void StarlumeViewController::ArrangeUIsForDisConnection() { OpenPanel(_unCollapsedNotConnectedObject); }

void StarlumeViewController::OnWalletNftCountReceived(int count) {
  // An empty wallet replaces even an open list, which would have nothing to show.
  if (count <= 0) {
    OpenPanel(_unCollapsedConnectedHasNoNftObject);
  } else if (!ListOpen()) {
    // Reached with a positive count and the list closed. An open list stays, since it refills
    // itself from the same event.
    OpenPanel(NftSelected() ? _unCollapsedConnectedNftSelectedObject : _unCollapsedConnectedNoNftSelectedObject);
  }
}

// An amount that is no number is logged and not shown.
void StarlumeViewController::OnRewardsForLevelReceived(const std::string&, const std::string& earned) {
  // The parse is only a test and its value is dropped; the text is shown as received, so "12.50"
  // becomes "+12.50 tokens earned!".
  if (!engine::invariant::ParseDouble(earned)) {
    SLLogger::LogError("The earned amount is not a number, no fly-in: " + earned);
    return;
  }
  auto* object = engine::Resources::Instantiate(_rewardBehaviour);
  // Covers both failures, a template that gives no object and an object without the behaviour,
  // with one message.
  auto* reward = object ? object->GetComponent<RewardBehaviour>() : nullptr;
  if (!reward) {
    SLLogger::LogError("The fly-in template '" + _rewardBehaviour + "' has no fly-in");
    return;
  }
  reward->Init(earned);
}

void StarlumeViewController::Reset() {
  // These events belong to PanelRequests, so subscribers from outside the panel are dropped as
  // well.
  ConnectClicked().Clear();
  DisconnectClicked().Clear();
}

}  // namespace starlume::ui
