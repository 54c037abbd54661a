/*
 * Runs the automatic quality adaptation on frames of chosen length and checks the levels it picks,
 * the events it sends and the level it stores. Remote values give the starting level and the frame
 * rate limits, and a consent decision starts the measuring. After a settling time the frame rate
 * is averaged over windows, and a window outside the limits moves the level by one. The component
 * removes its object once the rate is stable, an end of the scale is reached or the level swings
 * back and forth. Windows are counted by their log lines, so the tests depend on that text.
 */
#include "sdk/device/adaptive_quality_settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/device.h"
#include "tests/sdk/device/device_fixture.h"
#include "tests/support/comma_locale.h"

namespace plix_test {
namespace {

using engine::QualitySettings;
using Texts = std::vector<std::string>;

// Frame lengths that binary fractions hold exactly, so that the averages are exact too.
constexpr double kSlow = 5.0 / 128;   // 25.6 frames per second
constexpr double kFast = 3.0 / 256;   // 85.3 frames per second
constexpr double kSteady = 1.0 / 40;  // 40 frames per second, inside the default limits

class QualityTest : public DeviceTest {
 protected:
  // Remote values that a test may replace before Start, which is when the component takes them up.
  // Level 3 is High.
  QualityTest() {
    remote->initCompleted = true;
    remote->ints["initialQualityLevel"] = 3;
    remote->ints["lowerFPSLimit"] = 35;
    remote->ints["upperFPSLimit"] = 55;
  }

  // The step after creation lets the component apply the remote level and subscribe to consent. A
  // decision made before it would be missed.
  void Start() {
    StartHubWithDevices();
    tw.Step();
  }

  void Consent() { consent->ApplyConsent(ConsentChangeReason::UserInitiated, true, false, false); }

  int Windows() { return tw.log().Count("[Plix_Quality_Adjustment] Current Average Framerate is: "); }

  // Steps frames of this length until one more window has been judged.
  void RunWindow(double frameSeconds) {
    int before = Windows();
    // The frame limit keeps a stopped component from hanging the test. It is ample: at the fast
    // length, 4000 frames last about 47 seconds, and the first window ends after 15.
    for (int frame = 0; frame < 4000 && Windows() == before; ++frame) tw.StepWith(frameSeconds);
    // A fatal assertion in a helper leaves only the helper, so the calling test goes on after the
    // failure.
    ASSERT_GT(Windows(), before) << "no window ended";
  }

  // Gives null once the adaptation has removed its object, which the tests use to tell that it
  // stopped.
  plix::device::AdaptiveQualitySettings* Component() {
    auto* object = tw.world().Find("Plix Auto Quality");
    return object ? object->GetComponent<plix::device::AdaptiveQualitySettings>() : nullptr;
  }

  std::vector<Texts> QualityEvents() const { return Sent(GameEventType::OnCustomTrackingEvent); }

  // The event's value under `name`, from its name/value pairs.
  static std::string Value(const Texts& event, const std::string& name) {
    // Index 0 is the event id, so the pairs start at 1, and a name without a value after it is
    // skipped.
    for (std::size_t i = 1; i + 1 < event.size(); i += 2) {
      if (event[i] == name) return event[i + 1];
    }
    return "<absent>";
  }
};

// One adaptation from start to stop. The list of windows must have exactly the length needed: the
// component has to be there before each one and gone after the last.
struct Run {
  const char* name;
  int startLevel;
  std::vector<double> windows;
  std::vector<Texts> events;  // moves: id, From, To; the stop: id, Current_Quality, Reason
  int finalLevel;
  std::optional<int> limits = std::nullopt;  // both limits; none: 35 and 55
  bool undeclaredLimits = false;

  // Makes the test framework print the run's name in failures instead of the raw bytes of the
  // struct.
  friend void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }
};

class QualityRunTest : public QualityTest, public ::testing::WithParamInterface<Run> {};

TEST_P(QualityRunTest, MovesTheLevelUntilItStopsWithItsReason) {
  auto run = GetParam();
  // The remote values have to be changed before Start, as they are read when the component begins.
  remote->ints["initialQualityLevel"] = run.startLevel;
  if (run.limits) remote->ints["lowerFPSLimit"] = remote->ints["upperFPSLimit"] = *run.limits;
  if (run.undeclaredLimits) {
    remote->ints.erase("lowerFPSLimit");
    remote->ints.erase("upperFPSLimit");
  }
  Start();
  ASSERT_EQ(QualitySettings::GetQualityLevel(), run.startLevel);
  Consent();
  for (auto frameSeconds : run.windows) {
    ASSERT_NE(Component(), nullptr) << "stopped too early";
    RunWindow(frameSeconds);
  }
  // The removed object is gone only after a further frame.
  tw.Step();
  EXPECT_EQ(Component(), nullptr) << "the object goes when the adaptation stops";

  std::vector<Texts> seen;
  for (auto& event : QualityEvents()) {
    // The two kinds of event carry different values, so both are cut down to three texts that the
    // table can hold. The averages are left out here.
    if (event[0] == "Quality_Stable") {
      seen.push_back({event[0], Value(event, "Current_Quality"), Value(event, "Reason")});
    } else {
      seen.push_back({event[0], Value(event, "From"), Value(event, "To")});
    }
  }
  EXPECT_EQ(seen, run.events);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), run.finalLevel);
  // The fallback of -1 is no valid level, so a missing entry cannot pass for level 0.
  EXPECT_EQ(tw.prefs().GetInt("QualityLevel", -1), run.finalLevel) << "stored for the next launch";
}

