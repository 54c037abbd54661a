/*
 * Builds UI panels from content items and checks the resulting objects, then lets the game state
 * show and hide them. The fixture registers panel templates by path, links them to panel positions
 * and lists the panel item ids. BuildUIPanels turns those into navigation targets under a canvas,
 * and these take part in state changes only after they are attached to the manager and the module
 * has started.
 */
#include <gtest/gtest.h>

#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "engine/world.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/content_item_utility.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/modules/ui/ui_panel_builder.h"
#include "sdk/modules/ui/ui_panel_info.h"
#include "tests/sdk/ui/ui_fixture.h"

namespace ui_test {
namespace {

using engine::ui::RectTransform;
using plix::content::ContentItemUtility;
using plix::content::UIPanelDetail;
using plix::modules::ui::UINavigationTarget;
using plix::modules::ui::UIPanelBuilder;
using plix::modules::ui::UIPanelType;

// Panel templates for two positions and one UI template, and panel items that use them.
class PanelBuilderTest : public UiTest {
 protected:
  PanelBuilderTest() {
    engine::Resources::RegisterTemplate("Tests/UIPanels/Bar", [](engine::World& world, engine::GameObject* parent) {
      auto* bar = world.CreateGameObject("Bar", parent);
      auto* rect = bar->AddComponent<RectTransform>();
      rect->anchorMin = {0, 0.9f};
      rect->anchorMax = {1, 1};
      bar->AddComponent<engine::ui::HorizontalLayoutGroup>();
      return bar;
    });
    // Unlike the bar, the overlay has no layout group, and its position has no entry in the
    // layouting links below, so it covers the building of a panel without layout values.
    engine::Resources::RegisterTemplate("Tests/UIPanels/Overlay", [](engine::World& world, engine::GameObject* parent) {
      auto* overlay = world.CreateGameObject("Overlay", parent);
      overlay->AddComponent<RectTransform>();
      return overlay;
    });
    // The button is made directly under the given parent, so it ends up as a child of the panel
    // that asks for this template.
    engine::Resources::RegisterTemplate("Tests/UIPanels/Shop", [](engine::World&, engine::GameObject* parent) {
      return &engine::ui::MakeButton(*parent, "ShopButton", "Shop")->gameObject();
    });
    auto& global = *uiSettings->globalConfig;
    global.templateLinks = {{UIPanelType::Top, "Tests/UIPanels/Bar"}, {UIPanelType::Fade, "Tests/UIPanels/Overlay"}};
    global.layoutingLinks = {{UIPanelType::Top, true}};

    auto shop = ContentItemUtility::CreateUITemplateItem(20);
    shop->GetDetail<plix::content::TemplateDetail>()->Template("Tests/UIPanels/Shop");
    // The order matters: a later test picks the "Dim" panel as items[2].
    content->items = {shop, Panel(10, "TopBar", UIPanelType::Top, {GameState::MainMenu}),
                      Panel(12, "Dim", UIPanelType::Fade, {GameState::CoreGame}),
                      ContentItemUtility::CreateContentItem(11, "NotAPanel")};
    // Of these four ids, 11 is an item but not a panel and 13 has no item at all. Only 10 and 12
    // can become panels, in that order.
    uiSettings->uiPanelItemsIds = {10, 11, 12, 13};
    canvas = engine::ui::MakeCanvas(tw.world(), "Game", 0);
  }

  // The four padding values differ, so mixed-up sides would be noticed. Every panel made here
  // holds template item 20, the shop button.
  static plix::core::ContentItem Panel(int id, std::string name, UIPanelType position, std::vector<GameState> states) {
    auto item = ContentItemUtility::CreateUIPanelItem(id);
    item->ItemName(std::move(name));
    auto detail = item->GetDetail<UIPanelDetail>();
    detail->PanelPosition(position);
    detail->StartPercentage(0.25f);
    detail->EndPercentage(0.75f);
    detail->VisibleStates(std::move(states));
    detail->Padding({1, 2, 3, 4});
    detail->Spacing(8);
    detail->ChildAlignment(plix::content::TextAnchor::MiddleCenter);
    detail->ContentTemplateItemIds({20});
    return item;
  }

  engine::GameObject* canvas = nullptr;
};

TEST_F(PanelBuilderTest, BuildsEachPanelItemFromItsPositionsTemplateHiddenUntilItsStateComes) {
  StartHub();
  auto targets = UIPanelBuilder::BuildUIPanels(*uiSettings, *content, *canvas);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_TRUE(tw.log().Contains("[UI] The content item (11) NotAPanel is not a UI panel"));

  auto& bar = targets[0]->gameObject();
  EXPECT_EQ(bar.name(), "TopBar");
  EXPECT_EQ(bar.GetComponent<plix::modules::ui::UIPanelInfo>()->contentItem->ItemID(), 10);
  auto* layout = bar.GetComponent<engine::ui::HorizontalLayoutGroup>();
  EXPECT_EQ(layout->padding.left, 1);
  EXPECT_EQ(layout->padding.bottom, 4);
  EXPECT_EQ(layout->spacing, 8);
  EXPECT_EQ(layout->childAlignment, engine::ui::TextAnchor::MiddleCenter);
  // The item's percentages replace the template's horizontal anchors, while the vertical ones
  // stay: x runs from 0.25 to 0.75 and y from 0.9 to 1.
  EXPECT_EQ(targets[0]->anchoredMinVisible, (engine::Vector2{0.25f, 0.9f}));
  EXPECT_EQ(targets[0]->anchoredMaxVisible, (engine::Vector2{0.75f, 1}));
  auto* rect = bar.GetComponent<RectTransform>();
  // The hidden place is one full screen height up, 0.9 + 1 = 1.9. The panel starts there because
  // no state has been applied yet.
  EXPECT_EQ(rect->anchorMin, (engine::Vector2{0.25f, 1.9f})) << "hidden above the screen";
  EXPECT_NE(bar.transform().Find("ShopButton"), nullptr);

  auto& dim = targets[1]->gameObject();
  EXPECT_EQ(dim.name(), "Dim");
  EXPECT_TRUE(targets[1]->fadeInOut);
  // A Fade panel hides by alpha instead of moving away.
  EXPECT_EQ(dim.GetComponent<engine::ui::CanvasGroup>()->alpha, 0);

  // Building does not register the targets. Without this call the state changes below would leave
  // both panels hidden.
  ui->AttachNavigationTargets(targets);
  uiStep->Report();
  ASSERT_TRUE(tw.StepUntil([this] { return ui->IsInitCompleted(); }, 10));
  gameState->SetCurrentState(GameState::MainMenu);
  EXPECT_EQ(rect->anchorMin, (engine::Vector2{0.25f, 0.9f}));
  EXPECT_NE(engine::ui::FindTappable(tw.world(), "Shop"), nullptr);
  // CoreGame is the one state that "Dim" lists, so its alpha goes from 0 to 1.
  gameState->SetCurrentState(GameState::CoreGame);
  EXPECT_EQ(dim.GetComponent<engine::ui::CanvasGroup>()->alpha, 1);
}

TEST_F(PanelBuilderTest, BuildsOnlyTheGivenPanelsWhenSomeAreGiven) {
  StartHub();
  // The explicit list takes the place of the configured ids: items[2] is "Dim", and the top bar is
  // not built although its id is still in the settings.
  auto targets = UIPanelBuilder::BuildUIPanels(*uiSettings, *content, *canvas, {content->items[2]});
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0]->gameObject().name(), "Dim");
}

}  // namespace
}  // namespace ui_test
