#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera.h"
#include "engine/easing.h"
#include "engine/event.h"
#include "engine/scene_instance.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "game/core/event_bus_system.h"
#include "game/core/scene_singletons.h"
#include "game/level/level_asset.h"
#include "game/level/levels_controller.h"
#include "game/level/scene_services.h"
#include "game/screens/text_typing_system.h"

namespace game {

// The bonus level at a resource path, of the kind its "kind" names; an error naming the path when it is
// missing, malformed or of an unknown kind.
engine::Result<std::shared_ptr<const ILevelAsset>> LoadBonusLevelAsset(std::string_view path);

// The bonus levels, walked through one per visit by "BonusLevelNumber".
class BonusLevelAssetHolder : public SceneSingletons<BonusLevelAssetHolder>, public IBonusLevelSource {
 public:
  std::vector<std::shared_ptr<const ILevelAsset>> levelAsset;

  // Loads the bonus levels a list at `path` names, in order. Each asset's "kind" is HeavenLevelAsset (the
  // default) or ImageHeavenLevelAsset; one that cannot be used is left out with an error naming it.
  void LoadLevelAssets(std::string_view path);
  // The level at "BonusLevelNumber" modulo the count; none while the list is empty.
  std::shared_ptr<const ILevelAsset> ReturnCurrentAsset() override;
};

// Places the bonus figure at the spawn point, facing the camera.
class BonusSpawnSystem : public engine::Component {
 public:
  engine::Ref<engine::GameObject> spawnPoint;
  std::shared_ptr<const ILevelAsset> levelAsset;

 protected:
  void Start() override;
};

// The bonus question: popped in and typed when the play starts; the first choice pops it out and sends
// the figure to heaven or hell. Every choice is a win; a play takes one choice.
class HeavenDialogSystem : public engine::Component, public IStartLevelSubscriber {
 public:
  static constexpr float MinExtraDuration = 0.1f;
  static constexpr float MaxExtraDuration = 1;

  engine::Ref<engine::ui::Button> firstButton;
  engine::Ref<engine::ui::Button> secondButton;
  engine::Ref<engine::ui::Text> firstButtonText;
  engine::Ref<engine::ui::Text> secondButtonText;
  engine::Ref<engine::ui::Text> dialogText;
  std::vector<engine::Ref<engine::ui::RectTransform>> uiTransforms;
  float uiScaleDuration = 0.3f;
  engine::Ref<TextTypingSystem> firstButtonTyping;
  engine::Ref<TextTypingSystem> secondButtonTyping;
  engine::Ref<TextTypingSystem> dialogPopUpTyping;

  const std::shared_ptr<const ILevelAsset>& LevelAsset() const { return levelAsset_; }
  bool Chosen() const { return chosen_; }

  void IOnLevelStart() override;
  virtual void InitText();
  virtual void InitUI();
  virtual void ScaleUIControl();
  virtual void SetButtonLogic();
  virtual void OnClick(bool logic);

 protected:
  void Start() override;
  void OnDestroy() override;
  // Tweens every rectangle to `scale` over the base duration plus a random 0.1 to 1 s.
  void ScaleAll(float scale, engine::Ease ease);

 private:
  std::shared_ptr<const ILevelAsset> levelAsset_;
  bool chosen_ = false;
};

// The variant whose answers are pictures.
class ImageHeavenDialogSystem : public HeavenDialogSystem {
 public:
  engine::Ref<engine::ui::Image> firstButtonImage;
  engine::Ref<engine::ui::Image> secondButtonImage;

  void InitUI() override;
};

// The bonus scene's panels: play for a rewarded ad, skip, and the win (200 coins) and lose panels. The
// scene is left once, by a panel button or by skipping.
class CustomUIControll : public engine::Component, public ILevelResult {
 public:
  static constexpr std::string_view BonusReward = "BonusGame";
  static constexpr int BonusCoins = 200;
  static constexpr float PlayButtonDelay = 2;
  static constexpr float SkipButtonDelay = 4;
  static constexpr float ResultDelay = 3;

  engine::Ref<engine::GameObject> winUI;
  engine::Ref<engine::GameObject> loseUI;
  engine::Ref<engine::GameObject> startLevelUI;
  engine::Ref<engine::ui::Button> playButton;
  engine::Ref<engine::ui::Button> loseBonusLevelButton;
  engine::Ref<engine::ui::Text> diamondText;
  engine::Ref<engine::ui::Text> currentDiamonds;

  void OnWin() override;
  void OnLose() override;
  // Back to the judge room after the bonus.
  void LoadMainLevel();
  void PlayBonus();
  void LoseBonus();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Leave(bool showInterstitial);

  bool played_ = false;
  bool ended_ = false;
  bool left_ = false;
};

// The bonus scene's controller: frame rate, the start-up notice one frame after its first frame, and
// the level operations (which the bonus flow itself does not call).
class CustomGameC : public engine::Component {
 public:
  static constexpr float LevelEndDelay = 3.5f;
  static constexpr int WinCoins = 50;

  // The first live one.
  static CustomGameC* Instance();
  engine::Camera* MainCamera() const { return mainCamera_.Get(); }

  engine::Event<> OnInitComplite;
  engine::Event<int> OnLevelStart;
  engine::Event<bool> OnLevelEnd;
  engine::Event<> OnLevelUnload;

  void LoadLevel();
  void UnloadLevel(bool nextLvl);
  void LevelEnd(bool playerWin);

 protected:
  void Awake() override;
  void Start() override;

 private:
  using Holder = engine::SceneInstance<CustomGameC, engine::InstancePolicy::FirstWins>;

  engine::Ref<engine::Camera> mainCamera_;
};

// The bonus scene's level provider: no levels; a load enables the menu's restart button.
class CustomLevelsProvider : public engine::Component, public ILevelProvider {
 public:
  void LoadLevel(int number) override;
  void Reload() override {}
  int LevelsCount() const override { return 0; }
};

}  // namespace game
