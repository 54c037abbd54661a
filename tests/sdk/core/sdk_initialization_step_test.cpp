/*
 * Runs initialization steps, first as small graphs built in memory and then as graphs built from
 * asset descriptions. Running a step walks down to its dependencies, and the step does its own
 * work once they have all reported. A report is queued to the hub's runner and raised in a later
 * frame, so the tests call Run, advance frames with tw.Step or StepUntilInitialized, and then read
 * the log and the IsInitialized state. The fixture creates the hub first because a step cannot
 * report without it. The last tests build graphs from descriptions, check the error text of broken
 * ones and inspect the shipped graph.
 */
#include "sdk/core/sdk_initialization_step.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "engine/resources.h"
#include "sdk/core/initialization_steps.h"
#include "tests/sdk/core/plix_fixture.h"

namespace plix_test {
namespace {

// Step log lines carry the id of the thread that wrote them, so the expected texts have to be put
// together at run time.
std::string Tid() { return std::to_string(CurrentThreadId()); }

// Dependencies are set before the step is returned, so a test can run it straight away. Passing
// the same pointer to two parents makes them share one step instead of each getting a copy.
std::shared_ptr<SDKInitializationStep> Step(std::string name,
                                            std::vector<std::shared_ptr<SDKInitializationStep>> dependencies = {}) {
  auto step = std::make_shared<SDKInitializationStep>(std::move(name));
  step->Dependencies(std::move(dependencies));
  return step;
}

// Reports from a worker thread.
class WorkerStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;
  // Written on the worker and read by the test after the join, so it needs no lock.
  int workerThreadId = 0;

