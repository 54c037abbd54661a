#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/particle_system.h"
#include "engine/scene_instance.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "game/level/scene_services.h"

namespace game {

// Base of the screens that fade in and out through the canvas group on their own object.
class CanvasGroupUI : public engine::Component {
 public:
  static constexpr float DefaultFadeTime = 0.2f;
  float fadeTime = DefaultFadeTime;
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;

  // Activates the object and fades the group from its alpha now to 1; a fade under way stops first.
  virtual void Show();
  // Fades from the alpha now to 0, then deactivates the object; a fade under way stops first.
  virtual void Hide();

 protected:
  void Awake() override;
  void FadeTo(float alpha, std::function<void()> onEnd);
};

// The win screen. Its buttons lead on through the scene's onward route; closing it does not move the
// saved level, which the level end has moved already.
class WinUI : public CanvasGroupUI {
 public:
  std::vector<engine::Ref<engine::ParticleSystem>> effects;
  engine::Ref<engine::ui::Button> nextButton;
  engine::Ref<engine::ui::Button> getBonusButton;

 protected:
  void Start() override;
};

// The lose screen: "no thanks" skips the lost case, "try again" replays it for a rewarded ad. The
// no-thanks button shows up 2 s after the screen is enabled.
class LoseUI : public CanvasGroupUI {
 public:
  static constexpr std::string_view TryAgainReward = "TryAgain";
  static constexpr float NoThanksDelay = 2;
  engine::Ref<engine::ui::Button> noThanksButton;
  engine::Ref<engine::ui::Button> tryAgainButton;

  // As the base, then the game controller restarts the level.
  void Hide() override;

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  void NoThanks();
  void TryAgain();
};

// The slide-in message of the game. Out of view (slid out) it is scaled to zero, so that nothing
// lists or taps it.
class Toaster : public engine::Component {
 public:
  static constexpr float SlideTime = 0.2f;
  static constexpr float ShownPivotY = 2;
  float _defaultDuration = 2;
  engine::Ref<engine::ui::Text> _text;
  engine::Ref<engine::ui::RectTransform> _container;

  // Slides in from the start and slides out `_defaultDuration` seconds later; a toast that is up
  // starts again.
  void Show();
  void Show(const std::string& text);
  void Hide();

 protected:
  void Start() override;

 private:
  void SetOutOfView(bool out);
  void Slide(float from, float to, std::function<void()> onEnd = {});
};

// The sound and vibration settings panel; the flags live in the save.
class SettingsUI : public engine::Component {
 public:
  static constexpr float AnimationTime = 0.2f;
  std::string soundOn, soundOff, vibrationOn, vibrationOff;
  engine::Ref<engine::ui::Button> soundButton;
  engine::Ref<engine::ui::Button> vibrationButton;
  engine::Ref<engine::ui::Image> underlayImage;
  engine::Ref<engine::ui::Image> settings;
  engine::Ref<engine::ui::Image> sound;
  engine::Ref<engine::ui::Image> vibration;
  bool settingsOpened = false;

  void ShowSettingsButton();
  void HideSettingsButton();
  void OnClickOnSettings();
  void OnSoundClick();
  void OnVibrationClick();

 protected:
  void Start() override;

 private:
  engine::Routine Animate(bool open);
  std::vector<engine::ui::Graphic*> Faded() const;
};

// The coin counter: the saved coins, kept up to date.
class CoinsForm : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> coinsCount;

  void Show();
  void Init();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::EventToken coinsToken_;
};

// The level banner of a case's start.
class StartForm : public engine::Component {
 public:
  engine::Ref<engine::GameObject> levelPanel;
  engine::Ref<engine::ui::Text> levelText;
  float textShowTime = 1;

  void InitInternal();
  void ShowInternal();
};

// The case scene's menu: the end screens shown at a level end, the black fades around level loads, the
// restart button, the settings, the coins and the toast. `Instance` is the first live menu.
class MenuUI : public engine::Component, public IBlackScreenFades {
 public:
  static constexpr float BlackFadeTime = 0.2f;
  static MenuUI* Instance();
  // Shows the menu's toast; nothing without a menu.
  static void ShowToast();

  engine::Ref<SettingsUI> settingsUI;
  engine::Ref<WinUI> winUI;
  engine::Ref<LoseUI> loseUI;
  engine::Ref<engine::GameObject> levelUI;
  engine::Ref<CoinsForm> coinsUI;
  engine::Ref<engine::ui::Image> blackImage;
  engine::Ref<engine::ui::Button> restartButtonRef;
  engine::Ref<game::Toaster> toaster;

  game::Toaster* Toaster() const { return toaster.Get(); }
  void BlackScreenFadeIn(std::function<void()> onEnd) override;
  void BlackScreenFadeOut(std::function<void()> onEnd) override;
  engine::ui::Button* restartButton() override { return restartButtonRef.Get(); }
  void Init();
  void OnLevelEnd(bool playerWon);

 protected:
  void Awake() override;
  void Start() override;

 private:
  using Holder = engine::SceneInstance<MenuUI, engine::InstancePolicy::FirstWins>;
};

}  // namespace game