// Three stable iterations take four steady windows from the start, as the first has nothing before
// it to compare with. After a move it takes five.
const char* kStable = "Framerate is stable for 3 iterations";
// Down, up and down again counts as flickering. The third move is still made, so the run ends on
// the lower of the two levels.
const char* kFlickering = "Flickering(switching between two quality settings)";

// Levels run from 0, Very Low, to 5, Ultra. In the second run both limits are 32 and so is the
// frame rate, which shows that the limits are inclusive. At an end of the scale a single window
// pushing further stops the adaptation. With undeclared limits, 40 frames per second counts as too
// fast and the level climbs to Ultra, so the usual 35 and 55 are not used in that case.
INSTANTIATE_TEST_SUITE_P(
    Runs, QualityRunTest,
    ::testing::Values(Run{"stable", 3, {kSteady, kSteady, kSteady, kSteady}, {{"Quality_Stable", "High", kStable}}, 3},
                      Run{"a limit itself counts as inside",
                          3,
                          {1.0 / 32, 1.0 / 32, 1.0 / 32, 1.0 / 32},
                          {{"Quality_Stable", "High", kStable}},
                          3,
                          32},
                      Run{"lowest", 0, {kSlow}, {{"Quality_Stable", "Very Low", "Quality already at lowest"}}, 0},
                      Run{"highest", 5, {kFast}, {{"Quality_Stable", "Ultra", "Quality already at highest"}}, 5},
                      Run{"down to the lowest",
                          1,
                          {kSlow, kSlow},
                          {{"Quality_Decreased", "Low", "Very Low"},
                           {"Quality_Stable", "Very Low", "Quality already at lowest"}},
                          0},
                      Run{"up to the highest",
                          3,
                          {kFast, kFast, kFast},
                          {{"Quality_Increased", "High", "Very High"},
                           {"Quality_Increased", "Very High", "Ultra"},
                           {"Quality_Stable", "Ultra", "Quality already at highest"}},
                          5},
                      Run{"a move needs one more stable window",
                          3,
                          {kSlow, kSteady, kSteady, kSteady, kSteady, kSteady},
                          {{"Quality_Decreased", "High", "Medium"}, {"Quality_Stable", "Medium", kStable}},
                          2},
                      Run{"flickering",
                          3,
                          {kSlow, kFast, kSlow},
                          {{"Quality_Decreased", "High", "Medium"},
                           {"Quality_Increased", "Medium", "High"},
                           {"Quality_Decreased", "High", "Medium"},
                           {"Quality_Stable", "Medium", kFlickering}},
                          2},
                      Run{"undeclared limits",
                          3,
                          {kSteady, kSteady, kSteady},
                          {{"Quality_Increased", "High", "Very High"},
                           {"Quality_Increased", "Very High", "Ultra"},
                           {"Quality_Stable", "Ultra", "Quality already at highest"}},
                          5,
                          std::nullopt,
                          true}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (auto& ch : name) {
        // Test names may hold only letters, digits and underscores. The cast is needed because
        // isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST_F(QualityTest, SendsItsAveragesAsInvariantTextWhateverTheDeviceLocale) {
  // While this object lives, numbers formatted by the locale would read 25,6 instead of 25.6.
  testing_support::CommaDecimalLocale comma;
  // From Low, one slow window gives a decrease and the next a stop at the lowest level, so both
  // event forms are seen.
  remote->ints["initialQualityLevel"] = 1;
  Start();
  Consent();
  RunWindow(kSlow);
  RunWindow(kSlow);
  EXPECT_EQ(QualityEvents(),
            (std::vector<Texts>{
                {"Quality_Decreased", "Average_FPS_Before_Adjustment", "25.6", "From", "Low", "To", "Very Low"},
                {"Quality_Stable", "First_Average_FPS", "25.6", "Current_Average_FPS", "25.6", "Current_Quality",
                 "Very Low", "Reason", "Quality already at lowest"}}));
  EXPECT_TRUE(tw.log().Has("[Plix_Quality_Adjustment] firstAverageFps:25.6"));
  EXPECT_TRUE(tw.log().Has("[Plix_Quality_Adjustment] Reducing Quality Level, now Very Low"));
  EXPECT_TRUE(tw.log().Has(
      "[Plix_Quality_Adjustment] Quality already at lowest, can't decrease further, removing automatic adaptation."));
}

TEST_F(QualityTest, TheStoredLevelWinsOverTheRemoteInitialLevelAndBothAreClamped) {
  struct Case {
    std::optional<int> stored;
    int remoteInitial;
    int level;
  };
  Start();
  // A stored 0 beats a remote 5, so zero counts as stored. Values outside 0 to 5 go to the nearer
  // end, whichever source they come from.
  for (auto c : {Case{std::nullopt, 4, 4}, Case{std::nullopt, 99, 5}, Case{std::nullopt, -2, 0}, Case{1, 4, 1},
                 Case{0, 5, 0}, Case{99, 0, 5}, Case{-3, 4, 0}}) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored.value_or(-100) << ", remote " << c.remoteInitial);
    // A new launch's object; the last one stores its level as it goes.
    tw.world().Destroy(tw.world().Find("Plix Auto Quality"));
    tw.Step();
    // The key is deleted only after the step, because the object going away writes its level and
    // would otherwise leave a stored value for the next case.
    tw.prefs().DeleteKey("QualityLevel");
    if (c.stored) tw.prefs().SetInt("QualityLevel", *c.stored);
    remote->ints["initialQualityLevel"] = c.remoteInitial;
    // No case expects 3, so a level that was never applied cannot pass.
    QualitySettings::SetQualityLevel(3);
    plix::device::PlixAutoQualityInitializer::Init();
    tw.Step(2);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
  }
}

