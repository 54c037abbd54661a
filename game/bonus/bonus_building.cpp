/*
 * Builds the whole bonus scene in one pass, from the designer settings and the bonus level that is
 * current. The asset holder is filled early because the dialog type and the speaker label are
 * chosen from its current level. After that the work is wiring: widgets are made inactive or blank
 * and their pointers stored in the dialog and panel components. Those components hook up play,
 * skip and the answers later, in their own Start and level-start code, so a field left unset here
 * shows up as a missing widget there.
 */
#include "game/bonus/bonus_building.h"

#include <string>
#include <tuple>

#include "engine/camera.h"
#include "engine/particle_system.h"
#include "engine/ui/builder.h"
#include "game/bonus/bonus_scene.h"
#include "game/bonus/bonus_scene_settings.h"
#include "game/characters/custom_vfx.h"
#include "game/characters/game_templates.h"
#include "game/core/event_bus_system.h"
#include "game/core/scene_building.h"
#include "game/level/base_analytics.h"
#include "game/screens/text_typing_system.h"

namespace game::scene_building {
namespace {

// Null comes back for an empty effect name, a failed instantiate or an object with no particle
// system, so the effect fields may be null. Clearing playOnAwake works because components made
// during a scene build wait for Awake until the batch closes.
engine::ParticleSystem* Particles(const std::string& effect, engine::GameObject* parent) {
  auto* object = effect.empty() ? nullptr : engine::Resources::Instantiate(effect, parent);
  auto* particles = object ? object->GetComponent<engine::ParticleSystem>() : nullptr;
  if (particles) particles->main.playOnAwake = false;
  return particles;
}

}  // namespace

void BuildBonus(engine::World& world, const engine::Scene&) {
  auto s = SceneAsset<BonusScene>();
  MainCamera(world, s.cameraPosition, s.cameraEulerAngles, s.fieldOfView);
  Single<EventBusSystem>(world, "EventBusSystem");
  auto* holder = Single<BonusLevelAssetHolder>(world, "BonusLevelAssetHolder");
  // Must come before ReturnCurrentAsset below, which gives null while the list is empty.
  holder->LoadLevelAssets(s.levelAssets);
  Single<BonusSpawnSystem>(world, "BonusSpawnSystem")->spawnPoint = Point(world, "BonusSpawnPoint", s.spawnPoint);
  Single<CustomGameC>(world, "CustomGameC");
  Single<CustomLevelsProvider>(world, "CustomLevelsProvider");
  Single<BonusAnalytics>(world, "BonusAnalytics");

  // Ten orders above the question canvas: a sortingOrder of 5 puts the effects at 15.
  auto* effects = engine::ui::MakeCanvas(world, "EffectsCanvas", s.sortingOrder + 10);
  auto* vfx = effects->AddComponent<CustomVFX>();
  vfx->lightParticles = Particles(s.lightParticles, nullptr);
  vfx->fireParticles = Particles(s.fireParticles, nullptr);
  vfx->diamonds.diamondTemplate = s.diamondTemplate;
  vfx->diamonds.MakeMarkers(*effects, s.diamondSpawnPosition, s.targetDiamondPosition);

  auto* canvas = engine::ui::MakeCanvas(world, "BonusCanvas", s.sortingOrder);
  // With no level, `current` is null: the plain dialog is made without a speaker label, and
  // CustomUIControll::Start then leaves the scene.
  auto current = holder->ReturnCurrentAsset();
  bool pictures = std::dynamic_pointer_cast<const ImageHeavenLevelAsset>(current) != nullptr;
  HeavenDialogSystem* dialog =
      pictures ? canvas->AddComponent<ImageHeavenDialogSystem>() : canvas->AddComponent<HeavenDialogSystem>();
  dialog->uiScaleDuration = s.uiScaleDuration;
  auto* bubble = Popped(*canvas, "QuestionBubble", {540, 1500, 0});
  if (current) engine::ui::MakeText(*bubble, "Speaker", SpeakerLabelOf(current->Character));
  engine::ui::Text* label = nullptr;
  dialog->dialogPopUpTyping = MakeTypedLabel(*bubble, "Text", s.displayDelayTime, label);
  dialog->dialogText = label;
  auto* answers = Popped(*canvas, "BonusAnswers", {540, 400, 0});
  auto* first = engine::ui::MakeButton(*answers, "FirstBonusAnswer", "");
  auto* second = engine::ui::MakeButton(*answers, "SecondBonusAnswer", "");
  dialog->firstButton = first;
  dialog->secondButton = second;
  // The tuples carry addresses of the dialog's fields, so each pass writes straight into the
  // dialog: the first answer's pair, then the second's.
  for (auto [button, typing, text] : {std::tuple{first, &dialog->firstButtonTyping, &dialog->firstButtonText},
                                      std::tuple{second, &dialog->secondButtonTyping, &dialog->secondButtonText}}) {
    auto* caption = engine::ui::CaptionTextOf(button->gameObject());
    *typing = caption->gameObject().AddComponent<TextTypingSystem>();
    (*typing)->displayDelayTime = s.displayDelayTime;
    *text = caption;
  }
  if (auto* image = dynamic_cast<ImageHeavenDialogSystem*>(dialog)) {
    image->firstButtonImage = ImageOf(first);
    image->secondButtonImage = ImageOf(second);
  }
  // These two roots pop in and out together through ScaleAll; the coins and result panels stay out
  // of it.
  dialog->uiTransforms = {RectOf(bubble), RectOf(answers)};

  auto* panels = canvas->AddComponent<CustomUIControll>();
  auto* coins = engine::ui::MakePanel(*canvas, "CoinsPanel");
  coins->AddComponent<engine::ui::HorizontalLayoutGroup>();
  coins->transform().position({900, 2200, 0});
  engine::ui::MakeText(*coins, "Title", "Coins");
  panels->currentDiamonds = engine::ui::MakeText(*coins, "CoinsText", "0");
  auto* start = engine::ui::MakePanel(*canvas, "BonusStartPanel", engine::Color{0, 0, 0, 0.6f});
  engine::ui::MakeText(*start, "Title", "Bonus case");
  panels->startLevelUI = start;
  panels->playButton = engine::ui::MakeButton(*start, "PlayBonusButton", "Play");
  // Hidden until a delayed routine in CustomUIControll::Start shows it. Skip below is also made
  // non-interactable, and its own routine reverses both.
  panels->playButton->gameObject().SetActive(false);
  panels->loseBonusLevelButton = engine::ui::MakeButton(*start, "SkipBonusButton", "Skip");
  panels->loseBonusLevelButton->interactable(false);
  panels->loseBonusLevelButton->gameObject().SetActive(false);

  // Each listener keeps its own copy of this Ref, so a click after the component is gone does
  // nothing. Both result panels leave through LoadMainLevel, the exit that may show an
  // interstitial.
  engine::Ref<CustomUIControll> ref(panels);
  auto leaveButton = [ref](engine::GameObject& panel, std::string name) {
    engine::ui::MakeButton(panel, std::move(name), "Continue")->onClick().AddListener([ref] {
      if (ref) ref->LoadMainLevel();
    });
  };
  auto* win = engine::ui::MakePanel(*canvas, "BonusWinPanel", engine::Color{0, 0, 0, 0.6f});
  engine::ui::MakeText(*win, "Title", "Bonus won");
  panels->diamondText = engine::ui::MakeText(*win, "RewardText", "");
  leaveButton(*win, "BonusWinContinueButton");
  win->SetActive(false);
  panels->winUI = win;
  auto* lose = engine::ui::MakePanel(*canvas, "BonusLosePanel", engine::Color{0, 0, 0, 0.6f});
  engine::ui::MakeText(*lose, "Title", "Bonus lost");
  leaveButton(*lose, "BonusLoseContinueButton");
  lose->SetActive(false);
  panels->loseUI = lose;
}

}  // namespace game::scene_building
