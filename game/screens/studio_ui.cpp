/*
 * Holds a proportional grid layout, a console for jumping to a level, star and progress displays,
 * and looping tutorial hints. The console checks a typed build index, stores it as the saved level
 * and swaps the additive scene. Each tutorial item activates its object in `Play` and then runs a
 * coroutine built from the shared `Over` and `Wait` helpers. Those loops copy references and
 * timings before suspending, and test their own reference before touching members again.
 * `TutorialController` listens to the level events and records a passed tutorial in the save.
 */
#include "game/screens/studio_ui.h"

#include <cmath>

#include "engine/invariant.h"
#include "engine/log.h"
#include "game/core/routine_template.h"
#include "game/save/save_load_system.h"
#include "game/screens/text_typing_system.h"

namespace game {

// Splits the width into cells and gaps. With width 100, 4 columns and 10 percent spacing, `s` is
// 2.5, a cell is 22.5 wide and each of the 3 gaps is 3.33, which adds up to 100 again. Without
// columns or a full row the old sizes stay.
void ScalableGridLayoutGroup::Refresh() {
  auto* rect = gameObject().GetComponent<engine::ui::RectTransform>();
  if (!rect) return;
  float w = rect->size().x;
  float h = rect->size().y;
  float p = data.SpacingPercent();
  int c = constraintCount;
  int r = c > 0 ? static_cast<int>(transform().childCount()) / c : 0;
  if (c <= 0 || r <= 0) return;
  float s = w * p / 100 / static_cast<float>(c);
  cellSize = {(w - s * static_cast<float>(c)) / static_cast<float>(c),
              (h - s * static_cast<float>(r)) / static_cast<float>(r)};
  // A single column has no gaps, and the divisor below would be 100 - 100 = 0.
  if (c == 1) return;
  float between = w * p / (100 * static_cast<float>(c) - 100);
  spacing = {between, between};
}

void QAConsole::Awake() {
  engine::Ref<QAConsole> self(this);
  if (loadLevelButton)
    loadLevelButton->onClick().AddListener([self] {
      if (self) self->LoadLevel();
    });
  if (showQAConsoleButton)
    showQAConsoleButton->onClick().AddListener([self] {
      if (self) self->OpenConsole();
    });
}

void QAConsole::OpenConsole() {
  isOpen = !isOpen;
  if (qaPanel) qaPanel->SetActive(isOpen);
}

void QAConsole::LoadLevel() {
  std::string typed = levelInputField ? levelInputField->text() : std::string{};
  // Text that does not parse counts as level 0, which then goes through the same range checks as a
  // typed number.
  int level = engine::invariant::ParseInt(typed).value_or(0);
  auto& world = this->world();
  if (level < 0) {
    engine::Log::Warning("QAConsole: level " + std::to_string(level) + " is negative; the saved level stays");
    return;
  }
  if (level >= world.sceneCountInBuildSettings()) {
    engine::Log::Warning("QAConsole: there is no scene with build index " + std::to_string(level) +
                         "; the saved level stays");
    return;
  }
  if (qaPanel) qaPanel->SetActive(false);
  isOpen = false;
  auto loaded = world.LoadedScenes();
  // The first loaded scene stays; the second, if there is one, makes way for the level loaded
  // additively below.
  if (loaded.size() > 1) (void)world.UnloadSceneAsync(loaded[1].buildIndex);
  auto& saved = SLS::Data().Game.Level;
  saved.Value(level);
  saved.Value(level);
  (void)world.LoadSceneAsync(level, engine::LoadSceneMode::Additive);
}

}  // namespace game

namespace tomvex::ui {

// Inserted text is not scanned again, so a `{1}` inside `first` stays as it is. Skipping 2 here
// plus the loop's own step passes the three characters of a placeholder; other braces are copied
// unchanged.
std::string FormatWith(const std::string& format, const std::string& first, const std::string& second) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 3, "{0}") == 0) {
      out += first;
      i += 2;
    } else if (format.compare(i, 3, "{1}") == 0) {
      out += second;
      i += 2;
    } else {
      out += format[i];
    }
  }
  return out;
}

