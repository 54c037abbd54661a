/*
 * Assembles two scenes in code. Each builder takes its settings struct from SceneAsset, creates
 * the camera and the systems, then builds the canvas and hands object references and timings to
 * the components that run the scene. Order matters: an object must exist before a pointer to it is
 * passed on, and the bonus builder must load its level assets before it asks for the current one.
 * The small helpers return raw pointers to objects in the world, and several follow their argument
 * without a null test.
 */
#include <optional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/curve.h"
#include "engine/particle_system.h"
#include "engine/ui/builder.h"
#include "game/bonus/bonus_scene.h"
#include "game/characters/custom_vfx.h"
#include "game/characters/game_templates.h"
#include "game/core/event_bus_system.h"
#include "game/core/scene_building.h"
#include "game/judge_room/judge_room.h"
#include "game/level/ab_test_controlles.h"
#include "game/level/base_analytics.h"
#include "game/level/starlume_helper.h"
#include "game/level/transition_system.h"
#include "game/save/save_load_system.h"
#include "game/screens/menu_ui.h"
#include "game/screens/text_typing_system.h"
#include "sdk/economy/shop_templates.h"

// The builders of the judge room (build index 0) and the bonus scene (build index 2).
namespace game::scene_building {
namespace {

using engine::Vector3;
using engine::json::Field;

// Designer data of the judge room's scene.
struct JudgeRoomScene {
  static constexpr std::string_view AssetPath = "Game/JudgeRoomScene";
  float transitionTime = 0.5f;
  engine::AnimationCurve transitionCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  // Far above the 10 used by the room's canvas, to keep the fade in front of it.
  int transitionSortingOrder = 25000;
  // These three are optional so that a value left out can be told from an empty string or false.
  // BuildLongLivedObjects copies only the ones that are set and otherwise leaves the component's
  // own default alone.
  std::optional<std::string> defaultSequence;
  std::optional<std::string> defaultSecretaryOfferSequence;
  std::optional<bool> defaultNoLose;
  std::string roomLevelAssets = "Game/JudgeRoomLevels";
  // With the stand point at the origin, the defaults place the camera 6 units away from it along z
  // and 1.6 higher.
  Vector3 cameraPosition{0, 1.6f, -6};
  Vector3 cameraEulerAngles;
  float fieldOfView = 60;
  Vector3 startPoint{-4, 0, 0};
  Vector3 standPoint{0, 0, 0};
  float walkingSpeed = 2;
  float uiScaleDuration = 0.3f;
  float displayDelayTime = 0.03f;
  int sortingOrder = 10;
  // A canvas position, unlike the start and stand points above, which mark places in the world.
  Vector3 bubblePosition{540, 1500, 0};
  // Who speaks in the bubble.
  std::string secretaryLabel = "Secretary";
  Vector3 answersPosition{540, 400, 0};
  Vector3 coinsPosition{900, 2200, 0};
  std::string toastText = "No video is ready yet. Try again soon.";
  float toastDuration = 2;
  // One seat is made for each point, while the templates are passed on as a whole list, so this
  // builder does not need the two lists to be of equal length.
  std::vector<Vector3> audiencePoints;
  std::vector<std::string> audienceTemplates;

