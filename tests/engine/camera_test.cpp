/*
 * Checks which camera counts as the main one and how screen points map to the viewport and the
 * world. All expected numbers follow from the 1000 by 2000 screen set in the fixture, which gives
 * an aspect of 0.5.
 */
#include "engine/camera.h"

#include <gtest/gtest.h>

#include "engine/device.h"
#include "tests/support/test_world.h"

namespace {

using engine::Camera;
using engine::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

class CameraTest : public ::testing::Test {
 protected:
  // Runs after the member t is built, so these screen facts are set once the world exists.
  CameraTest() {
    engine::Device::Update([](engine::DeviceFacts& facts) {
      facts.screenWidth = 1000;
      facts.screenHeight = 2000;
    });
  }
  Camera* Make(const std::string& tag) {
    auto* object = t.world().CreateGameObject("Camera");
    object->tag(tag);
    return object->AddComponent<Camera>();
  }
  testing_support::TestWorld t;
};

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Make("Untagged");
  auto* first = Make("MainCamera");
  auto* second = Make("MainCamera");
  EXPECT_EQ(Camera::main(), first);
  // Disabling the first camera passes the role to the next one with the tag.
  first->enabled(false);
  EXPECT_EQ(Camera::main(), second);
}

TEST_F(CameraTest, AspectFollowsTheScreenUnlessSet) {
  auto* camera = Make("MainCamera");
  EXPECT_EQ(camera->pixelWidth(), 1000);
  EXPECT_FLOAT_EQ(camera->aspect(), 0.5f);
  camera->aspect(2);
  EXPECT_FLOAT_EQ(camera->aspect(), 2);
  camera->ResetAspect();
  EXPECT_FLOAT_EQ(camera->aspect(), 0.5f);
}

TEST_F(CameraTest, ScreenToViewportDividesByTheScreenSize) {
  // 250 / 1000 = 0.25 and 1500 / 2000 = 0.75; the depth of 7 is passed through.
  ExpectNear(Make("MainCamera")->ScreenToViewportPoint({250, 1500, 7}), {0.25f, 0.75f, 7});
}

TEST_F(CameraTest, PerspectiveScreenToWorldSpreadsWithDistance) {
  auto* camera = Make("MainCamera");
  camera->fieldOfView = 90;  // half height = distance
  camera->transform().position({1, 2, 3});
  ExpectNear(camera->ScreenToWorldPoint({500, 1000, 5}), {1, 2, 8});
  // At distance 5 the half height is 5 and the half width 5 * 0.5 = 2.5, both added to the
  // camera's position.
  ExpectNear(camera->ScreenToWorldPoint({1000, 2000, 5}), {1 + 2.5f, 2 + 5, 8});
  camera->transform().eulerAngles({0, 90, 0});  // looking along +x
  // The screen's centre lies 5 ahead, now along x: 1 + 5 = 6.
  ExpectNear(camera->ScreenToWorldPoint({500, 1000, 5}), {6, 2, 3});
}

TEST_F(CameraTest, OrthographicScreenToWorldIgnoresDistanceForTheSpread) {
  auto* camera = Make("MainCamera");
  camera->orthographic = true;
  camera->orthographicSize = 4;
  // The size is the half height, so the half width is 4 * 0.5 = 2 at whatever depth.
  ExpectNear(camera->ScreenToWorldPoint({0, 0, 10}), {-2, -4, 10});
  ExpectNear(camera->ScreenToWorldPoint({1000, 2000, 1}), {2, 4, 1});
}

}  // namespace