// With a count of 2, stars 0 and 1 are lit. A count above the number of stars lights them all, and
// zero or less lights none.
void StarsUI::SetCount(int count) {
  for (std::size_t i = 0; i < stars.size(); ++i) {
    if (stars[i]) stars[i]->sprite = static_cast<int>(i) < count ? starIcon : starBackgroundIcon;
  }
}

// Takes a share, not a percentage: 0.25 fills a quarter of the bar and puts 25 in the text.
void ProgressBar::SetProgress(float progress) {
  if (bar) bar->fillAmount = progress;
  if (text) text->text = FormatWith(format, engine::invariant::ToString(progress * 100));
}

void ProgressBar::SetProgress(int current, int count) {
  // The casts keep 3 of 4 at 0.75 instead of an integer 0, and a zero count gives an empty bar
  // instead of a division by zero.
  if (bar) bar->fillAmount = count != 0 ? static_cast<float>(current) / static_cast<float>(count) : 0;
  if (text) text->text = FormatWith(format, std::to_string(current), std::to_string(count));
}

void TutorialItem::Play() { gameObject().SetActive(true); }

namespace {

engine::Routine Wait(float seconds) { co_await engine::WaitForSeconds{seconds}; }

// Runs `step` over `time` seconds with the eased share of the time passed (0 to 1).
engine::Routine Over(float time, std::function<void(float)> step) {
  auto curve = game::RoutineTemplate::EaseInOutCurve();
  float t = 0;
  while (t < time) {
    step(curve.Evaluate(t / time));
    co_await engine::NextFrame{};
    t += static_cast<float>(engine::Time::deltaTime());
  }
  // The loop stops short of the full share, so the end state is set here. A time of zero or less
  // comes straight to this step without waiting a frame.
  step(1);
}

void SetScale(const engine::Ref<engine::GameObject>& object, float scale) {
  if (object) object->transform().localScale = engine::Vector3{scale, scale, scale};
}

void SetPivotX(engine::ui::Graphic* graphic, float x) {
  if (!graphic) return;
  if (auto* rect = graphic->gameObject().GetComponent<engine::ui::RectTransform>()) rect->pivot = {x, 0.5f};
}

}  // namespace

void Tutorial_TapToPlay::Play() {
  TutorialItem::Play();
  if (circle) circle->color = engine::Color{1, 1, 1, 0};
  StartCoroutine(Loop());
}

engine::Routine Tutorial_TapToPlay::Loop() {
  engine::Ref<Tutorial_TapToPlay> self(this);
  while (self) {
    float move = self->moveTime;
    auto hand = self->hand;
    auto circle = self->circle;
    // The circle fades in as the hand goes down, and out as it comes back up.
    auto fade = [](engine::Ref<engine::ui::Image> circle, float move) -> engine::Routine {
      for (bool in : {true, false}) {
        co_await Wait(0.65f * move);
        co_await Over(0.35f * move, [circle, in](float x) {
          if (circle) circle->color.a = in ? x : 1 - x;
        });
      }
    };
    // Started alongside the hand, not awaited. Each fade waits 0.65 of a move and lasts 0.35, so
    // with a move of 1 s the circle appears from about 0.65 to 1 s and vanishes from 1.65 to 2 s.
    self->StartCoroutine(fade(circle, move));
    co_await Over(move, [hand](float x) { SetScale(hand, 1 - 0.1f * x); });
    co_await Over(move, [hand](float x) { SetScale(hand, 0.9f + 0.1f * x); });
    if (!self) co_return;
    co_await Wait(self->interval);
  }
}

void Tutorial_Swipe::Play() {
  TutorialItem::Play();
  StartCoroutine(Loop());
}

