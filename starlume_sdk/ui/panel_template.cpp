/*
 * Builds the panel, the NFT item and the reward fly-in in code. RegisterStarlumePanel hands the
 * three builders over: one to the SDK controller, two to the resources under the template names
 * that the list and the view controller instantiate later. The builders create the objects and
 * fill the public fields that the view controller, popups and items read afterwards, so a part
 * built without its field set is not reached by them. Titles and other designer-made texts come
 * from StarlumePanelData.
 */
#include "starlume_sdk/ui/panel_template.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "starlume_sdk/api/move_for_banner_behaviour.h"
#include "starlume_sdk/api/starlume_widget_base.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/ui/reward_behaviour.h"
#include "starlume_sdk/ui/starlume_view_controller.h"
#include "starlume_sdk/ui/view_behaviours.h"

namespace starlume::ui {
namespace {

using engine::GameObject;
using namespace engine::ui;

constexpr int kPanelSortingOrder = 40;
// Higher than the panel's 40, which puts the fly-in in front of an open panel.
constexpr int kRewardSortingOrder = 45;

StarlumePanelData LoadPanelData() {
  auto loaded = engine::Resources::Load<StarlumePanelData>(StarlumePanelData::AssetPath);
  // The first star unwraps the load result and the second the asset it points to; the caller gets
  // its own copy.
  if (loaded) return **loaded;
  engine::Log::Error("[StarlumeSDK] The panel's designer data cannot be loaded: " + loaded.error());
  // The defaults keep the panel buildable when the data fails to load. Its help text is empty
  // there, so that panel has no help button.
  return StarlumePanelData{};
}

template <class Behaviour>
Behaviour* MakeButtonWith(GameObject& parent, std::string name, std::string caption) {
  // Returns the behaviour and not the button, so callers can set its fields in the same statement.
  // The button goes on the object first: PopupOpenerBehaviour, for one, looks for it in Awake.
  return MakeButton(parent, std::move(name), std::move(caption))->gameObject().template AddComponent<Behaviour>();
}

// A part that moves up for the game's banner.
void MovesForBanner(GameObject& object) {
  // The object's own rectangle is the one to move, so the object needs its RectTransform before
  // this call.
  object.AddComponent<api::MoveForBannerBehaviour>()->_containerRectTransform = object.GetComponent<RectTransform>();
}

GameObject* MakeScreen(GameObject& panel, std::string name, const std::string& title) {
  // The view controller tells screens apart by object name, so two screens with the same name
  // would open together.
  auto* screen = MakeRect(panel, std::move(name));
  screen->AddComponent<VerticalLayoutGroup>()->spacing = 16;
  MakeText(*screen, "Title", title);
  screen->SetActive(false);  // the view controller opens one screen at a time
  return screen;
}

template <class Popup>
Popup* MakePopup(GameObject& container, std::string name, const std::string& text, Text** description = nullptr) {
  auto* object = MakePanel(container, std::move(name), engine::Color{0, 0, 0, 0.8f});
  MakeModal(*object);  // drawn over the panel's screens, which wait until it is closed
  object->AddComponent<VerticalLayoutGroup>()->spacing = 16;
  auto* popup = object->AddComponent<Popup>();
  auto* label = MakeText(*object, "Description", text);
  // Hands the label to a caller that has to rewrite the text later, as the error popup does; the
  // others leave the argument out.
  if (description) *description = label;
  // Has to be set before the popup's Init, which hooks the button once and skips a missing one.
  popup->_closeButton = MakeButton(*object, "StarlumePopupClose", "Close");
  // Hidden until Open switches it on. The view controller's search for popups includes inactive
  // objects, so it still finds this one.
  object->SetActive(false);
  return popup;
}

// Opens the wallet menu, where the player disconnects.
void MakeWalletMenu(GameObject& screen, DisconnectWalletPopup* popup) {
  MakeButtonWith<PopupOpenerBehaviour>(screen, "StarlumeWalletMenu", "Wallet")->_popupToOpen = popup;
}

void MakeNftListButton(GameObject& screen) {
  // The behaviour announces the click, and the view controller answers by opening the list screen.
  MakeButtonWith<NftSelectionPanelBehaviour>(screen, "StarlumeNftList", "My NFTs");
}

core::IViewController* BuildPanel(engine::World& world, GameObject& root) {
  auto data = LoadPanelData();
  auto* canvas = world.CreateGameObject(std::string("StarlumeCanvas"), &root);
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>()->sortingOrder = kPanelSortingOrder;
  canvas->AddComponent<CanvasScaler>();

  // The opening button sits beside the panel and not inside it: collapsing switches off the whole
  // panel object, and a button within would disappear with it.
  auto* collapsed = MakeRect(*canvas, "StarlumeCollapsedWidget");
  collapsed->AddComponent<api::StarlumeCollapsedWidget>();
  MovesForBanner(*collapsed);
  MakeButtonWith<UncollapseBehaviour>(*collapsed, "StarlumeOpenPanel", data.OpenPanelCaption);

  auto* topSide = MakeRect(*canvas, "StarlumeTopSideWidget");
  topSide->AddComponent<api::StarlumeTopSideWidget>();
  MakeText(*topSide, "TopSideText", data.TopSideText);
  MakeButtonWith<OpenOrbexPanelUncollapsed>(*topSide, "StarlumeTopSideOpen", "Open");
  // Stays hidden until the widget status event switches it on through the view controller.
  topSide->SetActive(false);

  auto* panel = MakePanel(*canvas, "StarlumePanel", engine::Color{0.08f, 0.05f, 0.16f, 0.95f});
  MovesForBanner(*panel);
  // The controller sits on the panel's own object, which is the one it switches on and off to
  // uncollapse and collapse.
  auto* view = panel->AddComponent<StarlumeViewController>();
  view->_rewardBehaviour = kRewardTemplate;
  MakeButtonWith<CollapseBehaviour>(*panel, "StarlumeCollapse", "Close panel");

  // The popups come first so that the screens' openers can name them.
  auto* popups = MakeRect(*panel, "StarlumePopups");
  // The view controller shows this container when a popup opens and hides it when one closes. A
  // popup needs both its own object and this parent active to be seen.
  view->_popupsContainer = popups;
  Text* errorText = nullptr;
  auto* error = MakePopup<ErrorPopup>(*popups, "ErrorPopup", ErrorPopup::ErrorText, &errorText);
  error->_errorDescription = errorText;
  MakePopup<NoSupportedWalletPopup>(*popups, "NoSupportedWalletPopup", data.NoSupportedWalletText);
  auto* disconnect = MakePopup<DisconnectWalletPopup>(*popups, "DisconnectWalletPopup", data.DisconnectWalletText);
  // One click does two things: the behaviour announces the disconnect, and the popup, which
  // listens for that announcement, closes itself.
  MakeButtonWith<DisconnectWalletBehaviour>(disconnect->gameObject(), "StarlumeDisconnect", "Disconnect");
  auto* browser = MakePopup<OpenYourBrowserPopup>(*popups, "OpenYourBrowserPopup", data.OpenYourBrowserText);
  // Help is offered only with a text to show.
  auto* helpText = data.HelpText.empty() ? nullptr : MakePopup<HelpPopup>(*popups, "HelpPopup", data.HelpText);
  popups->SetActive(false);

  auto* notConnected = MakeScreen(*panel, "NotConnectedScreen", data.NotConnectedTitle);
  MakeButtonWith<ConnectWalletBehaviour>(*notConnected, "StarlumeConnect", "Connect wallet");
  view->_unCollapsedNotConnectedObject = notConnected;

  auto* noNftSelected = MakeScreen(*panel, "ConnectedNoNftSelectedScreen", data.NoNftSelectedTitle);
  MakeText(*noNftSelected, "WalletAddress", "")->gameObject().AddComponent<WalletAddressBehaviour>();
  // The same list button is also on the selected-NFT screen, so the player can pick a first NFT
  // here and change it there.
  MakeNftListButton(*noNftSelected);
  MakeWalletMenu(*noNftSelected, disconnect);
  view->_unCollapsedConnectedNoNftSelectedObject = noNftSelected;

  auto* notPolygon = MakeScreen(*panel, "ConnectedNotPolygonScreen", data.NotPolygonTitle);
  notPolygon->AddComponent<ConnectedWalletTextBehaviour>()->_connectedWalletAddressText =
      MakeText(*notPolygon, "ConnectedWalletAddress", "");
  MakeWalletMenu(*notPolygon, disconnect);
  view->_unCollapsedConnectedNotPolygonChainObject = notPolygon;

  auto* nftSelected = MakeScreen(*panel, "ConnectedNftSelectedScreen", data.NftSelectedTitle);
  auto* picture = MakeRect(*nftSelected, "ProfilePicture");
  // The default picture is both the first texture shown and the one the behaviour is given to
  // keep.
  picture->AddComponent<RawImage>()->texture = data.DefaultProfilePicture;
  picture->AddComponent<ProfilePictureBehaviour>()->_defaultProfilePicture = data.DefaultProfilePicture;
  MakeText(*nftSelected, "NftBalance", "")->gameObject().AddComponent<NftBalanceBehaviour>();
  auto* window = MakeRect(*nftSelected, "RewardWindow");
  auto* updater = window->AddComponent<SelectedNftUpdater>();
  updater->_remainingTitleText = MakeText(*window, "RemainingTitle", data.RemainingTitle);
  // Starts empty, unlike the title above it, whose text comes from the designer data.
  updater->_remainingWindowText = MakeText(*window, "RemainingWindow", "");
  MakeNftListButton(*nftSelected);
  // Null when the designer data has no help text; then neither the popup nor its button exists.
  if (helpText) {
    auto* help = MakeButtonWith<CustomUIEvent>(*nftSelected, "StarlumeHelp", "Help");
    help->_eventName = data.HelpEventName;
    // The help button carries two behaviours, one with the custom event's name and one that opens
    // the popup.
    help->gameObject().AddComponent<PopupOpenerBehaviour>()->_popupToOpen = helpText;
  }
  MakeWalletMenu(*nftSelected, disconnect);
  view->_unCollapsedConnectedNftSelectedObject = nftSelected;

  auto* hasNoNft = MakeScreen(*panel, "ConnectedHasNoNftScreen", data.HasNoNftTitle);
  auto* marketplace = MakeButtonWith<SendToUrlBehaviour>(*hasNoNft, "StarlumeGetNft", "Get an NFT");
  // The addresses are empty by default, so the designer data has to supply them.
  marketplace->_urlToSend = data.MarketplaceUrl;
  marketplace->_urlToSendAndroid = data.MarketplaceUrlAndroid;
  marketplace->_urlToSendIOS = data.MarketplaceUrlIOS;
  MakeButtonWith<PopupOpenerBehaviour>(*hasNoNft, "StarlumeHowToGetNft", "How?")->_popupToOpen = browser;
  MakeWalletMenu(*hasNoNft, disconnect);
  view->_unCollapsedConnectedHasNoNftObject = hasNoNft;

  auto* list = MakeScreen(*panel, "NftListScreen", data.NftListTitle);
  // Items get a container of their own, between the title and the Back button, so clearing and
  // refilling the list leaves those two alone.
  auto* items = MakeRect(*list, "NftItems");
  items->AddComponent<VerticalLayoutGroup>()->spacing = 8;
  auto* images = list->AddComponent<NftImagesView>();
  // A template name and not an object: the list instantiates it anew for each placeholder or
  // record.
  images->_nftImageBehaviour = kNftItemTemplate;
  images->_nftImageBehaviourParent = items;
  view->_nftImagesView = images;
  MakeButtonWith<CloseNftPanelBehaviour>(*list, "StarlumeCloseNftList", "Back");
  view->_nftsListPanelObject = list;

  view->_topSideWidget = topSide;
  return view;
}

GameObject* BuildNftItem(engine::World& world, GameObject* parent) {
  auto* item = world.CreateGameObject(std::string("NftItem"), parent);
  item->AddComponent<RectTransform>();
  item->AddComponent<Image>();
  // On the item's root object, because NftImageBehaviour::Init looks for the button there and not
  // among the children.
  item->AddComponent<Button>();
  item->AddComponent<HorizontalLayoutGroup>()->spacing = 8;
  auto* behaviour = item->AddComponent<NftImageBehaviour>();
  behaviour->_loadingObject = &MakeText(*item, "Loading", "Loading…")->gameObject();
  auto* loaded = MakeRect(*item, "Loaded");
  // "Loading" and "Loaded" are siblings, since the item shows one and hides the other.
  behaviour->_loadedObject = loaded;
  behaviour->_nftRawImage = MakeRect(*loaded, "NftPicture")->AddComponent<RawImage>();
  behaviour->_nftBalanceText = MakeText(*loaded, "NftBalanceText", "");
  behaviour->_remainingWindowText = MakeText(*loaded, "NftWindowText", "");
  // Inside "Loaded", so the mark cannot be seen while the item is still a placeholder.
  behaviour->_selectionImage = &MakeText(*loaded, "SelectionMark", "Selected")->gameObject();
  return item;
}

GameObject* BuildReward(engine::World& world, GameObject* parent) {
  auto data = LoadPanelData();
  auto* root = world.CreateGameObject(std::string("StarlumeRewardFlyIn"), parent);
  root->AddComponent<RectTransform>();
  // The fly-in brings its own canvas because the view controller names no parent for it; it can
  // therefore show while the panel is collapsed.
  root->AddComponent<Canvas>()->sortingOrder = kRewardSortingOrder;
  auto* reward = root->AddComponent<RewardBehaviour>();
  // The fade works through this group's alpha, so it covers the text without touching it.
  reward->_canvasGroup = root->AddComponent<CanvasGroup>();
  reward->_rewardAmountText = MakeText(*root, "RewardAmountText", "");
  reward->_duration = data.RewardDuration;
  return root;
}

}  // namespace

void RegisterStarlumePanel() {
  // Only function pointers are passed on here; no object is created by the registration itself.
  core::StarlumeController::UsePanel(&BuildPanel);
  engine::Resources::RegisterTemplate(kNftItemTemplate, &BuildNftItem);
  engine::Resources::RegisterTemplate(kRewardTemplate, &BuildReward);
}

}  // namespace starlume::ui
