/*
 * Checks swipes, the touch area, the touch action map with its listeners, and three camera
 * behaviours: tilt by gyroscope, constant width and sway by pointer. Plain calculations are called
 * directly. The other tests make a fresh world, set a control, a device fact or the pointer, and
 * then step the world or poll the component. Action callbacks arrive within SetControl itself, so
 * the listener tests compare their records without stepping.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/device.h"
#include "engine/input_actions.h"
#include "engine/ui/builder.h"
#include "engine/ui/query.h"
#include "game/input/camera_controls.h"
#include "game/input/input_system.h"
#include "tests/support/test_world.h"

namespace {

using engine::Vector3;
using game::SwipeDirection;

// One movement, given by its end point; the start is (10, 10) in every case. An empty `swipe`
// means that no direction is expected.
struct SwipeCase {
  std::string name;
  Vector3 end;
  std::optional<SwipeDirection> swipe;
};

void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

class SwipeTest : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(SwipeTest, AMovementSwipesAlongItsLongerAxis) {
  EXPECT_EQ(game::InputSystem::Classify({10, 10, 0}, GetParam().end), GetParam().swipe);
}

// The differences from (10, 10) decide. "Right" moves 20 across and 5 up, "Down" moves -1 across
// and -30 up, so the sign picks the side of the longer axis. "Diagonal" moves 10 both ways and
// "NoMovement" 0 both ways; neither axis is longer, so there is no swipe.
INSTANTIATE_TEST_SUITE_P(Movements, SwipeTest,
                         ::testing::Values(SwipeCase{"Right", {30, 15, 0}, SwipeDirection::Right},
                                           SwipeCase{"Left", {0, 12, 0}, SwipeDirection::Left},
                                           SwipeCase{"Up", {12, 40, 0}, SwipeDirection::Up},
                                           SwipeCase{"Down", {9, -20, 0}, SwipeDirection::Down},
                                           SwipeCase{"Diagonal", {20, 20, 0}, std::nullopt},
                                           SwipeCase{"NoMovement", {10, 10, 0}, std::nullopt}),
                         [](const auto& info) { return info.param.name; });

TEST(PointerInput, ATapWithoutMovementTouchesAndReleasesWithoutSwiping) {
  testing_support::TestWorld t;
  auto* canvas = engine::ui::MakeCanvas(t.world(), "Canvas", 0);
  auto* input = engine::ui::MakePanel(*canvas, "TouchArea")->AddComponent<game::InputSystem>();
  std::vector<std::string> heard;
  input->OnTouch.Subscribe([&heard] { heard.push_back("touch"); });
  input->OnRelease.Subscribe([&heard] { heard.push_back("release"); });
  input->OnSwipe.Subscribe(
      [&heard](SwipeDirection d) { heard.push_back("swipe " + std::string(engine::EnumName(d))); });
  input->OnDragAction.Subscribe([&heard](engine::Vector2) { heard.push_back("drag"); });
  t.Step();
  EXPECT_EQ(game::InputSystem::Instance(), input);
  ASSERT_TRUE(engine::ui::Tap(input->gameObject()));
  // The whole list is compared, so a tap that also raised a drag or a swipe would fail here.
  EXPECT_EQ(heard, (std::vector<std::string>{"touch", "release"}));
  heard.clear();
  // The pointer moves 300 across and 50 up, so the swipe is to the right.
  ASSERT_TRUE(engine::ui::Drag(input->gameObject(), {100, 100}, {400, 150}, 2));
  EXPECT_EQ(heard.front(), "touch");
  EXPECT_EQ(heard.back(), "swipe Right");
  // Only the presence of a drag is checked, as its count depends on how the movement is split up.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "drag"), heard.end());
}

TEST(TouchActions, TheEmbeddedMapBindsTheThreeActions) {
  auto actions = game::TouchInputs_Actions::Create();
  ASSERT_TRUE(actions) << actions.error();
  auto touches = (*actions)->Touches();
  ASSERT_NE(touches.Get(), nullptr);
  EXPECT_EQ(touches.Get()->name(), "Touches");
  EXPECT_EQ((*actions)->asset()->name(), "TouchInputs");
  EXPECT_TRUE((*actions)->controlSchemes().empty());
  struct Bound {
    engine::InputAction* action;
    std::string path, interactions, groups;
  };
  // Touch and hold share one control, so a single press reaches both actions and their
  // interactions tell them apart. Release listens to the mouse button.
  for (const auto& b : {Bound{touches.OnTouch(), "<Touchscreen>/press", "Press(pressPoint=0.1)", "Touches"},
                        Bound{touches.OnRelease(), "<Mouse>/leftButton", "Press(pressPoint=0.1,behavior=1)", ""},
                        Bound{touches.OnHold(), "<Touchscreen>/press", "Press(behavior=2)", ""}}) {
    ASSERT_NE(b.action, nullptr);
    EXPECT_EQ(b.action->type(), engine::InputActionType::Button);
    EXPECT_EQ(b.action->expectedControlType(), "Button");
    auto bindings = b.action->bindings();
    // An assertion, since the first binding is read right below.
    ASSERT_EQ(bindings.size(), 1u) << b.action->name();
    EXPECT_EQ(bindings[0].path, b.path);
    EXPECT_EQ(bindings[0].interactions, b.interactions);
    EXPECT_EQ(bindings[0].groups, b.groups);
    EXPECT_FALSE(bindings[0].id.empty());
  }
}

// Notes the action together with its phase, as in "touch Started", so one list shows both which
// callbacks came and in what order.
class Listener : public game::ITouchesActions {
 public:
  void OnOnTouch(const engine::InputActionCallbackContext& c) override { heard.push_back("touch " + Phase(c)); }
  void OnOnRelease(const engine::InputActionCallbackContext& c) override { heard.push_back("release " + Phase(c)); }
  void OnOnHold(const engine::InputActionCallbackContext& c) override { heard.push_back("hold " + Phase(c)); }
  static std::string Phase(const engine::InputActionCallbackContext& c) {
    return std::string(engine::EnumName(c.phase));
  }
  std::vector<std::string> heard;
};

TEST(TouchActions, SetCallbacksMovesTheListenersOfAllThreeActions) {
  testing_support::TestWorld t;
  auto actions = game::TouchInputs_Actions::Create();
  ASSERT_TRUE(actions);
  Listener first, second;
  auto touches = (*actions)->Touches();
  touches.SetCallbacks(&first);
  touches.Enable();
  EXPECT_TRUE(touches.enabled());
  // Pressing the button only starts the release action; letting it go performs it. The two calls
  // therefore give two entries.
  engine::InputDevices::SetControl("<Mouse>/leftButton", 1);
  engine::InputDevices::SetControl("<Mouse>/leftButton", 0);
  EXPECT_EQ(first.heard, (std::vector<std::string>{"release Started", "release Performed"}));
  // Replaces the first listener, whose record must stay at two entries from here on.
  touches.SetCallbacks(&second);
  engine::InputDevices::SetControl("<Touchscreen>/press", 1);
  EXPECT_EQ(first.heard.size(), 2u);
  EXPECT_EQ(second.heard,
            (std::vector<std::string>{"touch Started", "touch Performed", "hold Started", "hold Performed"}));
  // Takes the last listener off the map. Both listeners are declared after `actions` and so are
  // destroyed before it, and the map must not be left pointing at them.
  touches.SetCallbacks(nullptr);
  engine::InputDevices::SetControl("<Touchscreen>/press", 0);
  EXPECT_EQ(second.heard.size(), 4u);
}

TEST(TouchActions, ADescriptionLackingAnActionIsAnErrorNamingIt) {
  std::string description(game::TouchInputs_Actions::EmbeddedDescription);
  auto at = description.find("\"OnHold\"");
  // Both names take 8 characters with their quotes, so the swap leaves the rest of the description
  // as it was. If the name were not found, `at` would be npos and replace would throw.
  description.replace(at, 8, "\"OnWait\"");
  auto actions = game::TouchInputs_Actions::Create(description);
  ASSERT_FALSE(actions);
  EXPECT_NE(actions.error().find("'OnHold'"), std::string::npos) << actions.error();
}

TEST(CustomInput, ATouchRaisesTouchAndReleaseAndAHeldPressTheHoldWhenPolled) {
  testing_support::TestWorld t;
  auto* input = t.world().CreateGameObject("Input")->AddComponent<game::CustomInputSystem>();
  std::vector<std::string> heard;
  input->SubscribeToTouchEvents([&heard] { heard.push_back("touch"); }, [&heard] { heard.push_back("release"); },
                                [&heard] { heard.push_back("hold"); });
  engine::InputDevices::SetControl("<Touchscreen>/press", 1);
  // The hold is heard only through this poll, which is why it stands between touch and release.
  // The second poll, after the release, adds none.
  input->UpdateAction();
  engine::InputDevices::SetControl("<Touchscreen>/press", 0);
  input->UpdateAction();
  EXPECT_EQ(heard, (std::vector<std::string>{"touch", "hold", "release"}));
  t.world().Destroy(&input->gameObject());
  // Gives the destroyed component a frame to go; the press after it must not reach the callbacks,
  // so the count stays at three.
  t.Step();
  engine::InputDevices::SetControl("<Touchscreen>/press", 1);
  EXPECT_EQ(heard.size(), 3u);
}

TEST(CustomInput, AMalformedDescriptionLeavesInputOffAndTheSceneRuns) {
  testing_support::TestWorld t;
  // The batch holds back the component's start, so the description can be replaced before it is
  // read.
  t.world().BeginBatch();
  auto* input = t.world().CreateGameObject("Input")->AddComponent<game::CustomInputSystem>();
  // The JSON itself is well formed and the map exists, but it has no actions, so the first one
  // looked for, OnTouch, is reported.
  input->actionMapDescription = R"({"name": "TouchInputs", "maps": [{"name": "Touches", "actions": []}]})";
  t.world().EndBatch();
  EXPECT_EQ(input->touchInputsAction(), nullptr);
  EXPECT_TRUE(t.log().Contains("touch input stays off: TouchInputs: the action 'Touches/OnTouch' is missing"));
  // Polling and stepping without an action map must do nothing rather than fail.
  input->UpdateAction();
  t.Step(3);
}

class ParallaxTest : public ::testing::Test {
 protected:
  // The tilt is spread over two objects, x on the camera and y on its parent, so the camera is
  // placed under a rig.
  ParallaxTest() {
    auto* parent = t.world().CreateGameObject("Rig");
    auto* camera = t.world().CreateGameObject("Camera", parent);
    parallax = camera->AddComponent<game::CameraParallax>();
    parallax->m_CameraParent = parent;
  }
  testing_support::TestWorld t;
  game::CameraParallax* parallax = nullptr;
};

TEST_F(ParallaxTest, AtRestTheCameraStaysAndAFastTurnStopsAtTheLimits) {
  t.Step(10);
  EXPECT_TRUE(engine::Gyroscope::enabled());
  EXPECT_EQ(parallax->transform().localEulerAngles, Vector3::zero());
  // The turn goes against the measured rate: -20 about x ends at +3 and 20 about y at -3. Sixty
  // steps are enough to reach both limits.
  engine::Device::Update([](engine::DeviceFacts& f) { f.gyroscopeRotationRateUnbiased = {-20, 20, 0}; });
  t.Step(60);
  EXPECT_FLOAT_EQ(parallax->transform().localEulerAngles.x, 3);
  EXPECT_FLOAT_EQ(parallax->m_CameraParent->transform().localEulerAngles.y, -3);
  // 350 degrees is the same turn as 350 - 360 = -10, the form in which it can be compared with a
  // limit on either side of zero.
  EXPECT_EQ(game::CameraParallax::SignedAngle(350), -10);
}

// `expected` is the orthographic size or the field of view in degrees, depending on
// `orthographic`.
struct WidthCase {
  std::string name;
  float aspect;
  bool orthographic;
  float expected;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class ConstantWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ConstantWidthTest, KeepsTheDesignedWidthVisible) {
  testing_support::TestWorld t;
  auto* object = t.world().CreateGameObject("Camera");
  auto* camera = object->AddComponent<engine::Camera>();
  camera->orthographic = GetParam().orthographic;
  camera->orthographicSize = 5;
  camera->fieldOfView = 60;
  camera->aspect(GetParam().aspect);
  // Added after size, field of view and aspect are set, so that it starts from those values.
  object->AddComponent<game::CameraConstantWidth>();
  t.Step(2);
  EXPECT_NEAR(GetParam().orthographic ? camera->orthographicSize : camera->fieldOfView, GetParam().expected, 1e-3);
}

// 2 atan(tan(30 deg) x 720/1280 / 0.45) in degrees.
const float kNarrowFov = 2 * std::atan(std::tan(30 * 3.14159265f / 180) * 0.5625f / 0.45f) * 180 / 3.14159265f;

INSTANTIATE_TEST_SUITE_P(Screens, ConstantWidthTest,
                         ::testing::Values(WidthCase{"DesignedAspectOrthographic", 720.0f / 1280, true, 5},
                                           WidthCase{"DesignedAspectPerspective", 720.0f / 1280, false, 60},
                                           WidthCase{"NarrowerOrthographic", 0.45f, true, 5 * 0.5625f / 0.45f},
                                           WidthCase{"NarrowerPerspective", 0.45f, false, kNarrowFov}),
                         [](const auto& info) { return info.param.name; });

TEST(PointerSway, TheCameraTurnsWithThePointerAcrossTheScreen) {
  testing_support::TestWorld t;
  auto* cameraObject = t.world().CreateGameObject("Main Camera");
  cameraObject->tag(std::string(engine::Camera::MainCameraTag));
  cameraObject->AddComponent<engine::Camera>();
  // The x turn is there to show that the sway changes y and leaves the tilt of 10 as it was.
  cameraObject->transform().eulerAngles({10, 0, 2});
  auto* sway = t.world().CreateGameObject("Sway")->AddComponent<game::ParalaxLevelSystem>();
  t.world().MovePointer({static_cast<float>(engine::Screen::width()), 0});
  t.Step(2);
  EXPECT_FLOAT_EQ(sway->yRotation, 4);
  EXPECT_FLOAT_EQ(cameraObject->transform().eulerAngles().y, 4);
  EXPECT_FLOAT_EQ(cameraObject->transform().eulerAngles().x, 10);
  // Both points fit 8 x (x / width - 0.5): the right edge gives 4 and a quarter of the width gives
  // -2, with zero in the middle.
  t.world().MovePointer({static_cast<float>(engine::Screen::width()) / 4, 0});
  // Called directly, so the new value is there without another step.
  sway->SetValues();
  EXPECT_FLOAT_EQ(sway->yRotation, -2);
}

}  // namespace
