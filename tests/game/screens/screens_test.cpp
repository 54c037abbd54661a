/*
 * Builds menu screens from a few UI objects, drives them through their methods, button clicks or
 * level events, and checks the widgets and the saved data as time is stepped. References between
 * components are assigned by hand, before the step or call that needs them. Settings and progress
 * live in SLS::Data() and reach the Prefs string "Data" when saved, so a test reads whichever of
 * the two it is about. The plain screen tests run in a bare world with a save system, while the
 * end screen tests first go through game startup with ads and consent.
 */
#include <gtest/gtest.h>

#include "engine/json.h"
#include "engine/prefs.h"
#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "game/level/base_analytics.h"
#include "game/level/game_c.h"
#include "game/save/save_load_system.h"
#include "game/screens/menu_ui.h"
#include "game/screens/studio_ui.h"
#include "platform/haptics/local_haptics.h"
#include "tests/game/game_fixture.h"
#include "tests/support/test_world.h"

namespace {

using game::SLS;

// Members are initialised before the constructor body runs, so the world and the haptics already
// exist when the body uses them.
class ScreensTest : public ::testing::Test {
 protected:
  ScreensTest() {
    standin::haptics::Haptics::Set(haptics);
    t.world().CreateGameObject("Save")->AddComponent<game::SaveLoadSystem>();
    canvas = engine::ui::MakeCanvas(t.world(), "Menu", 0);
  }
  // Haptics::Set is static, so without this call the haptics of one test would stay installed for
  // the next.
  ~ScreensTest() override { standin::haptics::Haptics::Set(nullptr); }

  // The CanvasGroup goes on before the screen, already transparent. No test assigns the screen's
  // canvasGroup, so the screen has to find it on its own object.
  template <class Screen>
  Screen* FadingScreen(const std::string& name) {
    auto* object = engine::ui::MakeRect(*canvas, name);
    object->AddComponent<engine::ui::CanvasGroup>()->alpha = 0;
    return object->AddComponent<Screen>();
  }
  // Reads the stored string rather than SLS::Data(), so a test using this sees only what has
  // really been written to Prefs.
  engine::json::Json Saved() { return engine::json::Parse(engine::Prefs::GetString("Data")).value(); }

