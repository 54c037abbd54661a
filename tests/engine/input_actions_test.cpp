/*
 * Checks input actions read from a JSON description: which callbacks a press and a release raise,
 * how enabling, binding masks and device lists filter the input, and which descriptions are
 * refused. Tests set a control's value through InputDevices and compare the callbacks noted by
 * Listen. A control has to be let go between steps, since the callbacks follow changes from
 * released to pressed and back.
 */
#include "engine/input_actions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace {

using engine::InputActionAsset;
using engine::InputDevices;

// Builds a description with one map, one action and one binding. The two arguments are pasted into
// the JSON as they are, so a quote or backslash in them would have to be escaped by the caller.
std::string OneAction(const std::string& interactions, const std::string& groups = "") {
  return R"({"name": "Pad", "maps": [{"name": "Touches", "id": "m1",
    "actions": [{"name": "Press", "type": "Button", "id": "a1", "expectedControlType": "Button"}],
    "bindings": [{"id": "b1", "path": "<Touchscreen>/press", "interactions": ")" +
         interactions + R"(", "groups": ")" + groups + R"(", "action": "Press"}]}], "controlSchemes": []})";
}

// Notes every callback of an action as "started", "performed" or "canceled".
std::vector<std::string>& Listen(engine::InputAction& action, std::vector<std::string>& heard) {
  // The handlers keep a reference to heard, so the list has to live for as long as the action can
  // still raise callbacks.
  action.started.Subscribe([&heard](const auto&) { heard.push_back("started"); });
  action.performed.Subscribe([&heard](const auto&) { heard.push_back("performed"); });
  action.canceled.Subscribe([&heard](const auto&) { heard.push_back("canceled"); });
  return heard;
}

// One interaction text with the callbacks expected when the control goes to 1 and then back to 0.
struct PressCase {
  std::string name;
  std::string interactions;
  std::vector<std::string> onPress;
  std::vector<std::string> onRelease;
};

// Lets GoogleTest print a case by its name instead of its raw bytes.
void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }

class PressBehaviourTest : public ::testing::TestWithParam<PressCase> {
 protected:
  testing_support::TestWorld t;
};

TEST_P(PressBehaviourTest, PressAndReleaseRaiseTheCallbacksOfTheBehaviour) {
  auto asset = InputActionAsset::FromJson(OneAction(GetParam().interactions));
  ASSERT_TRUE(asset) << asset.error();
  // Looks the action up by map and name; the tests below find the same action by its name alone.
  auto* action = (*asset)->FindAction("Touches/Press");
  ASSERT_NE(action, nullptr);
  std::vector<std::string> heard;
  Listen(*action, heard);
  (*asset)->Enable();
  InputDevices::SetControl("<Touchscreen>/press", 1);
  EXPECT_EQ(heard, GetParam().onPress);
  // Leaves only the callbacks of the release for the second comparison.
  heard.clear();
  InputDevices::SetControl("<Touchscreen>/press", 0);
  EXPECT_EQ(heard, GetParam().onRelease);
}

// The behaviour decides when performed comes. With none given it comes on the press, and the
// release cancels. With 1 the press merely starts the action and the release performs it. With 2
// both perform, and the release then cancels too.
INSTANTIATE_TEST_SUITE_P(
    Behaviours, PressBehaviourTest,
    ::testing::Values(PressCase{"PressOnly", "Press(pressPoint=0.1)", {"started", "performed"}, {"canceled"}},
                      PressCase{"NoInteraction", "", {"started", "performed"}, {"canceled"}},
                      PressCase{"ReleaseOnly", "Press(pressPoint=0.1,behavior=1)", {"started"}, {"performed"}},
                      PressCase{
                          "PressAndRelease", "Press(behavior=2)", {"started", "performed"}, {"performed", "canceled"}}),
    [](const auto& info) { return info.param.name; });

TEST(InputActions, APressBelowThePressPointDoesNotActuate) {
  testing_support::TestWorld t;
  auto asset = InputActionAsset::FromJson(OneAction("Press(pressPoint=0.5)"));
  ASSERT_TRUE(asset);
  std::vector<std::string> heard;
  Listen(*(*asset)->FindAction("Press"), heard);
  (*asset)->Enable();
  // 0.3 is below the press point of 0.5, so not even started is raised; 0.6 then crosses it and
  // raises both callbacks at once.
  InputDevices::SetControl("<Touchscreen>/press", 0.3f);
  EXPECT_TRUE(heard.empty());
  InputDevices::SetControl("<Touchscreen>/press", 0.6f);
  EXPECT_EQ(heard, (std::vector<std::string>{"started", "performed"}));
  EXPECT_EQ((*asset)->FindAction("Press")->phase(), engine::InputActionPhase::Performed);
}

