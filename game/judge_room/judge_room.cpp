/*
 * Runs the judge room from its loading to the case scene. JudgeRoomControl waits for the remote
 * values, picks the level's asset and lets SecretaryOffer hold back the secretary's spawning until
 * the offer closes. The walk and the dialog then run side by side on tweens and delayed routines,
 * and the judge's answer starts the countdown to the next scene. Callbacks hold an engine::Ref and
 * test it before use, since the object may be gone when they fire. Most designer references may be
 * unset; the step that needs one is then skipped.
 */
#include "game/judge_room/judge_room.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/tween.h"
#include "game/core/routine_template.h"
#include "game/level/ab_test_controlles.h"
#include "game/level/base_analytics.h"
#include "game/level/game_scenes.h"
#include "game/level/level_asset.h"
#include "game/level/level_asset_holder.h"
#include "game/level/transition_system.h"
#include "game/save/save_load_system.h"
#include "game/screens/menu_ui.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/economy/game_economics_controller.h"

namespace game {
namespace {

using plix::economy::GameEconomicsController;
using plix::economy::ItemAsset;
using plix::economy::ItemRarity;

// Null without a hub. Callers then go on with the values already in their fields instead of
// waiting.
std::shared_ptr<plix::core::IABTestingManager> AbModule() {
  auto* hub = plix::core::PlixGameManager::Instance();
  return hub ? hub->ABTestingManager() : nullptr;
}

// Takes the first match in the economy's own order; null means no economy or nothing locked of
// that rarity, and TryShow treats both as no offer.
ItemAsset FirstLocked(ItemRarity rarity) {
  auto* economy = GameEconomicsController::Instance();
  if (!economy) return nullptr;
  for (const auto& item : economy->GetLockedItems())
    if (item->ItemRarity == rarity) return item;
  return nullptr;
}

// Without an economy the answer is false, so Continue does not try to unlock anything.
bool IsLocked(int id, ItemRarity rarity) {
  auto* economy = GameEconomicsController::Instance();
  if (!economy) return false;
  auto locked = economy->GetLockedItems();
  return std::any_of(locked.begin(), locked.end(),
                     [&](const ItemAsset& item) { return item->ItemId == id && item->ItemRarity == rarity; });
}

void SetActive(engine::Component* component, bool active) {
  if (component) component->gameObject().SetActive(active);
}

}  // namespace

// --- room asset ---

engine::Result<std::shared_ptr<const JudgeRoomLevelAsset>> JudgeRoomLevelAsset::Load(std::string_view path) {
  // A read error is passed on as it is; the checks below stop at the first failure and put the
  // path before the reason.
  auto asset = ReadGameAsset<JudgeRoomLevelAsset>("judge room asset", path);
  if (!asset) return engine::Error{asset.error()};
  auto fail = [path](const std::string& reason) {
    return engine::Error{"judge room asset " + std::string(path) + ": " + reason};
  };
  if ((*asset)->PopUpText.empty()) return fail("it has no line");
  if ((*asset)->PopUpText.size() > MostLines)
    return fail("PopUpText holds " + std::to_string((*asset)->PopUpText.size()) + " lines; a room has one to three");
  // An emotion without a trigger is refused here, at load time, rather than when InitFinalWords
  // asks for it after the answer.
  if (auto trigger = SecretaryMimics::TriggerOf((*asset)->MimicsState); !trigger) return fail(trigger.error());
  if ((*asset)->DialogButtonText_1.empty() || (*asset)->DialogButtonText_2.empty()) return fail("an empty answer");
  (*asset)->name = std::string(path);
  return std::shared_ptr<const JudgeRoomLevelAsset>(std::move(*asset));
}

// --- outfit offer ---

void SecretaryOffer::TryShow(std::function<void()> callback) {
  const auto& game = SLS::Data().Game;
  const auto& levels = game.SecretaryData.LevelToShowOffer;
  bool listed = std::find(levels.begin(), levels.end(), game.LevelFromSequence()) != levels.end();
  auto item = listed ? FirstLocked(ItemRarity::Rare) : nullptr;
  if (!item) {
    if (callback) callback();
    return;
  }
  // Kept because the reward arrives later, in the ad's callback, which unlocks this id.
  idToUnlock = item->ItemId;
  if (image) image->sprite = item->ItemSprite;
  gameObject().SetActive(true);
  engine::Ref<SecretaryOffer> self(this);
  if (getButton) {
    // Clearing first keeps a second showing from stacking listeners, which would run the handler
    // twice for one tap.
    getButton->onClick().RemoveAllListeners();
    getButton->onClick().AddListener([self] {
      if (self) self->OnGetButtonPressed();
    });
  }
  if (noThanksButton) {
    noThanksButton->onClick().RemoveAllListeners();
    noThanksButton->onClick().AddListener([self] {
      if (self) self->Close();
    });
    // The refusal button stays hidden for the first NoThanksDelay seconds; until then only the ad
    // button can close the offer.
    noThanksButton->gameObject().SetActive(false);
    engine::Ref<engine::ui::Button> noThanks = noThanksButton;
    RoutineTemplate::WaitAndDoRoutine(this, NoThanksDelay, [noThanks] {
      if (noThanks) noThanks->gameObject().SetActive(true);
    });
  }
  Fade(0, 1, {});
  onClose = std::move(callback);
}

void SecretaryOffer::OnGetButtonPressed() {
  auto* analytics = SecretaryAnalytics::Instance();
  // With no ad ready the offer stays open after the toast, so the player can try again or refuse.
  if (!analytics || !analytics->IsRewardedAdReadyToShow()) {
    if (toaster) toaster->Show();
    return;
  }
  engine::Ref<SecretaryOffer> self(this);
  analytics->ShowRewardedAd(std::string(DressReward), [self] {
    if (!self) return;
    if (auto* economy = GameEconomicsController::Instance()) {
      // The unlock comes before Close because Close runs `onClose`, which in this room reads the
      // selected outfit and spawns the secretary. A failed unlock is only logged; the offer still
      // closes and the room goes on.
      auto unlocked = economy->UnlockItemById(self->idToUnlock, ItemRarity::Rare);
      if (!unlocked) engine::Log::Warning("SecretaryOffer: " + unlocked.error());
    }
    self->Close();
  });
}

void SecretaryOffer::Close() {
  engine::Ref<SecretaryOffer> self(this);
  Fade(1, 0, [self] {
    if (self) self->gameObject().SetActive(false);
  });
  // The callback is moved out and the field cleared before the call, so a second Close, even one
  // made from inside the callback, does not run it again. It runs at once, while the fade-out is
  // still under way.
  auto close = std::move(onClose);
  onClose = nullptr;
  if (close) close();
}

// A new fade stops the one under way (and nothing else the offer runs).
void SecretaryOffer::Fade(float from, float to, std::function<void()> onEnd) {
  // Two fades running together would both write alpha; a quick close during the fade-in would make
  // it flicker.
  if (fade_) fade_->Stop();
  engine::Ref<engine::ui::CanvasGroup> group = canvasGroup;
  if (group) group->alpha = from;
  fade_ = RoutineTemplate::LerpRoutine(
      this, FadeTime, from, to,
      [group](float alpha) {
        if (group) group->alpha = alpha;
      },
      std::move(onEnd));
}

// --- audience ---

void JudgeRoomSystem::Start() {
  int n = SLS::Data().Game.Level.Value();
  if (n <= 0) return;
  // With five templates, level 3 seats three figures and level 8 seats five.
  int count = std::min(n, static_cast<int>(charactersTemplate.size()));
  for (int i = 0; i < count; ++i) {
    auto* figure = engine::Resources::Instantiate(charactersTemplate[static_cast<std::size_t>(i)]);
    if (!figure) continue;
    // Template and spawn point share an index, so a template that fails leaves its seat empty. A
    // figure without a spawn point stays where it was created.
    if (i < static_cast<int>(spawnPoints.size()) && spawnPoints[static_cast<std::size_t>(i)])
      figure->transform().position(spawnPoints[static_cast<std::size_t>(i)]->transform().position());
    if (auto* animator = figure->GetComponent<engine::Animator>()) animator->SetBool("Sit", true);
  }
}

// --- room script ---

int JudgeRoomControl::IDLE_ANIMATION_HASH() { return engine::Animator::StringToHash("Idle"); }
int JudgeRoomControl::TALK_ANIMATION_HASH() { return engine::Animator::StringToHash("Talk"); }

// Must run before Continue, which opens the case scene directly when the list is empty.
void JudgeRoomControl::LoadRoomLevelAssets(std::string_view path) {
  LoadAssetList("JudgeRoomControl", "room asset", path, &JudgeRoomLevelAsset::Load, roomLevelAssets);
}

void JudgeRoomControl::Start() {
  auto ab = AbModule();
  if (!ab || ab->IsInitCompleted()) {
    Initialize();
    return;
  }
  engine::Ref<JudgeRoomControl> self(this);
  // `initCompleted_` points into the module, so the weak pointer is kept beside it to tell whether
  // that event still exists without keeping the module alive.
  abModule_ = ab;
  initCompleted_ = &ab->InitCompleted();
  token_ = initCompleted_->Subscribe([self] {
    if (self) self->Initialize();
  });
}

void JudgeRoomControl::OnDestroy() {
  if (!abModule_.expired() && initCompleted_) initCompleted_->Unsubscribe(token_);
}

void JudgeRoomControl::Initialize() {
  // Unsubscribing first makes the event start the room only once, and the null afterwards keeps
  // OnDestroy from using the token again. When Start came here directly, there is no subscription
  // and both steps do nothing.
  if (!abModule_.expired() && initCompleted_) initCompleted_->Unsubscribe(token_);
  initCompleted_ = nullptr;
  engine::Ref<JudgeRoomControl> self(this);
  auto next = [self] {
    if (self) self->Continue();
  };
  if (auto* values = ABTestControlles::Instance()) {
    values->LoadAB(next);
  } else {
    next();
  }
}

void JudgeRoomControl::Continue() {
  // A player who has the first outfit keeps the one in use; a new one gets it, and in use.
  if (auto* economy = GameEconomicsController::Instance(); economy && IsLocked(0, ItemRarity::Rare)) {
    auto unlocked = economy->UnlockItemById(0, ItemRarity::Rare);
    if (!unlocked) engine::Log::Warning("JudgeRoomControl: " + unlocked.error());
  }
  auto ab = AbModule();
  std::string metaKey(EnableMetaKey);
  if (ab && ab->HasBool(metaKey)) enable_meta = ab->GetBool(metaKey);
  // Without an asset WalkIn would stop before any line or answer, and nothing would ever lead on
  // to the case scene.
  if (enable_meta && roomLevelAssets.empty()) {
    engine::Log::Error("JudgeRoomControl: there is no room asset; the case scene opens at once");
    enable_meta = false;
  }
  if (!enable_meta) {
    world().LoadScene(GameScenes::Case);
    return;
  }
  if (auto* fade = TransitionSystem::Instance()) fade->Hide();
  if (_border) _border->SetActive(false);
  // The asset and the button look are settled before spawning, because SpawnCharacter may call
  // WalkIn at once when no offer is shown.
  SetCurrentLevelAsset();
  ApplyButtonColor();
  engine::Ref<JudgeRoomControl> self(this);
  SpawnCharacter([self] {
    if (self) self->WalkIn();
  });
}

void JudgeRoomControl::SetCurrentLevelAsset() {
  if (roomLevelAssets.empty()) return;
  int count = static_cast<int>(roomLevelAssets.size());
  // Levels beyond the list wrap round: with four assets, level 6 uses asset 2. The check above
  // keeps the count from being zero.
  levelAsset = roomLevelAssets[static_cast<std::size_t>(engine::Modulo(SLS::Data().Game.LevelFromSequence(), count))];
}

void JudgeRoomControl::ApplyButtonColor() {
  auto ab = AbModule();
  std::string colorKey(ButtonColorKey);
  if (ab && ab->HasString(colorKey)) button_color = ab->GetString(colorKey);
  // Only blue changes the sprites; any other value, green included, leaves the ones set in the
  // scene.
  if (button_color != ButtonColorBlue) return;
  for (auto* image : {firstButtonImage.Get(), secondButtonImage.Get()})
    if (image) image->sprite = blueButtonSprite;
}

void JudgeRoomControl::SpawnCharacter(std::function<void()> callback) {
  engine::Ref<JudgeRoomControl> self(this);
  // Put in a closure so that it can wait for the offer: the selected item is read only after the
  // offer has closed. TryShow runs it at once when there is nothing to offer.
  auto spawn = [self, callback = std::move(callback)] {
    if (!self) return;
    auto* economy = GameEconomicsController::Instance();
    ItemAsset item = economy ? economy->GetSelectedItem(ItemRarity::Rare) : nullptr;
    // With nothing selected, she falls back to Rare item 0, the one Continue unlocks for players
    // who lack it.
    if (!item && economy) {
      auto first = economy->GetItemById(0, ItemRarity::Rare);
      if (first) item = *first;
    }
    engine::GameObject* secretary = item ? engine::Resources::Instantiate(item->InGameTemplate) : nullptr;
    if (secretary) {
      if (self->_startPoint) secretary->transform().position(self->_startPoint->transform().position());
      self->_characterTransform = secretary;
      self->_characterAnimator = secretary->GetComponent<engine::Animator>();
      self->_secretaryMimics = secretary->GetComponent<SecretaryMimics>();
    } else {
      engine::Log::Error("JudgeRoomControl: the secretary cannot be made");
    }
    // Runs even when the secretary could not be made; WalkIn then skips her movement but still
    // shows the dialog, so the room can be finished.
    if (callback) callback();
  };
  if (secretaryOffer) {
    secretaryOffer->TryShow(std::move(spawn));
  } else {
    spawn();
  }
}

void JudgeRoomControl::WalkIn() {
  engine::Ref<JudgeRoomControl> self(this);
  if (nextDialogButton) {
    nextDialogButton->onClick().AddListener([self] {
      if (self) self->NextSpeakButton();
    });
  }
  // `_walkingSpeed` serves as a duration in seconds. With the default 2, she walks from 0.25 to
  // 2.25 s, turns until 2.5 s, and then the camera turns until 3.5 s.
  auto walk = engine::Tweens::CreateSequence();
  if (_characterTransform) {
    auto& secretary = _characterTransform->transform();
    auto stand = _standPoint ? _standPoint->transform().position() : secretary.position();
    walk.Insert(WalkDelay, engine::Tweens::Move(secretary, stand, _walkingSpeed).SetEase(engine::Ease::Linear));
    walk.Insert(WalkDelay + _walkingSpeed,
                engine::Tweens::Rotate(secretary, engine::Vector3{0, -170, 0}, TurnTime).SetEase(engine::Ease::Linear));
  }
  walk.InsertCallback(WalkDelay + _walkingSpeed + TurnTime, [self] {
    if (!self || !self->_mainCamera) return;
    engine::Ref<engine::Camera> camera = self->_mainCamera;
    engine::Tweens::Rotate(camera->transform(), engine::Vector3{-1.5f, 5, 0}, CameraTurnTime)
        .SetEase(engine::Ease::OutSine)
        .SetLink(camera);
    RoutineTemplate::LerpRoutine(self.Get(), CameraTurnTime, [camera](float t) {
      // Each step starts from the current field of view, not the original one, so the zoom is
      // quicker than linear: from 60, a step at t = 0.5 gives 50. It settles on FieldOfView when t
      // reaches 1.
      if (camera) camera->fieldOfView = engine::Lerp(camera->fieldOfView, FieldOfView, t);
    });
  });
  walk.SetLink(self);

  if (!levelAsset) return;
  // A single line needs no Next button, so text, answers and talking all start at once, without
  // SpeakIteration's delays.
  if (levelAsset->PopUpText.size() == 1) {
    SetActive(nextDialogButton.Get(), false);
    InitText();
    InitUI(true);
    ShowAnswers();
    if (_characterAnimator) _characterAnimator->SetBool(IDLE_ANIMATION_HASH(), true);
    InvokeEmotions(MIMICS_STATE::TALKING);
    if (_characterAnimator) _characterAnimator->SetTrigger(TALK_ANIMATION_HASH());
    return;
  }
  SetActive(nextDialogButton.Get(), true);
  if (_characterAnimator) _characterAnimator->SetBool(IDLE_ANIMATION_HASH(), true);
  SpeakIteration();
}

bool JudgeRoomControl::LineLeft() const {
  return levelAsset && currentTextIteration >= 0 &&
         currentTextIteration < static_cast<int>(levelAsset->PopUpText.size());
}

// A turn that comes due after the last line (the button was tapped again while it waited) shows nothing.
void JudgeRoomControl::SpeakIteration() {
  InitUI(false);
  engine::Ref<JudgeRoomControl> self(this);
  // The bubble appears after LineDelay and she talks TalkDelay later, 2.5 s in all. Both steps
  // read `currentTextIteration` when they fire, not when they are scheduled.
  RoutineTemplate::WaitAndDoRoutine(this, LineDelay, [self] {
    if (!self || !self->LineLeft()) return;
    self->InitText();
    self->InitUI(true);
    RoutineTemplate::WaitAndDoRoutine(self.Get(), TalkDelay, [self] {
      if (!self || !self->LineLeft()) return;
      if (self->_characterAnimator) self->_characterAnimator->SetTrigger(TALK_ANIMATION_HASH());
      self->InvokeEmotions(MIMICS_STATE::TALKING);
      SetActive(self->nextDialogButton.Get(), true);
    });
  });
}

void JudgeRoomControl::NextSpeakButton() {
  ++currentTextIteration;
  SetActive(nextDialogButton.Get(), false);
  if (LineLeft()) {
    SpeakIteration();
    return;
  }
  // Equality, not "at least", so only the tap that passes the last line brings up the answers.
  // With three lines that is the third tap, at index 3; a further one does nothing. The last line
  // stays on screen beside the answers.
  if (levelAsset && currentTextIteration == static_cast<int>(levelAsset->PopUpText.size())) ShowAnswers();
}

void JudgeRoomControl::ShowAnswers() {
  InitButtonUI(true);
  engine::Ref<JudgeRoomControl> self(this);
  for (auto [button, first] : {std::pair{firstButton.Get(), true}, std::pair{secondButton.Get(), false}}) {
    if (!button) continue;
    button->onClick().RemoveAllListeners();
    // The init-capture is needed because a structured binding cannot be captured directly before
    // C++20.
    button->onClick().AddListener([self, first = first] {
      if (self) self->OnClick(first);
    });
  }
}

void JudgeRoomControl::Retype(const std::string& text) {
  // The whole text is set first, so the line is shown even without a typing system.
  if (dialogText) dialogText->text = text;
  if (dialogPopUpTyping) StartCoroutine(dialogPopUpTyping->StartTyping(text));
}

void JudgeRoomControl::InitText() {
  if (!levelAsset) return;
  if (firstButtonText) firstButtonText->text = levelAsset->DialogButtonText_1;
  if (secondButtonText) secondButtonText->text = levelAsset->DialogButtonText_2;
  // The index can be past the last line; the answers' labels are still filled in then.
  if (LineLeft()) Retype(levelAsset->PopUpText[static_cast<std::size_t>(currentTextIteration)]);
}

void JudgeRoomControl::InitFinalWords(bool first) {
  if (!levelAsset) return;
  InvokeEmotions(MIMICS_STATE::TALKING);
  if (_characterAnimator) _characterAnimator->SetTrigger(TALK_ANIMATION_HASH());
  Retype(first ? levelAsset->FirstButtonFinalText : levelAsset->SecondButtonFinalText);
  InitUI(true);
  InvokeEmotions(levelAsset->MimicsState);
}

void JudgeRoomControl::InvokeEmotions(MIMICS_STATE state) {
  // The result is ignored, so an emotion that cannot be shown does not stop the script.
  if (_secretaryMimics) (void)_secretaryMimics->ShowEmotions(state);
}

void JudgeRoomControl::OnClick(bool first) {
  // Nothing resets this flag, so a room takes one answer; a second would schedule another reply
  // and another scene load.
  if (answered_) return;
  answered_ = true;
  // Hiding only shrinks the buttons over a fraction of a second, so they are also disabled for
  // that time.
  for (auto* button : {firstButton.Get(), secondButton.Get()})
    if (button) button->interactable(false);
  InitUI(false);
  InitButtonUI(false);
  engine::Ref<JudgeRoomControl> self(this);
  RoutineTemplate::WaitAndDoRoutine(this, ReplyDelay, [self, first] {
    if (self) self->InitFinalWords(first);
  });
  // Both waits start at the tap: the reply comes at 2 s, the fade at 6 s and, LoadDelay later, the
  // case scene at 7 s.
  RoutineTemplate::WaitAndDoRoutine(this, FadeDelay, [self] {
    if (!self) return;
    if (auto* fade = TransitionSystem::Instance()) fade->Show();
    RoutineTemplate::WaitAndDoRoutine(self.Get(), LoadDelay, [] {
      auto* analytics = SecretaryAnalytics::Instance();
      if (analytics && analytics->InterstitialAdReadyToShow()) analytics->ShowInterstitialAd();
      engine::World::Get().LoadScene(GameScenes::Case);
      // The level is reported as finished with true whichever answer was given.
      if (analytics) analytics->LevelFinish(true);
    });
  });
}

void JudgeRoomControl::InitUI(bool show) { Pop(uiTransforms, 1, show); }

void JudgeRoomControl::InitButtonUI(bool show) { Pop(buttonsTransforms, ButtonsScale, show); }

void JudgeRoomControl::Pop(const std::vector<engine::Ref<engine::ui::RectTransform>>& rects, float scale, bool show) {
  for (const auto& rect : rects) {
    if (!rect) continue;
    // The random part keeps the elements from moving in step: with the default 0.3, each takes 0.4
    // to 0.6 s.
    float duration = uiScaleDuration + engine::Random::Range(0.1f, 0.3f);
    engine::Tweens::Scale(rect->transform(), show ? scale : 0.0f, duration)
        .SetEase(show ? engine::Ease::OutBack : engine::Ease::InBack)
        .SetLink(rect);
  }
}

}  // namespace game