  // Ties each data key to its member. A new member has to be listed here too, or it keeps its
  // initial value whatever the data holds, and the key must match the spelling in the data.
  static constexpr auto JsonFields() {
    using S = JudgeRoomScene;
    return std::make_tuple(
        Field("transitionTime", &S::transitionTime), Field("transitionCurve", &S::transitionCurve),
        Field("transitionSortingOrder", &S::transitionSortingOrder), Field("defaultSequence", &S::defaultSequence),
        Field("defaultSecretaryOfferSequence", &S::defaultSecretaryOfferSequence),
        Field("defaultNoLose", &S::defaultNoLose), Field("roomLevelAssets", &S::roomLevelAssets),
        Field("cameraPosition", &S::cameraPosition), Field("cameraEulerAngles", &S::cameraEulerAngles),
        Field("fieldOfView", &S::fieldOfView), Field("startPoint", &S::startPoint), Field("standPoint", &S::standPoint),
        Field("walkingSpeed", &S::walkingSpeed), Field("uiScaleDuration", &S::uiScaleDuration),
        Field("displayDelayTime", &S::displayDelayTime), Field("sortingOrder", &S::sortingOrder),
        Field("bubblePosition", &S::bubblePosition), Field("secretaryLabel", &S::secretaryLabel),
        Field("answersPosition", &S::answersPosition), Field("coinsPosition", &S::coinsPosition),
        Field("toastText", &S::toastText), Field("toastDuration", &S::toastDuration),
        Field("audiencePoints", &S::audiencePoints), Field("audienceTemplates", &S::audienceTemplates));
  }
};

// Designer data of the bonus scene.
struct BonusScene {
  static constexpr std::string_view AssetPath = "Game/BonusScene";
  std::string levelAssets = "Game/BonusLevelAssetHolder";
  Vector3 cameraPosition{0, 1.6f, -6};
  Vector3 cameraEulerAngles;
  float fieldOfView = 60;
  Vector3 spawnPoint;
  float uiScaleDuration = 0.3f;
  float displayDelayTime = 0.03f;
  // The bonus canvas uses this value and the effects canvas uses it plus 10, so the defaults are
  // 10 and 20.
  int sortingOrder = 10;
  // Either particle path may be empty: Particles then returns null without loading anything.
  std::string lightParticles = "Game/Effects/HeavenLight";
  std::string fireParticles = "Game/Effects/HellFire";
  std::string diamondTemplate = "Game/Effects/Diamond";
  Vector3 diamondSpawnPosition{540, 1170, 0};
  // Equals the place where BuildBonus puts its coins panel, so the diamonds' target lies on that
  // panel. The panel's position is a literal in the builder, so moving one means moving the other.
  Vector3 targetDiamondPosition{900, 2200, 0};

