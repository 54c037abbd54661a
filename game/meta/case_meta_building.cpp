/*
 * Builds the objects of the case scene's meta progression and wires them into the components that
 * run them. BuildCaseMeta fetches the designer data once and passes it to the builders that need
 * it, along with the canvas or screen each one fills. A builder adds its component first and then
 * fills in its public references, so those fields are the link between the widgets and the game
 * logic. Order matters in places: the coin counter precedes the object that reads the stored
 * coins, and panels are switched off only after they are filled.
 */
#include "game/meta/case_meta_building.h"

#include <string>
#include <vector>

#include "engine/ui/builder.h"
#include "game/core/scene_building.h"
#include "game/meta/case_meta_scene.h"
#include "game/meta/coin_system.h"
#include "game/meta/level_progression_meta_system.h"
#include "game/meta/skin_changaer_system.h"
#include "game/meta/skin_progression_system.h"
#include "game/screens/menu_ui.h"
#include "sdk/economy/game_economics_controller.h"

// The case scene's meta progression: the coin counter and its snapshot, the skin fill on the win screen
// with its onward route, the gavel looks, the skin panel and the progression map.
namespace game::scene_building {
namespace {

using engine::Vector3;

engine::ui::Image* ImageIn(engine::GameObject& parent, std::string name) {
  return engine::ui::MakePanel(parent, std::move(name))->GetComponent<engine::ui::Image>();
}

void BuildSkinProgression(engine::World& world, const CaseMetaScene& s, WinUI& win) {
  // On an object of its own: the win screen stays inactive until a case ends.
  auto* skins = scene_building::Single<SkinProgressionSystem>(world, "SkinProgressionSystem");
  // Each sprite becomes one skin entry in list order; the skin panel lists the same sprites one
  // place later, behind the plain gavel.
  for (const auto& sprite : s.skinSprites) skins->skinDatas.push_back({sprite});
  skins->valueToAddProgress = s.valueToAddProgress;
  skins->valueIncreaseDelay = s.valueIncreaseDelay;
  skins->nextRVSprite = s.nextRVSprite;
  skins->nextButtonSkinPopSprite = s.nextButtonSkinPopSprite;

  auto* holder = engine::ui::MakeRect(win.gameObject(), "SkinProgress");
  skins->skinImageHolder = holder;
  skins->skinBorderImage = ImageIn(*holder, "SkinBorder");
  auto* fill = ImageIn(*holder, "SkinFill");
  // The Filled type can draw just a part of the picture, as a partly earned skin needs; the border
  // image keeps its default type.
  fill->type = engine::ui::Image::Type::Filled;
  skins->skinFillImage = fill;
  skins->percentText = engine::ui::MakeText(*holder, "SkinPercent", "");

  // The win screen's main button belongs to the skin progression: it offers x3, then continues.
  skins->nextButton = win.nextButton;
  skins->nextButtonText = win.nextButton ? engine::ui::CaptionTextOf(win.nextButton->gameObject()) : nullptr;
  // A win screen without a main button leaves the caption and x3 label unset, while the other skin
  // widgets are still made.
  if (win.nextButton) {
    ImageOf(win.nextButton.Get())->sprite = "ButtonGreen";
    auto* x3 = engine::ui::MakeText(win.nextButton->gameObject(), "X3Coins", "");
    x3->gameObject().SetActive(false);
    skins->nextButtonX3Text = x3;
  }
  // Cleared only after the reference and caption are taken above. From here on the win screen
  // holds no main button, and `skins` is the one that drives it.
  win.nextButton = nullptr;
  auto* noThanks = engine::ui::MakeButton(win.gameObject(), "NoThanksButton", "No thanks");
  noThanks->gameObject().SetActive(false);
  skins->noThanksButton = noThanks;

  auto* popUp = engine::ui::MakePanel(win.gameObject(), "NewSkinPopUp", engine::Color{0, 0, 0, 0.8f});
  engine::ui::MakeModal(*popUp);  // the win screen's buttons wait until the skin is taken or declined
  engine::ui::MakeText(*popUp, "Title", "A new gavel!");
  skins->skinPopUpImage = ImageIn(*popUp, "NewSkinImage");
  auto* take = engine::ui::MakeButton(*popUp, "TakeSkinButton", "Take it");
  skins->nextButtonSkinPopUp = take;
  skins->nextButtonSkinPopUpText = engine::ui::CaptionTextOf(take->gameObject());
  auto* decline = engine::ui::MakeButton(*popUp, "NoThanksSkinButton", "No thanks");
  decline->gameObject().SetActive(false);
  skins->noThanksSkinPopUp = decline;
  popUp->SetActive(false);
  skins->skinPopUp = popUp;
}

// The plain gavel at position 0, then one look per Common item id.
void BuildGavelLooks(engine::World& world, engine::GameObject* gavel) {
  auto* changer = scene_building::Single<SkinChangaerSystem>(world, "SkinChangaerSystem");
  // Stays 0 without an economy or Common items, which leaves the plain gavel as the sole look.
  int looks = 0;
  auto* economy = plix::economy::GameEconomicsController::Instance();
  // The highest id sets the count, not the number of items: Common ids 0, 2 and 5 give 6 looks.
  // The gaps 1, 3 and 4 get objects too, so the look of an item stays at position id + 1, such as
  // 6 for id 5.
  if (economy)
    for (const auto& item : economy->GetAllItems())
      if (item->ItemRarity == plix::economy::ItemRarity::Common) looks = std::max(looks, item->ItemId + 1);
  changer->skins.push_back(world.CreateGameObject("PlainGavel", gavel));
  for (int id = 0; id < looks; ++id)
    changer->skins.push_back(world.CreateGameObject("GavelLook" + std::to_string(id), gavel));
}

void BuildSkinPanel(const CaseMetaScene& s, engine::GameObject& menuCanvas) {
  // The component and its open button sit on the canvas, outside the panel, so switching the panel
  // off does not switch them off.
  auto* shop = menuCanvas.AddComponent<ShopSystem>();
  shop->openShopButton = engine::ui::MakeButton(menuCanvas, "OpenSkinPanelButton", "Skins");
  auto* panel = engine::ui::MakePanel(menuCanvas, "SkinPanel", engine::Color{0, 0, 0, 0.8f});
  engine::ui::MakeModal(*panel);  // the case screen waits while the player looks at the skins
  shop->closeShopButton = engine::ui::MakeButton(*panel, "CloseSkinPanelButton", "Close");
  shop->headSkinImage = ImageIn(*panel, "HeadSkinImage");
  for (int j = 0; j < ShopSystem::SlotCount; ++j)
    shop->itemSlots.push_back(engine::ui::MakePanel(*panel, "SkinSlot" + std::to_string(j)));
  // Takes position 0, as the plain gavel does among the looks, which puts skinSprites[j] at
  // itemSprites[j + 1].
  shop->itemSprites.push_back("PlainGavel");
  for (const auto& sprite : s.skinSprites) shop->itemSprites.push_back(sprite);
  panel->SetActive(false);
  shop->shopMenu = panel;
}

void BuildMap(const CaseMetaScene& s, engine::GameObject& canvas) {
  auto* object = engine::ui::MakeRect(canvas, "ProgressionMap");
  object->transform().position(s.mapPosition);
  // The map reads the progress before its disabler hides it during the first case.
  auto* map = object->AddComponent<LevelProgressionMetaSystem>();
  object->AddComponent<LevelProgressionDisabled>();
  map->caseText = engine::ui::MakeText(*object, "CaseText", "");
  auto* row = engine::ui::MakeRect(*object, "LevelIconRow");
  row->AddComponent<engine::ui::HorizontalLayoutGroup>();
  // Icon and number text are pushed together, so both lists have the same length and position j
  // means the same icon in each; 18 icons are named LevelIcon0 to LevelIcon17.
  for (int j = 0; j < s.levelIcons; ++j) {
    auto* icon = ImageIn(*row, "LevelIcon" + std::to_string(j));
    map->levelIconsList.push_back(icon);
    map->iconTextList.push_back(engine::ui::MakeText(icon->gameObject(), "Number", ""));
  }
  map->currentLevelColor = s.currentLevelColor;
  map->maxScale = s.maxScale;
  map->minScale = s.minScale;
  map->scaleDuration = s.scaleDuration;
  for (int j = 0; j < s.bonusSegments; ++j) {
    auto* segment = engine::ui::MakePanel(*object, "BonusFill" + std::to_string(j));
    // Each segment starts switched off, so a freshly built map shows no bonus fill.
    segment->SetActive(false);
    map->bonusFillAmount.push_back(segment);
  }
  map->bonusCharacterSprites = s.bonusCharacterSprites;
  map->bonusCharacterIcon = ImageIn(*object, "BonusCharacterIcon");
  for (int j = 0; j < s.bonusImages; ++j)
    map->bonusImages.push_back(ImageIn(*object, "BonusImage" + std::to_string(j)));
  map->finalProgressionStageObject = ImageIn(*object, "GameStageIcon");
  map->finalProgressionStageIcons = s.finalProgressionStageIcons;
}

}  // namespace

// Expects `win` with its main button still set, since the skin progression takes that button out
// of it; a second call on the same win screen would find none.
void BuildCaseMeta(engine::World& world, engine::GameObject& dialogCanvas, engine::GameObject& menuCanvas,
                   engine::GameObject& coinsPanel, WinUI& win, engine::GameObject* gavel) {
  auto s = SceneAsset<CaseMetaScene>();
  auto* coins = menuCanvas.AddComponent<CoinSystem>();
  coins->coinText = engine::ui::MakeText(coinsPanel, "CoinText", "");
  coins->winUICoinText = engine::ui::MakeText(win.gameObject(), "RewardText", "");
  // Made after the counter, which stores the economy's total first.
  scene_building::Single<GameResourcesData>(world, "GameResourcesData");
  BuildSkinProgression(world, s, win);
  BuildGavelLooks(world, gavel);
  BuildSkinPanel(s, menuCanvas);
  BuildMap(s, dialogCanvas);
}

}  // namespace game::scene_building