  testing_support::TestWorld t;
  std::shared_ptr<standin::haptics::LocalHaptics> haptics = std::make_shared<standin::haptics::LocalHaptics>();
  engine::GameObject* canvas = nullptr;
};

TEST_F(ScreensTest, HidingDuringAFadeInFadesOutFromTheAlphaReached) {
  auto* screen = FadingScreen<game::CanvasGroupUI>("Screen");
  // With a 0.2 s fade, 0.1 s is about half way. The bounds 0.3 and 0.8 leave room for frame length
  // and easing, yet still exclude a fade that has not begun or has already ended.
  screen->fadeTime = 0.2f;
  screen->gameObject().SetActive(false);
  screen->Show();
  EXPECT_TRUE(screen->gameObject().activeSelf());
  t.StepSeconds(0.1);
  float reached = screen->canvasGroup->alpha;
  EXPECT_GT(reached, 0.3f);
  EXPECT_LT(reached, 0.8f);
  screen->Hide();
  // One step after Hide() the alpha must lie between zero and the value reached, which rules out a
  // jump to 1 before fading as well as a cut straight to 0.
  t.Step();
  EXPECT_LT(screen->canvasGroup->alpha, reached);
  EXPECT_GT(screen->canvasGroup->alpha, 0.0f);
  t.StepSeconds(0.25);
  EXPECT_EQ(screen->canvasGroup->alpha, 0);
  EXPECT_FALSE(screen->gameObject().activeSelf());
}

TEST_F(ScreensTest, ASecondToastRestartsTheSlideAndTheStay) {
  auto* object = engine::ui::MakeRect(*canvas, "Toast");
  auto* toaster = object->AddComponent<game::Toaster>();
  toaster->_container = object->GetComponent<engine::ui::RectTransform>();
  toaster->_text = engine::ui::MakeText(*object, "Text", "");
  toaster->_defaultDuration = 1;
  toaster->_container->pivot.y = 0;
  // A lambda, so that visibility is worked out afresh at each check. It takes more than the text's
  // own active flag, as a toast that has slid out of view must count as hidden.
  auto shown = [&] { return engine::ui::IsVisible(toaster->_text->gameObject()); };
  t.Step();
  EXPECT_FALSE(shown()) << "out of view, nothing lists it";
  toaster->Show();
  EXPECT_TRUE(shown());
  t.StepSeconds(0.9);
  EXPECT_EQ(toaster->_container->pivot.y, 2);
  toaster->Show("again");
  EXPECT_EQ(toaster->_text->text, "again");
  EXPECT_EQ(toaster->_container->pivot.y, 0) << "the slide starts again from the bottom";
  // This ends 1.8 s after the first Show(), when a stay of 1 s counted from there would be over.
  // The toast is still fully up, so the second call must have restarted the timer; 0.4 s later,
  // 1.3 s after that call, it is gone.
  t.StepSeconds(0.9);
  EXPECT_EQ(toaster->_container->pivot.y, 2) << "the stay started again";
  EXPECT_TRUE(shown());
  t.StepSeconds(0.4);
  EXPECT_EQ(toaster->_container->pivot.y, 0);
  EXPECT_FALSE(shown());
}

TEST_F(ScreensTest, TheSettingsFlagsAreStoredAndVibrationSetsTheHapticFlag) {
  auto* settings = canvas->AddComponent<game::SettingsUI>();
  settings->soundOn = "on";
  settings->soundOff = "off";
  settings->vibrationOn = "von";
  settings->vibrationOff = "voff";
  settings->sound = engine::ui::MakePanel(*canvas, "Sound")->GetComponent<engine::ui::Image>();
  settings->vibration = engine::ui::MakePanel(*canvas, "Vibration")->GetComponent<engine::ui::Image>();
  // The first step applies the stored flags to the icons. With nothing saved yet both flags start
  // as on, so the first click on either one turns it off.
  t.Step();
  EXPECT_EQ(settings->sound->sprite, "on");
  settings->OnSoundClick();
  settings->OnVibrationClick();
  EXPECT_EQ(settings->sound->sprite, "off");
  EXPECT_EQ(settings->vibration->sprite, "voff");
  EXPECT_FALSE(haptics->IsActive());
  // The clicks change icons and haptics at once, but the save gets 1.5 s to reach Prefs. Each flag
  // is stored as an object with its content under "Value".
  t.StepSeconds(1.5);
  EXPECT_EQ(Saved()["Settings"]["SoundEnabled"]["Value"], false);
  EXPECT_EQ(Saved()["Settings"]["VibrationEnabled"]["Value"], false);
  settings->OnVibrationClick();
  EXPECT_TRUE(haptics->IsActive());
}

TEST_F(ScreensTest, TheSettingsPanelFadesItsIconsInAndOut) {
  auto* settings = canvas->AddComponent<game::SettingsUI>();
  settings->sound = engine::ui::MakePanel(*canvas, "Sound")->GetComponent<engine::ui::Image>();
  settings->vibrationButton = engine::ui::MakeButton(*canvas, "VibrationButton", "Vibration");
  // The panel starts closed, with the button inactive and the icon transparent, so the first click
  // opens it. The button must be active right after that click, or it could not be seen fading in;
  // on closing it is checked only once the fade is over.
  settings->vibrationButton->gameObject().SetActive(false);
  settings->sound->color.a = 0;
  t.Step();
  settings->OnClickOnSettings();
  EXPECT_TRUE(settings->vibrationButton->gameObject().activeSelf());
  t.StepSeconds(0.3);
  EXPECT_EQ(settings->sound->color.a, 1);
  settings->OnClickOnSettings();
  t.StepSeconds(0.3);
  EXPECT_EQ(settings->sound->color.a, 0);
  EXPECT_FALSE(settings->vibrationButton->gameObject().activeSelf());
}

TEST_F(ScreensTest, ProgressBarShowsHalfAsFiftyPercent) {
  auto* bar = canvas->AddComponent<tomvex::ui::ProgressBar>();
  bar->bar = engine::ui::MakePanel(*canvas, "Bar")->GetComponent<engine::ui::Image>();
  bar->text = engine::ui::MakeText(*canvas, "Text", "");
  bar->SetProgress(0.5f);
  EXPECT_EQ(bar->text->text, "50 %");
  EXPECT_EQ(bar->bar->fillAmount, 0.5f);
  // The two-argument call puts the amount and the maximum into {0} and {1} and fills the bar by
  // their quotient, 3 / 4 = 0.75. Both 0.5 and 0.75 are exact in binary, so EXPECT_EQ on floats
  // holds here.
  bar->format = "{0}/{1}";
  bar->SetProgress(3, 4);
  EXPECT_EQ(bar->text->text, "3/4");
  EXPECT_EQ(bar->bar->fillAmount, 0.75f);
}

TEST_F(ScreensTest, StarsShowTheCountAndTheRestAsBackgrounds) {
  auto* stars = canvas->AddComponent<tomvex::ui::StarsUI>();
  for (int i = 0; i < 3; ++i)
    stars->stars.emplace_back(engine::ui::MakePanel(*canvas, "Star")->GetComponent<engine::ui::Image>());
  stars->starIcon = "star";
  stars->starBackgroundIcon = "empty";
  stars->SetCount(2);
  // With a count of 2, indexes 1 and 2 lie on either side of the boundary, so a count that is off
  // by one fails one of the two checks.
  EXPECT_EQ(stars->stars[1]->sprite, "star");
  EXPECT_EQ(stars->stars[2]->sprite, "empty");
}

struct GridCase {
  // Also used as the suffix of the test's name, so it must be unique and consist of letters and
  // digits only.
  std::string name;
  int columns;
  int children;
  engine::Vector2 cell;
  engine::Vector2 spacing;
};

// GoogleTest finds this through the argument's namespace and uses it in failure messages; without
// it the struct would be printed as raw bytes.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridTest : public ScreensTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridTest, CellsAndSpacingFollowTheRectOrAreLeftWhereTheyWouldDivideByZero) {
  const auto& c = GetParam();
  auto* object = engine::ui::MakeRect(*canvas, "Grid");
  object->GetComponent<engine::ui::RectTransform>()->sizeDelta = {400, 200};
  for (int i = 0; i < c.children; ++i) engine::ui::MakeRect(*object, "Cell");
  t.world().BeginBatch();
  auto* grid = object->AddComponent<game::ScalableGridLayoutGroup>();
  grid->constraintCount = c.columns;
  grid->data.spacingPercent = 10;
  t.world().EndBatch();
  t.Step();
  EXPECT_FLOAT_EQ(grid->cellSize.x, c.cell.x);
  EXPECT_FLOAT_EQ(grid->cellSize.y, c.cell.y);
  EXPECT_FLOAT_EQ(grid->spacing.x, c.spacing.x);
}