 protected:
  // The join keeps this object alive for as long as the thread uses it, and it makes
  // workerThreadId readable as soon as Run returns. FinalizeStep runs on the worker, so the report
  // has to cross over to the main thread by itself.
  void InternalStep() override {
    std::thread worker([this] {
      workerThreadId = CurrentThreadId();
      FinalizeStep();
    });
    worker.join();
  }
};

class StepTest : public PlixTest {
 protected:
  // The hub has to exist before a step runs; without it a step logs that it cannot report and
  // stays uninitialized.
  void SetUp() override {
    CreateHub();
    tw.Step();
  }
};

TEST_F(StepTest, AStepWithoutDependenciesLogsItsWayAndReportsInALaterFrameThroughTheRunner) {
  auto step = Step("Lonely");
  int heard = 0;
  step->Initialized().Subscribe([&heard] { ++heard; });
  // Drops the lines written during setup, because the whole list of Info lines is compared below.
  tw.log().Clear();
  step->Run();
  auto tid = Tid();
  // The second line speaks of the dependencies, not of the step: with none to wait for, the step
  // goes straight on to its internal step although it is not initialized itself yet.
  std::vector<std::string> expected{
      "[INITIALIZER] Lonely started initialization at " + tid + ".",
      "[INITIALIZER] Lonely already initialized",
      "[INITIALIZER] " + tid + " Lonely internal step",
      "[INITIALIZER] " + tid + " Lonely finalizing step",
  };
  EXPECT_EQ(tw.log().texts(engine::LogLevel::Info), expected);
  // Run has already logged the finalizing step here, but the report is only queued, so the state
  // has not changed.
  EXPECT_FALSE(step->IsInitialized());

  // The report takes two frames: at the end of the first the runner takes what was queued, and in
  // the second it raises the event.
  tw.Step();
  EXPECT_FALSE(step->IsInitialized()) << "the runner takes what was queued at the end of its update";
  tw.Step();
  EXPECT_TRUE(step->IsInitialized());
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(tw.log().texts(engine::LogLevel::Info).back(), "[INITIALIZER] Lonely finalized initialization.");

  // Three frames would be enough for a second report to arrive, so an unchanged count shows that
  // the second Run did nothing.
  step->Run();
  tw.Step(3);
  EXPECT_EQ(tw.log().Count("Lonely started initialization"), 1) << "a step runs once";
  EXPECT_EQ(heard, 1);
}

TEST_F(StepTest, AStepSharedByTwoParentsRunsOnceAndBothHearIt) {
  auto shared = Step("Shared");
  auto left = Step("Left", {shared});
  auto right = Step("Right", {shared});
  auto root = Step("Root", {left, right});
  // The graph is a diamond: Root needs Left and Right, and both need Shared. Both parents ask
  // Shared to run, so the counts of 1 below show that the second request is ignored.
  root->Run();
  StepUntilInitialized(root);

  EXPECT_EQ(tw.log().Count("[INITIALIZER] Shared started initialization"), 1);
  EXPECT_EQ(tw.log().Count("Shared internal step"), 1);
  EXPECT_EQ(tw.log().Count("Shared finalized initialization."), 1);
  auto tid = Tid();
  EXPECT_TRUE(tw.log().Has("[INITIALIZER] " + tid + " Left afterInit"));
  EXPECT_TRUE(tw.log().Has("[INITIALIZER] " + tid + " Right afterInit"));
  // A dependency has to be finalized before its parent begins its own work; both branches are
  // checked because either could be the last to report.
  EXPECT_LT(tw.log().IndexOf("Left finalized"), tw.log().IndexOf("Root internal step"));
  EXPECT_LT(tw.log().IndexOf("Right finalized"), tw.log().IndexOf("Root internal step"));
  EXPECT_EQ(shared->Initialized().Count(), 0u) << "each parent unsubscribed its after-init callback";
}

TEST_F(StepTest, DependenciesThatHaveReportedAreNotRunAgain) {
  auto first = Step("First");
  first->Run();
  StepUntilInitialized(first);
  tw.log().Clear();

  // First is initialized by now, so Later neither starts it nor waits for its event. Waiting would
  // hang, because a step that has run does not raise the event a second time.
  auto later = Step("Later", {first});
  later->Run();
  EXPECT_TRUE(tw.log().Has("[INITIALIZER] Later already initialized"));
  EXPECT_FALSE(tw.log().Contains("First started"));
  StepUntilInitialized(later);
}

TEST_F(StepTest, AParentWaitsForItsSlowestDependency) {
  // A held step reports when Report is called, which lets the test decide which dependency is the
  // slowest.
  auto held = std::make_shared<HeldStep>("Held");
  auto quick = Step("Quick");
  auto parent = Step("Parent", {quick, held});
  parent->Run();
  // Ten frames are far more than the two a report needs, so Parent is still waiting because of
  // Held and not for lack of frames.
  tw.Step(10);
  EXPECT_TRUE(quick->IsInitialized());
  EXPECT_FALSE(parent->IsInitialized());
  EXPECT_FALSE(tw.log().Contains("Parent internal step"));
  held->Report();
  StepUntilInitialized(parent);
}

TEST_F(StepTest, AReportFromAWorkerThreadIsRaisedOnTheMainThread) {
  auto step = std::make_shared<WorkerStep>("Worker");
  int raisedOn = 0;
  // Records the thread on which the listener is called, which can differ from the one that called
  // FinalizeStep.
  step->Initialized().Subscribe([&raisedOn] { raisedOn = CurrentThreadId(); });
  step->Run();
  // Run joined the worker before it returned, so the id is already set.
  EXPECT_NE(step->workerThreadId, CurrentThreadId());
  EXPECT_TRUE(tw.log().Has("[INITIALIZER] " + std::to_string(step->workerThreadId) + " Worker finalizing step"));
  StepUntilInitialized(step);
  EXPECT_EQ(raisedOn, CurrentThreadId());
}

// Uses a bare TestWorld instead of the fixture, so no hub exists when the step tries to report.
TEST(StepWithoutHub, CannotReportAndSaysSo) {
  testing_support::TestWorld tw;
  auto step = Step("Orphan");
  step->Run();
  tw.Step(3);
  EXPECT_FALSE(step->IsInitialized());
  EXPECT_TRUE(tw.log().Has("[INITIALIZER] Orphan cannot report: there is no PlixGameManager."));
}

// Each case breaks one rule, and the full error text is compared because it has to name the step
// at fault. The last case is a cycle through three steps, A to B to C and back to A, and it is
// reported for A, the first one listed.
TEST(StepGraph, RejectsBrokenGraphsWithAReason) {
  struct Case {
    std::vector<StepAsset> steps;
    const char* error;
  };
  auto asset = [](std::string name, std::string kind, std::vector<std::string> deps = {},
                  std::optional<std::string> provider = std::nullopt) {
    return StepAsset{std::move(name), std::move(kind), std::move(deps), std::move(provider)};
  };
  const Case cases[] = {
      {{asset("A", "Teleporter")}, "step A: unknown kind 'Teleporter'"},
      {{asset("", "SDKInitializationStep")}, "a step has no name"},
      {{asset("A", "SDKInitializationStep"), asset("A", "SDKInitializationStep")}, "step A is declared twice"},
      {{asset("A", "SDKInitializationStep", {"B"})}, "step A names the unknown step 'B'"},
      {{asset("A", "SDKInitializationStep", {"B", "B"}), asset("B", "SDKInitializationStep")}, "step A lists B twice"},
      {{asset("A", "SDKInitializationStep", {}, "B"), asset("B", "SDKInitializationStep")},
       "step A: only an AdManagerInitializationStep has a provider step"},
      {{asset("A", "AdManagerInitializationStep", {}, "Z")}, "step A names the unknown step 'Z'"},
      {{asset("A", "SDKInitializationStep", {"B"}), asset("B", "SDKInitializationStep", {"C"}),
        asset("C", "SDKInitializationStep", {"A"})},
       "step A depends on itself"},
  };
  for (const auto& c : cases) {
    auto graph = SDKInitializationStepGraph::Build(c.steps);
    ASSERT_FALSE(graph.ok()) << c.error;
    EXPECT_EQ(graph.error(), c.error);
  }
}

TEST(StepGraph, BuildsEachStepOnceWithItsKindDependenciesAndProvider) {
  // Root and Ads are listed before the steps they name, so names have to be resolved after all
  // steps are known. Max is used as a dependency twice and as a provider once; comparing pointers
  // shows that all three uses share one instance.
  auto graph = SDKInitializationStepGraph::Build({
      {"Root", "SDKInitializationStep", {"Ads", "Max"}, std::nullopt},
      {"Ads", "AdManagerInitializationStep", {"Max"}, "Max"},
      {"Max", "MAXSDKInitializationStep", {}, std::nullopt},
  });
  ASSERT_TRUE(graph.ok()) << graph.error();
  auto max = graph->Step("Max");
  auto ads = std::dynamic_pointer_cast<AdManagerInitializationStep>(graph->Step("Ads"));
  ASSERT_TRUE(ads);
  EXPECT_TRUE(std::dynamic_pointer_cast<MAXSDKInitializationStep>(max));
  EXPECT_EQ(ads->ProviderInitStep(), max);
  EXPECT_EQ(ads->Dependencies(), std::vector<std::shared_ptr<SDKInitializationStep>>{max});
  EXPECT_EQ(graph->Step("Root")->Dependencies()[1], max);
  EXPECT_EQ(graph->Step("Max")->AssetName(), "Max");
}

// Every step reachable from `step` through dependencies.
std::set<std::string> Reachable(const std::shared_ptr<SDKInitializationStep>& step) {
  std::set<std::string> seen;
  // The lambda calls itself through this variable, which is why it is a std::function and is
  // captured by reference.
  std::function<void(const std::shared_ptr<SDKInitializationStep>&)> walk = [&](const auto& s) {
    for (auto& d : s->Dependencies()) {
      if (seen.insert(d->AssetName()).second) walk(d);
    }
  };
  walk(step);
  return seen;
}

TEST(ShippedStepGraph, LetsConsentBeAppliedBeforeTheLoginThatCompletesThePlatformStep) {
  // Starts from an empty cache so that resources loaded by an earlier test are not reused; the
  // same call at the end does this for the tests that follow.
  engine::Resources::ClearCache();
  auto consent = SDKInitializationStepGraph::Find("ConsentInitializationStep");
  auto platformStep = SDKInitializationStepGraph::Find("PlixSDKInitializationStep");
  auto root = SDKInitializationStepGraph::Find("RootInitializationStep");
  ASSERT_TRUE(consent && platformStep && root);
  EXPECT_TRUE(std::dynamic_pointer_cast<ConsentInitializationStep>(consent));
  EXPECT_TRUE(std::dynamic_pointer_cast<PlixSDKInitializationStep>(platformStep));
  // If the platform step were reachable from consent, consent would have to wait until the
  // platform step had reported.
  EXPECT_FALSE(Reachable(consent).count("PlixSDKInitializationStep"));

  auto everything = Reachable(root);
  // A step that cannot be reached from the root would not be started by running the root, so each
  // of these names has to turn up in the walk.
  for (const char* name :
       {"PlixSDKInitializationStep", "ConsentInitializationStep", "MAXSDKInitializationStep",
        "AdManagerInitializationStep", "FirebaseSDKInitializationStep", "FirebaseAnalyticsInitializationStep",
        "FirebaseABTestingInitializationStep", "FacebookSDKInitializationStep", "GameAnalyticsSDKInitializationStep",
        "AdjustSDKInitializationStep"}) {
    EXPECT_TRUE(everything.count(name)) << name;
  }
  auto ads = std::dynamic_pointer_cast<AdManagerInitializationStep>(
      SDKInitializationStepGraph::Find("AdManagerInitializationStep"));
  ASSERT_TRUE(ads);
  EXPECT_EQ(ads->ProviderInitStep(), SDKInitializationStepGraph::Find("MAXSDKInitializationStep"));
  engine::Resources::ClearCache();
}

}  // namespace
}  // namespace plix_test
