/*
 * Checks the chain of drawing passes: a pass becomes current when built, collects the lines drawn
 * meanwhile and supplies the current camera, and the one before it takes over when it ends.
 */
#include "engine/gizmos.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/test_world.h"

namespace {

using engine::Camera;
using engine::Gizmos;
using testing_support::TestWorld;

TEST(Gizmos, LinesGoToTheInnermostPassAndNowhereOutsideOne) {
  TestWorld t;
  // No pass is open yet, so this line goes nowhere; outer does not receive it later.
  Gizmos::DrawLine({0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(Gizmos::current(), nullptr);
  Gizmos::Pass outer;
  Gizmos::DrawLine({0, 0, 0}, {1, 0, 0});
  {
    Gizmos::Pass inner;
    EXPECT_EQ(Gizmos::current(), &inner);
    Gizmos::DrawLine({0, 0, 0}, {0, 1, 0});
    Gizmos::DrawLine({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(inner.lines().size(), 2u);
    EXPECT_EQ(inner.lines()[1].to, (engine::Vector3{0, 0, 1}));
  }
  EXPECT_EQ(Gizmos::current(), &outer);
  Gizmos::DrawLine({0, 0, 0}, {2, 0, 0});
  // One line from before the inner pass and one from after it.
  ASSERT_EQ(outer.lines().size(), 2u);
  EXPECT_EQ(outer.lines()[1].to, (engine::Vector3{2, 0, 0}));
}

TEST(Gizmos, ThePassesCameraIsTheCurrentOneWhileItLives) {
  TestWorld t;
  auto* sceneCamera = t.world().CreateGameObject("SceneCamera")->AddComponent<Camera>();
  EXPECT_EQ(Camera::current(), nullptr);
  {
    Gizmos::Pass drawing(sceneCamera);
    EXPECT_EQ(Camera::current(), sceneCamera);
    {
      Gizmos::Pass cameraless;
      // A pass without a camera hides the outer one's instead of inheriting it.
      EXPECT_EQ(Camera::current(), nullptr);
    }
    EXPECT_EQ(Camera::current(), sceneCamera);
    // The pass is still open here, so it must not go on handing out the destroyed camera.
    t.world().DestroyImmediate(&sceneCamera->gameObject());
    t.Step();
    EXPECT_EQ(Camera::current(), nullptr) << "a destroyed camera draws nothing";
  }
  EXPECT_EQ(Camera::current(), nullptr);
}

TEST(Gizmos, APassEndedBeforeOneOpenedInsideItLeavesTheChain) {
  TestWorld t;
  Gizmos::Pass base;
  auto middle = std::make_unique<Gizmos::Pass>();
  auto top = std::make_unique<Gizmos::Pass>();
  // Ends the middle pass while top is still open. Top stays current, and once it ends the chain
  // has to lead to base and not to the pass that is gone.
  middle.reset();
  EXPECT_EQ(Gizmos::current(), top.get());
  top.reset();
  EXPECT_EQ(Gizmos::current(), &base);
  Gizmos::DrawLine({}, {});
  EXPECT_EQ(base.lines().size(), 1u);
}

}  // namespace
