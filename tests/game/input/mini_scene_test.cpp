/*
 * Checks how a mini scene moves the main camera to one of its listed positions: at once when the
 * time is zero, gliding over frames when it is not, and not at all for an index outside the list.
 * The fixture puts the camera ten units back and turned by 90 degrees, lists a single spot at x 4,
 * and the tests then call SetCamera and step the world by hand.
 */
#include "game/input/mini_scene_helper.h"

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/quaternion.h"
#include "tests/support/test_world.h"

namespace {

using testing_support::TestWorld;

class MiniSceneTest : public ::testing::Test {
 protected:
  MiniSceneTest() : t(0.1) {
    auto* cameraObject = t.world().CreateGameObject("Main Camera");
    cameraObject->tag("MainCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
    camera->transform().position({0, 0, -10});
    camera->transform().eulerAngles({0, 90, 0});
    spot = t.world().CreateGameObject("Spot");
    spot->transform().position({4, 0, 0});
    helper = t.world().CreateGameObject("MiniScene")->AddComponent<game::MiniSceneHelper>();
    helper->CameraPositions = {spot};
    // The first step leaves the helper's own object inactive, so StartScene has to come after it.
    t.Step();
    EXPECT_FALSE(helper->gameObject().activeSelf());
    helper->StartScene();
  }
  TestWorld t;
  engine::Camera* camera = nullptr;
  engine::GameObject* spot = nullptr;
  game::MiniSceneHelper* helper = nullptr;
};

TEST_F(MiniSceneTest, WithNoTimeTheCameraSnapsAndTheCallbackComesInTheCall) {
  bool called = false;
  helper->SetCamera(0, 0, [&called] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_EQ(camera->transform().parent(), &spot->transform());
  EXPECT_EQ(camera->transform().position(), (engine::Vector3{4, 0, 0}));
  EXPECT_EQ(camera->transform().localEulerAngles, engine::Vector3::zero());
}

TEST_F(MiniSceneTest, WithOneSecondTheCameraGlidesThereAndCallsBackAfterASecondOfFrames) {
  int calledAtFrame = -1;
  int frame = 0;
  helper->SetCamera(0, 1, [&] { calledAtFrame = frame; });
  EXPECT_EQ(camera->transform().position(), (engine::Vector3{0, 0, -10})) << "the world placement is kept at first";
  for (frame = 1; frame <= 12 && calledAtFrame < 0; ++frame) {
    t.Step();
    if (frame == 5) {
      // Frame 5 of 0.1 s is halfway: x from 0 to 4 gives 2, z from -10 to 0 gives -5, and the turn
      // from 90 to 0 gives 45. The angles pass through a quaternion so that equal rotations
      // written differently compare alike.
      EXPECT_NEAR(camera->transform().position().x, 2, 1e-3f);
      EXPECT_NEAR(camera->transform().position().z, -5, 1e-3f);
      EXPECT_NEAR(engine::Quaternion::Euler(camera->transform().localEulerAngles).eulerAngles().y, 45, 1e-2f);
    }
  }
  EXPECT_EQ(calledAtFrame, 10);
  EXPECT_EQ(camera->transform().localPosition, engine::Vector3::zero());
  EXPECT_EQ(camera->transform().localEulerAngles, engine::Vector3::zero());
}

TEST_F(MiniSceneTest, AnUnknownPositionIsAnErrorAndMovesNothing) {
  helper->SetCamera(3, 0, [] { ADD_FAILURE(); });
  EXPECT_TRUE(t.log().Contains("MiniSceneHelper: there is no camera position 3"));
  EXPECT_EQ(camera->transform().parent(), nullptr);
}

}  // namespace
