/*
 * Builds the game's two scenes in code from designer data. RegisterGameScenes registers the object
 * templates and hands the world one builder function per scene; a builder loads its settings,
 * creates the objects, adds their components and copies the settings into them. Templates are
 * looked up by resource path while a scene is being built, so they must be registered beforehand.
 * A settings asset that cannot be read costs an error line, and the scene is then built from the
 * defaults in the settings struct.
 */
#include "game/game_scenes.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/curve.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "game/ab_test_controlles.h"
#include "game/base_analytics.h"
#include "game/environment_spawn_system.h"
#include "game/event_bus_system.h"
#include "game/game_c.h"
#include "game/game_templates.h"
#include "game/hummer_system.h"
#include "game/judge_room_loader.h"
#include "game/level_asset_holder.h"
#include "game/level_spawn_system.h"
#include "game/save_load_system.h"
#include "game/starlume_helper.h"
#include "game/transition_system.h"
#include "game/update_system.h"
#include "game/vfx_system.h"

namespace game {
namespace {

using engine::Vector3;
using engine::json::Field;

// Designer data of the judge room's scene.
struct JudgeRoomScene {
  static constexpr std::string_view AssetPath = "Game/JudgeRoomScene";
  float transitionTime = 0.5f;
  engine::AnimationCurve transitionCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  int transitionSortingOrder = 25000;
  // An unset optional means the asset gives no value; BuildJudgeRoom then leaves the default that
  // ABTestControlles already has.
  std::optional<std::string> defaultSequence;
  std::optional<std::string> defaultSecretaryOfferSequence;
  std::optional<bool> defaultNoLose;

  // Ties the keys in the asset to the members. A new setting needs an entry here as well as a
  // member, and renaming a key cuts it off from data written under the old one.
  static constexpr auto JsonFields() {
    using S = JudgeRoomScene;
    return std::make_tuple(Field("transitionTime", &S::transitionTime), Field("transitionCurve", &S::transitionCurve),
                           Field("transitionSortingOrder", &S::transitionSortingOrder),
                           Field("defaultSequence", &S::defaultSequence),
                           Field("defaultSecretaryOfferSequence", &S::defaultSecretaryOfferSequence),
                           Field("defaultNoLose", &S::defaultNoLose));
  }
};

// Designer data of the case scene.
struct CaseScene {
  static constexpr std::string_view AssetPath = "Game/CaseScene";
  Vector3 cameraPosition;
  Vector3 cameraEulerAngles;
  float fieldOfView = 60;
  bool debugMode = false;
  int levelToLoad = 0;
  // This path and the two template paths below are resource paths, resolved when the scene is
  // built, so the designer data can swap the content without a code change.
  std::string levelAssets = "Game/LevelAssetHolder";
  Vector3 firstCharacterSpawnPoint;
  Vector3 secondCharacterSpawnPoint;
  Vector3 characterRotation;
  std::vector<std::string> scenery;
  Vector3 sceneryPoint;
  Vector3 gavelPosition;
  float verdictMoveDuration = 0.2f;
  float rotateMoveDuration = 0.3f;
  float yMovePower = 20;
  std::string kickParticles = "Game/Effects/GavelKick";
  int effectsSortingOrder = 100;
  std::string diamondTemplate = "Game/Effects/Diamond";
  Vector3 diamondSpawnPosition;
  Vector3 targetDiamondPosition;

