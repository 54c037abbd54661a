#pragma once

#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "game/core/event_bus_system.h"
#include "game/level/level_asset.h"

namespace game {

class TextTypingSystem;

// The court dialog of a case: per stage the two litigants speak in turn, then the judge picks one of two
// answers. A right answer moves to the next stage or wins the case; a wrong one loses it. Paid answers
// cost coins (or a rewarded ad with too few), judge-now answers skip the next stage's talk, and a uniq
// stage ends the case with a win in which both litigants lose. Every step is announced on the event bus.
//
// A stage takes one decision and a case one verdict: a click is ignored while another waits for its
// decision, while the next stage is being loaded and once the verdict has fallen.
class DialogSystem : public engine::Component, public IStartLevelSubscriber, public IFinishLevelSubscriber {
 public:
  static constexpr std::string_view ButtonColorGreen = "green";
  static constexpr std::string_view ButtonColorBlue = "blue";
  static constexpr std::string_view ButtonColorKey = "button_color";
  static constexpr std::string_view PaidDialogReward = "Open_Paid_Dialog";
  static constexpr float ClickScale = 1.1f;
  static constexpr float DecisionDelay = 0.05f;
  static constexpr float StageChangeDelay = 1;
  static constexpr float FirstCaseStartDelay = 0.25f;

  // Scene references.
  engine::Ref<engine::ui::Text> characterOneText;
  engine::Ref<engine::ui::Text> characterTwoText;
  engine::Ref<engine::ui::Text> firstButtonText;
  engine::Ref<engine::ui::Text> secondButtonText;
  engine::Ref<engine::ui::Button> firstButton;
  engine::Ref<engine::ui::Button> secondButton;
  engine::Ref<engine::ui::Image> firstButtonImage;
  engine::Ref<engine::ui::Image> secondButtonImage;
  std::string blueButtonSprite;
  std::string forMoneyButtonImage;
  engine::Ref<engine::GameObject> firstButtonDiamantGO;
  engine::Ref<engine::GameObject> secondButtonDiamantGO;
  engine::Ref<engine::ui::Text> firstButtonDiamantText;
  engine::Ref<engine::ui::Text> secondButtonDiamantText;
  // Seconds between the first and the second litigant's line.
  float delayBetweenDialogs = 1;

  // Told at each stage change: true when only the answers change (a judge-now answer), false when the
  // bubbles change too.
  engine::Event<bool> OnUpdateUI;

  // The current stage's two lines.
  const game::DialogText& DialogText() const { return dialogText_; }
  int currentDialogStage() const { return currentDialogStage_; }
  const std::string& button_color() const { return buttonColor_; }
  // The case being played; null before the first frame or when there is none.
  const std::shared_ptr<const LevelAsset>& levelData() const { return levelData_; }

  void IOnLevelStart() override;
  void IOnFinishLevel() override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  struct Answer {
    bool forMoney = false;
    bool right = false;
    bool judgeNow = false;
  };

  void AttachClickHandlers();
  void LoadStage(bool withLines);
  void SetButtonImages();
  void Talk();
  void OnClick(engine::Ref<engine::ui::Button> button, bool first);
  void Decide(Answer answer);
  void ButtonLogic(bool logicBool);
  void Verdict(bool playerWin, bool bothLose, bool winnerIsFirst);
  void UpdateDialog();
  void UpdateWithoutText();
  void AdvanceStage(bool withTalk);
  void SetBlueButtons();
  int AnswerStageCount() const;
  const DialogButtonSetting& StageEntry() const;

  std::shared_ptr<const LevelAsset> levelData_;
  game::DialogText dialogText_;
  engine::Ref<TextTypingSystem> characterOneTextTyping;
  engine::Ref<TextTypingSystem> characterTwoTextTyping;
  int currentDialogStage_ = 0;
  Answer firstAnswer_;
  Answer secondAnswer_;
  std::string firstButtonDefaultSprite_;
  std::string secondButtonDefaultSprite_;
  std::string buttonColor_{ButtonColorGreen};
  bool acceptingClicks_ = true;
  bool verdictGiven_ = false;
  bool registered_ = false;
  engine::EventToken abInitToken_;
};

}  // namespace game
