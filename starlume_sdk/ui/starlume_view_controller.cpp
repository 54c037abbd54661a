#include "starlume_sdk/ui/starlume_view_controller.h"

#include "engine/invariant.h"
#include "engine/process_instance.h"
#include "engine/resources.h"
#include "starlume_sdk/api/starlume_widget.h"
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

struct State {
  engine::Event<> connectClicked;
  engine::Event<> disconnectClicked;
};

// The process's one state; tests put a fresh one in its place.
using StateInstance = engine::StaticInstance<State, &engine::MakeShared<State, State>>;

bool NftSelected() { return !StarlumeController::WalletData().SelectedNftData.NftId.empty(); }

}  // namespace

engine::Event<>& StarlumeViewController::ConnectClicked() { return StateInstance::Get()->connectClicked; }
engine::Event<>& StarlumeViewController::DisconnectClicked() { return StateInstance::Get()->disconnectClicked; }

// Numbers are written invariantly everywhere, so the main thread's culture needs no change here.
void StarlumeViewController::Init() {
  _popups = gameObject().GetComponentsInChildren<IPop>(true);
  for (auto* popup : _popups) popup->Init();
  CollapseStarlumicOrbexPanel();
  ArrangeUIsForDisConnection();
  Subscribe();
  if (_nftImagesView) _nftImagesView->Init();
  _isInitialized = true;
}

void StarlumeViewController::Dispose() {
  if (_nftImagesView) _nftImagesView->Dispose();
  Unsubscribe();
}

void StarlumeViewController::OnDestroy() { Unsubscribe(); }

void StarlumeViewController::Subscribe() {
  StarlumeController::WalletConnectedToPolygon().Subscribe(this, "View", [this](const std::string&) {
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
    if (_topSideWidget) _topSideWidget->SetActive(on);
  });
  NftSelectionPanelBehaviour::NftSelectionPanelClicked().Subscribe(this, "View",
                                                                   [this] { OpenPanel(_nftsListPanelObject); });
  CloseNftPanelBehaviour::CloseNftPanelClicked().Subscribe(this, "View", [this] { UnCollapseStarlumicOrbexPanel(); });
  CollapseBehaviour::CollapseClicked().Subscribe(this, "View", [this] { CollapseStarlumicOrbexPanel(); });
  UncollapseBehaviour::UncollapseClicked().Subscribe(this, "View", [this] { UnCollapseStarlumicOrbexPanel(); });
  OpenOrbexPanelUncollapsed::OpenOrbexPanelUncollapsedClicked().Subscribe(this, "View",
                                                                          [this] { UnCollapseStarlumicOrbexPanel(); });
  ConnectWalletBehaviour::ConnectWalletCLicked().Subscribe(this, "View", [] { ConnectClicked().Invoke(); });
  DisconnectWalletBehaviour::DisconnectWalletClicked().Subscribe(this, "View", [] { DisconnectClicked().Invoke(); });
  PopupBaseBehaviour::PopupOpened().Subscribe(this, "View", [this](PopupBaseBehaviour*) {
    if (_popupsContainer) _popupsContainer->SetActive(true);
  });
  PopupBaseBehaviour::PopupClosed().Subscribe(this, "View", [this](PopupBaseBehaviour*) {
    if (_popupsContainer) _popupsContainer->SetActive(false);
  });

  // What the SDK controller does on the panel's requests.
  ConnectClicked().Subscribe(this, "Controller", [] {
    if (auto* controller = StarlumeController::Instance()) controller->OpenDeepLink();
  });
  DisconnectClicked().Subscribe(this, "Controller", [] {
    if (auto* controller = StarlumeController::Instance()) controller->DisconnectWallet();
  });
  NftImageBehaviour::NftSelected().Subscribe(this, "Controller", [](const core::NftData& nft) {
    StarlumeController::SetSelectedNftData(nft);
    StarlumeController::NftSelected().Invoke(StarlumeController::WalletData().SelectedNftData);
  });
}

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
  ConnectWalletBehaviour::ConnectWalletCLicked().UnsubscribeAll(this);
  DisconnectWalletBehaviour::DisconnectWalletClicked().UnsubscribeAll(this);
  PopupBaseBehaviour::PopupOpened().UnsubscribeAll(this);
  PopupBaseBehaviour::PopupClosed().UnsubscribeAll(this);
  ConnectClicked().UnsubscribeAll(this);
  DisconnectClicked().UnsubscribeAll(this);
  NftImageBehaviour::NftSelected().UnsubscribeAll(this);
}

void StarlumeViewController::CollapseStarlumicOrbexPanel() { gameObject().SetActive(false); }

void StarlumeViewController::UnCollapseStarlumicOrbexPanel() {
  gameObject().SetActive(true);
  if (!StarlumeController::IsConnected()) {
    OpenPanel(_unCollapsedNotConnectedObject);
  } else if (NftSelected()) {
    OpenPanel(_unCollapsedConnectedNftSelectedObject);
  } else if (StarlumeController::IsConnectedToPolygon()) {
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
    if (candidate) candidate->SetActive(screen && candidate->name() == screen->name());
  }
}

void StarlumeViewController::ArrangeUIsForDisConnection() { OpenPanel(_unCollapsedNotConnectedObject); }

void StarlumeViewController::OnWalletNftCountReceived(int count) {
  if (count <= 0) {
    OpenPanel(_unCollapsedConnectedHasNoNftObject);
  } else if (!ListOpen()) {
    OpenPanel(NftSelected() ? _unCollapsedConnectedNftSelectedObject : _unCollapsedConnectedNoNftSelectedObject);
  }
}

// An amount that is no number is logged and not shown.
void StarlumeViewController::OnRewardsForLevelReceived(const std::string&, const std::string& earned) {
  if (!engine::invariant::ParseDouble(earned)) {
    SLLogger::LogError("The earned amount is not a number, no fly-in: " + earned);
    return;
  }
  auto* object = engine::Resources::Instantiate(_rewardBehaviour);
  auto* reward = object ? object->GetComponent<RewardBehaviour>() : nullptr;
  if (!reward) {
    SLLogger::LogError("The fly-in template '" + _rewardBehaviour + "' has no fly-in");
    return;
  }
  reward->Init(earned);
}

void StarlumeViewController::Reset() { StateInstance::Reset(); }

}  // namespace starlume::ui
