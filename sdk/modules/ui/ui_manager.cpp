/*
 * Routes UI events to their listeners and opens popups, screens and the banner canvas on request.
 * Start-up has two stages: initialization indexes the popup items and waits for the start-up
 * step's signal, which then applies the game state to the navigation targets, makes and
 * initializes the screens and completes the module. Canvases and popups are made when first needed
 * and held by references that are checked at each use. Calls for a screen that is not attached do
 * nothing.
 */
#include "sdk/modules/ui/ui_manager.h"

#include <limits>

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/consent/consent_management_ui.h"
#include "sdk/consent/consent_templates.h"
#include "sdk/consent/new_consent_pop_up.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/game_data.h"
#include "sdk/data/player_data.h"
#include "sdk/modules/ui/ui_shop_panel.h"

namespace plix::modules::ui {
namespace {

using core::PlixGameManager;

// Gives zero when the hub, the content module or its settings are absent.
int RetryScreenWaitingSeconds() {
  auto* hub = PlixGameManager::Instance();
  auto content = hub ? hub->GameModManager() : nullptr;
  auto settings = content ? content->GetSettings() : nullptr;
  return settings ? settings->GetRetryScreenWaitingSeconds() : 0;
}

}  // namespace

bool UIManager::IsValidContext(std::string_view contextKey) {
  return core::ParseContextKey<SupportedContextKeys>(contextKey).has_value();
}

bool UIManager::IsCurrentContext(std::string_view contextKey) {
  // A key that cannot be parsed gives an empty result, which equals no context.
  return core::ParseContextKey<SupportedContextKeys>(contextKey) == SupportedContextKeys::AndroidDefault;
}

// The event table is made with the module, so that a listener that subscribes before the hub has
// initialised the module is kept.
UIManager::UIManager() {
  // The values are counted up from zero to the number of names, so the enumerators must be
  // numbered without gaps and each have a name.
  constexpr auto kinds = engine::EnumNames<core::UIEventType>::names.size();
  for (std::size_t value = 0; value < kinds; ++value) {
    uiEventCache.emplace(static_cast<core::UIEventType>(value), std::make_shared<UIEvent>());
  }
}

UIManager::~UIManager() {
  // The subscribed callbacks capture this module's bare pointer, so they have to be removed before
  // it goes away.
  if (subscribedStep_) subscribedStep_->Initialized().UnsubscribeAll(this);
  // The weak pointer lets the game state module go first, in which case there is nothing left to
  // unsubscribe from.
  if (auto gameState = subscribedGameState_.lock())
    gameState->UnsubscribeStateChange(core::OnStateChanged(this, "SwitchToState"));
}

void UIManager::Initialize(std::shared_ptr<core::IUISettings> given) {
  settings = core::SettingsAs<UISettings>(given);
  // Emptied first, so that initializing again does not mix in the items of earlier settings.
  popupNameCache.clear();
  if (settings && settings->globalConfig) {
    for (int id : settings->GetUIPopupItemIds()) {
      auto item = settings->globalConfig->GetContentItemById(id);
      if (!item) {
        engine::Log::Error("[UI] The UI popup item " + engine::invariant::ToString(id) +
                           " is not among the global UI configuration's items.");
        continue;
      }
      // An insertion under a name already present changes nothing, which is what keeps the first
      // item.
      if (!popupNameCache.emplace(item->ItemName(), item).second) {
        engine::Log::Error("[UI] Two UI popup items are named " + item->ItemName() + "; the first is used.");
      }
    }
  }
  initRequested = true;
  if (auto step = GetInitializationStep()) {
    // The step is kept so that the callback, or the destructor if the signal never comes, can
    // unsubscribe from it.
    subscribedStep_ = step;
    step->Initialized().Subscribe(this, "OnModulesLoaded", [this] { OnModulesLoaded(); });
  } else {
    engine::Log::Warning("[UI] The UI module has no start-up step; it never completes its start.");
  }
}

void UIManager::OnModulesLoaded() {
  // The start runs once: the subscription is dropped first, so a later signal of the step does not
  // repeat it.
  if (subscribedStep_) subscribedStep_->Initialized().UnsubscribeAll(this);
  subscribedStep_ = nullptr;

  auto* hub = PlixGameManager::Instance();
  if (auto gameState = hub ? hub->GameStateManager() : nullptr) {
    // Targets are brought to the current state at once, since the subscription reports only later
    // changes.
    SwitchToState(gameState->GetCurrentState());
    gameState->SubscribeStateChange(
        core::OnStateChanged(this, "SwitchToState", [this](core::GameState state) { SwitchToState(state); }));
    subscribedGameState_ = gameState;
  }
  // Comes before the initialization calls, so that a shop panel made here is initialized along
  // with the screens attached earlier.
  MakeScreens();
  if (auto* panel = shopPanel.Get()) panel->InitializeShopPanel();
  if (auto* retry = retryScreen.Get()) retry->InitializeRetryScreen();
  if (auto* result = resultScreen.Get()) result->InitializeResultScreen();
  CompleteInit();
}

engine::GameObject* UIManager::PlixUICanvas() { return Canvas(uiCanvas, UICanvasName, UICanvasSortingOrder); }

void UIManager::MakeScreens() {
  // A panel that is already attached takes precedence over the template.
  if (!settings || shopPanel.Get() || settings->ShopPanelTemplate().empty()) return;
  auto* object = engine::Resources::Instantiate(settings->ShopPanelTemplate(), PlixUICanvas());
  if (!object) return;
  object->SetActive(false);
  if (auto* panel = object->GetComponent<UIShopPanel>()) {
    AttachShopPanel(panel);
  } else {
    engine::Log::Error("[UI] The shop panel template " + settings->ShopPanelTemplate() + " has no UIShopPanel.");
  }
}

void UIManager::AttachNavigationTargets(const std::vector<UINavigationTarget*>& targets) {
  // Replaces the whole list and shows or hides nothing; targets attached after start-up keep their
  // visibility until the next state change.
  navigationTargets.assign(targets.begin(), targets.end());
}

void UIManager::SwitchToState(core::GameState state) {
  for (auto& ref : navigationTargets) {
    auto* target = ref.Get();
    // A target may have been destroyed since it was attached; its entry is skipped.
    if (!target) continue;
    if (target->IsVisibleIn(state)) {
      target->Show();
    } else {
      target->HideImmidieate();
    }
  }
}

core::ContentItem UIManager::PopupItem(const std::string& itemName) const {
  auto it = popupNameCache.find(itemName);
  return it == popupNameCache.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// UI events

void UIManager::SubscribeUIEvent(core::UIEventType eventType, core::OnEventSent callback) {
  // The constructor made a list for each named kind, so only a value outside the enumeration is
  // ignored here.
  if (auto it = uiEventCache.find(eventType); it != uiEventCache.end()) it->second->AddListener(callback);
}

void UIManager::UnsubscribeUIEvent(core::UIEventType eventType, core::OnEventSent callback) {
  if (auto it = uiEventCache.find(eventType); it != uiEventCache.end()) it->second->RemoveListener(callback);
}

void UIManager::DispatchUIEvent(core::UIEventType eventType, core::EventData eventData) {
  if (auto it = uiEventCache.find(eventType); it != uiEventCache.end()) it->second->Dispatch(eventData);
}

// ---------------------------------------------------------------------------------------------
// Consent popups

engine::GameObject* UIManager::Canvas(engine::Ref<engine::GameObject>& canvas, std::string_view name,
                                      int sortingOrder) {
  // Each caller passes its own reference, so each canvas is made once and made again only if it no
  // longer exists.
  if (auto* existing = canvas.Get()) return existing;
  auto& world = engine::World::Get();
  auto* object = engine::ui::MakeCanvas(world, std::string(name), sortingOrder);
  auto* scaler = object->GetComponent<engine::ui::CanvasScaler>();
  scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1242, 2208};
  scaler->matchWidthOrHeight = 0.5f;
  scaler->referencePixelsPerUnit = 120;
  object->GetComponent<engine::ui::Canvas>()->renderMode = engine::ui::Canvas::RenderMode::ScreenSpaceOverlay;
  // Without this a scene change would destroy the canvas together with the popups and screens
  // under it.
  world.DontDestroyOnLoad(object);
  canvas = object;
  return object;
}

engine::GameObject* UIManager::CachedPopup(const std::string& templateName, engine::GameObject& canvas) {
  // The template name alone is the key, so the canvas matters only when the popup is made. An
  // entry whose popup is gone falls through and is replaced.
  if (auto it = _consentPopupCache.find(templateName); it != _consentPopupCache.end()) {
    if (auto* cached = it->second.Get()) return cached;
  }
  auto* popup = engine::Resources::Instantiate(templateName, &canvas);
  // A failed attempt is not stored, so the next call tries again.
  if (popup) _consentPopupCache[templateName] = popup;
  return popup;
}

void UIManager::OpenConsentPopupPageByName(const std::string& templateName) {
  auto* canvas = Canvas(consentCanvas, ConsentCanvasName, ConsentCanvasSortingOrder);
  if (auto* popup = CachedPopup(templateName, *canvas)) popup->SetActive(true);
}

void UIManager::OpenNewConsentPopUp(bool shouldShowNativePopUp) {
  auto* canvas = Canvas(newConsentCanvas, NewConsentCanvasName, ConsentCanvasSortingOrder);
  auto* popup = CachedPopup(std::string(consent::NewConsentPopUpTemplate), *canvas);
  // Without a popup the stored count stays unchanged and no event is sent.
  if (!popup) return;
  if (!engine::Prefs::HasKey(PopupOpenCountKey)) engine::Prefs::SetInt(PopupOpenCountKey, 0);
  int openCount = engine::Prefs::GetInt(PopupOpenCountKey);

  auto* hub = PlixGameManager::Instance();
  // The texts are set before the popup is shown. When the flag is off, a reused popup keeps the
  // texts it already had.
  if (shouldShowNativePopUp) {
    auto abTesting = hub ? hub->ABTestingManager() : nullptr;
    auto description = abTesting ? abTesting->GetString("plixConsentPopupContent") : std::string();
    if (auto* texts = popup->GetComponent<consent::NewConsentPopUp>())
      texts->SetButtonTexts("Next", "Later", description);
  }
  popup->SetActive(true);
  // A count at the top of its range stays there.
  if (openCount < std::numeric_limits<int>::max()) ++openCount;
  // Saved before the event goes out, so a listener that reads the stored count sees the number it
  // is sent: the first opening stores and reports 1.
  engine::Prefs::SetInt(PopupOpenCountKey, openCount);
  if (auto events = hub ? hub->GameEventManager() : nullptr) {
    events->DispatchGameEvent(core::GameEventType::OnPlixConsentPopupOpened,
                              core::TextArray{engine::invariant::ToString(openCount)});
  }
}

void UIManager::OpenConsentManagementPopup(core::ConsentChangeReason reason) {
  // The reason is recorded before the popup is activated, so it is in place when the popup
  // appears.
  consent::ConsentManagementUI::PopupOpenReason(reason);
  OpenConsentPopupPageByName(std::string(consent::ConsentManagementPopupTemplate));
  // One event waits at a time: reopening the popup meanwhile shows it but queues no second event,
  // and the waiting one keeps the reason of the opening that queued it.
  if (_consentPopupEventWaiter) return;
  auto* hub = PlixGameManager::Instance();
  if (!hub) {
    engine::Log::Warning("[CONSENT EVENT] No PlixGameManager; the Consent Popup Open event is not dispatched.");
    return;
  }
  engine::Log::Info("[CONSENT EVENT] Waiting UI Module init to dispatch Consent Popup Open event.");
  // Set before the wait is queued, so that the reset in the action below comes last even if the
  // action were to run at once.
  _consentPopupEventWaiter = true;
  hub->DoAfter(
      [this, hub] {
        // Looked up at each check, so an analytics module bound later is found too. The event is
        // held until this module has completed its start and analytics can track it.
        auto analytics = hub->AnalyticsManager();
        return initCompleted && analytics && analytics->IsReadyToTrack();
      },
      [this, reason] {
        DispatchUIEvent(core::UIEventType::OnConsentPopupOpened, core::TextArray{engine::EnumName(reason)});
        engine::Log::Info("[CONSENT EVENT] Consent Popup Open event dispatched.");
        _consentPopupEventWaiter = false;
      });
}

// ---------------------------------------------------------------------------------------------
// Screens

int UIManager::BestScore() const {
  auto* hub = PlixGameManager::Instance();
  auto data = hub ? hub->DataManager() : nullptr;
  auto player = data ? data->GetPlayerData() : nullptr;
  // Gives zero while the player record, or anything leading to it, is missing.
  return player && player->Data() ? player->Data()->bestScore : 0;
}

void UIManager::ShowRetryScreen(int score, const std::string& retryButtonText, const std::string& rejectButtonText) {
  if (auto* screen = retryScreen.Get()) {
    screen->Show(score, BestScore(), RetryScreenWaitingSeconds(), retryButtonText, rejectButtonText);
  }
}

void UIManager::ShowNoScoreRetryScreen(const std::string& retryButtonText, const std::string& rejectButtonText) {
  if (auto* screen = retryScreen.Get())
    screen->ShowNoScore(RetryScreenWaitingSeconds(), retryButtonText, rejectButtonText);
}

void UIManager::ShowResultScreen(int score, int rewardAmount, int rewardContentItemID, bool success,
                                 bool rewardedWatched, bool skip, float autoCloseSeconds) {
  auto* screen = resultScreen.Get();
  if (!screen) return;
  // An id of -1 means no reward item, and the entry then keeps what it last showed. Otherwise it
  // is filled before the screen is shown; without a content module it gets a null item together
  // with the amount.
  if (rewardContentItemID != -1) {
    if (auto* entry = rewardEntry.Get()) {
      auto* hub = PlixGameManager::Instance();
      auto content = hub ? hub->GameModManager() : nullptr;
      entry->Setup(content ? content->GetRewardItem(rewardContentItemID) : nullptr, rewardAmount);
    }
  }
  screen->Show(score, BestScore(), success, rewardedWatched, skip, autoCloseSeconds);
}

void UIManager::MultiplyReward(int multiplier) {
  if (auto* entry = rewardEntry.Get()) entry->MultiplyReward(multiplier);
}

void UIManager::CollectReward() {
  if (auto* entry = rewardEntry.Get()) entry->CollectReward();
}

// ---------------------------------------------------------------------------------------------
// Banner canvas

void UIManager::ShowBannerCanvas() {
  // A canvas made earlier is only switched back on, so hiding and showing it does not build it
  // again.
  if (auto* canvas = bannerCanvas.Get()) {
    canvas->SetActive(true);
    return;
  }
  if (!settings || !settings->globalConfig) return;
  // If nothing could be made the reference stays empty, and the next call tries again.
  bannerCanvas = engine::Resources::Instantiate(settings->globalConfig->BannerCanvasTemplate());
}

void UIManager::HideBannerCanvas() {
  // Hiding before the first showing does nothing and makes no canvas.
  if (auto* canvas = bannerCanvas.Get()) canvas->SetActive(false);
}

void UIManager::ToggleBannerCanvas(bool bannerVisibility) {
  if (bannerVisibility) {
    ShowBannerCanvas();
  } else {
    HideBannerCanvas();
  }
}

}  // namespace plix::modules::ui
