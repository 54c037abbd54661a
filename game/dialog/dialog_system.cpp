/*
 * Plays a case as a series of stages: two characters speak, the player picks one of two answers,
 * and the answer moves to the next stage or ends the level. Start prepares the first stage and the
 * level-start notice begins the talk. A click goes through OnClick and, after a delay, Decide,
 * which advances the stage itself or leaves the outcome to ButtonLogic. The steps share two flags:
 * acceptingClicks_ is closed while a choice or stage change is pending, and verdictGiven_ blocks
 * further answers once the level is decided.
 */
#include "game/dialog/dialog_system.h"

#include "engine/log.h"
#include "game/characters/level_spawn_system.h"
#include "game/core/tween_extensions.h"
#include "game/level/base_analytics.h"
#include "game/level/game_c.h"
#include "game/level/level_asset_holder.h"
#include "game/level/scene_services.h"
#include "game/level/transition_system.h"
#include "game/save/save_load_system.h"
#include "game/screens/menu_ui.h"
#include "game/screens/text_typing_system.h"
#include "platform/haptics/haptics.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/economy/game_economics_controller.h"

namespace game {
namespace {

std::shared_ptr<plix::core::IABTestingManager> ABModule() {
  auto* hub = plix::core::PlixGameManager::Instance();
  return hub ? hub->ABTestingManager() : nullptr;
}

engine::Ref<TextTypingSystem> TypingOf(const engine::Ref<engine::ui::Text>& label) {
  return label ? label->gameObject().GetComponent<TextTypingSystem>() : nullptr;
}

std::string SpriteOf(const engine::Ref<engine::ui::Image>& image) { return image ? image->sprite : std::string{}; }

void SetSprite(const engine::Ref<engine::ui::Image>& image, const std::string& sprite) {
  if (image) image->sprite = sprite;
}

// Raises a notice on every subscriber of the interface.
template <class T>
void Raise(const std::function<void(T&)>& action) {
  EventBusSystem::CallEvent<T>(action);
}

}  // namespace

void DialogSystem::Start() {
  EventBusSystem::Subscribe(this);
  // Lets OnDestroy skip the event bus for an object destroyed before its Start ran.
  registered_ = true;
  if (auto* holder = LevelAssetHolder::Instance()) levelData_ = holder->ReturnCurrentAsset();
  if (auto* fade = TransitionSystem::Instance()) fade->Hide();
  characterOneTextTyping = TypingOf(characterOneText);
  characterTwoTextTyping = TypingOf(characterTwoText);
  // Read before LoadStage, which may put the paid-answer sprite on a button; SetButtonImages needs
  // the original to restore it at a later free stage.
  firstButtonDefaultSprite_ = SpriteOf(firstButtonImage);
  secondButtonDefaultSprite_ = SpriteOf(secondButtonImage);
  // Leaves before LoadStage, because StageEntry dereferences levelData_ and indexes the list
  // without a check of its own.
  if (!levelData_ || levelData_->DialogButtonSetting.empty()) {
    engine::Log::Error("DialogSystem: there is no case to play");
    acceptingClicks_ = false;
    return;
  }
  AttachClickHandlers();
  LoadStage(true);

  engine::Ref<DialogSystem> self(this);
  // Raised here only when the saved level is 0, and read when the timer fires, not when it is set.
  TweenExtensions::TweenInsertCallback(FirstCaseStartDelay, [] {
    if (SLS::Data().Game.Level.Value() == 0)
      Raise<IStartLevelSubscriber>([](IStartLevelSubscriber& s) { s.IOnLevelStart(); });
  }).SetLink(self);

  auto ab = ABModule();
  if (!ab || ab->IsInitCompleted()) {
    SetBlueButtons();
  } else {
    // Held weakly because the module's own event stores this handler: a shared pointer inside it
    // would make the module keep itself alive.
    std::weak_ptr<plix::core::IABTestingManager> module = ab;
    abInitToken_ = ab->InitCompleted().Subscribe([self, module] {
      if (self) self->SetBlueButtons();
      // Once is enough: the colour is read when the module has started.
      if (auto live = module.lock(); live && self) live->InitCompleted().Unsubscribe(self->abInitToken_);
    });
  }
}

void DialogSystem::OnDestroy() {
  if (registered_) EventBusSystem::DeSubscribe(this);
  if (abInitToken_) {
    if (auto ab = ABModule()) ab->InitCompleted().Unsubscribe(abInitToken_);
  }
}

int DialogSystem::AnswerStageCount() const {
  return levelData_ ? static_cast<int>(levelData_->DialogButtonSetting.size()) : 0;
}

// Needs levelData_ and a current stage within the list. Start returns before loading a stage when
// either is lacking, OnClick ignores clicks without data, and AdvanceStage stops at the last
// entry.
const DialogButtonSetting& DialogSystem::StageEntry() const {
  return levelData_->DialogButtonSetting.at(static_cast<std::size_t>(currentDialogStage_));
}

void DialogSystem::AttachClickHandlers() {
  for (bool first : {true, false}) {
    const auto& button = first ? firstButton : secondButton;
    if (!button) continue;
    // AdvanceStage attaches again at each stage, so old listeners go first; otherwise one click
    // would call OnClick several times. Listeners added elsewhere are removed as well.
    button->onClick().RemoveAllListeners();
    engine::Ref<DialogSystem> self(this);
    button->onClick().AddListener([self, button, first] {
      if (self) self->OnClick(button, first);
    });
  }
}

void DialogSystem::LoadStage(bool withLines) {
  const auto& texts = levelData_->DialogsTextSetting;
  auto stage = static_cast<std::size_t>(currentDialogStage_);
  // Without new lines, or when the text list is shorter than the button list, dialogText_ keeps
  // the previous stage's lines while the buttons below still change.
  if (withLines && stage < texts.size()) {
    dialogText_ = game::DialogText{};
    dialogText_.StageIndex = currentDialogStage_;
    dialogText_.FirstCharacterText = texts[stage].FirstCharacterText;
    dialogText_.SecondCharacterText = texts[stage].SecondCharacterText;
  }
  const auto& entry = StageEntry();
  if (firstButtonText) firstButtonText->text = entry.FirstButtonText;
  if (secondButtonText) secondButtonText->text = entry.SecondButtonText;
  firstAnswer_ = {entry.IsFirstButtonForMoney, entry.FirstButtonBool, entry.CanJudgeNow_FirstButton};
  secondAnswer_ = {entry.IsSecondButtonForMoney, entry.SecondButtonBool, entry.CanJudgeNow_SecondButton};
  SetButtonImages();
}

void DialogSystem::SetButtonImages() {
  const auto& entry = StageEntry();
  // Both outcomes set a sprite, so a button that was paid at one stage gets its default look back
  // when its next answer is free.
  SetSprite(firstButtonImage, firstAnswer_.forMoney ? forMoneyButtonImage : firstButtonDefaultSprite_);
  SetSprite(secondButtonImage, secondAnswer_.forMoney ? forMoneyButtonImage : secondButtonDefaultSprite_);
  auto price = std::to_string(entry.PriceToUnlock);
  if (firstButtonDiamantGO) firstButtonDiamantGO->SetActive(firstAnswer_.forMoney);
  if (secondButtonDiamantGO) secondButtonDiamantGO->SetActive(secondAnswer_.forMoney);
  if (firstAnswer_.forMoney && firstButtonDiamantText) firstButtonDiamantText->text = price;
  if (secondAnswer_.forMoney && secondButtonDiamantText) secondButtonDiamantText->text = price;
}

void DialogSystem::IOnLevelStart() { Talk(); }

void DialogSystem::IOnFinishLevel() {
  if (firstButton) firstButton->interactable(false);
  if (secondButton) secondButton->interactable(false);
}

// The first line starts at once and the second after delayBetweenDialogs. An empty line raises no
// animation or judge notice.
void DialogSystem::Talk() {
  if (characterOneText) {
    characterOneText->text = dialogText_.FirstCharacterText;
    if (characterOneTextTyping) StartCoroutine(characterOneTextTyping->StartTyping(dialogText_.FirstCharacterText));
  }
  // Clears the previous stage's reply so that it does not show while the first character speaks.
  if (characterTwoText && !characterTwoText->text.empty()) characterTwoText->text.clear();
  if (!dialogText_.FirstCharacterText.empty()) {
    Raise<ICharacterAnimationSubscriber>([](ICharacterAnimationSubscriber& s) { s.TalkAnimation(true); });
    Raise<IJudgeTalk>([](IJudgeTalk& s) { s.OnFirstCharacterTalk(); });
  }
  engine::Ref<DialogSystem> self(this);
  // Copied now, because a stage change may replace dialogText_ before the timer fires.
  auto second = dialogText_.SecondCharacterText;
  TweenExtensions::TweenInsertCallback(delayBetweenDialogs, [self, second] {
    if (!self) return;
    if (self->characterTwoText) {
      self->characterTwoText->text = second;
      if (self->characterTwoTextTyping) self->StartCoroutine(self->characterTwoTextTyping->StartTyping(second));
    }
    if (!second.empty()) {
      Raise<ICharacterAnimationSubscriber>([](ICharacterAnimationSubscriber& s) { s.TalkAnimation(false); });
      Raise<IJudgeTalk>([](IJudgeTalk& s) { s.OnSecondCharacterTalk(); });
    }
  }).SetLink(self);
}

void DialogSystem::OnClick(engine::Ref<engine::ui::Button> button, bool first) {
  if (!acceptingClicks_ || verdictGiven_ || !levelData_) return;
  // Closed before the delay, so a second click on either button cannot queue another decision.
  // Decide or the step it leads to opens it again, unless a verdict falls.
  acceptingClicks_ = false;
  if (button) button->transform().localScale = engine::Vector3{ClickScale, ClickScale, ClickScale};
  // The answer's flags as they are when the click happens.
  Answer answer = first ? firstAnswer_ : secondAnswer_;
  engine::Ref<DialogSystem> self(this);
  TweenExtensions::TweenInsertCallback(DecisionDelay, [self, answer] {
    if (self) self->Decide(answer);
  }).SetLink(self);
}

// Takes one of three paths. A paid answer needs coins or a rewarded ad and then goes to
// ButtonLogic, whatever its judgeNow flag says; a free judgeNow answer changes the stage without
// judging; any other free answer goes to ButtonLogic.
void DialogSystem::Decide(Answer answer) {
  if (answer.forMoney) {
    int price = StageEntry().PriceToUnlock;
    auto* snapshot = FindInScene<ICoinSnapshot>();
    // With no snapshot in the scene the player counts as having 0 coins, so an answer with a
    // positive price leads to the ad or the toast.
    int coins = snapshot ? snapshot->SnapshotCoins() : 0;
    if (coins < price) {
      // The stage stays as it is; the player may try again.
      acceptingClicks_ = true;
      auto* analytics = PlixAnalytics::Instance();
      if (!analytics || !analytics->IsRewardedAdReadyToShow()) {
        MenuUI::ShowToast();
        return;
      }
      engine::Ref<DialogSystem> self(this);
      bool right = answer.right;
      analytics->ShowRewardedAd(std::string(PaidDialogReward), [self, right] {
        if (self) self->ButtonLogic(right);
      });
      return;
    }
    // The two calls take opposite signs: for a price of 50 the counter gets -50 and the economy
    // controller 50.
    if (auto* counter = FindInScene<ICoinCounter>()) counter->SetCoins(-price);
    if (auto* economy = plix::economy::GameEconomicsController::Instance()) economy->RemoveCoins(price);
    ButtonLogic(answer.right);
    return;
  }
  if (answer.judgeNow) {
    // With three entries, stages 0 and 1 move on; stage 2 has nothing after it, so the buttons
    // simply open again.
    if (currentDialogStage_ < AnswerStageCount() - 1) {
      UpdateWithoutText();
    } else {
      acceptingClicks_ = true;
    }
    return;
  }
  ButtonLogic(answer.right);
}

// Turns a right or wrong answer into the next stage or a verdict. A right answer on a unique level
// wins at once with both characters losing; otherwise it moves on until the last stage, where it
// wins.
void DialogSystem::ButtonLogic(bool logicBool) {
  // A reward callback from an ad can arrive late, after another answer has already settled the
  // level.
  if (verdictGiven_) return;
  standin::haptics::Haptics::Light();
  const auto& entry = StageEntry();
  bool mustWinFirst = levelData_->MustWinFirstCharacter;
  if (logicBool) {
    if (entry.isUniqLevel) return Verdict(true, true, false);
    if (currentDialogStage_ < AnswerStageCount() - 1) return UpdateDialog();
    return Verdict(true, false, mustWinFirst);
  }
  if (entry.canLoseThoCharacters) return Verdict(false, true, false);
  // A wrong answer hands victory to the other character: if the first must win, winnerIsFirst is
  // false here, and the reverse.
  Verdict(false, false, !mustWinFirst);
}

// The player's result and the characters' results are separate: the player can win while both
// characters lose. With bothLose set, winnerIsFirst is not used.
void DialogSystem::Verdict(bool playerWin, bool bothLose, bool winnerIsFirst) {
  // Set before any notice goes out, so a subscriber that reacts by answering or clicking finds the
  // level already decided.
  verdictGiven_ = true;
  acceptingClicks_ = false;
  auto* spawner = LevelSpawnSystem::Instance();
  Raise<IFinishLevelSubscriber>([bothLose, spawner](IFinishLevelSubscriber& s) {
    s.IOnFinishLevel();
    if (bothLose && spawner) spawner->BothLoseVFXSpawn();
  });
  if (bothLose) {
    Raise<ICharacterAnimationSubscriber>([](ICharacterAnimationSubscriber& s) {
      s.LoseAnimation(true);
      s.LoseAnimation(false);
    });
  } else {
    if (spawner) spawner->FinalVFXSpawn(playerWin, winnerIsFirst);
    Raise<ICharacterAnimationSubscriber>([winnerIsFirst](ICharacterAnimationSubscriber& s) {
      s.WinAnimation(winnerIsFirst);
      s.LoseAnimation(!winnerIsFirst);
    });
  }
  Raise<IJudgeTalk>([](IJudgeTalk& s) { s.OnVerdict(); });
  Raise<ILevelResult>([playerWin](ILevelResult& s) {
    if (playerWin) {
      s.OnWin();
    } else {
      s.OnLose();
    }
  });
  // Comes last, after the subscribers have heard the finish, the animations and the result.
  if (auto* controller = GameC::Instance()) controller->LevelEnd(playerWin);
}

void DialogSystem::UpdateDialog() { AdvanceStage(true); }
void DialogSystem::UpdateWithoutText() { AdvanceStage(false); }

void DialogSystem::AdvanceStage(bool withTalk) {
  if (currentDialogStage_ >= AnswerStageCount() - 1) return;
  // The index moves now, but the answers and button texts follow only after StageChangeDelay.
  // Clicks stay closed in between, since a click would pair the old stage's answer flags with the
  // new stage's price and rules.
  ++currentDialogStage_;
  acceptingClicks_ = false;
  engine::Ref<DialogSystem> self(this);
  // Made before the display hears of the change, so that when both 1 s callbacks fall in one frame the
  // stage is refreshed before the display shows it.
  TweenExtensions::TweenInsertCallback(StageChangeDelay, [self, withTalk] {
    if (!self) return;
    self->AttachClickHandlers();
    self->LoadStage(withTalk);
    if (withTalk) self->Talk();
    // Stays closed if a verdict was given during the delay.
    self->acceptingClicks_ = !self->verdictGiven_;
  }).SetLink(self);
  OnUpdateUI.Invoke(!withTalk);
}

void DialogSystem::SetBlueButtons() {
  // Without a module or the key, buttonColor_ keeps the value it already had.
  if (auto ab = ABModule(); ab && ab->HasString(std::string(ButtonColorKey)))
    buttonColor_ = ab->GetString(std::string(ButtonColorKey));
  if (buttonColor_ == ButtonColorBlue) {
    SetSprite(firstButtonImage, blueButtonSprite);
    SetSprite(secondButtonImage, blueButtonSprite);
  }
  // Read again so that, after a switch to blue, SetButtonImages restores the blue sprite and not
  // the earlier one.
  firstButtonDefaultSprite_ = SpriteOf(firstButtonImage);
  secondButtonDefaultSprite_ = SpriteOf(secondButtonImage);
}

}  // namespace game
