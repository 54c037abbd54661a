/*
 * Places effect objects made from templates in the case scene. Start takes the current case's
 * asset and joins the event bus, whose result notices place the verdict effect. The litigants'
 * effects come from direct calls instead, and without the asset those place nothing.
 */
#include "game/level/vfx_system.h"

#include "engine/resources.h"
#include "game/level/level_asset_holder.h"

namespace game {
namespace {

void Place(const std::string& effectTemplate, engine::Vector3 at) {
  if (effectTemplate.empty()) return;
  if (auto* effect = engine::Resources::Instantiate(effectTemplate)) effect->transform().position(at);
}

}  // namespace

void VFXSystem::Start() {
  if (auto* holder = LevelAssetHolder::Instance()) levelAsset = holder->ReturnCurrentAsset();
  EventBusSystem::Subscribe(this);
  subscribed_ = true;
}

void VFXSystem::OnDestroy() {
  // The flag covers an object destroyed before its Start ran, which has no subscription to end.
  if (subscribed_) EventBusSystem::DeSubscribe(this);
  subscribed_ = false;
}

void VFXSystem::OnWin() { Place(rightVerdictVFX, verdictVfxPos); }
void VFXSystem::OnLose() { Place(wrongVerdictVFX, verdictVfxPos); }

void VFXSystem::GenerateFinalVFX(bool isLevelWin, engine::Vector3 winVfxPos, engine::Vector3 loseVfxPos) {
  if (!levelAsset) return;
  // Equality also covers a wrong verdict: with isLevelWin false and MustWinFirstCharacter false
  // the result is true, so WinVFXChar1 is paired with LoseVFXChar2.
  bool firstWins = isLevelWin == levelAsset->MustWinFirstCharacter;
  Place(firstWins ? levelAsset->WinVFXChar1 : levelAsset->WinVFXChar2, winVfxPos + levelAsset->VFXWinShift);
  Place(firstWins ? levelAsset->LoseVFXChar2 : levelAsset->LoseVFXChar1, loseVfxPos + levelAsset->VFXLoseShift);
}

void VFXSystem::GenerateBothLoseVFX(engine::Vector3 loseVfxPos1, engine::Vector3 loseVfxPos2) {
  if (!levelAsset) return;
  Place(levelAsset->LoseVFXChar1, loseVfxPos1 + levelAsset->VFXLoseShift);
  Place(levelAsset->LoseVFXChar2, loseVfxPos2 + levelAsset->VFXLoseShift);
}

}  // namespace game