// The first half slides the pivot from 0 to 0.5 while fading in, the second on to 1 while fading
// out. The hand is therefore transparent when the next pass puts it back at 0.
engine::Routine Tutorial_Swipe::Loop() {
  engine::Ref<Tutorial_Swipe> self(this);
  while (self) {
    auto hand = self->hand;
    float half = 0.5f * self->moveTime;
    co_await Over(half, [hand](float x) {
      SetPivotX(hand.Get(), 0.5f * x);
      if (hand) hand->color.a = x;
    });
    co_await Over(half, [hand](float x) {
      SetPivotX(hand.Get(), 0.5f + 0.5f * x);
      if (hand) hand->color.a = 1 - x;
    });
  }
}

void Tutorial_HoldToMove::Play() {
  TutorialItem::Play();
  StartCoroutine(Loop());
}

engine::Routine Tutorial_HoldToMove::Loop() {
  engine::Ref<Tutorial_HoldToMove> self(this);
  while (self) {
    auto hand = self->hand;
    engine::Ref<engine::GameObject> handObject = hand ? &hand->gameObject() : nullptr;
    float move = self->moveTime;
    float press = self->pressTime;
    // Pressing shrinks the hand to 0.8 and the matching step after the moves restores it to 1, so
    // each pass starts at full size.
    co_await Over(press, [handObject](float x) { SetScale(handObject, 1 - 0.2f * x); });
    co_await Over(0.5f * move, [hand](float x) { SetPivotX(hand.Get(), 0.5f * x); });
    co_await Over(move, [hand](float x) { SetPivotX(hand.Get(), x); });
    co_await Over(0.5f * move, [hand](float x) { SetPivotX(hand.Get(), 1 - 0.5f * x); });
    co_await Over(press, [handObject](float x) { SetScale(handObject, 0.8f + 0.2f * x); });
    if (!self) co_return;
    co_await Wait(self->interval);
  }
}

void Tutorial_TypeText::Play() {
  TutorialItem::Play();
  if (!text) return;
  auto full = text->text;
  text->text.clear();
  StartCoroutine(Type(std::move(full)));
}

// In `FullTime` mode `time` covers the whole text, so 2 s over 10 characters gives 0.2 s each;
// otherwise it is the wait per character. Counting and appending both go by whole UTF-8
// characters, so a multi-byte one is never shown half written.
engine::Routine Tutorial_TypeText::Type(std::string full) {
  engine::Ref<Tutorial_TypeText> self(this);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < full.size(); ++characters) i += game::Utf8CharacterLength(full, i);
  float step = timeType == TimeType::FullTime && characters > 0 ? time / static_cast<float>(characters) : time;
  std::size_t at = 0;
  while (at < full.size()) {
    co_await Wait(step);
    if (!self || !self->text) co_return;
    auto length = game::Utf8CharacterLength(full, at);
    self->text->text.append(full, at, length);
    at += length;
  }
}

void TutorialController::Start() {
  for (const auto& item : tutorialItems) {
    if (item) item->gameObject().SetActive(false);
  }
  auto* controller = game::GameC::Instance();
  if (!controller) return;
  // Kept so that the tokens go back to the controller that issued them.
  controller_ = controller;
  engine::Ref<TutorialController> self(this);
  startToken_ = controller->OnLevelStart.Subscribe([self](int level) {
    if (self) self->ShowTutorial(level);
  });
  endToken_ = controller->OnLevelEnd.Subscribe([self](bool win) {
    if (self) self->Pass(win);
  });
}

void TutorialController::ShowTutorial(int) {
  if (controller_) controller_->OnLevelStart.Unsubscribe(startToken_);
}

// Leaves the event at the first level end, won or lost, so one subscription records the tutorial
// once. The list is changed in place through a reference, and the explicit save follows that
// change.
void TutorialController::Pass(bool) {
  if (controller_) controller_->OnLevelEnd.Unsubscribe(endToken_);
  auto& passed = game::SLS::Data().TutorialData.Passed.Value();
  passed.push_back(currentTutorialNumber);
  game::SLS::Save();
}

}  // namespace tomvex::ui
