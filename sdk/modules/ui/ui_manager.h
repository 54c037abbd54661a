#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "sdk/core/i_game_state_manager.h"
#include "sdk/core/i_ui_manager.h"
#include "sdk/core/module_base.h"
#include "sdk/core/module_factory.h"
#include "sdk/modules/ui/ui_event.h"
#include "sdk/modules/ui/ui_navigation_target.h"
#include "sdk/modules/ui/ui_screens.h"
#include "sdk/modules/ui/ui_settings.h"

namespace plix::modules::ui {

// The SDK's UI module: the UI event bus (one listener list per event kind), the consent popups on two
// overlay canvases of their own kept across scenes, with the count of new consent popup openings,
// and the entry points of the screens attached to it and of the navigation targets, which follow the
// game state.
class UIManager : public core::ModuleBase<core::IUIManager, core::IUISettings, UISettings> {
 public:
  static constexpr std::string_view ModuleKey = core::module_keys::UI;
  enum class SupportedContextKeys { AndroidDefault, Galaxy_S10, IOSDefault, IOS_X };
  // A key names a context by its name or its number.
  static bool IsValidContext(std::string_view contextKey);
  static bool IsCurrentContext(std::string_view contextKey);
  // The platform this build is for.
  static constexpr bool IsAndroid = true;
  static constexpr bool IsGalaxyS10 = false;
  static constexpr bool IsIOS = false;
  static constexpr bool HasIOSLetterbox = false;

  static constexpr std::string_view PopupOpenCountKey = "_plix_att_popup_open_count";
  static constexpr std::string_view ConsentCanvasName = "ConsentCanvas";
  static constexpr std::string_view NewConsentCanvasName = "NewConsentCanvas";
  // Above every other canvas of the game and the SDK.
  static constexpr int ConsentCanvasSortingOrder = 30000;
  // The overlay canvas of the module's own screens, kept across scenes.
  static constexpr std::string_view UICanvasName = "PlixUICanvas";
  static constexpr int UICanvasSortingOrder = 25000;

  UIManager();
  UIManager(const UIManager&) = delete;
  UIManager& operator=(const UIManager&) = delete;
  ~UIManager() override;

  // The settings must be a `UISettings` or none; another kind throws std::bad_cast.
  void Initialize(std::shared_ptr<core::IUISettings> settings) override;

  void SubscribeUIEvent(core::UIEventType eventType, core::OnEventSent callback) override;
  void UnsubscribeUIEvent(core::UIEventType eventType, core::OnEventSent callback) override;
  void DispatchUIEvent(core::UIEventType eventType, core::EventData eventData = std::nullopt) override;
  void OpenPopupPageByName(const std::string&, engine::GameObject*) override {}
  void OpenNewConsentPopUp(bool shouldShowNativePopUp) override;
  void OpenConsentManagementPopup(core::ConsentChangeReason reason) override;
  void OpenConsentPopupPageByName(const std::string& templateName) override;
  void ShowRetryScreen(int score) override { ShowRetryScreen(score, "CONTINUE", "No, thanks"); }
  void ShowRetryScreen(int score, const std::string& retryButtonText, const std::string& rejectButtonText) override;
  void ShowNoScoreRetryScreen(const std::string& retryButtonText, const std::string& rejectButtonText) override;
  void ShowResultScreen(int score, int rewardAmount, int rewardContentItemID, bool success, bool rewardedWatched,
                        bool skip, float autoCloseSeconds = -1) override;
  void MultiplyReward(int multiplier) override;
  void CollectReward() override;

  // The banner canvas, made from the global configuration's template the first time it is shown.
  void ShowBannerCanvas();
  void HideBannerCanvas();
  void ToggleBannerCanvas(bool bannerVisibility);

  // The overlay canvas "PlixUICanvas" of the module's screens, made on first use.
  engine::GameObject* PlixUICanvas();

  // The UI content item of this name among the settings' popup items, or none.
  core::ContentItem PopupItem(const std::string& itemName) const;

  // Screens and navigation targets the module forwards to; attaching none takes one away.
  template <class Screen>
  void AttachRetryScreen(Screen* screen) {
    retryScreen.Attach(screen);
  }
  template <class Screen>
  void AttachResultScreen(Screen* screen) {
    resultScreen.Attach(screen);
  }
  template <class Entry>
  void AttachRewardEntry(Entry* entry) {
    rewardEntry.Attach(entry);
  }
  template <class Panel>
  void AttachShopPanel(Panel* panel) {
    shopPanel.Attach(panel);
  }
  void AttachNavigationTargets(const std::vector<UINavigationTarget*>& targets);

 private:
  void OnModulesLoaded();
  void SwitchToState(core::GameState state);
  // Makes, hidden on "PlixUICanvas", the screens the settings name a template for and that are not
  // attached yet, and attaches them.
  void MakeScreens();
  engine::GameObject* Canvas(engine::Ref<engine::GameObject>& canvas, std::string_view name, int sortingOrder);
  // The popup made from the template under the canvas, made once and then reused; null when the
  // template cannot be made.
  engine::GameObject* CachedPopup(const std::string& templateName, engine::GameObject& canvas);
  int BestScore() const;

  std::map<core::UIEventType, std::shared_ptr<UIEvent>> uiEventCache;
  std::map<std::string, core::ContentItem> popupNameCache;
  std::map<std::string, engine::Ref<engine::GameObject>> _consentPopupCache;
  bool _consentPopupEventWaiter = false;
  engine::Ref<engine::GameObject> consentCanvas;
  engine::Ref<engine::GameObject> newConsentCanvas;
  engine::Ref<engine::GameObject> bannerCanvas;
  engine::Ref<engine::GameObject> uiCanvas;
  AttachedScreen<IUIRetryScreen> retryScreen;
  AttachedScreen<IUIResultScreen> resultScreen;
  AttachedScreen<IUIRewardEntry> rewardEntry;
  AttachedScreen<IUIShopPanel> shopPanel;
  std::vector<engine::Ref<UINavigationTarget>> navigationTargets;
  std::shared_ptr<core::SDKInitializationStep> subscribedStep_;
  std::weak_ptr<core::IGameStateManager> subscribedGameState_;
};

}  // namespace plix::modules::ui

template <>
struct engine::EnumNames<plix::modules::ui::UIManager::SupportedContextKeys> {
  static constexpr std::array<std::string_view, 4> names{"AndroidDefault", "Galaxy_S10", "IOSDefault", "IOS_X"};
};