// The rect is 400 x 200 and spacing is 10 percent of the width, 40. Two columns give (400 - 40) /
// 2 = 180 and one gives 360, but a single column has no gap to share the spacing out over, so
// spacing keeps its initial 0. With 2 children in 4 columns not even one row is full, and with 0
// columns there is nothing to divide by; both keep the initial 100 x 100 cells.
INSTANTIATE_TEST_SUITE_P(Grids, GridTest,
                         ::testing::Values(GridCase{"TwoByTwo", 2, 4, {180, 80}, {40, 40}},
                                           GridCase{"FewerChildrenThanColumns", 4, 2, {100, 100}, {0, 0}},
                                           GridCase{"OneColumnKeepsItsSpacing", 1, 2, {360, 60}, {0, 0}},
                                           GridCase{"NoColumns", 0, 3, {100, 100}, {0, 0}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ScreensTest, TutorialPassIsSavedAtOnce) {
  auto* controllerObject = t.world().CreateGameObject("GameC");
  auto* controller = controllerObject->AddComponent<game::GameC>();
  auto* tutorial = canvas->AddComponent<tomvex::ui::TutorialController>();
  auto* item = engine::ui::MakeRect(*canvas, "Hand")->AddComponent<tomvex::ui::TutorialItem>();
  tutorial->tutorialItems = {item};
  tutorial->currentTutorialNumber = 4;
  t.Step();
  EXPECT_FALSE(item->gameObject().activeSelf());
  // No step lies between the event and the read, so the pass has to be written to Prefs inside the
  // event call itself. The second event must not add another 4 to the list.
  controller->OnLevelEnd.Invoke(true);
  EXPECT_EQ(Saved()["TutorialData"]["Passed"]["Value"], (engine::json::Json::array({4})));
  controller->OnLevelEnd.Invoke(true);
  EXPECT_EQ(SLS::Data().TutorialData.Passed.Value().size(), 1u) << "it passes once";
}

class QAConsoleTest : public ScreensTest {
 protected:
  QAConsoleTest() {
    t.world().RegisterScene(0, "JudgeRoom", [](engine::World&, const engine::Scene&) {});
    // CaseRoot is a marker: finding it in the world proves that the scene with build index 1 was
    // really built.
    t.world().RegisterScene(1, "Case", [](engine::World& w, const engine::Scene&) { w.CreateGameObject("CaseRoot"); });
    console = canvas->AddComponent<game::QAConsole>();
    console->qaPanel = engine::ui::MakeRect(*canvas, "Panel");
    console->levelInputField = engine::ui::MakeInputField(*canvas, "Level", "level");
    // The level starts at 3, which none of the tests type in, so a refused load can be told apart
    // from one that stored its number.
    SLS::Data().Game.Level.Value(3);
  }
  // The typed level doubles as the scene's build index. The two steps give the scene change time
  // to happen before a test looks at the world.
  void Load(const std::string& text) {
    console->levelInputField->text(text);
    console->LoadLevel();
    t.Step(2);
  }
  game::QAConsole* console = nullptr;
};

TEST_F(QAConsoleTest, RefusesANegativeLevelOrOneWithoutASceneAndKeepsTheSavedLevel) {
  Load("-2");
  EXPECT_TRUE(t.log().Contains("QAConsole: level -2 is negative"));
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 3);
  Load("7");
  EXPECT_TRUE(t.log().Contains("no scene with build index 7"));
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 3);
}

