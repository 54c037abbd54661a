/*
 * Registers the game's three scenes and builds the case scene in code from the settings of a
 * CaseScene asset. BuildCase creates the systems and hands them their settings and points, then
 * passes the camera and the gavel object to BuildDialog, which makes the dialog and menu canvases
 * and connects their components. Much of the order matters, because later steps use pointers that
 * earlier ones have filled in. WithCoinsKeeper wraps the builder of each scene.
 */
#include "game/scene_registration.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/curve.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "game/bonus/bonus_building.h"
#include "game/characters/game_templates.h"
#include "game/characters/hummer_system.h"
#include "game/characters/level_spawn_system.h"
#include "game/content/content_check.h"
#include "game/core/event_bus_system.h"
#include "game/core/scene_building.h"
#include "game/core/update_system.h"
#include "game/dialog/dialog_system.h"
#include "game/dialog/speaker_labels.h"
#include "game/dialog/ui_system.h"
#include "game/judge_room/judge_room_building.h"
#include "game/level/base_analytics.h"
#include "game/level/case_scene.h"
#include "game/level/environment_spawn_system.h"
#include "game/level/game_c.h"
#include "game/level/game_coins.h"
#include "game/level/game_scenes.h"
#include "game/level/level_asset_holder.h"
#include "game/level/level_providers.h"
#include "game/level/levels_controller.h"
#include "game/level/vfx_system.h"
#include "game/meta/case_meta_building.h"
#include "game/screens/menu_ui.h"
#include "game/screens/text_typing_system.h"

