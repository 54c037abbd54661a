/*
 * Plays one bonus visit, from picking the level to leaving for the judge room. The figure, the
 * question and the panels each ask the holder for the current level, which depends on a saved
 * number that Leave advances at the end of the visit. Play asks for a rewarded ad, whose callback
 * raises the level start on the event bus; the dialog then shows its question and turns the tapped
 * answer into result events. The panels hear the result, wait, pay and show the outcome. One-way
 * flags keep repeated taps and results from counting twice.
 */
#include "game/bonus/bonus_scene.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/tween.h"
#include "game/characters/custom_vfx.h"
#include "game/core/routine_template.h"
#include "game/core/tween_extensions.h"
#include "game/level/base_analytics.h"
#include "game/level/game_c.h"
#include "game/level/game_scenes.h"
#include "game/level/level_asset_holder.h"
#include "game/save/save_keys.h"
#include "game/save/save_load_system.h"
#include "platform/haptics/haptics.h"
#include "sdk/economy/game_economics_controller.h"

namespace game {
namespace {

// The kind of a bonus level asset, read before the asset itself.
struct BonusAssetKind {
  std::string kind = "HeavenLevelAsset";
  static constexpr auto JsonFields() { return std::make_tuple(engine::json::Field("kind", &BonusAssetKind::kind)); }
};

// An error is wrapped again because the two Result types differ; a good asset is handed on as its
// ILevelAsset base, still shared and const.
template <class T>
engine::Result<std::shared_ptr<const ILevelAsset>> ReadBonusAsset(std::string_view path) {
  auto asset = ReadGameAsset<T>("bonus level", path);
  if (!asset) return engine::Error{asset.error()};
  return std::shared_ptr<const ILevelAsset>(std::move(*asset));
}

}  // namespace

// Reads the asset twice: once for its kind alone, then in full as the matching type. A new kind
// needs a branch here, and BuildBonus must pick a dialog that can show it.
engine::Result<std::shared_ptr<const ILevelAsset>> LoadBonusLevelAsset(std::string_view path) {
  auto kind = ReadGameAsset<BonusAssetKind>("bonus level", path);
  if (!kind) return engine::Error{kind.error()};
  if ((*kind)->kind == "HeavenLevelAsset") return ReadBonusAsset<HeavenLevelAsset>(path);
  if ((*kind)->kind == "ImageHeavenLevelAsset") return ReadBonusAsset<ImageHeavenLevelAsset>(path);
  return engine::Error{"bonus level " + std::string(path) + ": unknown kind '" + (*kind)->kind + "'"};
}

namespace {

void SetActive(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

// --- level holder ---

void BonusLevelAssetHolder::LoadLevelAssets(std::string_view path) {
  LoadAssetList("BonusLevelAssetHolder", "bonus level", path, &LoadBonusLevelAsset, levelAsset);
}

std::shared_ptr<const ILevelAsset> BonusLevelAssetHolder::ReturnCurrentAsset() {
  // Guards the wrap below, which needs a count above zero.
  if (levelAsset.empty()) return nullptr;
  int count = static_cast<int>(levelAsset.size());
  // The saved number keeps growing and is wrapped only on reading: with 3 levels, a saved 7 plays
  // index 1.
  return levelAsset[static_cast<std::size_t>(engine::Modulo(engine::Prefs::GetInt(SaveKeys::BonusLevelNumber), count))];
}

// --- figure ---

void BonusSpawnSystem::Start() {
  auto* holder = BonusLevelAssetHolder::Instance();
  levelAsset = holder ? holder->ReturnCurrentAsset() : nullptr;
  if (!levelAsset) return;
  auto* figure = engine::Resources::Instantiate(levelAsset->Character);
  if (!figure) return;
  // Without a spawn point the figure stays where it was instantiated, but is still turned half way
  // round.
  if (spawnPoint) figure->transform().position(spawnPoint->transform().position());
  figure->transform().eulerAngles(engine::Vector3{0, 180, 0});
}

// --- question ---

void HeavenDialogSystem::Start() {
  EventBusSystem::Subscribe(this);
  auto* holder = BonusLevelAssetHolder::Instance();
  levelAsset_ = holder ? holder->ReturnCurrentAsset() : nullptr;
}

void HeavenDialogSystem::OnDestroy() { EventBusSystem::DeSubscribe(this); }

// Arrives over the bus once the rewarded ad's callback runs. SetButtonLogic adds listeners on
// every call, so this counts on one start per visit, which `played_` in CustomUIControll ensures.
void HeavenDialogSystem::IOnLevelStart() {
  if (!levelAsset_) return;
  InitText();
  InitUI();
  SetButtonLogic();
}

// Each text is set in full before its typing routine starts, so a label without a typing component
// still shows its line.
void HeavenDialogSystem::InitText() {
  if (firstButtonText) firstButtonText->text = levelAsset_->FirstButtonText;
  if (secondButtonText) secondButtonText->text = levelAsset_->SecondButtonText;
  if (dialogText) dialogText->text = levelAsset_->DialogText;
  if (dialogPopUpTyping) StartCoroutine(dialogPopUpTyping->StartTyping(levelAsset_->DialogText));
  if (firstButtonTyping) StartCoroutine(firstButtonTyping->StartTyping(levelAsset_->FirstButtonText));
  if (secondButtonTyping) StartCoroutine(secondButtonTyping->StartTyping(levelAsset_->SecondButtonText));
}

void HeavenDialogSystem::ScaleAll(float scale, engine::Ease ease) {
  for (const auto& rect : uiTransforms) {
    if (!rect) continue;
    // A fresh random extra for each rect, so the bubble and the answers don't finish in step.
    float duration = uiScaleDuration + engine::Random::Range(MinExtraDuration, MaxExtraDuration);
    engine::Tweens::Scale(rect->transform(), scale, duration).SetEase(ease).SetLink(rect);
  }
}

void HeavenDialogSystem::InitUI() { ScaleAll(1, engine::Ease::OutBounce); }

void HeavenDialogSystem::ScaleUIControl() { ScaleAll(0, engine::Ease::OutSine); }

// Each answer has its own flag in the asset, read at the moment of the click. The Ref keeps a
// click from reaching a dialog that has been destroyed.
void HeavenDialogSystem::SetButtonLogic() {
  engine::Ref<HeavenDialogSystem> self(this);
  if (firstButton)
    firstButton->onClick().AddListener([self] {
      if (self && self->levelAsset_) self->OnClick(self->levelAsset_->FirstButtonBool);
    });
  if (secondButton)
    secondButton->onClick().AddListener([self] {
      if (self && self->levelAsset_) self->OnClick(self->levelAsset_->SecondButtonBool);
    });
}

// True sends the figure to heaven, false to hell. Both branches raise OnWin, so CustomUIControll
// pays the same coins either way; the effect and the IHeavenResult call are what differ.
void HeavenDialogSystem::OnClick(bool logic) {
  // A play takes one choice: a second tap while the question pops out pays and reports nothing.
  if (chosen_) return;
  chosen_ = true;
  ScaleUIControl();
  auto* vfx = CustomVFX::Instance();
  if (logic) {
    if (vfx) vfx->HeavenVFX();
    EventBusSystem::CallEvent<IHeavenResult>([](IHeavenResult& s) { s.IToHeaven(); });
    EventBusSystem::CallEvent<ILevelResult>([](ILevelResult& s) { s.OnWin(); });
  } else {
    if (vfx) vfx->HellVFX();
    EventBusSystem::CallEvent<ILevelResult>([](ILevelResult& s) { s.OnWin(); });
    EventBusSystem::CallEvent<IHeavenResult>([](IHeavenResult& s) { s.IToHell(); });
  }
}

// Replaces the base step in IOnLevelStart, so it calls the base first to keep the pop-in. Without
// a picture asset the buttons keep the sprites they have.
void ImageHeavenDialogSystem::InitUI() {
  HeavenDialogSystem::InitUI();
  if (!LevelAsset()) return;
  if (firstButtonImage) firstButtonImage->sprite = LevelAsset()->firstButtonSprite;
  if (secondButtonImage) secondButtonImage->sprite = LevelAsset()->secondButtonSprite;
}

// --- panels ---

void CustomUIControll::Start() {
  EventBusSystem::Subscribe(this);
  auto* holder = BonusLevelAssetHolder::Instance();
  // Leaves at once, before any listener or delayed routine is set up. The visit still counts,
  // since LoseBonus advances the saved number.
  if (!holder || !holder->ReturnCurrentAsset()) {
    engine::Log::Error("CustomUIControll: there is no bonus level to play; the bonus is skipped");
    LoseBonus();
    return;
  }
  engine::Ref<CustomUIControll> self(this);
  if (playButton)
    playButton->onClick().AddListener([self] {
      if (self) self->PlayBonus();
    });
  if (loseBonusLevelButton)
    loseBonusLevelButton->onClick().AddListener([self] {
      if (self) self->LoseBonus();
    });
  auto* economy = plix::economy::GameEconomicsController::Instance();
  if (currentDiamonds) currentDiamonds->text = engine::invariant::ToString(economy ? economy->GetTotalCoins() : 0);
  engine::Ref<engine::ui::Button> play = playButton;
  // The buttons start hidden and appear on separate delays. The callbacks hold Refs because a
  // button may be gone by the time its delay ends.
  RoutineTemplate::WaitAndDoRoutine(this, PlayButtonDelay, [play] {
    if (play) play->gameObject().SetActive(true);
  });
  engine::Ref<engine::ui::Button> skip = loseBonusLevelButton;
  RoutineTemplate::WaitAndDoRoutine(this, SkipButtonDelay, [skip] {
    if (!skip) return;
    skip->gameObject().SetActive(true);
    skip->interactable(true);
  });
}

void CustomUIControll::OnDestroy() { EventBusSystem::DeSubscribe(this); }

// Without a ready ad the tap does nothing. `played_` is set in the callback rather than here, so a
// request whose callback hasn't run leaves Play usable.
void CustomUIControll::PlayBonus() {
  auto* analytics = BonusAnalytics::Instance();
  if (played_ || !analytics || !analytics->IsRewardedAdReadyToShow()) return;
  engine::Ref<CustomUIControll> self(this);
  analytics->ShowRewardedAd(std::string(BonusReward), [self] {
    // Checked again because two taps can both pass the first test before either callback runs; the
    // second callback then stops here.
    if (!self || self->played_) return;
    self->played_ = true;
    EventBusSystem::CallEvent<IStartLevelSubscriber>([](IStartLevelSubscriber& s) { s.IOnLevelStart(); });
    SetActive(self->startLevelUI.Get(), false);
  });
}

void CustomUIControll::OnWin() {
  if (ended_) return;
  // Set before the delay, not after it, so another result arriving during the wait can't schedule
  // a second payout or a losing panel. OnLose shares this flag: the first result stands.
  ended_ = true;
  engine::Ref<CustomUIControll> self(this);
  RoutineTemplate::WaitAndDoRoutine(this, ResultDelay, [self] {
    // The coins are paid inside the callback, so nothing is paid if the panels are destroyed
    // during the delay.
    if (!self) return;
    SetActive(self->winUI.Get(), true);
    if (auto* vfx = CustomVFX::Instance()) vfx->GenerateDiamondUI();
    if (self->diamondText) self->diamondText->text = "+" + engine::invariant::ToString(BonusCoins);
    if (auto* economy = plix::economy::GameEconomicsController::Instance()) economy->AddCoins(BonusCoins);
    if (auto* analytics = BonusAnalytics::Instance()) analytics->LevelFinish(true);
  });
}

void CustomUIControll::OnLose() {
  if (ended_) return;
  ended_ = true;
  engine::Ref<CustomUIControll> self(this);
  RoutineTemplate::WaitAndDoRoutine(this, ResultDelay, [self] {
    if (!self) return;
    SetActive(self->loseUI.Get(), true);
    if (auto* analytics = BonusAnalytics::Instance()) analytics->LevelFinish(false);
  });
}

// The exit for the Continue buttons on both result panels.
void CustomUIControll::LoadMainLevel() { Leave(true); }

// The exit for Skip and for a missing level, with no interstitial.
void CustomUIControll::LoseBonus() { Leave(false); }

// One visit counts once, however many panel buttons are tapped before the judge room opens.
void CustomUIControll::Leave(bool showInterstitial) {
  if (left_) return;
  left_ = true;
  if (showInterstitial) {
    auto* analytics = BonusAnalytics::Instance();
    if (analytics && analytics->InterstitialAdReadyToShow()) analytics->ShowInterstitialAd();
  }
  // Both saves come before LoadScene, which loads at once when called outside a frame and would
  // destroy this component. The number rises on a skip as well, say from 2 to 3, so the next visit
  // gets the following level.
  engine::Prefs::SetInt(SaveKeys::BonusLevelNumber, engine::Prefs::GetInt(SaveKeys::BonusLevelNumber) + 1);
  engine::Prefs::SetInt(SaveKeys::BonusPopUpState, 1);
  world().LoadScene(GameScenes::JudgeRoom);
}

// --- controller ---

CustomGameC* CustomGameC::Instance() { return Holder::Get(); }

void CustomGameC::Awake() {
  Holder::Claim(this);
  mainCamera_ = engine::Camera::main();
}

void CustomGameC::Start() { StartSceneController(*this, OnInitComplite); }

// Changes nothing itself; it passes the saved level number to the listeners.
void CustomGameC::LoadLevel() { OnLevelStart.Invoke(SLS::Data().Game.Level.Value()); }

// The level is raised before the event, so listeners reading it during OnLevelUnload see the new
// number: 4 becomes 5 with `nextLvl`, and stays 4 without.
void CustomGameC::UnloadLevel(bool nextLvl) {
  if (nextLvl) {
    auto& level = SLS::Data().Game.Level;
    level.Value(level.Value() + 1);
  }
  OnLevelUnload.Invoke();
}

void CustomGameC::LevelEnd(bool playerWin) {
  engine::Ref<CustomGameC> self(this);
  // The callback may outlive this controller. The coins or the haptic pulse still happen then, and
  // only the OnLevelEnd notice is dropped.
  TweenExtensions::TweenInsertCallback(LevelEndDelay, [self, playerWin] {
    if (playerWin) {
      if (auto* coins = FindInScene<ICoinCounter>()) coins->SetCoins(WinCoins);
      if (auto* economy = plix::economy::GameEconomicsController::Instance()) economy->AddCoins(WinCoins);
    } else {
      standin::haptics::Haptics::Medium();
    }
    if (self) self->OnLevelEnd.Invoke(playerWin);
  });
}

// The level number is ignored and nothing is loaded: the call just makes the restart button usable
// again, if the scene has a fade menu with one.
void CustomLevelsProvider::LoadLevel(int) {
  auto* menu = FindInScene<IBlackScreenFades>();
  if (auto* button = menu ? menu->restartButton() : nullptr) button->interactable(true);
}

}  // namespace game