TEST_F(QAConsoleTest, LoadsTheTypedLevelsSceneAndTextThatIsNoNumberMeansZero) {
  Load("1");
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 1);
  EXPECT_NE(t.world().Find("CaseRoot"), nullptr);
  EXPECT_FALSE(console->qaPanel->activeSelf());
  // Text that does not parse becomes 0, and scene 0 is registered, so this load is accepted and
  // overwrites the level 1 stored just before.
  Load("first");
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 0);
}

// The menu in a case scene: its end screens and the level they lead to.
class EndScreensTest : public game_test::GameTest {
 protected:
  // Ads and consent are completed before the save system, controller and menu exist, so the tests
  // begin with startup behind them. The screens and buttons are wired up before the closing steps,
  // in which the components first run.
  EndScreensTest() {
    StartGame();
    ads->Complete();
    consentModule->Complete();
    CreateSaveSystem();
    controller = tw.world().CreateGameObject("GameC")->AddComponent<game::GameC>();
    tw.world().CreateGameObject("PlixAnalytics")->AddComponent<game::PlixAnalytics>();
    auto* canvas = engine::ui::MakeCanvas(tw.world(), "Menu", 0);
    menu = canvas->AddComponent<game::MenuUI>();
    // The unnamed pointer parameter only carries the screen type, as a lambda's template argument
    // is awkward to name at the call; the null pointer is never read. Each screen is left
    // inactive, so a test can see it being opened.
    auto make = [canvas]<class S>(S*, const std::string& name) {
      auto* object = engine::ui::MakeRect(*canvas, name);
      object->AddComponent<engine::ui::CanvasGroup>()->alpha = 0;
      auto* screen = object->AddComponent<S>();
      object->SetActive(false);
      return screen;
    };
    menu->winUI = win = make(static_cast<game::WinUI*>(nullptr), "Win");
    menu->loseUI = lose = make(static_cast<game::LoseUI*>(nullptr), "Lose");
    win->nextButton = engine::ui::MakeButton(win->gameObject(), "Next", "Continue");
    lose->noThanksButton = engine::ui::MakeButton(lose->gameObject(), "NoThanks", "No thanks");
    lose->noThanksButton->gameObject().SetActive(false);
    lose->tryAgainButton = engine::ui::MakeButton(lose->gameObject(), "TryAgain", "Try again");
    auto* toast = engine::ui::MakeRect(*canvas, "Toast");
    menu->toaster = toast->AddComponent<game::Toaster>();
    menu->toaster->_container = toast->GetComponent<engine::ui::RectTransform>();
    // Subscribed before the first steps, so a level start raised during setup would also land in
    // the journal and break the exact comparison made after a skip.
    controller->OnLevelStart.Subscribe(
        [this](int level) { starts.push_back("OnLevelStart " + std::to_string(level)); });
    tw.Step(3);
  }
  game::GameC* controller = nullptr;
  game::MenuUI* menu = nullptr;
  game::WinUI* win = nullptr;
  game::LoseUI* lose = nullptr;
  game_test::Journal starts;
};

