/*
 * Places the litigants of the current case and works out where the final effects go. Start takes
 * the case from LevelAssetHolder, so the holder must have one by then; without it an error is
 * logged and both the figures and the animation driver stay null. Effects use the spawn points,
 * not the figures, so they have a position even when a litigant could not be made.
 */
#include "game/characters/level_spawn_system.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "game/characters/character_animation_system.h"
#include "game/level/level_asset_holder.h"
#include "game/level/vfx_system.h"

namespace game {
namespace {

// An unset spawn point counts as the world origin, so a missing designer reference moves the
// figure there instead of dereferencing null.
engine::Vector3 PositionOf(const engine::Ref<engine::GameObject>& point) {
  return point ? point->transform().position() : engine::Vector3::zero();
}

}  // namespace

// Defined here because the header only forward-declares CharacterAnimationSystem, and the
// unique_ptr needs the complete type to delete it.
LevelSpawnSystem::LevelSpawnSystem() = default;
LevelSpawnSystem::~LevelSpawnSystem() = default;

void LevelSpawnSystem::Start() {
  auto* holder = LevelAssetHolder::Instance();
  levelAsset_ = holder ? holder->ReturnCurrentAsset() : nullptr;
  if (!levelAsset_) {
    engine::Log::Error("LevelSpawnSystem: no case to spawn");
    return;
  }
  character_1 = Spawn(levelAsset_->CharacterOne, firstCharacterSpawnPoint);
  character_2 = Spawn(levelAsset_->CharacterTwo, secondCharacterSpawnPoint);
  // Made only after both spawns: the driver is handed this system, whose Character_1() and
  // Character_2() would still be null earlier.
  characterAnimationSystem = std::make_unique<CharacterAnimationSystem>(*this);
  characterAnimationSystem->Initialization();
}

engine::GameObject* LevelSpawnSystem::Spawn(const std::string& templatePath,
                                            const engine::Ref<engine::GameObject>& point) {
  auto* character = engine::Resources::Instantiate(templatePath);
  if (!character) return nullptr;
  character->transform().position(PositionOf(point));
  character->transform().eulerAngles(characterRotation);
  return character;
}

void LevelSpawnSystem::OnDestroy() {
  // The driver is null when Start found no case.
  if (characterAnimationSystem) characterAnimationSystem->Destroy();
}

engine::Vector3 LevelSpawnSystem::FirstPosition() const { return PositionOf(firstCharacterSpawnPoint); }
engine::Vector3 LevelSpawnSystem::SecondPosition() const { return PositionOf(secondCharacterSpawnPoint); }

void LevelSpawnSystem::FinalVFXSpawn(bool islevelWin, bool mustWinFirst) {
  auto* vfx = VFXSystem::Instance();
  if (!vfx) return;
  // `islevelWin` does not affect the places: with `mustWinFirst` false, `win` is the second point
  // and `lose` the first, whatever the verdict.
  auto win = mustWinFirst ? FirstPosition() : SecondPosition();
  auto lose = mustWinFirst ? SecondPosition() : FirstPosition();
  vfx->GenerateFinalVFX(islevelWin, win, lose);
}

void LevelSpawnSystem::BothLoseVFXSpawn() {
  if (auto* vfx = VFXSystem::Instance()) vfx->GenerateBothLoseVFX(FirstPosition(), SecondPosition());
}

}  // namespace game
