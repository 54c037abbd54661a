/*
 * Turns the saved level and a few stored preferences into the map's texts and pictures. Start
 * builds it in one pass: it reads the level before the steps that work from it, then settles the
 * stored MinRange and MaxRange window before the icon row is drawn. The bonus fill is split in
 * two: Start stores only a count, and SetBonusFill turns that count into lit segments after a case
 * ends or when CheckBonusLevel is called. The small components at the end keep their own state and
 * do not touch the map.
 */
#include "game/meta/level_progression_meta_system.h"

#include <algorithm>
#include <cmath>

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/saturating.h"
#include "engine/tween.h"
#include "game/core/routine_template.h"
#include "game/level/level_asset_holder.h"
#include "game/save/save_keys.h"
#include "game/save/save_load_system.h"

namespace game {
namespace {

// A part-filled bar is stored as a count from 1 to 3, so three segments are the fewest that can
// tell those counts apart.
constexpr int MinBonusSegments = 3;

void SetActive(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

LevelProgressionMetaSystem* LevelProgressionMetaSystem::Instance() { return Holder::Get(); }

void LevelProgressionMetaSystem::Awake() { Holder::Claim(this); }

void LevelProgressionMetaSystem::Start() {
  EventBusSystem::Subscribe(this);
  CheckData();
  currentLevel = SLS::Data().Game.Level.Value();
  SetBonusPictures();
  // The level counts from 0, so level 0 is titled "Case 1"; the saturating sum keeps the largest
  // int from overflowing.
  if (caseText) caseText->text = "Case " + engine::invariant::ToString(engine::SaturatingAdd(currentLevel, 1));
  // An empty icon list would make this a modulo by zero. With 10 icons, level 23 pulses icon 3.
  if (levelsInStage() > 0) Pulse(engine::Modulo(currentLevel, levelsInStage()));
  // Has to come before SetIconRow, which reads the window that this call may reset.
  SetRanges();
  SetIconRow();
  SetBonusIcon();
  SetBonusFillCount();
  SetGameStageIcon();
}

void LevelProgressionMetaSystem::OnDestroy() {
  EventBusSystem::DeSubscribe(this);
  pulse_.Kill();
}

// The lists the map indexes by progress; a shorter one is an error here and its missing pictures stay
// empty.
void LevelProgressionMetaSystem::CheckData() const {
  auto fewer = [](std::size_t have, std::size_t need, const char* list) {
    if (have >= need) return;
    engine::Log::Error(std::string("LevelProgressionMetaSystem: ") + list + " holds " +
                       engine::invariant::ToString(static_cast<int>(have)) + " entries, " +
                       engine::invariant::ToString(static_cast<int>(need)) + " are needed");
  };
  fewer(levelIconsList.size(), 1, "levelIconsList");
  fewer(iconTextList.size(), levelIconsList.size(), "iconTextList");
  // The shifted set of pictures begins at position 4, so 4 bonus images need 8 sprites.
  fewer(bonusCharacterSprites.size(), bonusImages.size() + BonusPictureShift, "bonusCharacterSprites");
  fewer(finalProgressionStageIcons.size(), GameStages, "finalProgressionStageIcons");
  fewer(bonusFillAmount.size(), MinBonusSegments, "bonusFillAmount");
}

// Gives an empty string for an index outside the list, so callers may pass a computed position
// without checking it first.
std::string LevelProgressionMetaSystem::Sprite(const std::vector<std::string>& sprites, int index) const {
  if (index < 0 || index >= static_cast<int>(sprites.size())) return {};
  return sprites[static_cast<std::size_t>(index)];
}

void LevelProgressionMetaSystem::SetBonusPictures() {
  // With 10 icons, level 10 still takes its pictures from position 0, and level 11 is the first to
  // take them from position 4.
  int shift = currentLevel > levelsInStage() ? BonusPictureShift : 0;
  for (std::size_t i = 0; i < bonusImages.size(); ++i)
    if (bonusImages[i]) bonusImages[i]->sprite = Sprite(bonusCharacterSprites, static_cast<int>(i) + shift);
}

// The icon must be a valid position in levelIconsList, which the modulo in Start ensures. An empty
// slot starts no animation.
void LevelProgressionMetaSystem::Pulse(int icon) {
  auto& image = levelIconsList[static_cast<std::size_t>(icon)];
  if (!image) return;
  auto& target = image->transform();
  pulse_ = engine::Tweens::CreateSequence();
  pulse_.Append(engine::Tweens::Scale(target, maxScale, scaleDuration).SetEase(scaleEasing));
  // Insert places the shrink at a fixed time, not after the growth. With the default scaleDuration
  // of 0.5 the growth ends just as the shrink begins, and one round takes a second; a longer
  // duration would make the two overlap.
  pulse_.Insert(PulseShrinkAt, engine::Tweens::Scale(target, minScale, scaleDuration).SetEase(scaleEasing));
  pulse_.SetLoops(-1).SetLink(image);
}

// Resets the window to the first row while the label count still reaches the level. With 10
// labels, levels 0 to 10 store 0 to 9; from level 11 on, the stored window is kept.
void LevelProgressionMetaSystem::SetRanges() {
  int labels = static_cast<int>(iconTextList.size());
  if (labels < currentLevel) return;
  engine::Prefs::SetInt(SaveKeys::MinRange, 0);
  engine::Prefs::SetInt(SaveKeys::MaxRange, labels - 1);
}

void LevelProgressionMetaSystem::SetIconRow() {
  int maxRange = engine::Prefs::GetInt(SaveKeys::MaxRange);
  // The stored window may hold any number: the sums made from it stop at the ends of the range.
  if (maxRange < currentLevel) {
    // The next window begins right after the old one: with 10 labels, a stored maximum of 9 and
    // level 10 give 10 to 19. At level 11 the maximum of 19 is high enough, so the window stays.
    engine::Prefs::SetInt(SaveKeys::MinRange, engine::SaturatingAdd(maxRange, 1));
    engine::Prefs::SetInt(SaveKeys::MaxRange, engine::SaturatingAdd(maxRange, static_cast<int>(iconTextList.size())));
  }
  int minRange = engine::Prefs::GetInt(SaveKeys::MinRange);
  auto* holder = LevelAssetHolder::Instance();
  for (int j = 0; j < levelsInStage(); ++j) {
    int v = engine::SaturatingAdd(minRange, j);
    auto asset = holder ? holder->GetLevelAsset(v) : nullptr;
    auto* icon = levelIconsList[static_cast<std::size_t>(j)].Get();
    auto* label = j < static_cast<int>(iconTextList.size()) ? iconTextList[static_cast<std::size_t>(j)].Get() : nullptr;
    // A boss cell shows its picture in place of a number. The continue also skips the colouring,
    // so a current boss level keeps its icon's colour.
    if (asset && asset->IsBossLevel) {
      if (icon) icon->sprite = asset->BossSprite;
      if (label) label->text.clear();
      continue;
    }
    if (label) label->text = engine::invariant::ToString(engine::SaturatingAdd(v, 1));
    if (v == currentLevel && icon) icon->color = currentLevelColor;
  }
}

void LevelProgressionMetaSystem::SetBonusIcon() {
  int b = engine::Prefs::GetInt(SaveKeys::BonusLevelNumber);
  if (!bonusCharacterIcon) return;
  // A stored number outside the pictures hides the icon, so no old picture stays on view.
  if (b >= static_cast<int>(bonusCharacterSprites.size()) || b < 0) {
    bonusCharacterIcon->gameObject().SetActive(false);
    return;
  }
  bonusCharacterIcon->gameObject().SetActive(true);
  bonusCharacterIcon->sprite = bonusCharacterSprites[static_cast<std::size_t>(b)];
}

void LevelProgressionMetaSystem::SetBonusFillCount() {
  if (levelsInStage() <= 0) return;
  int r = engine::Modulo(currentLevel, levelsInStage());
  // With 10 icons, level 12 stores 2, level 14 gives r = 4 and stores 0, which SetBonusFill reads
  // as full, and level 20 gives r = 0 and stores -1, which lights nothing.
  engine::Prefs::SetInt(SaveKeys::BonusFillCount, r != 0 ? r % 4 : -1);
}

void LevelProgressionMetaSystem::SetGameStageIcon() {
  if (levelsInStage() <= 0 || !finalProgressionStageObject) return;
  // Without the cast, integer division would round down before ceil sees the value. With 10 icons,
  // level 0 gives -1 and is clamped to 0, level 10 gives 0, level 11 gives 1, and level 45 gives 4
  // and is clamped to 2.
  int s = static_cast<int>(std::ceil(static_cast<double>(currentLevel) / levelsInStage())) - 1;
  s = std::clamp(s, 0, GameStages - 1);
  finalProgressionStageObject->sprite = Sprite(finalProgressionStageIcons, s);
}

void LevelProgressionMetaSystem::SetBonusFill() {
  // Every segment goes dark first, so a smaller count than last time leaves none lit from before.
  for (auto& segment : bonusFillAmount) SetActive(segment.Get(), false);
  int c = engine::Prefs::GetInt(SaveKeys::BonusFillCount);
  if (c < 0) return;
  int lit = c == 0 ? static_cast<int>(bonusFillAmount.size()) : std::min(c, static_cast<int>(bonusFillAmount.size()));
  for (int i = 0; i < lit; ++i) SetActive(bonusFillAmount[static_cast<std::size_t>(i)].Get(), true);
}

void LevelProgressionMetaSystem::CheckBonusLevel(int) { SetBonusFill(); }

void LevelProgressionMetaSystem::IOnFinishLevel() {
  // The component may be gone when the delay ends, so the routine tests a Ref and does not rely on
  // a bare pointer.
  engine::Ref<LevelProgressionMetaSystem> self(this);
  RoutineTemplate::WaitAndDoRoutine(this, BonusFillDelay, [self] {
    if (self) self->SetBonusFill();
  });
}

void LevelProgressionDisabled::Start() {
  if (SLS::Data().Game.Level.Value() == 0) gameObject().SetActive(false);
}

void StageProgress::Stage::Inactive() {
  if (image) image->sprite = inactiveSprite;
}
void StageProgress::Stage::InProgress() {
  if (image) image->sprite = inProgressSprite;
}
void StageProgress::Stage::Done() {
  if (image) image->sprite = doneSprite;
}

void StageProgress::Reset() {
  for (auto& stage : stages) stage.Inactive();
  if (!stages.empty()) stages.front().InProgress();
}

// EndStage(1) finishes position 0 and starts position 1. A stage equal to the row's length only
// finishes the last one, and stage 0 only starts the first.
void StageProgress::EndStage(int stage) {
  int count = static_cast<int>(stages.size());
  if (stage - 1 >= 0 && stage - 1 < count) stages[static_cast<std::size_t>(stage - 1)].Done();
  if (stage >= 0 && stage < count) stages[static_cast<std::size_t>(stage)].InProgress();
}

void StageDemoForm::ShowInternal() {
  if (ProgressBar) ProgressBar->SetProgress(0.0f);
}

}  // namespace game
