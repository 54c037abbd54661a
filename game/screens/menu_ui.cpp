/*
 * Drives the end screens, toast, settings panel, coin counter, level banner and black fades.
 * `MenuUI` and `CoinsForm` subscribe to their events only once the controller reports start-up
 * complete; from then on a level end passes through `MenuUI::OnLevelEnd` to the win or lose
 * screen, whose buttons hand control to the scene's routing. Level, coins and settings flags are
 * kept in the save and read from it when needed. Fades and slides run as coroutines, and their
 * callbacks hold an `engine::Ref` that they test first, because the target may be destroyed before
 * they run.
 */
#include "game/screens/menu_ui.h"

#include "engine/log.h"
#include "game/core/routine_template.h"
#include "game/core/tween_extensions.h"
#include "game/level/base_analytics.h"
#include "game/level/game_c.h"
#include "game/save/save_load_system.h"
#include "platform/haptics/haptics.h"

namespace game {
namespace {

// The accessors share a reference instead of the raw pointer, so a fade that outlasts its graphic
// reads a default colour and drops its writes.
engine::Property<engine::Color> ColorOf(engine::ui::Graphic* graphic) {
  engine::Ref<engine::ui::Graphic> ref(graphic);
  return engine::Property<engine::Color>::Of(
      ref, [ref] { return ref ? ref->color : engine::Color{}; },
      [ref](engine::Color c) {
        if (ref) ref->color = c;
      });
}

void SetAlpha(engine::ui::Graphic* graphic, float alpha) {
  if (graphic) graphic->color.a = alpha;
}

// Subscribes `action` to the controller's start-up notice; it runs only while `owner` lives.
template <class T>
void WhenSceneReady(T* owner, void (T::*action)()) {
  auto* controller = GameC::Instance();
  if (!controller) return;
  engine::Ref<T> self(owner);
  controller->OnInitComplite.Subscribe([self, action] {
    if (self) (self.Get()->*action)();
  });
}

// Null once the save system is gone, which is why `CoinsForm` uses this during teardown and tests
// the result.
SaveLoadData* SavedRecord() {
  auto* system = SaveLoadSystem::Instance();
  return system ? system->Data() : nullptr;
}

// True leads onward and false replays the case; without a routing object in the scene the call
// does nothing.
void SceneRoute(bool win) {
  if (auto* route = FindInScene<ISceneRouting>()) route->RestartLevel(win);
}

}  // namespace

// --- fading screens ---

void CanvasGroupUI::Awake() { canvasGroup = gameObject().GetComponent<engine::ui::CanvasGroup>(); }

// Stops every coroutine on this component, not just an earlier fade, so two fades never write the
// alpha in turn. Without a canvas group `onEnd` runs at once, which lets `Hide` still deactivate
// the object.
void CanvasGroupUI::FadeTo(float alpha, std::function<void()> onEnd) {
  StopAllCoroutines();
  if (!canvasGroup) {
    if (onEnd) onEnd();
    return;
  }
  engine::Ref<engine::ui::CanvasGroup> group = canvasGroup;
  float from = group->alpha;
  RoutineTemplate::LerpRoutine(
      this, fadeTime, from, alpha,
      [group](float value) {
        if (group) group->alpha = value;
      },
      std::move(onEnd));
}

void CanvasGroupUI::Show() {
  gameObject().SetActive(true);
  FadeTo(1, {});
}

void CanvasGroupUI::Hide() {
  // An inactive or disabled screen has no fade to play, so the alpha drops to 0 directly and the
  // active state is left alone.
  if (!isActiveAndEnabled()) {
    StopAllCoroutines();
    if (canvasGroup) canvasGroup->alpha = 0;
    return;
  }
  engine::Ref<CanvasGroupUI> self(this);
  FadeTo(0, [self] {
    if (self) self->gameObject().SetActive(false);
  });
}

void WinUI::Start() {
  if (!nextButton) return;
  engine::Ref<WinUI> self(this);
  nextButton->onClick().AddListener([self] {
    SceneRoute(true);
    if (self) self->Hide();
  });
}

void LoseUI::Start() {
  engine::Ref<LoseUI> self(this);
  if (noThanksButton)
    noThanksButton->onClick().AddListener([self] {
      if (self) self->NoThanks();
    });
  if (tryAgainButton)
    tryAgainButton->onClick().AddListener([self] {
      if (self) self->TryAgain();
    });
}

void LoseUI::OnEnable() {
  engine::Ref<engine::ui::Button> button = noThanksButton;
  // The callback holds the button itself, and the delay is linked to this screen, so the timer is
  // not left standing on its own.
  TweenExtensions::TweenInsertCallback(NoThanksDelay, [button] {
    if (button) button->gameObject().SetActive(true);
  }).SetLink(engine::Ref<LoseUI>(this));
}

// The saved level moves before the route is taken, so a loss on level 4 leads on with 5 saved.
// `WinUI` has no such step because its level has already moved.
void LoseUI::NoThanks() {
  auto& level = SLS::Data().Game.Level;
  level.Value(level.Value() + 1);
  SceneRoute(true);
  Hide();
}

void LoseUI::TryAgain() {
  auto* analytics = PlixAnalytics::Instance();
  // Without a ready ad the player gets a toast and the lose screen stays up, so either button can
  // still be chosen.
  if (!analytics || !analytics->IsRewardedAdReadyToShow()) {
    MenuUI::ShowToast();
    return;
  }
  // The reward callback captures nothing from the screen, so it can run even if the screen has
  // gone by then.
  analytics->ShowRewardedAd(std::string(TryAgainReward), [] { SceneRoute(false); });
}

void LoseUI::Hide() {
  CanvasGroupUI::Hide();
  // Called as soon as the fade has been started, not when it ends.
  if (auto* controller = GameC::Instance()) controller->RestartLevel();
}

// --- toast ---

void Toaster::Start() {
  // Pivot y 0 is the slid-out position and `ShownPivotY` the shown one, so a container already
  // above 0 keeps its scale.
  if (_container && _container->pivot.y <= 0) SetOutOfView(true);
}

void Toaster::SetOutOfView(bool out) {
  if (_container) _container->transform().localScale = out ? engine::Vector3::zero() : engine::Vector3::one();
}

// Stopping the coroutines also cancels the pending hide of an earlier toast, which would otherwise
// cut this one short. The wait runs alongside the slide-in: with the default 2 s and a 0.2 s
// slide, the toast rests in place for about 1.8 s.
void Toaster::Show() {
  StopAllCoroutines();
  SetOutOfView(false);
  Slide(0, ShownPivotY);
  engine::Ref<Toaster> self(this);
  RoutineTemplate::WaitAndDoRoutine(this, _defaultDuration, [self] {
    if (self) self->Hide();
  });
}

void Toaster::Show(const std::string& text) {
  if (_text) _text->text = text;
  Show();
}

void Toaster::Hide() {
  engine::Ref<Toaster> self(this);
  // The scale goes to zero only when the slide ends; doing it earlier would make the slide-out
  // invisible.
  Slide(ShownPivotY, 0, [self] {
    if (self) self->SetOutOfView(true);
  });
}

void Toaster::Slide(float from, float to, std::function<void()> onEnd) {
  engine::Ref<engine::ui::RectTransform> container = _container;
  RoutineTemplate::Settings settings;
  settings.curve = RoutineTemplate::EaseInOutCurve();
  RoutineTemplate::LerpRoutine(
      this, SlideTime, from, to,
      [container](float y) {
        if (container) container->pivot.y = y;
      },
      std::move(onEnd), settings);
}

// --- settings ---

void SettingsUI::Start() {
  const auto& saved = SLS::Data().Settings;
  if (sound) sound->sprite = saved.SoundEnabled.Value() ? soundOn : soundOff;
  if (vibration) vibration->sprite = saved.VibrationEnabled.Value() ? vibrationOn : vibrationOff;
}

void SettingsUI::ShowSettingsButton() {
  if (settings) settings->gameObject().SetActive(true);
}

void SettingsUI::HideSettingsButton() {
  if (settings) settings->gameObject().SetActive(false);
  // An opening animation still under way would write the same alphas as the closing one, so it is
  // stopped first.
  StopAllCoroutines();
  StartCoroutine(Animate(false));
}

void SettingsUI::OnClickOnSettings() {
  settingsOpened = !settingsOpened;
  StopAllCoroutines();
  StartCoroutine(Animate(settingsOpened));
}

void SettingsUI::OnSoundClick() {
  auto& flag = SLS::Data().Settings.SoundEnabled;
  flag.Value(!flag.Value());
  if (sound) sound->sprite = flag.Value() ? soundOn : soundOff;
}

// Besides saving the flag and swapping the icon, this passes the new state to the haptics layer,
// so it applies at once.
void SettingsUI::OnVibrationClick() {
  auto& flag = SLS::Data().Settings.VibrationEnabled;
  flag.Value(!flag.Value());
  if (vibration) vibration->sprite = flag.Value() ? vibrationOn : vibrationOff;
  standin::haptics::Haptics::SetActive(flag.Value());
}

// Entries may be null, which `SetAlpha` accepts. The pointers are raw, so `Animate` asks for a new
// list on each pass instead of keeping one across a frame wait.
std::vector<engine::ui::Graphic*> SettingsUI::Faded() const {
  std::vector<engine::ui::Graphic*> graphics{sound.Get(), vibration.Get(), underlayImage.Get()};
  for (const auto& button : {soundButton, vibrationButton}) {
    if (button) graphics.push_back(button->gameObject().GetComponent<engine::ui::Image>());
  }
  return graphics;
}

// The vibration button is activated before the fade-in and deactivated after the fade-out, so both
// fades can be seen.
engine::Routine SettingsUI::Animate(bool open) {
  engine::Ref<SettingsUI> self(this);
  if (open && vibrationButton) vibrationButton->gameObject().SetActive(true);
  float t = 0;
  while (t < AnimationTime) {
    t += engine::Time::deltaTime();
    if (!self) co_return;
    // The last frame usually overshoots: 0.21 s of 0.2 s would give 1.05, so the share is capped
    // at 1.
    float share = std::min(t / AnimationTime, 1.0f);
    for (auto* graphic : self->Faded()) SetAlpha(graphic, open ? share : 1 - share);
    co_await engine::NextFrame{};
  }
  if (!self) co_return;
  for (auto* graphic : self->Faded()) SetAlpha(graphic, open ? 1 : 0);
  if (!open && self->vibrationButton) self->vibrationButton->gameObject().SetActive(false);
}

// --- coins and level banner ---

void CoinsForm::Start() { WhenSceneReady(this, &CoinsForm::Init); }

void CoinsForm::Init() {
  auto* record = SavedRecord();
  if (!record) return;
  engine::Ref<CoinsForm> self(this);
  auto& coins = record->Game.Coins;
  // `Init` can be called again; dropping the earlier subscription keeps one coin change from
  // refreshing the label twice.
  if (coinsToken_) coins.OnValueChanged.Unsubscribe(coinsToken_);
  coinsToken_ = coins.OnValueChanged.Subscribe([self](int) {
    if (self) self->Show();
  });
  Show();
}

void CoinsForm::OnDestroy() {
  // The record goes with the save system; once it has gone there is nothing to leave.
  if (auto* record = SavedRecord(); record && coinsToken_) record->Game.Coins.OnValueChanged.Unsubscribe(coinsToken_);
}

void CoinsForm::Show() {
  if (coinsCount) coinsCount->text = std::to_string(SLS::Data().Game.Coins.Value());
}

void StartForm::InitInternal() {
  if (levelPanel) levelPanel->SetActive(true);
}

// Fills in the number and times the hiding, but does not activate the panel; `InitInternal` has to
// come first for the banner to be seen.
void StartForm::ShowInternal() {
  if (levelText) levelText->text = std::to_string(SLS::Data().Game.Level.Value());
  engine::Ref<engine::GameObject> panel = levelPanel;
  RoutineTemplate::WaitAndDoRoutine(this, textShowTime, [panel] {
    if (panel) panel->SetActive(false);
  });
}

// --- menu ---

MenuUI* MenuUI::Instance() { return Holder::Get(); }

void MenuUI::ShowToast() {
  auto* menu = Instance();
  if (menu && menu->Toaster()) {
    menu->Toaster()->Show();
  } else {
    engine::Log::Warning("MenuUI: there is no toast to show");
  }
}

void MenuUI::Awake() { Holder::Claim(this); }

void MenuUI::Start() { WhenSceneReady(this, &MenuUI::Init); }

void MenuUI::Init() {
  auto* controller = GameC::Instance();
  if (!controller) return;
  engine::Ref<MenuUI> self(this);
  controller->OnLevelEnd.Subscribe([self](bool won) {
    if (self) self->OnLevelEnd(won);
  });
}

void MenuUI::OnLevelEnd(bool playerWon) {
  if (playerWon) {
    if (winUI) winUI->Show();
  } else if (loseUI) {
    loseUI->Show();
  }
}

// Starts from the image's present colour and changes the alpha alone, handing `onEnd` on to the
// routine.
void MenuUI::BlackScreenFadeIn(std::function<void()> onEnd) {
  RoutineTemplate::ChangeAlpha(this, BlackFadeTime, ColorOf(blackImage.Get()), 1, std::move(onEnd));
}

void MenuUI::BlackScreenFadeOut(std::function<void()> onEnd) {
  RoutineTemplate::ChangeAlpha(this, BlackFadeTime, ColorOf(blackImage.Get()), 0, std::move(onEnd));
}

}  // namespace game
