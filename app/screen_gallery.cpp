#include "app/screen_gallery.h"

#include <string>

#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/economy/game_economics_controller.h"
#include "sdk/economy/game_economics_data.h"
#include "sdk/economy/shop_templates.h"
#include "sdk/modules/ui/ui_event_dispatcher.h"
#include "sdk/modules/ui/ui_widget_templates.h"

namespace app {
namespace {

using engine::GameObject;
using plix::economy::GameEconomicsController;
using plix::economy::RewardType;

// The gallery's designer data: the level the economy's level-end screens are opened with, and the score
// and reward the UI module's result and retry screens are opened with.
struct GallerySettings {
  int level = 4;
  int uiScore = 120;
  int uiRewardAmount = 50;
  int uiRewardItemID = 1;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using G = GallerySettings;
    return std::make_tuple(Field("level", &G::level), Field("uiScore", &G::uiScore),
                           Field("uiRewardAmount", &G::uiRewardAmount), Field("uiRewardItemID", &G::uiRewardItemID));
  }
};

constexpr std::string_view kSettingsPath = "Gallery/ScreenGallery";

GallerySettings Settings() {
  auto settings = engine::Resources::Load<GallerySettings>(kSettingsPath);
  return settings ? **settings : GallerySettings{};
}

int GalleryLevel() { return Settings().level; }

// A button captioned with its object name that shows the page made hidden from the template on the canvas.
void MakePageButton(GameObject& canvas, std::string name, std::string_view templatePath) {
  auto* page = engine::Resources::Instantiate(std::string(templatePath), &canvas);
  if (page) page->SetActive(false);
  auto* button = engine::ui::MakeButton(canvas, name, name);
  button->onClick().AddListener([ref = engine::Ref<GameObject>(page)] {
    if (auto* shown = ref.Get()) shown->SetActive(true);
  });
}

// A button captioned with its object name that calls the hub's UI module, once the SDK has made it.
void MakeUIModuleButton(GameObject& canvas, std::string name, void (*action)(plix::core::IUIManager& ui)) {
  auto* button = engine::ui::MakeButton(canvas, name, name);
  button->onClick().AddListener([action] {
    auto* hub = plix::core::PlixGameManager::Instance();
    if (auto ui = hub ? hub->UIManager() : nullptr) action(*ui);
  });
}

struct GalleryEntry {
  const char* name;
  void (*build)(GameObject& canvas, std::string name);
};

// One line per entry: its object name and what it puts on the canvas.
const GalleryEntry kEntries[] = {
    {"OpenItemShop",
     [](GameObject& canvas, std::string name) { plix::economy::MakePlixShopButton(canvas, std::move(name), "Shop"); }},
    {"CoinAmount",
     [](GameObject& canvas, std::string name) { plix::economy::MakePlixCurrencyUI(canvas, std::move(name)); }},
    {"OpenOfferShop",
     [](GameObject& canvas, std::string name) {
       plix::modules::ui::MakeUIEventButton(canvas, std::move(name), "Offers",
                                            plix::core::UIEventType::OnShopButtonClicked);
     }},
    {"OpenUIResult",
     [](GameObject& canvas, std::string name) {
       MakeUIModuleButton(canvas, std::move(name), [](plix::core::IUIManager& ui) {
         auto s = Settings();
         ui.ShowResultScreen(s.uiScore, s.uiRewardAmount, s.uiRewardItemID, true, false, false);
       });
     }},
    {"OpenUIRetry",
     [](GameObject& canvas, std::string name) {
       MakeUIModuleButton(canvas, std::move(name),
                          [](plix::core::IUIManager& ui) { ui.ShowRetryScreen(Settings().uiScore); });
     }},
    {"OpenUINoScoreRetry",
     [](GameObject& canvas, std::string name) {
       MakeUIModuleButton(canvas, std::move(name),
                          [](plix::core::IUIManager& ui) { ui.ShowNoScoreRetryScreen("CONTINUE", "No, thanks"); });
     }},
    {"OpenDailySpin",
     [](GameObject& canvas, std::string name) {
       MakePageButton(canvas, std::move(name), plix::modules::ui::DailySpinTemplatePath);
     }},
    {"OpenUIWidgets",
     [](GameObject& canvas, std::string name) {
       MakePageButton(canvas, std::move(name), plix::modules::ui::WidgetsPageTemplatePath);
     }},
};

// Buttons captioned with their object name that call the economy controller, when there is one; one line
// per entry.
struct ControllerEntry {
  const char* name;
  void (*action)(GameEconomicsController& controller);
};

const ControllerEntry kControllerEntries[] = {
    {"OpenResultWon", [](GameEconomicsController& c) { c.ShowResultScreen(true, GalleryLevel()); }},
    {"OpenResultLost", [](GameEconomicsController& c) { c.ShowResultScreen(false, GalleryLevel()); }},
    {"OpenRetryRevive", [](GameEconomicsController& c) { c.ShowRetryScreen(GalleryLevel(), RewardType::Revive); }},
    {"OpenRetrySkip", [](GameEconomicsController& c) { c.ShowRetryScreen(GalleryLevel(), RewardType::SkipLevel); }},
    {"OpenRateUs", [](GameEconomicsController& c) { c.ShowRateUsPopup(); }},
};

void MakeControllerButton(GameObject& canvas, const ControllerEntry& entry) {
  auto* button = engine::ui::MakeButton(canvas, entry.name, entry.name);
  button->onClick().AddListener([action = entry.action] {
    if (auto* controller = GameEconomicsController::Instance()) action(*controller);
  });
}

int EconomyCanvasOrder() {
  auto data = engine::Resources::Load<plix::economy::GameEconomicsData>(plix::economy::GameEconomicsData::AssetPath);
  return data ? (*data)->GameEconomicsCanvasOrder : plix::economy::GameEconomicsData{}.GameEconomicsCanvasOrder;
}

}  // namespace

void BuildScreenGallery(engine::World& world) {
  world.BeginBatch();
  auto* canvas = engine::ui::MakeCanvas(world, "ScreenGallery", EconomyCanvasOrder() - 1);
  canvas->AddComponent<engine::ui::VerticalLayoutGroup>();
  for (const auto& entry : kEntries) entry.build(*canvas, entry.name);
  for (const auto& entry : kControllerEntries) MakeControllerButton(*canvas, entry);
  world.EndBatch();
  world.DontDestroyOnLoad(canvas);
}

}  // namespace app
