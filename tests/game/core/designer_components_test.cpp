/*
 * Tests the splitter component and three components without behaviour in small worlds that are
 * stepped frame by frame. The splitter tests put children under an object, run a frame and look at
 * what is still attached. The last test checks that the other components leave the container, the
 * hierarchy and the log untouched.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/container.h"
#include "game/core/behaviourless_components.h"
#include "game/core/spliter.h"
#include "tests/support/test_world.h"

namespace {

using testing_support::TestWorld;

// Names come in child order, so a comparison with an expected list checks the order as well.
std::vector<std::string> ChildNames(const engine::Transform& transform) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < transform.childCount(); ++i) names.push_back(transform.GetChild(i)->gameObject().name());
  return names;
}

TEST(Spliter, ItsSettingsDefaultToWhiteOnBlackCentredAndNotExtended) {
  TestWorld t;
  auto* spliter = t.world().CreateGameObject("--- Level ---")->AddComponent<game::Spliter>();
  EXPECT_EQ(spliter->TextColor(), (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(spliter->BackgroundColor(), (engine::Color{0, 0, 0, 1}));
  EXPECT_EQ(spliter->TextAlignment(), engine::ui::TextAnchor::MiddleCenter);
  EXPECT_FALSE(spliter->Extend());
  // Written to the fields after the getters were read once, so the getters must return current
  // values and not ones kept from creation.
  spliter->textColor = {1, 0, 0, 1};
  spliter->extend = true;
  EXPECT_EQ(spliter->TextColor(), (engine::Color{1, 0, 0, 1}));
  EXPECT_TRUE(spliter->Extend());
}

TEST(Spliter, EveryFrameItDetachesWhateverWasPutUnderIt) {
  struct Case {
    const char* what;
    int framesBefore;  // frames run before the children are put under it
    bool enabled;
    std::vector<std::string> left;  // its children after one more frame
  };
  const Case cases[] = {
      {"put there before its first frame", 0, true, {}},
      {"put there frames later", 5, true, {}},
      {"while the splitter is disabled", 2, false, {"Judge", "Lawyer"}},
  };
  // Each case gets a world of its own, so neither frames nor objects carry over.
  for (const auto& c : cases) {
    TestWorld t;
    auto* divider = t.world().CreateGameObject("--- Characters ---");
    divider->transform().localPosition = {1, 2, 3};
    // Set before the first step, so the disabled splitter never runs a frame while enabled.
    divider->AddComponent<game::Spliter>()->enabled(c.enabled);
    t.Step(c.framesBefore);
    auto* judge = t.world().CreateGameObject("Judge", divider);
    judge->transform().localPosition = {10, 0, 0};
    auto* gavel = t.world().CreateGameObject("Gavel", judge);
    t.world().CreateGameObject("Lawyer", divider);
    t.Step();
    EXPECT_EQ(ChildNames(divider->transform()), c.left) << c.what;
    // Skipped for the disabled case, where Judge and Lawyer stay children.
    if (c.left.empty()) {
      EXPECT_EQ(judge->transform().parent(), nullptr) << c.what;
      // The divider's {1, 2, 3} plus the local {10, 0, 0} gives {11, 2, 3}: detaching must keep
      // the world position, not the local one.
      EXPECT_EQ(judge->transform().position(), (engine::Vector3{11, 2, 3})) << c.what << ": it stays where it was";
      EXPECT_EQ(gavel->transform().parent(), &judge->transform()) << c.what << ": only its own children go";
    }
  }
}

TEST(Spliter, ANewChildIsDetachedOnTheNextFrameAgain) {
  TestWorld t;
  auto* divider = t.world().CreateGameObject("--- UI ---");
  divider->AddComponent<game::Spliter>();
  for (int frame = 0; frame < 3; ++frame) {
    t.world().CreateGameObject("Panel " + std::to_string(frame), divider);
    // A count of 1, not 2 or 3, shows that the earlier panels are gone before the new one is
    // detached.
    EXPECT_EQ(divider->transform().childCount(), 1u) << frame;
    t.Step();
    EXPECT_EQ(divider->transform().childCount(), 0u) << frame;
  }
  for (auto* object : t.world().AllObjects()) EXPECT_EQ(object->transform().parent(), nullptr) << object->name();
}

TEST(BehaviourlessComponents, SceneObjectsHoldThemAndNothingHappens) {
  TestWorld t;
  auto keep = std::make_shared<int>(7);
  t.container().BindInstance(keep);
  auto* holder = t.world().CreateGameObject("Installers");
  holder->AddComponent<game::LevelBuilder>();
  holder->AddComponent<game::CodeTesting>();
  auto* installer = holder->AddComponent<game::CoreInstaller>();
  t.container().Install(*installer);
  t.Step(3);
  // Compares the pointers, not the numbers, so even another int holding 7 would fail.
  EXPECT_EQ(t.container().Resolve<int>(), keep) << "it binds nothing over what was bound";
  EXPECT_FALSE(t.container().HasBinding<game::CoreInstaller>());
  EXPECT_EQ(holder->transform().childCount(), 0u);
  EXPECT_TRUE(t.log().lines().empty());
  // Checked while compiling: a data member that makes either class larger than Component stops the
  // build.
  static_assert(sizeof(game::LevelBuilder) == sizeof(engine::Component));
  static_assert(sizeof(game::CodeTesting) == sizeof(engine::Component));
}

}  // namespace
