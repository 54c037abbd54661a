#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/ui/elements.h"
#include "game/core/scene_singletons.h"
#include "game/level/scene_services.h"
#include "sdk/economy/game_economics_screens.h"

namespace game {

// The picture of one skin.
struct SkinData {
  std::string SkinSprite;
};

// The win screen's light meta progression: each won case fills the picture of a target skin (a Common
// item of the economy), a full picture offers the skin for a rewarded ad or draws another target, the
// main button first offers three times the case's coins, and the no-thanks and continue buttons route
// onward to the bonus scene or the judge room.
class SkinProgressionSystem : public SceneSingletons<SkinProgressionSystem>,
                              public ISkinProgress,
                              public ISceneRouting {
 public:
  static constexpr std::string_view X3Reward = "GetX3Diamonds";
  static constexpr std::string_view SkinReward = "GetSkin";
  static constexpr std::string_view GetX3Text = "Get X3";
  static constexpr std::string_view ContinueText = "Continue";
  static constexpr int X3Coins = 100;
  static constexpr float NoThanksDelay = 2;
  static constexpr float JudgeRoomDelay = 1;
  // The bonus scene follows a win whose next case number k = (n - 1) rem BonusCycle is a multiple of
  // BonusStep above 1.
  static constexpr int BonusCycle = 18;
  static constexpr int BonusStep = 4;

  // Designer references.
  std::vector<SkinData> skinDatas;
  engine::Ref<engine::GameObject> skinImageHolder;
  engine::Ref<engine::ui::Image> skinBorderImage;
  engine::Ref<engine::ui::Image> skinFillImage;
  engine::Ref<engine::ui::Button> nextButton;
  engine::Ref<engine::ui::Text> nextButtonText;
  std::string nextRVSprite;
  engine::Ref<engine::ui::Button> noThanksButton;
  engine::Ref<engine::ui::Button> nextButtonSkinPopUp;
  engine::Ref<engine::ui::Text> nextButtonSkinPopUpText;
  std::string nextButtonSkinPopSprite;
  engine::Ref<engine::ui::Text> percentText;
  float valueToAddProgress = 0.25f;
  float valueIncreaseDelay = 0.5f;
  engine::Ref<engine::GameObject> skinPopUp;
  engine::Ref<engine::ui::Image> skinPopUpImage;
  engine::Ref<engine::ui::Button> noThanksSkinPopUp;

  // Run-time.
  std::string currentButtonSprite;
  float currentSkinFillProgress = 0;
  std::vector<int> closedItems;

  // At a win, after the case's coins are paid: the x3 offer, the fill and the new-skin check.
  void SetSkinProgress() override;
  // The onward route; "noThanks" is sent on every call.
  void RestartLevel(bool win = true) override;

  // The picture of a skin; empty, with an error, for a position the pictures do not cover.
  std::string SkinSprite(int index) const;

 protected:
  void Start() override;

 private:
  void NewSkinCheck(float fill);
  void TakeSkin();
  void PaidSkin();
  void DeclineSkin();
  void TakeX3();
  void PaidX3();
  void ShowSkinPictures();
};

}  // namespace game
