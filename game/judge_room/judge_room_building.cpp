/*
 * Assembles the judge room from one JudgeRoomScene record: it creates the objects in code and
 * writes pointers to them into the components that drive them, chiefly JudgeRoomControl.
 * BuildJudgeRoom makes the long-lived objects first, then the camera and analytics, the room with
 * its two points, the UI under one canvas, and last the audience. The UI pieces that wait for
 * their moment are built in advance and left hidden, so the running components only have to show
 * them.
 */
#include "game/judge_room/judge_room_building.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/curve.h"
#include "engine/ui/builder.h"
#include "game/core/scene_building.h"
#include "game/judge_room/judge_room.h"
#include "game/judge_room/judge_room_scene.h"
#include "game/level/ab_test_controlles.h"
#include "game/level/base_analytics.h"
#include "game/level/starlume_helper.h"
#include "game/level/transition_system.h"
#include "game/save/save_load_system.h"
#include "game/screens/menu_ui.h"
#include "game/screens/text_typing_system.h"
#include "sdk/economy/shop_templates.h"

namespace game::scene_building {
namespace {

using engine::Vector3;

// A panel that shows the economy's coin total under a "Coins" title.
void CoinsPanel(engine::GameObject& canvas, Vector3 at) {
  auto* panel = engine::ui::MakePanel(canvas, "CoinsPanel");
  panel->AddComponent<engine::ui::HorizontalLayoutGroup>();
  panel->transform().position(at);
  engine::ui::MakeText(*panel, "Title", "Coins");
  plix::economy::MakePlixCurrencyUI(*panel, "CoinText");
}

// The toast hangs from the canvas and not from the panel, so switching the panel off does not take
// the toast with it. Both reach the room through the one SecretaryOffer pointer.
void BuildOffer(engine::GameObject& canvas, const JudgeRoomScene& s, JudgeRoomControl& room) {
  auto* panel = engine::ui::MakePanel(canvas, "SecretaryOffer", engine::Color{0, 0, 0, 0.6f});
  auto* group = panel->AddComponent<engine::ui::CanvasGroup>();
  // Transparency is separate from the inactive state set at the end: activating the panel alone
  // shows nothing until alpha is raised as well.
  group->alpha = 0;
  auto* offer = panel->AddComponent<SecretaryOffer>();
  offer->canvasGroup = group;
  engine::ui::MakeText(*panel, "Title", "A new outfit for the secretary?");
  offer->image = engine::ui::MakePanel(*panel, "OutfitImage")->GetComponent<engine::ui::Image>();
  offer->getButton = engine::ui::MakeButton(*panel, "GetDressButton", "Get it");
  offer->noThanksButton = engine::ui::MakeButton(*panel, "NoThanksDressButton", "No thanks");

  auto* toast = engine::ui::MakeRect(canvas, "OfferToast");
  auto* toaster = toast->AddComponent<Toaster>();
  toaster->_defaultDuration = s.toastDuration;
  toaster->_container = RectOf(toast);
  // With its pivot on the bottom edge, the toast grows upwards from there when its scale leaves
  // zero, instead of spreading from its middle.
  toaster->_container->pivot.y = 0;
  toast->transform().localScale = Vector3::zero();  // out of view until shown
  toaster->_text = engine::ui::MakeText(*toast, "Text", s.toastText);
  offer->toaster = toaster;
  panel->SetActive(false);
  room.secretaryOffer = offer;
}

// The first scene's long-lived objects: the save system, the scene-change fade, the web3 helper and the
// remote values (each kept once across visits).
void BuildLongLivedObjects(engine::World& world, const JudgeRoomScene& settings) {
  Single<SaveLoadSystem>(world, "SaveLoadSystem");

  // The sorting order decides what the fade covers: by default 25000 against 10 for the room's
  // canvas, so it draws over the whole room UI.
  auto* fade = engine::ui::MakeCanvas(world, "TransitionCanvas", settings.transitionSortingOrder);
  auto* group = fade->AddComponent<engine::ui::CanvasGroup>();
  group->alpha = 0;
  // The canvas stays in place between scene changes, so while transparent it must let clicks
  // through to the UI below.
  group->blocksRaycasts = false;
  auto* transition = fade->AddComponent<TransitionSystem>();
  transition->canvasGroup = group;
  transition->time = settings.transitionTime;
  transition->curve = settings.transitionCurve;

  Single<StarlumeHelper>(world, "StarlumeHelper")->keepAcrossScenes = true;
  auto* values = Single<ABTestControlles>(world, "ABTestControlles");
  values->keepAcrossScenes = true;
  // These settings have to be in place before LoadAB runs, because it reads them as the fallbacks
  // for remote values. A setting that is not given leaves the component's built-in default.
  if (settings.defaultSequence) values->defaultSequence = *settings.defaultSequence;
  if (settings.defaultSecretaryOfferSequence)
    values->defaultSecretaryOfferSequence = *settings.defaultSecretaryOfferSequence;
  if (settings.defaultNoLose) values->defaultNoLose = *settings.defaultNoLose;
}

}  // namespace

void BuildJudgeRoom(engine::World& world, const engine::Scene&) {
  auto s = SceneAsset<JudgeRoomScene>();
  BuildLongLivedObjects(world, s);
  auto* camera = MainCamera(world, s.cameraPosition, s.cameraEulerAngles, s.fieldOfView);
  // Waking this component looks up ABTestControlles once, so it has to come after
  // BuildLongLivedObjects, which creates it.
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
  room->blueButtonSprite = "ButtonBlue";

  auto* canvas = engine::ui::MakeCanvas(world, "JudgeRoomCanvas", s.sortingOrder);
  auto* bubble = Popped(*canvas, "SecretaryBubble", s.bubblePosition);
  engine::ui::MakeText(*bubble, "Speaker", s.secretaryLabel);
  engine::ui::Text* line = nullptr;
  // The call yields two objects: the typing component as its result and the text component through
  // `line`, which is null until then. That is why dialogText is assigned afterwards.
  room->dialogPopUpTyping = MakeTypedLabel(*bubble, "Text", s.displayDelayTime, line);
  room->dialogText = line;
  room->uiTransforms = {RectOf(bubble)};

  auto* answers = Popped(*canvas, "JudgeAnswers", s.answersPosition);
  auto* first = engine::ui::MakeButton(*answers, "FirstJudgeAnswer", "");
  auto* second = engine::ui::MakeButton(*answers, "SecondJudgeAnswer", "");
  for (auto* button : {first, second}) ImageOf(button)->sprite = "ButtonGreen";
  room->firstButton = first;
  room->secondButton = second;
  room->firstButtonImage = ImageOf(first);
  room->secondButtonImage = ImageOf(second);
  room->firstButtonText = engine::ui::CaptionTextOf(first->gameObject());
  room->secondButtonText = engine::ui::CaptionTextOf(second->gameObject());
  room->buttonsTransforms = {RectOf(answers)};

  auto* next = engine::ui::MakeButton(*canvas, "NextLineButton", "Next");
  // Hidden from the start; the room keeps the pointer and can activate the button when a line is
  // to be advanced.
  next->gameObject().SetActive(false);
  room->nextDialogButton = next;
  BuildOffer(*canvas, s, *room);
  CoinsPanel(*canvas, s.coinsPosition);

  auto* audience = Single<JudgeRoomSystem>(world, "Audience");
  // Seats are numbered from zero in the order of the data: three points give AudienceSeat0,
  // AudienceSeat1 and AudienceSeat2, and no points leave the list without additions.
  for (std::size_t i = 0; i < s.audiencePoints.size(); ++i)
    audience->spawnPoints.push_back(Point(world, "AudienceSeat" + std::to_string(i), s.audiencePoints[i]));
  audience->charactersTemplate = s.audienceTemplates;
}

}  // namespace game::scene_building