  // Covers only part of the layout: the bubble, the answers and the coins panel of this scene have
  // fixed positions in BuildBonus and cannot be moved from the data.
  static constexpr auto JsonFields() {
    using S = BonusScene;
    return std::make_tuple(Field("levelAssets", &S::levelAssets), Field("cameraPosition", &S::cameraPosition),
                           Field("cameraEulerAngles", &S::cameraEulerAngles), Field("fieldOfView", &S::fieldOfView),
                           Field("spawnPoint", &S::spawnPoint), Field("uiScaleDuration", &S::uiScaleDuration),
                           Field("displayDelayTime", &S::displayDelayTime), Field("sortingOrder", &S::sortingOrder),
                           Field("lightParticles", &S::lightParticles), Field("fireParticles", &S::fireParticles),
                           Field("diamondTemplate", &S::diamondTemplate),
                           Field("diamondSpawnPosition", &S::diamondSpawnPosition),
                           Field("targetDiamondPosition", &S::targetDiamondPosition));
  }
};

// A panel that shows the economy's coin total under a "Coins" title.
void CoinsPanel(engine::GameObject& canvas, Vector3 at) {
  auto* panel = engine::ui::MakePanel(canvas, "CoinsPanel");
  // The group lays its children out in a row, so the title is created before the amount to stand
  // in front of it.
  panel->AddComponent<engine::ui::HorizontalLayoutGroup>();
  panel->transform().position(at);
  engine::ui::MakeText(*panel, "Title", "Coins");
  plix::economy::MakePlixCurrencyUI(*panel, "CoinText");
}

// A rectangle popped in from scale zero.
engine::GameObject* Popped(engine::GameObject& parent, std::string name, Vector3 at) {
  auto* rect = engine::ui::MakePanel(parent, std::move(name), engine::Color{1, 1, 1, 1});
  rect->transform().position(at);
  // At scale zero the rectangle and all its children are invisible. The caller must therefore hand
  // its transform to the component that scales it, as the uiTransforms and buttonsTransforms lists
  // do below.
  rect->transform().localScale = Vector3::zero();
  return rect;
}

// The object must not be null. The result is null when it carries no RectTransform.
engine::ui::RectTransform* RectOf(engine::GameObject* object) {
  return object->GetComponent<engine::ui::RectTransform>();
}

// A label typed by its own typing component.
TextTypingSystem* TypedLabel(engine::GameObject& parent, std::string name, float delay, engine::ui::Text*& label) {
  // The call has two results: the typing component is returned, and the text comes back through
  // the label reference, which is of use to the caller only after the call.
  label = engine::ui::MakeText(parent, std::move(name), "");
  auto* typing = label->gameObject().AddComponent<TextTypingSystem>();
  typing->displayDelayTime = delay;
  return typing;
}

// The button must not be null, as it is followed without a test.
engine::ui::Image* ImageOf(engine::ui::Button* button) {
  return button->gameObject().GetComponent<engine::ui::Image>();
}

// An empty path, a template that yields no object and an object without a particle system all end
// in null, and the callers store that null as it is.
engine::ParticleSystem* Particles(const std::string& effect, engine::GameObject* parent) {
  auto* object = effect.empty() ? nullptr : engine::Resources::Instantiate(effect, parent);
  auto* particles = object ? object->GetComponent<engine::ParticleSystem>() : nullptr;
  // Switched off so that the effect waits to be played and does not start on its own with the
  // scene.
  if (particles) particles->main.playOnAwake = false;
  return particles;
}

void BuildOffer(engine::GameObject& canvas, const JudgeRoomScene& s, JudgeRoomControl& room) {
  auto* panel = engine::ui::MakePanel(canvas, "SecretaryOffer", engine::Color{0, 0, 0, 0.6f});
  auto* group = panel->AddComponent<engine::ui::CanvasGroup>();
  // The panel starts transparent as well as inactive, so it has to be activated and have its alpha
  // raised before it can be seen.
  group->alpha = 0;
  auto* offer = panel->AddComponent<SecretaryOffer>();
  offer->canvasGroup = group;
  engine::ui::MakeText(*panel, "Title", "A new outfit for the secretary?");
  offer->image = engine::ui::MakePanel(*panel, "OutfitImage")->GetComponent<engine::ui::Image>();
  offer->getButton = engine::ui::MakeButton(*panel, "GetDressButton", "Get it");
  offer->noThanksButton = engine::ui::MakeButton(*panel, "NoThanksDressButton", "No thanks");

  // The toast is a child of the canvas and not of the panel, so neither the panel's inactive state
  // nor its alpha hides the message.
  auto* toast = engine::ui::MakeRect(canvas, "OfferToast");
  auto* toaster = toast->AddComponent<Toaster>();
  toaster->_defaultDuration = s.toastDuration;
  toaster->_container = RectOf(toast);
  // Scaling works about the pivot, so the toast grows from this edge and not from its middle.
  toaster->_container->pivot.y = 0;
  toast->transform().localScale = Vector3::zero();  // out of view until shown
  toaster->_text = engine::ui::MakeText(*toast, "Text", s.toastText);
  offer->toaster = toaster;
  // Switched off last, when its components and children are in place; the room reaches it later
  // through secretaryOffer.
  panel->SetActive(false);
  room.secretaryOffer = offer;
}

// The first scene's long-lived objects: the save system, the scene-change fade, the web3 helper and the
// remote values (each kept once across visits).
void BuildLongLivedObjects(engine::World& world, const JudgeRoomScene& settings) {
  Single<SaveLoadSystem>(world, "SaveLoadSystem");

  auto* fade = engine::ui::MakeCanvas(world, "TransitionCanvas", settings.transitionSortingOrder);
  auto* group = fade->AddComponent<engine::ui::CanvasGroup>();
  group->alpha = 0;
  // A transparent canvas can still catch input. With blocking left on, the idle fade could swallow
  // presses meant for the buttons beneath it.
  group->blocksRaycasts = false;
  auto* transition = fade->AddComponent<TransitionSystem>();
  transition->canvasGroup = group;
  transition->time = settings.transitionTime;
  transition->curve = settings.transitionCurve;

  Single<StarlumeHelper>(world, "StarlumeHelper")->keepAcrossScenes = true;
  auto* values = Single<ABTestControlles>(world, "ABTestControlles");
  values->keepAcrossScenes = true;
  if (settings.defaultSequence) values->defaultSequence = *settings.defaultSequence;
  if (settings.defaultSecretaryOfferSequence)
    values->defaultSecretaryOfferSequence = *settings.defaultSecretaryOfferSequence;
  if (settings.defaultNoLose) values->defaultNoLose = *settings.defaultNoLose;
}

}  // namespace

engine::Camera* MainCamera(engine::World& world, Vector3 position, Vector3 eulerAngles, float fieldOfView) {
  auto* object = Point(world, "Main Camera", position);
  // The tag lets other code find this camera as the main one without holding a pointer to it.
  object->tag(std::string(engine::Camera::MainCameraTag));
  object->transform().eulerAngles(eulerAngles);
  auto* camera = object->AddComponent<engine::Camera>();
  camera->fieldOfView = fieldOfView;
  return camera;
}

void BuildJudgeRoom(engine::World& world, const engine::Scene&) {
  auto s = SceneAsset<JudgeRoomScene>();
  // Comes first so that the save system and the remote values exist before the room's own
  // components are added.
  BuildLongLivedObjects(world, s);
  auto* camera = MainCamera(world, s.cameraPosition, s.cameraEulerAngles, s.fieldOfView);
  Single<SecretaryAnalytics>(world, "SecretaryAnalytics");

  auto* roomObject = world.CreateGameObject("JudgeRoom");
  auto* room = roomObject->AddComponent<JudgeRoomControl>();
  room->LoadRoomLevelAssets(s.roomLevelAssets);
  room->_mainCamera = camera;
  room->_startPoint = Point(world, "SecretaryStartPoint", s.startPoint);
  room->_standPoint = Point(world, "SecretaryStandPoint", s.standPoint);
  room->_walkingSpeed = s.walkingSpeed;
  room->uiScaleDuration = s.uiScaleDuration;
  room->_border = world.CreateGameObject("Border");
  // Only the name is handed over here; both answer buttons below start with the green picture.
  room->blueButtonSprite = "ButtonBlue";

  auto* canvas = engine::ui::MakeCanvas(world, "JudgeRoomCanvas", s.sortingOrder);
  auto* bubble = Popped(*canvas, "SecretaryBubble", s.bubblePosition);
  engine::ui::MakeText(*bubble, "Speaker", s.secretaryLabel);
  // Stays null until TypedLabel fills it, so dialogText must be set after that call.
  engine::ui::Text* line = nullptr;
  room->dialogPopUpTyping = TypedLabel(*bubble, "Text", s.displayDelayTime, line);
  room->dialogText = line;
  // The bubble and the answers go into separate lists, which lets the room scale the line and the
  // choices independently.
  room->uiTransforms = {RectOf(bubble)};

  // Both buttons sit inside one popped rectangle, so a single scale shows or hides the pair.
  auto* answers = Popped(*canvas, "JudgeAnswers", s.answersPosition);
  auto* first = engine::ui::MakeButton(*answers, "FirstJudgeAnswer", "");
  auto* second = engine::ui::MakeButton(*answers, "SecondJudgeAnswer", "");
  for (auto* button : {first, second}) ImageOf(button)->sprite = "ButtonGreen";
  room->firstButton = first;
  room->secondButton = second;
  room->firstButtonImage = ImageOf(first);
  room->secondButtonImage = ImageOf(second);
  // The buttons are made with empty captions, and these pointers give the room access to the texts
  // it has to fill.
  room->firstButtonText = engine::ui::CaptionTextOf(first->gameObject());
  room->secondButtonText = engine::ui::CaptionTextOf(second->gameObject());
  room->buttonsTransforms = {RectOf(answers)};

  auto* next = engine::ui::MakeButton(*canvas, "NextLineButton", "Next");
  next->gameObject().SetActive(false);
  room->nextDialogButton = next;
  BuildOffer(*canvas, s, *room);
  CoinsPanel(*canvas, s.coinsPosition);

  auto* audience = Single<JudgeRoomSystem>(world, "Audience");
  // Seats are named in the order of the data: AudienceSeat0, AudienceSeat1 and so on. With no
  // points the audience simply gets no places to spawn at.
  for (std::size_t i = 0; i < s.audiencePoints.size(); ++i)
    audience->spawnPoints.push_back(Point(world, "AudienceSeat" + std::to_string(i), s.audiencePoints[i]));
  audience->charactersTemplate = s.audienceTemplates;
}

void BuildBonus(engine::World& world, const engine::Scene&) {
  auto s = SceneAsset<BonusScene>();
  MainCamera(world, s.cameraPosition, s.cameraEulerAngles, s.fieldOfView);
  Single<EventBusSystem>(world, "EventBusSystem");
  auto* holder = Single<BonusLevelAssetHolder>(world, "BonusLevelAssetHolder");
  // Must come before ReturnCurrentAsset below, whose result decides the kind of dialog and the
  // speaker's label.
  holder->LoadLevelAssets(s.levelAssets);
  Single<BonusSpawnSystem>(world, "BonusSpawnSystem")->spawnPoint = Point(world, "BonusSpawnPoint", s.spawnPoint);
  Single<CustomGameC>(world, "CustomGameC");
  Single<CustomLevelsProvider>(world, "CustomLevelsProvider");
  Single<BonusAnalytics>(world, "BonusAnalytics");

  // Sorted 10 above the bonus canvas, so that the effects appear over the question and the panels.
  auto* effects = engine::ui::MakeCanvas(world, "EffectsCanvas", s.sortingOrder + 10);
  auto* vfx = effects->AddComponent<CustomVFX>();
  vfx->lightParticles = Particles(s.lightParticles, nullptr);
  vfx->fireParticles = Particles(s.fireParticles, nullptr);
  vfx->diamonds.diamondTemplate = s.diamondTemplate;
  // The diamonds' parent and both end marks are rectangles of this one canvas, so the start and
  // the target are measured in the same space.
  vfx->diamonds.diamondUiParent = engine::ui::MakeRect(*effects, "Diamonds");
  auto* from = engine::ui::MakeRect(*effects, "DiamondSpawnPosition");
  from->transform().position(s.diamondSpawnPosition);
  vfx->diamonds.diamondSpawnPosition = from;
  auto* to = engine::ui::MakeRect(*effects, "TargetDiamondPosition");
  to->transform().position(s.targetDiamondPosition);
  vfx->diamonds.targetDiamondPosition = to;

  auto* canvas = engine::ui::MakeCanvas(world, "BonusCanvas", s.sortingOrder);
  auto current = holder->ReturnCurrentAsset();
  // The asset's actual type makes the choice: a picture asset gets the dialog with images on its
  // answers. With no current asset the cast also gives null, so the text dialog is used.
  bool pictures = std::dynamic_pointer_cast<const ImageHeavenLevelAsset>(current) != nullptr;
  HeavenDialogSystem* dialog =
      pictures ? canvas->AddComponent<ImageHeavenDialogSystem>() : canvas->AddComponent<HeavenDialogSystem>();
  dialog->uiScaleDuration = s.uiScaleDuration;
  auto* bubble = Popped(*canvas, "QuestionBubble", {540, 1500, 0});
  // Without an asset there is no character to name, so the label is left out while the rest of the
  // bubble is still built.
  if (current) engine::ui::MakeText(*bubble, "Speaker", SpeakerLabelOf(current->Character));
  engine::ui::Text* label = nullptr;
  dialog->dialogPopUpTyping = TypedLabel(*bubble, "Text", s.displayDelayTime, label);
  dialog->dialogText = label;
  auto* answers = Popped(*canvas, "BonusAnswers", {540, 400, 0});
  auto* first = engine::ui::MakeButton(*answers, "FirstBonusAnswer", "");
  auto* second = engine::ui::MakeButton(*answers, "SecondBonusAnswer", "");
  dialog->firstButton = first;
  dialog->secondButton = second;
  // Each tuple holds a button and the addresses of the two dialog members that belong to it. The
  // loop writes through those addresses, so both buttons get identical wiring, with a typing
  // component on the caption's own object.
  for (auto [button, typing, text] : {std::tuple{first, &dialog->firstButtonTyping, &dialog->firstButtonText},
                                      std::tuple{second, &dialog->secondButtonTyping, &dialog->secondButtonText}}) {
    auto* caption = engine::ui::CaptionTextOf(button->gameObject());
    *typing = caption->gameObject().AddComponent<TextTypingSystem>();
    (*typing)->displayDelayTime = s.displayDelayTime;
    *text = caption;
  }
  // The cast succeeds only if the picture dialog was added above; for the text dialog this block
  // is skipped.
  if (auto* image = dynamic_cast<ImageHeavenDialogSystem*>(dialog)) {
    image->firstButtonImage = ImageOf(first);
    image->secondButtonImage = ImageOf(second);
  }
  // Both rectangles start at scale zero, so both have to be listed; one left out would have no way
  // to appear through the dialog. The judge room keeps its two in separate lists instead.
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
  // Play and Skip both begin hidden, so the start panel opens with its title alone. Skip is also
  // made non-interactable, so two settings must be reversed before it can be pressed.
  panels->playButton->gameObject().SetActive(false);
  panels->loseBonusLevelButton = engine::ui::MakeButton(*start, "SkipBonusButton", "Skip");
  panels->loseBonusLevelButton->interactable(false);
  panels->loseBonusLevelButton->gameObject().SetActive(false);

  engine::Ref<CustomUIControll> ref(panels);
  // The Ref is copied into this lambda and again into each click listener, because the listeners
  // run long after this function and its locals have ended.
  auto leaveButton = [ref](engine::GameObject& panel, std::string name) {
    engine::ui::MakeButton(panel, std::move(name), "Continue")->onClick().AddListener([ref] {
      if (ref) ref->LoadMainLevel();
    });
  };
  auto* win = engine::ui::MakePanel(*canvas, "BonusWinPanel", engine::Color{0, 0, 0, 0.6f});
  engine::ui::MakeText(*win, "Title", "Bonus won");
  panels->diamondText = engine::ui::MakeText(*win, "RewardText", "");
  leaveButton(*win, "BonusWinContinueButton");
  // The win and lose panels are hidden once their children are built, while the start panel stays
  // active, so that one is in view when the scene opens.
  win->SetActive(false);
  panels->winUI = win;
  auto* lose = engine::ui::MakePanel(*canvas, "BonusLosePanel", engine::Color{0, 0, 0, 0.6f});
  engine::ui::MakeText(*lose, "Title", "Bonus lost");
  // Uses the same exit as the win panel, so a win and a loss both leave through LoadMainLevel.
  leaveButton(*lose, "BonusLoseContinueButton");
  lose->SetActive(false);
  panels->loseUI = lose;
}

}  // namespace game::scene_building
