/*
 * Builds one canvas of buttons and widgets from two tables. The first table's entries each build
 * their own control, while the second table's entries become buttons that call the economy
 * controller. Nothing is opened while building: the controller and the level are looked up when a
 * button is clicked, so both are current at that moment.
 */
#include "app/screen_gallery.h"

#include <string>

#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/economy/game_economics_controller.h"
#include "sdk/economy/game_economics_data.h"
#include "sdk/economy/shop_templates.h"
#include "sdk/modules/ui/ui_event_dispatcher.h"

namespace app {
namespace {

using engine::GameObject;
using plix::economy::GameEconomicsController;
using plix::economy::RewardType;

// The gallery's designer data: the level the level-end screens are opened with.
struct GallerySettings {
  int level = 4;

  static constexpr auto JsonFields() { return std::make_tuple(engine::json::Field("level", &GallerySettings::level)); }
};

constexpr std::string_view kSettingsPath = "Gallery/ScreenGallery";

// The level from the settings asset, or the struct's own default of 4 when the asset can't be
// loaded. The table's actions call it on each click.
int GalleryLevel() {
  auto settings = engine::Resources::Load<GallerySettings>(kSettingsPath);
  return settings ? (*settings)->level : GallerySettings{}.level;
}

struct GalleryEntry {
  const char* name;
  // A plain function pointer, so a lambda in the table can't capture; what it needs comes in as
  // parameters.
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

// The listener copies the action pointer and asks for the controller on each click. The gallery
// can therefore be built before a controller exists, and a click without one does nothing.
void MakeControllerButton(GameObject& canvas, const ControllerEntry& entry) {
  auto* button = engine::ui::MakeButton(canvas, entry.name, entry.name);
  button->onClick().AddListener([action = entry.action] {
    if (auto* controller = GameEconomicsController::Instance()) action(*controller);
  });
}

// The sorting order the economy canvas is set up with, falling back to the data type's default.
// The gallery takes one less: with an order of 10 it would get 9, and so stay beneath the screens
// it opens.
int EconomyCanvasOrder() {
  auto data = engine::Resources::Load<plix::economy::GameEconomicsData>(plix::economy::GameEconomicsData::AssetPath);
  return data ? (*data)->GameEconomicsCanvasOrder : plix::economy::GameEconomicsData{}.GameEconomicsCanvasOrder;
}

}  // namespace

void BuildScreenGallery(engine::World& world) {
  world.BeginBatch();
  auto* canvas = engine::ui::MakeCanvas(world, "ScreenGallery", EconomyCanvasOrder() - 1);
  canvas->AddComponent<engine::ui::VerticalLayoutGroup>();
  // Controls join the vertical layout in table order, the widgets first and the controller buttons
  // after them.
  for (const auto& entry : kEntries) entry.build(*canvas, entry.name);
  for (const auto& entry : kControllerEntries) MakeControllerButton(*canvas, entry);
  world.EndBatch();
  world.DontDestroyOnLoad(canvas);
}

}  // namespace app
