/*
 * Keeps the wallet's NFT list in step with the SDK. The view answers the NFT count with unfilled
 * placeholder items and a finished update with one filled item per record; both handlers clear the
 * list first, so no item is reused. An item must go through Init before FillNftDetails, because
 * Init looks up the button that the filling hooks. A tap raises a request through PanelRequests,
 * while the selection mark follows the controller's own event, so the mark moves when the
 * selection is announced and not on the tap itself.
 */
#include "starlume_sdk/ui/nft_images_view.h"

#include "engine/invariant.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "starlume_sdk/core/panel_requests.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/nft/starlume_calls_controller.h"
#include "starlume_sdk/nft/starlume_contract_methods.h"
#include "starlume_sdk/nft/starlume_data_controller.h"

namespace starlume::ui {
namespace {

using core::StarlumeController;

void SetActive(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

// "45min"; a window below 2 minutes with the less-than sign: "<1min".
std::string WindowText(std::int32_t minutes) {
  // The bound belongs to the plain form: 2 gives "2min", 1 gives "<1min".
  auto number = engine::invariant::ToString(minutes);
  return minutes >= 2 ? number + "min" : "<" + number + "min";
}

}  // namespace

engine::Event<const core::NftData&>& NftImageBehaviour::NftSelected() { return core::PanelRequests::NftSelected(); }

void NftImageBehaviour::Init() {
  SetActive(_loadingObject, true);
  SetActive(_loadedObject, false);
  SetActive(_selectionImage, false);
  // The handlers capture `this`, so they have to be gone before the item is; a disconnect drops
  // them along with the tap listeners.
  StarlumeController::WalletDisconnected().Subscribe(this, "Disconnected", [this](const std::string&) {
    if (_selectButton) _selectButton->onClick().RemoveAllListeners();
    Unsubscribe();
  });
  StarlumeController::NftSelected().Subscribe(this, "Selected", [this](const core::NftData& nft) {
    // An empty id never counts as a match. Without that test an item holding no id would be marked
    // whenever the announced record had none either.
    _selected = !_nftData.NftId.empty() && nft.NftId == _nftData.NftId;
    SetActive(_selectionImage, _selected);
  });
  _selectButton = gameObject().GetComponent<engine::ui::Button>();
}

void NftImageBehaviour::FillNftDetails(const core::NftData& nftData) {
  SetActive(_loadingObject, false);
  SetActive(_loadedObject, true);
  _nftData = nftData;
  gameObject().name("Nft_" + _nftData.NftId);
  // A record without a picture shows none.
  if (_nftRawImage) _nftRawImage->SetTexture(_nftData.NftTexture);
  // The tap is hooked here and not in Init, so a placeholder, which has no record to offer, does
  // not select anything.
  if (_selectButton) {
    _selectButton->onClick().AddListener(this, "Select", [this] { Select(); });
  }
  if (_nftBalanceText) _nftBalanceText->text = _nftData.NftBalance;
  if (_remainingWindowText) _remainingWindowText->text = WindowText(_nftData.RemainingRewardWindow);
  // After a refresh the selected NFT's fresh record becomes the selection.
  if (StarlumeController::WalletData().SelectedNftData.NftId == _nftData.NftId) Select();
  _initialized = true;
}

void NftImageBehaviour::Select() {
  // Tapping the marked item again raises nothing. `_selected` is not set here but in the handler
  // of the controller's event.
  if (_selected) return;
  NftSelected().Invoke(_nftData);
}

void NftImageBehaviour::Dispose() { Unsubscribe(); }

// Reached from Dispose, from OnDestroy and from the disconnect handler, so whichever comes first
// ends the item's subscriptions.
void NftImageBehaviour::Unsubscribe() {
  StarlumeController::WalletDisconnected().UnsubscribeAll(this);
  StarlumeController::NftSelected().UnsubscribeAll(this);
}

void NftImageBehaviour::OnDestroy() { Unsubscribe(); }

// The event belongs to PanelRequests, so this drops its other subscribers too, not just those of
// the items.
void NftImageBehaviour::Reset() { NftSelected().Clear(); }

void NftImagesView::Init() {
  nft::StarlumeDataController::AllNftDatasUpdateCompleted().Subscribe(
      this, "Updated", [this](const std::vector<core::NftData>& nftDatas) { OnAllNftDatasUpdateCompleted(nftDatas); });
  nft::StarlumeCallsController::WalletNftCountReceived().Subscribe(
      this, "Count", [this](int count) { OnWalletNftCountReceived(count); });
  StarlumeController::WalletDisconnected().Subscribe(this, "Disconnected", [this](const std::string&) { Clear(); });
}

void NftImagesView::Dispose() {
  nft::StarlumeDataController::AllNftDatasUpdateCompleted().UnsubscribeAll(this);
  nft::StarlumeCallsController::WalletNftCountReceived().UnsubscribeAll(this);
  StarlumeController::WalletDisconnected().UnsubscribeAll(this);
}

void NftImagesView::OnDestroy() { Dispose(); }

void NftImagesView::OnWalletNftCountReceived(int count) {
  Clear();
  // The count is the chain's answer; a refresh reads no more NFTs than the most, so no more placeholders.
  int most = nft::StarlumeContractMethods::MostNftsPerRefresh();
  if (count > most) {
    core::SLLogger::LogWarning("The wallet's NFT count " + engine::invariant::ToString(count) +
                               " is above the most one refresh reads; showing " + engine::invariant::ToString(most));
    count = most;
  }
  // A count of zero or less leaves the list empty, as the loop does not run.
  for (int i = 0; i < count; ++i) CreateItem();
}

void NftImagesView::OnAllNftDatasUpdateCompleted(const std::vector<core::NftData>& nftDatas) {
  Clear();
  for (const auto& nftData : nftDatas) {
    // A record whose item cannot be made is skipped, and the rest are still shown.
    if (auto* item = CreateItem()) {
      item->FillNftDetails(nftData);
      item->gameObject().SetActive(true);
    }
  }
}

NftImageBehaviour* NftImagesView::CreateItem() {
  auto* object = engine::Resources::Instantiate(_nftImageBehaviour, _nftImageBehaviourParent);
  auto* item = object ? object->GetComponent<NftImageBehaviour>() : nullptr;
  if (!item) {
    core::SLLogger::LogError("The NFT item template '" + _nftImageBehaviour + "' has no NFT item");
    return nullptr;
  }
  item->Init();
  object->SetActive(true);
  // Clear reaches items through this vector, so an item left out of it would stay in the list
  // after the next update.
  _nftImageBehaviours.push_back(item);
  return item;
}

void NftImagesView::Clear() {
  core::SLLogger::Log("Clearing all nft behaviours");
  for (auto* item : _nftImageBehaviours) {
    // Dispose comes before Destroy, so the item has stopped listening for the selection by the
    // time its object is handed over for destruction.
    item->Dispose();
    world().Destroy(&item->gameObject());
  }
  _nftImageBehaviours.clear();
}

}  // namespace starlume::ui