TEST(InputActions, ADisabledActionIgnoresItsControlsAndDisablingCancelsAPress) {
  testing_support::TestWorld t;
  auto asset = InputActionAsset::FromJson(OneAction(""));
  ASSERT_TRUE(asset);
  auto* action = (*asset)->FindAction("Press");
  std::vector<std::string> heard;
  Listen(*action, heard);
  // The asset has not been enabled yet, so this press goes unheard.
  InputDevices::SetControl("<Touchscreen>/press", 1);
  EXPECT_TRUE(heard.empty());
  // Lets go before enabling, so that the next press is a real change of the control.
  InputDevices::SetControl("<Touchscreen>/press", 0);
  (*asset)->Enable();
  InputDevices::SetControl("<Touchscreen>/press", 1);
  (*asset)->Disable();
  // The control is still held at 1 here, so canceled comes from Disable and not from a release.
  EXPECT_EQ(heard, (std::vector<std::string>{"started", "performed", "canceled"}));
  EXPECT_EQ(action->phase(), engine::InputActionPhase::Disabled);
}

TEST(InputActions, TheBindingMaskAndTheDeviceListFilterBindings) {
  testing_support::TestWorld t;
  // The binding belongs to the group Touches, which is what the mask is compared with.
  auto asset = InputActionAsset::FromJson(OneAction("", "Touches"));
  ASSERT_TRUE(asset);
  std::vector<std::string> heard;
  Listen(*(*asset)->FindAction("Press"), heard);
  (*asset)->Enable();
  (*asset)->bindingMask("Mouse");
  InputDevices::SetControl("<Touchscreen>/press", 1);
  EXPECT_TRUE(heard.empty());
  // Returns the control to 0, so that the next step starts with a new press and not with a value
  // that has not changed.
  InputDevices::SetControl("<Touchscreen>/press", 0);
  (*asset)->bindingMask("Touches");
  (*asset)->devices(std::vector<std::string>{"Mouse"});
  // The mask now lets the binding through, but the device list does not hold the touchscreen, so
  // the press is still ignored. Both filters have to agree.
  InputDevices::SetControl("<Touchscreen>/press", 1);
  EXPECT_TRUE(heard.empty());
  InputDevices::SetControl("<Touchscreen>/press", 0);
  (*asset)->devices(std::vector<std::string>{"Touchscreen"});
  InputDevices::SetControl("<Touchscreen>/press", 1);
  // These two entries come from the last press alone, as the list was never cleared.
  EXPECT_EQ(heard, (std::vector<std::string>{"started", "performed"}));
}

// A description that has to be refused, with a piece of text its error must contain.
struct BadDescription {
  std::string name;
  std::string json;
  std::string error;
};

void PrintTo(const BadDescription& c, std::ostream* out) { *out << c.name; }

class BadDescriptionTest : public ::testing::TestWithParam<BadDescription> {};

TEST_P(BadDescriptionTest, IsAnErrorNamingWhatIsWrong) {
  auto asset = InputActionAsset::FromJson(GetParam().json);
  ASSERT_FALSE(asset);
  // Looks for a part of the message, so that its wording may change around the name of the faulty
  // item.
  EXPECT_NE(asset.error().find(GetParam().error), std::string::npos) << asset.error();
}

// The rows go from text that is not JSON, through a missing name and a binding to an action its
// map lacks, to well-formed descriptions whose interaction or behaviour number is not known.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, BadDescriptionTest,
    ::testing::Values(BadDescription{"NotJson", "{maps", "cannot be read"},
                      BadDescription{"NoName", R"({"maps": []})", "has no name"},
                      BadDescription{"UnknownAction",
                                     R"({"name": "P", "maps": [{"name": "M", "actions": [],
                            "bindings": [{"path": "<Mouse>/leftButton", "action": "OnRelease"}]}]})",
                                     "'OnRelease'"},
                      BadDescription{"UnknownInteraction", OneAction("Hold(duration=1)"), "unknown interaction 'Hold'"},
                      BadDescription{"UnknownBehaviour", OneAction("Press(behavior=7)"), "no behaviour 7"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