  static constexpr auto JsonFields() {
    using S = CaseScene;
    return std::make_tuple(
        Field("cameraPosition", &S::cameraPosition), Field("cameraEulerAngles", &S::cameraEulerAngles),
        Field("fieldOfView", &S::fieldOfView), Field("debugMode", &S::debugMode), Field("levelToLoad", &S::levelToLoad),
        Field("levelAssets", &S::levelAssets), Field("firstCharacterSpawnPoint", &S::firstCharacterSpawnPoint),
        Field("secondCharacterSpawnPoint", &S::secondCharacterSpawnPoint),
        Field("characterRotation", &S::characterRotation), Field("scenery", &S::scenery),
        Field("sceneryPoint", &S::sceneryPoint), Field("gavelPosition", &S::gavelPosition),
        Field("verdictMoveDuration", &S::verdictMoveDuration), Field("rotateMoveDuration", &S::rotateMoveDuration),
        Field("yMovePower", &S::yMovePower), Field("kickParticles", &S::kickParticles),
        Field("effectsSortingOrder", &S::effectsSortingOrder), Field("diamondTemplate", &S::diamondTemplate),
        Field("diamondSpawnPosition", &S::diamondSpawnPosition),
        Field("targetDiamondPosition", &S::targetDiamondPosition));
  }
};

// The scene's designer data; the built-in values (and an error line) when the asset cannot be read.
template <class T>
T SceneAsset() {
  auto asset = engine::Resources::Load<T>(T::AssetPath);
  // The first star unwraps the load result and the second the asset it holds. The settings are
  // returned as a copy, so a builder works on its own values and not on the loaded asset.
  if (asset) return **asset;
  engine::Log::Error("Scene settings " + std::string(T::AssetPath) + " cannot be read: " + asset.error());
  return T{};
}

// Makes an object with nothing added to its transform, used as a position marker. Systems are
// given the marker object instead of bare coordinates.
engine::GameObject* Point(engine::World& world, std::string name, Vector3 at) {
  auto* object = world.CreateGameObject(std::move(name));
  object->transform().position(at);
  return object;
}

// Puts the component on an object of its own without a parent and returns it, so that the caller
// can fill in its fields straight away.
template <class T>
T* Single(engine::World& world, std::string name) {
  return world.CreateGameObject(std::move(name))->AddComponent<T>();
}

void BuildJudgeRoom(engine::World& world, const engine::Scene&) {
  auto settings = SceneAsset<JudgeRoomScene>();
  Single<SaveLoadSystem>(world, "SaveLoadSystem");

  auto* fade = engine::ui::MakeCanvas(world, "TransitionCanvas", settings.transitionSortingOrder);
  auto* group = fade->AddComponent<engine::ui::CanvasGroup>();
  // The fade starts fully transparent and lets input through. Its canvas sorts at 25000 by
  // default, so an opaque or blocking group would cover the judge room from the first frame.
  group->alpha = 0;
  group->blocksRaycasts = false;
  auto* transition = fade->AddComponent<TransitionSystem>();
  transition->canvasGroup = group;
  transition->time = settings.transitionTime;
  transition->curve = settings.transitionCurve;

  // This object and the next are flagged to outlive the judge room; BuildCase creates neither of
  // them.
  Single<StarlumeHelper>(world, "StarlumeHelper")->keepAcrossScenes = true;
  auto* values = Single<ABTestControlles>(world, "ABTestControlles");
  values->keepAcrossScenes = true;
  if (settings.defaultSequence) values->defaultSequence = *settings.defaultSequence;
  if (settings.defaultSecretaryOfferSequence)
    values->defaultSecretaryOfferSequence = *settings.defaultSecretaryOfferSequence;
  if (settings.defaultNoLose) values->defaultNoLose = *settings.defaultNoLose;

  // Added last, when the save, transition and test-value objects above are already created and
  // configured.
  Single<JudgeRoomLoader>(world, "JudgeRoom");
}

void BuildCase(engine::World& world, const engine::Scene&) {
  auto settings = SceneAsset<CaseScene>();
  auto* cameraObject = Point(world, "Main Camera", settings.cameraPosition);
  // The tag marks this camera as the main one, which is how scripts that ask for Camera::main()
  // get to it.
  cameraObject->tag(std::string(engine::Camera::MainCameraTag));
  cameraObject->transform().eulerAngles(settings.cameraEulerAngles);
  cameraObject->AddComponent<engine::Camera>()->fieldOfView = settings.fieldOfView;

  // The bus is created ahead of the game systems below, so it is already there for whichever of
  // them subscribes.
  Single<EventBusSystem>(world, "EventBusSystem");
  Single<UpdateSystem>(world, "UpdateSystem");
  // The cases are loaded right here, before the spawner and the controller are even created, so
  // the holder is filled by the time either of them can ask for the current case.
  Single<LevelAssetHolder>(world, "LevelAssetHolder")->LoadLevelAssets(settings.levelAssets);

  auto* spawner = Single<LevelSpawnSystem>(world, "LevelSpawnSystem");
  spawner->firstCharacterSpawnPoint = Point(world, "FirstCharacterSpawnPoint", settings.firstCharacterSpawnPoint);
  spawner->secondCharacterSpawnPoint = Point(world, "SecondCharacterSpawnPoint", settings.secondCharacterSpawnPoint);
  spawner->characterRotation = settings.characterRotation;

  auto* scenery = Single<EnvironmentSpawnSystem>(world, "EnvironmentSpawnSystem");
  // Each scenery path becomes one spawn entry, in the designer's order; an empty list leaves the
  // spawner with nothing to place.
  for (const auto& piece : settings.scenery) scenery->spawnDatas.push_back({piece});
  scenery->spawnPoint = Point(world, "EnvironmentSpawnPoint", settings.sceneryPoint);

  auto* controller = Single<GameC>(world, "GameC");
  controller->debugMode = settings.debugMode;
  controller->levelToLoad = settings.levelToLoad;
  Single<PlixAnalytics>(world, "PlixAnalytics");

  auto* gavel = Single<HummerSystem>(world, "Gavel");
  // The gavel that moves is a separate object from the system that drives it, and the kick effect
  // is made as its child so that it stays with the gavel.
  gavel->hummerTransform = Point(world, "Hummer", settings.gavelPosition);
  gavel->verdictMoveDuration = settings.verdictMoveDuration;
  gavel->rotateMoveDuration = settings.rotateMoveDuration;
  gavel->yMovePower = settings.yMovePower;
  // A template that cannot be made, or one without a particle system, leaves kickParticles unset
  // and the rest of the scene is still built.
  if (auto* kick = engine::Resources::Instantiate(settings.kickParticles, gavel->hummerTransform.Get())) {
    if (auto* particles = kick->GetComponent<engine::ParticleSystem>()) {
      // Effects play as soon as they are made unless told otherwise; without this the kick would
      // show when the scene opens instead of waiting for the gavel.
      particles->main.playOnAwake = false;
      gavel->kickParticles = particles;
    }
  }

  auto* effects = engine::ui::MakeCanvas(world, "EffectsCanvas", settings.effectsSortingOrder);
  auto* vfx = effects->AddComponent<VFXSystem>();
  vfx->diamonds.diamondTemplate = settings.diamondTemplate;
  // The parent for the diamonds, their start and their target all hang under the same canvas, so
  // the flight runs between points of one layout.
  vfx->diamonds.diamondUiParent = engine::ui::MakeRect(*effects, "Diamonds");
  auto* spawn = engine::ui::MakeRect(*effects, "DiamondSpawnPosition");
  spawn->transform().position(settings.diamondSpawnPosition);
  vfx->diamonds.diamondSpawnPosition = spawn;
  auto* target = engine::ui::MakeRect(*effects, "TargetDiamondPosition");
  target->transform().position(settings.targetDiamondPosition);
  vfx->diamonds.targetDiamondPosition = target;
}

}  // namespace

// Templates go first because the case builder instantiates the gavel's effect from one. The
// builders themselves are only passed on here, not run.
void RegisterGameScenes(engine::World& world) {
  RegisterGameTemplates();
  world.RegisterScene(GameScenes::JudgeRoom, "JudgeRoom", BuildJudgeRoom);
  world.RegisterScene(GameScenes::Case, "Case", BuildCase);
}

}  // namespace game
