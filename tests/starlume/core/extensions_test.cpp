/*
 * Exercises the Extensions helpers, the kept-object component and the console redirector,
 * comparing return values, log lines and object lists with exact expectations. Table-driven suites
 * cover the helpers whose result depends on their input, and the plain tests build small object
 * trees or write console lines. The fixture's tw supplies the log and the world, and the tests
 * move time on by stepping it. The timeout cases also need a dispatcher, because each wait between
 * two checks passes through the main thread's queue.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/world.h"
#include "starlume_sdk/core/extensions.h"
#include "starlume_sdk/core/keep_across_scenes.h"
#include "starlume_sdk/core/system_console_redirector.h"
#include "tests/starlume/core/starlume_fixture.h"

namespace starlume_test {
namespace {

using starlume::core::Extensions;

struct BalanceCase {
  std::string name;
  // nullopt is the null input and is kept apart from the empty string, though both must give "0".
  std::optional<std::string> balance;
  std::string expected;
};

void PrintTo(const BalanceCase& c, std::ostream* out) { *out << c.name; }

class ZeroIfEmptyOrNullTest : public ::testing::TestWithParam<BalanceCase> {};

// A balance above zero comes back as the text that went in, so "12.5" and "0.0001" are neither
// rounded nor reformatted. Text that is not a number ("many") and negative numbers ("-3") collapse
// to "0" just as a missing balance does.
TEST_P(ZeroIfEmptyOrNullTest, KeepsOnlyABalanceAboveZero) {
  EXPECT_EQ(Extensions::ZeroIfEmptyOrNull(GetParam().balance), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZeroIfEmptyOrNullTest,
                         ::testing::Values(BalanceCase{"Missing", std::nullopt, "0"}, BalanceCase{"Empty", "", "0"},
                                           BalanceCase{"Zero", "0", "0"}, BalanceCase{"Negative", "-3", "0"},
                                           BalanceCase{"Letters", "many", "0"}, BalanceCase{"Fraction", "12.5", "12.5"},
                                           BalanceCase{"Whole", "1250", "1250"},
                                           BalanceCase{"Tiny", "0.0001", "0.0001"}),
                         [](const auto& info) { return info.param.name; });

struct TryAddCase {
  std::string name;
  std::string key;
  int value;
  bool added;
  // The value held under the key after the call. In ExistingKey 9 is offered for "level", which
  // already holds 1, so 1 must remain.
  int stored;
};

void PrintTo(const TryAddCase& c, std::ostream* out) { *out << c.name; }

class TryAddTest : public StarlumeTest, public ::testing::WithParamInterface<TryAddCase> {};

TEST_P(TryAddTest, AddsANewKeyAndKeepsTheFirstValueOfAnExistingOne) {
  const auto& c = GetParam();
  std::map<std::string, int> dictionary{{"level", 1}};
  EXPECT_EQ(Extensions::TryAdd(dictionary, c.key, c.value), c.added);
  EXPECT_EQ(dictionary.at(c.key), c.stored);
  // The warning quotes the value that was offered, not the one in the map: for "level" it says 9
  // although the map holds 1.
  auto warning = "[StarlumeSDK]|[Extensions] key:" + c.key +
                 " already exist with the value:" + std::to_string(c.value) + ", not adding";
  EXPECT_EQ(tw.log().Count(warning), c.added ? 0 : 1);
  EXPECT_EQ(dictionary.size(), c.added ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TryAddTest,
                         ::testing::Values(TryAddCase{"NewKey", "score", 7, true, 7},
                                           TryAddCase{"ExistingKey", "level", 9, false, 1}),
                         [](const auto& info) { return info.param.name; });

// The same refused pair is added twice and must give two lines, so repeated warnings are not
// merged into one.
TEST_F(StarlumeTest, TryAddWarnsOncePerCall) {
  std::map<std::string, std::string> dictionary{{"level", "1"}};
  Extensions::TryAdd(dictionary, std::string("level"), std::string("2"));
  Extensions::TryAdd(dictionary, std::string("level"), std::string("2"));
  EXPECT_EQ(tw.log().Count("key:level already exist with the value:2, not adding"), 2);
}

struct TimeOutCase {
  std::string name;
  // When the condition comes true, in seconds; none: never.
  std::optional<double> trueAfter;
  // How often the condition is expected to be evaluated. Two attempts allow up to three checks:
  // one at the start and one after each wait.
  int checks;
  // When the action runs, at the earliest and the latest.
  double earliest;
  double latest;
};

void PrintTo(const TimeOutCase& c, std::ostream* out) { *out << c.name; }

class StartTimeOutTest : public StarlumeTest, public ::testing::WithParamInterface<TimeOutCase> {};

// Two attempts a second apart, as the wallet's answer is waited for.
TEST_P(StartTimeOutTest, ChecksAtTheStartAndAfterEachWaitThenRunsTheActionOnce) {
  const auto& c = GetParam();
  // Without a dispatcher nothing would take in the waits, and the checks after the first would not
  // come.
  AddDispatcher();
  int checks = 0;
  int actions = 0;
  double actionAt = -1;
  auto now = [this] { return tw.world().time().unscaledTime; };
  // Two attempts of 1000 ms. With trueAfter 0.5 the check at 0 s fails and the one at about 1 s
  // succeeds, giving two checks and an action near 1.0. When the condition never holds, the third
  // check at about 2 s fails too and the action runs all the same.
  Extensions::StartTimeOut(
      2, 1000,
      [&] {
        ++checks;
        return c.trueAfter && now() >= *c.trueAfter;
      },
      [&] {
        ++actions;
        actionAt = now();
      });
  // Three seconds outlast both waits, so a surplus check or a second run of the action would show
  // in the counts.
  tw.StepSeconds(3);
  EXPECT_EQ(checks, c.checks);
  EXPECT_EQ(actions, 1);
  // Each wait is handed to the main thread, which takes it in at the end of a frame.
  EXPECT_GE(actionAt, c.earliest);
  EXPECT_LE(actionAt, c.latest);
  EXPECT_EQ(MainThreadDispatcher::Arrived(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartTimeOutTest,
                         ::testing::Values(TimeOutCase{"TrueAtOnceRunsWithoutWaiting", 0.0, 1, 0, 0},
                                           TimeOutCase{"TrueAfterHalfASecond", 0.5, 2, 1.0, 1.05},
                                           TimeOutCase{"NeverTrue", std::nullopt, 3, 2.0, 2.05}),
                         [](const auto& info) { return info.param.name; });

TEST_F(StarlumeTest, SceneObjectsAreFoundInTheActiveSceneThenInTheKeptObjectsDepthFirst) {
  struct Marker : engine::Component {
    explicit Marker(std::string tag) : tag(std::move(tag)) {}
    std::string tag;
  };
  auto& world = tw.world();
  auto* kept = world.CreateGameObject("Kept");
  kept->AddComponent<Marker>("kept");
  // The kept object is created before all the others yet must be listed last, which shows that the
  // active scene is searched first.
  world.DontDestroyOnLoad(kept);
  auto* root = world.CreateGameObject("Root");
  root->AddComponent<Marker>("root");
  auto* child = world.CreateGameObject("Child", root);
  child->AddComponent<Marker>("child");
  world.CreateGameObject("Grandchild", child)->AddComponent<Marker>("grandchild");
  auto* hidden = world.CreateGameObject("Hidden", root);
  hidden->AddComponent<Marker>("hidden");
  // An inactive object must still be found, so the search may not skip hidden branches.
  hidden->SetActive(false);
  world.CreateGameObject("Other")->AddComponent<Marker>("other");

  auto tags = [](const std::vector<Marker*>& found) {
    std::vector<std::string> out;
    for (auto* marker : found) out.push_back(marker->tag);
    return out;
  };
  // Depth first means that "grandchild" comes before "hidden", although "hidden" is a direct child
  // of the root.
  EXPECT_EQ(tags(Extensions::GetAllSceneObjectsOfType<Marker>()),
            (std::vector<std::string>{"root", "child", "grandchild", "hidden", "other", "kept"}));
  // Given a transform, the search covers what lies below it and leaves out the start object, so
  // "root" is absent.
  EXPECT_EQ(tags(Extensions::GetAllSceneObjectsOfType<Marker>(root->transform())),
            (std::vector<std::string>{"child", "grandchild", "hidden"}));
  EXPECT_EQ(Extensions::GetKeptAcrossScenesObjects(), std::vector<engine::GameObject*>{kept});
}

TEST_F(StarlumeTest, TheFirstKeptObjectStaysAndLaterOnesRemoveThemselves) {
  auto& world = tw.world();
  world.BeginBatch();
  auto* first = world.CreateGameObject("First");
  first->AddComponent<starlume::core::KeepAcrossScenes>();
  auto* second = world.CreateGameObject("Second");
  second->AddComponent<starlume::core::KeepAcrossScenes>();
  world.EndBatch();
  // The raw pointer must not be followed once the object is destroyed; the Ref can still be asked
  // whether it is alive.
  engine::Ref<engine::GameObject> secondRef(second);
  // The first object is already the instance and already in the kept scene before any frame has
  // run. The second one's removal is checked after a step.
  EXPECT_EQ(starlume::core::KeepAcrossScenes::Instance(), first->GetComponent<starlume::core::KeepAcrossScenes>());
  EXPECT_EQ(first->sceneHandle(), engine::World::KeptSceneHandle());
  tw.Step();
  EXPECT_FALSE(secondRef.IsAlive());
  EXPECT_EQ(Extensions::GetKeptAcrossScenesObjects(), std::vector<engine::GameObject*>{first});
}

TEST_F(StarlumeTest, TheConsoleRedirectorLogsEachConsoleLine) {
  starlume::core::SystemConsoleRedirector::Redirect();
  engine::Console::WriteLine("Open Transport Request Success");
  // Taking the writer away ends the redirection, so the next line must not reach the log.
  engine::Console::SetOut(nullptr);
  engine::Console::WriteLine("not redirected");
  EXPECT_TRUE(tw.log().Has("[CONSOLE] Open Transport Request Success"));
  EXPECT_FALSE(tw.log().Contains("not redirected"));
}

}  // namespace
}  // namespace starlume_test