TEST_F(QualityTest, WaitsForTheRemoteValuesBeforeSettingTheLevelAndTheLimits) {
  remote->initCompleted = false;
  // The three remote values differ from the current level 3 and the default limits, so taking them
  // too early would be noticed.
  remote->ints["initialQualityLevel"] = 1;
  remote->ints["lowerFPSLimit"] = 20;
  remote->ints["upperFPSLimit"] = 90;
  Start();
  tw.Step(10);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
  EXPECT_EQ(Component()->LowerFPSThreshold(), 35);
  remote->initCompleted = true;
  tw.Step(2);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  EXPECT_EQ(Component()->LowerFPSThreshold(), 20);
  EXPECT_EQ(Component()->UpperFPSThreshold(), 90);
}

TEST_F(QualityTest, FramesThatTakeNoGameTimeAreLeftOutOfTheAverage) {
  Start();
  Consent();
  // 200 frames of 1/32 s are 6.25 s, which is past the 5 s of settling and inside the first
  // window.
  tw.StepWith(1.0 / 32, 200);
  tw.world().SetTimeScale(0);
  // Twenty frames pass while game time stands still. If they were counted, the average would move
  // away from 32.
  tw.StepWith(1.0 / 32, 20);
  EXPECT_EQ(Component()->CurrentAverageFps(), 32);
  tw.world().SetTimeScale(1);
  RunWindow(1.0 / 32);
  ASSERT_EQ(QualityEvents().size(), 1u);
  EXPECT_EQ(QualityEvents()[0],
            (Texts{"Quality_Decreased", "Average_FPS_Before_Adjustment", "32", "From", "High", "To", "Medium"}));
}

TEST_F(QualityTest, OneMeasuringLoopHoweverManyConsentDecisionsCome) {
  Start();
  Consent();
  // Forty frames make one second, so the later decisions come while the first loop is still
  // settling.
  tw.StepWith(kSteady, 40);
  Consent();
  Consent();
  // This reaches 15 s after the first decision, 5 to settle and 10 to measure. A loop begun by the
  // later decisions would end its window at 16 s and add to the count taken at 25 s.
  tw.StepSeconds(5 + 10 - 1);
  EXPECT_EQ(Windows(), 1) << "the first window ends 15 s after the first decision";
  tw.StepSeconds(10);
  EXPECT_EQ(Windows(), 2);
}

TEST_F(QualityTest, ADecisionBeforeTheComponentListensStartsNoAdjustment) {
  // No frame has run yet, so the component has not subscribed. The 40 s that follow would
  // otherwise be enough for three windows.
  CreateHubWithDevices();
  Consent();
  tw.StepSeconds(40);
  EXPECT_EQ(Windows(), 0);
  EXPECT_TRUE(QualityEvents().empty());
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
}

TEST_F(QualityTest, TheHubCreatesItOnItsOwnObjectKeptAcrossScenes) {
  CreateHubWithDevices();
  auto* object = tw.world().Find("Plix Auto Quality");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->components().size(), 1u);
  EXPECT_NE(Component(), nullptr);
  EXPECT_EQ(object->sceneHandle(), -1);
}

TEST_F(QualityTest, StoresTheLevelWhenTheApplicationQuits) {
  remote->ints["initialQualityLevel"] = 4;
  Start();
  tw.world().Quit();
  EXPECT_EQ(tw.prefs().GetInt("QualityLevel", -1), 4);
  // The consent module outlives the component, so a handler left behind would call into a
  // destroyed object.
  EXPECT_FALSE(consent->applied.HasSubscribers()) << "no handler is left on the consent module";
}

}  // namespace
}  // namespace plix_test