TEST_F(EndScreensTest, ALevelEndShowsTheWinOrTheLoseScreen) {
  controller->OnLevelEnd.Invoke(true);
  EXPECT_TRUE(win->gameObject().activeSelf());
  EXPECT_FALSE(lose->gameObject().activeSelf());
  controller->OnLevelEnd.Invoke(false);
  EXPECT_TRUE(lose->gameObject().activeSelf());
}

// Level 5 must survive both the win event and the click on the next button. The 0.3 s waits let
// the screen fade in before the click and fade out before it is checked as inactive.
TEST_F(EndScreensTest, ClosingTheWinScreenDoesNotMoveTheLevelAgain) {
  SLS::Data().Game.Level.Value(5);
  controller->OnLevelEnd.Invoke(true);
  tw.StepSeconds(0.3);
  win->nextButton->onClick().Invoke();
  tw.StepSeconds(0.3);
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 5);
  EXPECT_FALSE(win->gameObject().activeSelf());
}

TEST_F(EndScreensTest, TheLoseScreensNoThanksShowsAfterTwoSecondsAndSkipsTheCase) {
  SLS::Data().Game.Level.Value(2);
  controller->OnLevelEnd.Invoke(false);
  // 1.9 s and then 2.1 s bracket the two-second delay. The ASSERT stops the test if the button has
  // not appeared, since the next line clicks it.
  tw.StepSeconds(1.9);
  EXPECT_FALSE(lose->noThanksButton->gameObject().activeSelf());
  tw.StepSeconds(0.2);
  ASSERT_TRUE(lose->noThanksButton->gameObject().activeSelf());
  // The click itself moves the level from 2 to 3 and raises OnLevelStart with the new number; only
  // the closing fade needs time.
  lose->noThanksButton->onClick().Invoke();
  EXPECT_EQ(SLS::Data().Game.Level.Value(), 3);
  EXPECT_EQ(starts, (game_test::Journal{"OnLevelStart 3"}));
  tw.StepSeconds(0.3);
  EXPECT_FALSE(lose->gameObject().activeSelf());
}

TEST_F(EndScreensTest, TryAgainShowsTheRewardedAdOrTheToastWithoutOne) {
  controller->OnLevelEnd.Invoke(false);
  tw.Step();
  lose->tryAgainButton->onClick().Invoke();
  EXPECT_EQ(ads->calls.back(), "ShowRewardedAd TryAgain");
  // With no rewarded ad ready the same button brings up the toast instead. A pivot of 2 is its
  // fully raised position, as in the toast test above.
  ads->rewardedReady = false;
  lose->tryAgainButton->onClick().Invoke();
  tw.StepSeconds(0.3);
  EXPECT_EQ(menu->Toaster()->_container->pivot.y, 2);
}

TEST_F(EndScreensTest, TheBlackScreenFadesInAndOutThenCallsBack) {
  auto* black = engine::ui::MakePanel(menu->gameObject(), "Black", engine::Color{0, 0, 0, 0});
  menu->blackImage = black->GetComponent<engine::ui::Image>();
  bool faded = false;
  menu->BlackScreenFadeIn([&faded] { faded = true; });
  tw.StepSeconds(0.3);
  EXPECT_TRUE(faded);
  EXPECT_EQ(menu->blackImage->color.a, 1);
  // No callback is passed here, and the fade must still run to its end.
  menu->BlackScreenFadeOut({});
  tw.StepSeconds(0.3);
  EXPECT_EQ(menu->blackImage->color.a, 0);
}

}  // namespace