namespace game {
namespace {

using engine::Vector3;
using scene_building::Point;
using scene_building::SceneAsset;
using scene_building::Single;

// A speech bubble, popped in by the display: who speaks, then the typed line of that litigant.
engine::GameObject* Bubble(engine::GameObject& canvas, std::string name, Vector3 at, const CaseSceneDialog& d,
                           engine::ui::Text*& speaker, engine::ui::Text*& label) {
  auto* bubble = engine::ui::MakePanel(canvas, std::move(name), engine::Color{1, 1, 1, 1});
  bubble->transform().position(at);
  bubble->transform().localScale = Vector3::zero();
  speaker = engine::ui::MakeText(*bubble, "Speaker", "");
  MakeTypedLabel(*bubble, "Text", d.displayDelayTime, label);
  return bubble;
}

// An answer button with its price badge (hidden until the answer is paid).
engine::ui::Button* Answer(engine::GameObject& area, std::string name, engine::GameObject*& badge,
                           engine::ui::Text*& price) {
  // The name is copied here, not moved, because the badge's name is made from it below:
  // FirstAnswerButton gives FirstAnswerButtonPrice.
  auto* button = engine::ui::MakeButton(area, name, "");
  button->interactable(false);
  badge = engine::ui::MakePanel(button->gameObject(), name + "Price");
  badge->GetComponent<engine::ui::Image>()->sprite = "Diamond";
  // A row that reads "<price> coins".
  badge->AddComponent<engine::ui::HorizontalLayoutGroup>();
  price = engine::ui::MakeText(*badge, "Text", "");
  engine::ui::MakeText(*badge, "Unit", "coins");
  // Hidden only after its children are made; badge and price still point to them, so the dialog
  // can fill in the price and show it later.
  badge->SetActive(false);
  return button;
}

// Makes a dimmed, titled screen whose component type the caller chooses; that type must have a
// fadeTime member. The canvas group starts at alpha 0, so activating the object is not enough to
// show it: the alpha has to be raised as well.
template <class Screen>
Screen* FadingScreen(engine::GameObject& canvas, std::string name, std::string title, const CaseSceneDialog& d) {
  auto* object = engine::ui::MakePanel(canvas, std::move(name), engine::Color{0, 0, 0, 0.6f});
  object->AddComponent<engine::ui::CanvasGroup>()->alpha = 0;
  auto* screen = object->AddComponent<Screen>();
  screen->fadeTime = d.fadeTime;
  engine::ui::MakeText(*object, "Title", std::move(title));
  return screen;
}

// Builds the speech bubbles, the answers and the start panel first, then the menu with its
// settings, end screens and toast. The camera goes only to the UIDisplaySystem and the gavel only
// to the case meta, both at the end.
void BuildDialog(engine::World& world, const CaseSceneDialog& d, engine::Camera* camera, engine::GameObject* gavel) {
  auto* canvas = engine::ui::MakeCanvas(world, "DialogCanvas", d.sortingOrder);
  auto* dialog = canvas->AddComponent<DialogSystem>();
  dialog->delayBetweenDialogs = d.delayBetweenDialogs;
  dialog->blueButtonSprite = "ButtonBlue";
  dialog->forMoneyButtonImage = "ButtonForMoney";
  // Bubble fills these four through its reference parameters, so they stay null until both calls
  // below are done and must not be handed on earlier.
  engine::ui::Text* firstLine = nullptr;
  engine::ui::Text* secondLine = nullptr;
  engine::ui::Text* firstSpeaker = nullptr;
  engine::ui::Text* secondSpeaker = nullptr;
  auto* firstBubble = Bubble(*canvas, "FirstBubble", d.firstBubblePosition, d, firstSpeaker, firstLine);
  auto* secondBubble = Bubble(*canvas, "SecondBubble", d.secondBubblePosition, d, secondSpeaker, secondLine);
  auto* speakers = canvas->AddComponent<CaseSpeakerLabels>();
  speakers->firstSpeaker = firstSpeaker;
  speakers->secondSpeaker = secondSpeaker;
  dialog->characterOneText = firstLine;
  dialog->characterTwoText = secondLine;

  auto* area = engine::ui::MakeRect(*canvas, "AnswerArea");
  area->transform().position(d.answerAreaPosition);
  // One zero scale on the area hides both answer buttons together, and the display gets the area
  // as a single entry of buttonUIList.
  area->transform().localScale = Vector3::zero();
  engine::GameObject* badge = nullptr;
  engine::ui::Text* price = nullptr;
  // The badge and price pointers are reused for both buttons; the first pair has to be stored in
  // the dialog before the second call overwrites it.
  auto* first = Answer(*area, "FirstAnswerButton", badge, price);
  dialog->firstButtonDiamantGO = badge;
  dialog->firstButtonDiamantText = price;
  auto* second = Answer(*area, "SecondAnswerButton", badge, price);
  dialog->secondButtonDiamantGO = badge;
  dialog->secondButtonDiamantText = price;
  for (auto* button : {first, second}) button->gameObject().GetComponent<engine::ui::Image>()->sprite = "ButtonGreen";
  dialog->firstButton = first;
  dialog->secondButton = second;
  dialog->firstButtonImage = first->gameObject().GetComponent<engine::ui::Image>();
  dialog->secondButtonImage = second->gameObject().GetComponent<engine::ui::Image>();
  dialog->firstButtonText = engine::ui::CaptionTextOf(first->gameObject());
  dialog->secondButtonText = engine::ui::CaptionTextOf(second->gameObject());

  auto* menuPanel = engine::ui::MakePanel(*canvas, "MenuPanel");
  auto* display = canvas->AddComponent<UISystem>();
  // The display takes lists, here with one bubble for each litigant and one area for both answers.
  // dialogButtons keeps the order of firstButton and secondButton.
  display->firstDialogPopUpList = {firstBubble->GetComponent<engine::ui::RectTransform>()};
  display->secondDialogPopUpList = {secondBubble->GetComponent<engine::ui::RectTransform>()};
  display->buttonUIList = {area->GetComponent<engine::ui::RectTransform>()};
  display->dialogButtons = {first, second};
  display->scaleDuration = d.scaleDuration;
  display->startButton = engine::ui::MakeButton(*menuPanel, "StartButton", "Start");
  display->mainMenuPanel = menuPanel;
  display->dialogSystem = dialog;

  auto* menuCanvas = engine::ui::MakeCanvas(world, "MenuCanvas", d.menuSortingOrder);
  auto* menu = menuCanvas->AddComponent<MenuUI>();
  auto* black =
      engine::ui::MakePanel(*menuCanvas, "BlackImage", engine::Color{0, 0, 0, 0})->GetComponent<engine::ui::Image>();
  // The image is transparent at first, but as a raycast target it could still catch clicks meant
  // for the buttons.
  black->raycastTarget = false;
  menu->blackImage = black;
  auto* restart = engine::ui::MakeButton(*menuCanvas, "RestartButton", "Restart");
  menu->restartButtonRef = restart;
  // The case again from its first stage, through the level provider, which makes the button clickable
  // again once the case has loaded.
  restart->onClick().AddListener([restart = engine::Ref<engine::ui::Button>(restart)] {
    // Has to come before Reload: if the case were loaded within that call, disabling the button
    // afterwards would undo the provider's enabling.
    if (restart) restart->interactable(false);
    if (auto* levels = LevelsController::Instance()) levels->Reload();
  });

  // The game's coin counter ("Coins", kept by the coin system of the case meta) is what the panel shows.
  auto* coins = engine::ui::MakePanel(*menuCanvas, "CoinsPanel");
  coins->AddComponent<engine::ui::HorizontalLayoutGroup>();
  coins->transform().position(d.coinsPosition);
  engine::ui::MakeText(*coins, "Title", "Coins");
  menu->levelUI = &engine::ui::MakeText(*menuCanvas, "LevelLabel", "")->gameObject();

  auto* settingsPanel = engine::ui::MakeRect(*menuCanvas, "SettingsPanel");
  auto* settings = settingsPanel->AddComponent<SettingsUI>();
  settings->soundOn = "SoundOn";
  settings->soundOff = "SoundOff";
  settings->vibrationOn = "VibrationOn";
  settings->vibrationOff = "VibrationOff";
  auto* settingsButton = engine::ui::MakeButton(*settingsPanel, "SettingsButton", "Settings");
  settingsButton->transform().position(d.settingsPosition);
  settings->settings = settingsButton->gameObject().GetComponent<engine::ui::Image>();
  settings->underlayImage =
      engine::ui::MakePanel(*settingsPanel, "Underlay", engine::Color{0, 0, 0, 0})->GetComponent<engine::ui::Image>();
  auto* soundButton = engine::ui::MakeButton(*settingsPanel, "SoundButton", "Sound");
  auto* vibrationButton = engine::ui::MakeButton(*settingsPanel, "VibrationButton", "Vibration");
  settings->soundButton = soundButton;
  settings->vibrationButton = vibrationButton;
  settings->sound = engine::ui::MakePanel(soundButton->gameObject(), "Icon")->GetComponent<engine::ui::Image>();
  settings->vibration = engine::ui::MakePanel(vibrationButton->gameObject(), "Icon")->GetComponent<engine::ui::Image>();
  // Only alpha is cleared, so each graphic keeps its colour for when it is shown. The settings
  // button is left out of the list and stays visible, as it is the way into the panel.
  for (auto* graphic : std::initializer_list<engine::ui::Graphic*>{
           settings->sound.Get(), settings->vibration.Get(), settings->underlayImage.Get(),
           soundButton->gameObject().GetComponent<engine::ui::Image>(),
           vibrationButton->gameObject().GetComponent<engine::ui::Image>()})
    graphic->color.a = 0;
  // The vibration button is built, wired and referenced like the sound button, but stays inactive
  // until something switches it on.
  vibrationButton->gameObject().SetActive(false);
  // One checked reference is copied into each of the three listeners, so a click after the
  // component is gone does nothing instead of following a dangling pointer.
  engine::Ref<SettingsUI> settingsRef(settings);
  settingsButton->onClick().AddListener([settingsRef] {
    if (settingsRef) settingsRef->OnClickOnSettings();
  });
  soundButton->onClick().AddListener([settingsRef] {
    if (settingsRef) settingsRef->OnSoundClick();
  });
  vibrationButton->onClick().AddListener([settingsRef] {
    if (settingsRef) settingsRef->OnVibrationClick();
  });
  menu->settingsUI = settings;

  auto* win = FadingScreen<WinUI>(*menuCanvas, "WinScreen", "Case won", d);
  win->nextButton = engine::ui::MakeButton(win->gameObject(), "NextButton", "Continue");
  win->gameObject().SetActive(false);
  menu->winUI = win;
  auto* lose = FadingScreen<LoseUI>(*menuCanvas, "LoseScreen", "Case lost", d);
  lose->tryAgainButton = engine::ui::MakeButton(lose->gameObject(), "TryAgainButton", "Try again");
  lose->noThanksButton = engine::ui::MakeButton(lose->gameObject(), "NoThanksButton", "No thanks");
  // Switched off separately from its screen, so activating the lose screen does not bring up this
  // button; it has to be activated by itself.
  lose->noThanksButton->gameObject().SetActive(false);
  lose->gameObject().SetActive(false);
  menu->loseUI = lose;

  auto* toast = engine::ui::MakeRect(*menuCanvas, "Toast");
  auto* toaster = toast->AddComponent<Toaster>();
  toaster->_defaultDuration = d.toastDuration;
  toaster->_container = toast->GetComponent<engine::ui::RectTransform>();
  // A pivot on the bottom edge makes the toast grow upwards from that edge when it is scaled up
  // from zero.
  toaster->_container->pivot.y = 0;
  toast->transform().localScale = Vector3::zero();  // out of view until shown
  toaster->_text = engine::ui::MakeText(*toast, "Text", d.toastText);
  menu->toaster = toaster;

  auto* slides = menuCanvas->AddComponent<UIDisplaySystem>();
  slides->_positionShift = d.positionShift;
  slides->_mainCamera = camera;
  slides->_uiObjectsArr = std::vector<engine::Ref<engine::GameObject>>{&settingsButton->gameObject(), coins};
  // Called last, since it is given both canvases, the coins panel and the win screen, which must
  // all exist by now.
  scene_building::BuildCaseMeta(world, *canvas, *menuCanvas, *coins, *win, gavel);
}

// Creates the systems first and the canvases last, because the dialog side needs the camera and
// the gavel's object, and both are made on the way.
void BuildCase(engine::World& world, const engine::Scene&) {
  auto settings = SceneAsset<CaseScene>();
  auto* camera =
      scene_building::MainCamera(world, settings.cameraPosition, settings.cameraEulerAngles, settings.fieldOfView);

  Single<EventBusSystem>(world, "EventBusSystem");
  Single<UpdateSystem>(world, "UpdateSystem");
  // The level assets are loaded here, before the spawn systems, the provider and the controller
  // are made, so none of those is created ahead of this call.
  Single<LevelAssetHolder>(world, "LevelAssetHolder")->LoadLevelAssets(settings.levelAssets, &LoadPlayableCase);

  auto* spawner = Single<LevelSpawnSystem>(world, "LevelSpawnSystem");
  spawner->firstCharacterSpawnPoint = Point(world, "FirstCharacterSpawnPoint", settings.firstCharacterSpawnPoint);
  spawner->secondCharacterSpawnPoint = Point(world, "SecondCharacterSpawnPoint", settings.secondCharacterSpawnPoint);
  spawner->characterRotation = settings.characterRotation;

  auto* scenery = Single<EnvironmentSpawnSystem>(world, "EnvironmentSpawnSystem");
  for (const auto& piece : settings.scenery) scenery->spawnDatas.push_back({piece});
  scenery->spawnPoint = Point(world, "EnvironmentSpawnPoint", settings.sceneryPoint);

  auto* controller = Single<GameC>(world, "GameC");
  controller->debugMode = settings.debugMode;
  controller->levelToLoad = settings.levelToLoad;
  // The controller finds its provider on its own object when it is made.
  Single<CaseLevelsProvider>(world, "LevelsController")->gameObject().AddComponent<LevelsController>();
  Single<PlixAnalytics>(world, "PlixAnalytics");

  auto* gavel = Single<HummerSystem>(world, "Gavel");
  // A separate object from the one that holds the system. It must exist before the particles,
  // which are instantiated under it, and BuildDialog receives it too.
  gavel->hummerTransform = Point(world, "Hummer", settings.gavelPosition);
  gavel->verdictMoveDuration = settings.verdictMoveDuration;
  gavel->rotateMoveDuration = settings.rotateMoveDuration;
  gavel->yMovePower = settings.yMovePower;
  // Optional: without a particle object, or without a ParticleSystem on it, kickParticles is not
  // set here and the rest of the scene is still built.
  if (auto* kick = engine::Resources::Instantiate(settings.kickParticles, gavel->hummerTransform.Get())) {
    if (auto* particles = kick->GetComponent<engine::ParticleSystem>()) {
      // Keeps the burst from playing by itself when the scene starts; starting it is left to the
      // gavel system.
      particles->main.playOnAwake = false;
      gavel->kickParticles = particles;
    }
  }

  auto* effects = engine::ui::MakeCanvas(world, "EffectsCanvas", settings.effectsSortingOrder);
  auto* vfx = effects->AddComponent<VFXSystem>();
  vfx->diamonds.diamondTemplate = settings.diamondTemplate;
  vfx->rightVerdictVFX = settings.rightVerdictVFX;
  vfx->wrongVerdictVFX = settings.wrongVerdictVFX;
  vfx->verdictVfxPos = settings.gavelPosition;
  vfx->diamonds.MakeMarkers(*effects, settings.diamondSpawnPosition, settings.targetDiamondPosition);

  BuildDialog(world, settings.dialog, camera, gavel->hummerTransform.Get());
}

// Each scene brings the keeper of the game's "Coins" (the first one stays), so the stored coins follow
// the economy whichever scene a run opens first.
engine::SceneBuilder WithCoinsKeeper(void (*build)(engine::World&, const engine::Scene&)) {
  // Only the function pointer is captured, by value, so the builder can be stored and run long
  // after registration has returned.
  return [build](engine::World& world, const engine::Scene& scene) {
    Single<CoinsKeeper>(world, "CoinsKeeper");
    build(world, scene);
  };
}

}  // namespace

// Templates are registered before the scenes, so a scene builder can rely on them whenever it
// runs. A further scene has to go through WithCoinsKeeper as well to bring its own keeper.
void RegisterGameScenes(engine::World& world) {
  RegisterGameTemplates();
  world.RegisterScene(GameScenes::JudgeRoom, "JudgeRoom", WithCoinsKeeper(scene_building::BuildJudgeRoom));
  world.RegisterScene(GameScenes::Case, "Case", WithCoinsKeeper(BuildCase));
  world.RegisterScene(GameScenes::Bonus, "Bonus", WithCoinsKeeper(scene_building::BuildBonus));
}

}  // namespace game
