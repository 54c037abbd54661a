/*
 * Builds the daily spin screen, its pie segment, the widgets page and the progress bar separator
 * as object trees in code. MakePage gives both pages the same hidden full-screen root with a title
 * and a close button. The builders then add components, fill them from designer data and hand them
 * pointers to the children. BuildWidgetsPage loads its data once and passes it to helpers that
 * each add a group of widgets. RegisterWidgetTemplates ties the four builders to their paths, by
 * which the spin screen and the segmented bar name their parts.
 */
#include "sdk/modules/ui/ui_widget_templates.h"

#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/modules/ui/ui_daily_spin.h"
#include "sdk/modules/ui/ui_designer_data.h"
#include "sdk/modules/ui/ui_event_dispatcher.h"
#include "sdk/modules/ui/ui_ingame_rewarded_ad_button.h"
#include "sdk/modules/ui/ui_layout_widgets.h"
#include "sdk/modules/ui/ui_level_progress.h"
#include "sdk/modules/ui/ui_popups.h"
#include "sdk/modules/ui/ui_settings_buttons.h"
#include "sdk/modules/ui/ui_shop_content.h"

namespace plix::modules::ui {
namespace {

using engine::GameObject;
using namespace engine::ui;

constexpr engine::Color kShade{0, 0, 0, 0.6f};

// A page over the whole canvas, made hidden; its close button hides it again.
GameObject* MakePage(engine::World& world, GameObject* parent, std::string name, const std::string& title,
                     std::string closeName, const std::string& closeText) {
  auto* root = MakeFullScreenPanel(world, parent, std::move(name), kShade);
  // Deactivated before any child exists, so the page never shows half built. Whatever the builders
  // add later joins an inactive object, and the page appears only when other code activates it.
  root->SetActive(false);
  root->AddComponent<VerticalLayoutGroup>()->spacing = 16;
  MakeText(*root, "Title", title);
  // The Ref lets a click find out that the page is gone; a raw pointer would dangle. The page is
  // hidden and not destroyed, so its widgets keep their state for the next opening.
  MakeButton(*root, std::move(closeName), closeText)->onClick().AddListener([page = engine::Ref<GameObject>(root)] {
    if (auto* object = page.Get()) object->SetActive(false);
  });
  return root;
}

// Sets how the image is filled but not how much: the amount is left to the caller or to the
// component that owns the image.
Image* MakeFilledImage(GameObject& parent, std::string name, Image::FillMethod method) {
  auto* image = MakeImage(parent, std::move(name));
  image->type = Image::Type::Filled;
  image->fillMethod = method;
  return image;
}

// Hides the whole object that carries the component, through a Ref that is checked at each click.
// Where a button also has an action, MakeRateUs adds that action first and this listener second,
// so the answer is handled before the popup disappears.
template <class C>
void OnClickHide(Button* button, C* hidden) {
  button->onClick().AddListener([ref = engine::Ref<C>(hidden)] {
    if (auto* c = ref.Get()) c->gameObject().SetActive(false);
  });
}

// Shared by the draw result of the spin screen and by each pie segment, so a change here alters
// both. The "?" is a text, but the entry stores its object, which lets it be shown or hidden as a
// whole.
UIDailySpinPrizeEntry* MakePrizeEntry(GameObject& parent, std::string name) {
  auto* object = MakeRect(parent, std::move(name));
  object->AddComponent<HorizontalLayoutGroup>()->spacing = 8;
  auto* entry = object->AddComponent<UIDailySpinPrizeEntry>();
  entry->prizeIcon = MakeImage(*object, "PrizeIcon");
  entry->prizeAmount = MakeText(*object, "PrizeAmount", "");
  entry->hiddenIcon = &MakeText(*object, "HiddenIcon", "?")->gameObject();
  return entry;
}

GameObject* BuildDailySpin(engine::World& world, GameObject* parent) {
  auto data = LoadDesignerData<DailySpinData>();
  auto* root = MakePage(world, parent, "DailySpin", data.title, "CloseDailySpin", data.closeButtonText);
  auto* screen = root->AddComponent<UIDailySpinScreen>();
  screen->payoutContext = data.payoutContext;
  screen->pieColors = data.pieColors;
  // The screen keeps only the path of the segment template; no segment is built here.
  screen->spinWheelPrizeEntryTemplate = std::string(DailySpinPiePartTemplatePath);
  auto* anchor = MakeRect(*root, "SpinWheelAnchor");
  anchor->GetComponent<RectTransform>()->sizeDelta = {800, 800};
  screen->spinWheelAnchor = &anchor->transform();
  // The segments' container is a child of the anchor, so whatever moves or turns the anchor
  // carries the segments along.
  screen->spinWheelContainer = &MakeRect(*anchor, "Segments")->transform();
  screen->drawResultPrizeEntry = MakePrizeEntry(*root, "DrawResult");
  auto* freeSpin = MakeButton(*root, "FreeSpinButton", data.freeSpinButtonText);
  OnClick(freeSpin, screen, &UIDailySpinScreen::StartSpin);
  screen->freeSpinButton = &freeSpin->gameObject();
  screen->adSpinButton = &MakeButton(*root, "AdSpinButton", data.adSpinButtonText)->gameObject();
  return root;
}

GameObject* BuildPiePart(engine::World& world, GameObject* parent) {
  auto* root = world.CreateGameObject(std::string("PiePart"), parent);
  root->AddComponent<RectTransform>();
  auto* part = root->AddComponent<UIDailySpinPiePart>();
  // A radial fill lets a full round image show as a single slice. The slice's size and angle are
  // not set here, as they depend on the wheel the segment ends up in.
  part->pieBackground = MakeFilledImage(*root, "PieBackground", Image::FillMethod::Radial360);
  part->drawResultPrizeEntry = MakePrizeEntry(*root, "Prize");
  return root;
}

GameObject* BuildSeparator(engine::World& world, GameObject* parent) {
  auto* root = world.CreateGameObject(std::string("Separator"), parent);
  // The height of 20 matches the height of "SeparatorContainer" in MakeSegmentedProgress; change
  // the two together.
  root->AddComponent<RectTransform>()->sizeDelta = {4, 20};
  root->AddComponent<Image>();
  return root;
}

void MakeLevelProgress(GameObject& page) {
  auto* object = MakeRect(page, "LevelProgress");
  object->AddComponent<HorizontalLayoutGroup>()->spacing = 8;
  auto* bar = object->AddComponent<UILevelProgress>();
  bar->currentLevelText = MakeText(*object, "CurrentLevelText", "");
  bar->levelProgressFG = MakeFilledImage(*object, "LevelProgressFG", Image::FillMethod::Horizontal);
  // Starts the bar empty, so no progress shows before UILevelProgress has a value for it.
  bar->levelProgressFG->fillAmount = 0;
  bar->nextLevelText = MakeText(*object, "NextLevelText", "");
}

void MakeBadgeButton(GameObject& page, const WidgetsPageData& data) {
  auto* button = MakeButton(page, "BadgeButton", "Gifts");
  auto* badge = button->gameObject().AddComponent<UIButtonNotification>();
  // The badge is a child of the button and is handed over as an object, so it can be hidden while
  // the button stays. The four events that show or hide it come from the designer data and are
  // None unless set there.
  badge->notificationIconContainer = &MakeText(button->gameObject(), "NotificationBadge", "!")->gameObject();
  badge->showOnGameEvent = data.badgeShowOnGameEvent;
  badge->hideOnGameEvent = data.badgeHideOnGameEvent;
  badge->showOnUIEvent = data.badgeShowOnUIEvent;
  badge->hideOnUIEvent = data.badgeHideOnUIEvent;
}

// The popup is built once with blank texts and hidden, then filled and shown again for each click
// on "ShowPopupButton". That button is a child of the page, because inside the hidden popup it
// could not be clicked.
void MakePopup(GameObject& page, const WidgetsPageData& data) {
  auto* object = MakePanel(page, "Popup");
  object->AddComponent<VerticalLayoutGroup>()->spacing = 8;
  auto* popup = object->AddComponent<UIPopup>();
  popup->popupImage = MakeImage(*object, "PopupImage");
  popup->titleText = MakeText(*object, "PopupTitle", "");
  popup->messageText = MakeText(*object, "PopupMessage", "");
  auto* confirm = MakeButton(*object, "PopupConfirmButton", "");
  // MakeButton creates the caption itself, so it has to be looked up before the popup can change
  // it.
  popup->confirmationButtonText = CaptionTextOf(confirm->gameObject());
  OnClickHide(confirm, popup);
  object->SetActive(false);
  MakeButton(page, "ShowPopupButton", "Popup")
      ->onClick()
      .AddListener([ref = engine::Ref<UIPopup>(popup), name = data.popupItemName] {
        // The content is fetched at click time, so the page can be built before any is there.
        // Without content Show gets a null item.
        auto content = HubContent();
        if (auto* shown = ref.Get()) shown->Show(content ? content->GetContentItemByName(name) : nullptr);
      });
}

// A plain Button with a UIToggleButton that keeps the on or off state; each click goes to
// OnToggle. The starting state comes from the designer data.
void MakeToggle(GameObject& page, const WidgetsPageData& data) {
  auto* button = MakeButton(page, "ToggleButton", "Sound");
  auto* toggle = button->gameObject().AddComponent<UIToggleButton>();
  toggle->isOn = data.toggleIsOn;
  toggle->onSprite = data.toggleOnSprite;
  toggle->offSprite = data.toggleOffSprite;
  toggle->icon = MakeImage(button->gameObject(), "ToggleIcon");
  OnClick(button, toggle, &UIToggleButton::OnToggle);
}

void MakeSettings(GameObject& page) {
  auto* column = MakeRect(page, "SettingsColumn");
  column->AddComponent<VerticalLayoutGroup>()->spacing = 16;
  auto* settings = MakeUIEventButton(*column, "SettingsButton", "Settings", core::UIEventType::OnSettingsButtonClicked);
  settings->gameObject().AddComponent<UISettingsButton>();
  // The sub-settings are a sibling of the settings button, in the same column below it, so hiding
  // them leaves the button in place. The two components get no pointer to each other here; the
  // button only carries its UI event type.
  auto* sub = MakeRect(*column, "SubSettings");
  sub->AddComponent<VerticalLayoutGroup>()->spacing = 8;
  sub->AddComponent<UISubSettingsButton>();
  MakeUIEventButton(*sub, "SoundButton", "Sound", core::UIEventType::OnSoundButtonClicked);
  MakeUIEventButton(*sub, "VibrationButton", "Vibration", core::UIEventType::OnVibrationButtonClicked);
}

// The button and the popup are not wired to each other here: the button carries its UI event type,
// and the popup waits hidden until something activates it.
void MakeRateUs(GameObject& page) {
  auto* button = MakeUIEventButton(page, "RateUsButton", "Rate us", core::UIEventType::OnRateUsButtonClicked);
  button->gameObject().AddComponent<UIRateUsButton>();
  auto* object = MakePanel(page, "RateUsPopup");
  object->AddComponent<VerticalLayoutGroup>()->spacing = 8;
  auto* popup = object->AddComponent<UIRateUsPopup>();
  auto* animations = object->AddComponent<UIRateUsPopupAnimations>();
  animations->iconTransform = MakeImage(*object, "RateUsIcon")->gameObject().GetComponent<RectTransform>();
  MakeText(*object, "RateUsText", "Do you enjoy the game?");
  auto* yes = MakeButton(*object, "RateUsYesButton", "Yes");
  OnClick(yes, popup, &UIRateUsPopup::OnRateUsAccepted);
  OnClickHide(yes, popup);
  auto* no = MakeButton(*object, "RateUsNoButton", "No");
  OnClick(no, popup, &UIRateUsPopup::OnRateUsRejected);
  OnClickHide(no, popup);
  // The animations need the transforms of finished buttons, so these lines have to follow both
  // MakeButton calls.
  animations->yesButtonTransform = yes->gameObject().GetComponent<RectTransform>();
  animations->noButtonTransform = no->gameObject().GetComponent<RectTransform>();
  object->SetActive(false);
}

void MakeSegmentedProgress(GameObject& page, const WidgetsPageData& data) {
  auto* object = MakeRect(page, "SegmentedProgress");
  auto* bar = object->AddComponent<UILevelProgressSegmented>();
  bar->seperatorTemplate = std::string(SeparatorTemplatePath);
  // Made before "Progress", so that it lies behind it; the separators come last and lie over both
  // bars.
  bar->nextProgressImage = MakeFilledImage(*object, "NextProgress", Image::FillMethod::Horizontal);
  bar->progressImage = MakeFilledImage(*object, "Progress", Image::FillMethod::Horizontal);
  auto* separators = MakeRect(*object, "SeparatorContainer")->GetComponent<RectTransform>();
  separators->sizeDelta = {400, 20};
  bar->seperatorContainer = separators;
  // Setup comes after the template path, both images and the sized container, so that the bar
  // already holds everything it may draw on. The two calls after it start both bars at zero.
  bar->Setup(data.segments);
  bar->SetProgressFG(0);
  bar->SetProgressBG(0);
  auto* next = MakeButton(page, "NextSegmentButton", "Next segment");
  next->onClick().AddListener([ref = engine::Ref<UILevelProgressSegmented>(bar)] {
    if (auto* progress = ref.Get()) {
      // Both bars advance on the same click, which keeps the foreground and background on the same
      // segment.
      progress->IncrementSegmentBG();
      progress->IncrementSegmentFG();
    }
  });
}

void MakeGrid(GameObject& page, const WidgetsPageData& data) {
  auto* object = MakeRect(page, "TabsGrid");
  // Only the width is fixed at 600; the height starts at 0 and is left to VerticalGrowingGrid.
  object->GetComponent<RectTransform>()->sizeDelta = {600, 0};
  object->AddComponent<VerticalGrowingGrid>()->tabColumnCount = data.gridColumns;
  // Names count from 1: gridCells of 3 gives "Tab1", "Tab2" and "Tab3". Zero or a negative count
  // gives an empty grid.
  for (int i = 1; i <= data.gridCells; ++i) MakePanel(*object, "Tab" + std::to_string(i));
}

void MakeSmallComponents(GameObject& page, const WidgetsPageData& data) {
  auto* iconButton = MakeButton(page, "IconButton", "Press");
  auto* press = iconButton->gameObject().AddComponent<UIButtonIconPosition>();
  press->iconImage = MakeImage(iconButton->gameObject(), "Icon");
  press->anchoredPositionPressed = {0, -8};

  MakeText(page, "TapToPlay", "Tap to play")->gameObject().AddComponent<UITapToPlayAnimation>();

  auto* link = MakeButton(page, "LinkButton", "Help");
  auto* opener = link->gameObject().AddComponent<URLOpener>();
  // Copies the URL for the same reason as the popup's item name: the listener outlives the page
  // data.
  link->onClick().AddListener([ref = engine::Ref<URLOpener>(opener), url = data.linkURL] {
    if (auto* alive = ref.Get()) alive->OpenURL(url);
  });

  auto* popupButton = MakeButton(page, "PopupOpenerButton", "Open popup");
  auto* popupOpener = popupButton->gameObject().AddComponent<UIPopupOpener>();
  // The same item name that MakePopup uses, so both buttons ask for the same content. The opener
  // gets only the name and no pointer to the popup built on this page.
  popupOpener->popupName = data.popupItemName;
  OnClick(popupButton, popupOpener, &UIPopupOpener::OpenPopup);

  auto* skip = MakeButton(page, "SkipLevelButton", "Skip level");
  auto* rewarded = skip->gameObject().AddComponent<UIIngameRewardedAdButton>();
  rewarded->rewardedAdContext = data.rewardedAdContext;
  OnClick(skip, rewarded, &UIIngameRewardedAdButton::OnRewardedAdButtonClicked);
}

// The order of the calls is the order on the page, since MakePage gives the root a vertical
// layout. The data lives only until this function returns, so helpers must copy what their
// listeners need.
GameObject* BuildWidgetsPage(engine::World& world, GameObject* parent) {
  auto data = LoadDesignerData<WidgetsPageData>();
  auto* root = MakePage(world, parent, "Widgets", data.title, "CloseWidgets", data.closeButtonText);
  MakeLevelProgress(*root);
  MakeBadgeButton(*root, data);
  MakePopup(*root, data);
  MakeToggle(*root, data);
  MakeSettings(*root);
  MakeRateUs(*root);
  MakeSegmentedProgress(*root, data);
  MakeGrid(*root, data);
  MakeSmallComponents(*root, data);
  return root;
}

}  // namespace

// The segment and separator templates are registered beside the screens that use them, because
// those screens hold just their paths.
void RegisterWidgetTemplates() {
  engine::Resources::RegisterTemplate(std::string(DailySpinTemplatePath), BuildDailySpin);
  engine::Resources::RegisterTemplate(std::string(DailySpinPiePartTemplatePath), BuildPiePart);
  engine::Resources::RegisterTemplate(std::string(WidgetsPageTemplatePath), BuildWidgetsPage);
  engine::Resources::RegisterTemplate(std::string(SeparatorTemplatePath), BuildSeparator);
}

}  // namespace plix::modules::ui
