#include "app/screen_gallery.h"

#include <string>

#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/economy/game_economics_data.h"
#include "sdk/economy/shop_templates.h"
#include "sdk/modules/ui/ui_event_dispatcher.h"

namespace app {
namespace {

using engine::GameObject;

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
};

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
  world.EndBatch();
  world.DontDestroyOnLoad(canvas);
}

}  // namespace app
