/*
 * The tests pin down the rotation conventions by turning known vectors and comparing the results
 * within a tolerance. They cover the order of Euler angles, reading angles back, look rotations
 * and blending. Expected values assume y is up, z is forward and angles are in degrees.
 */
#include "engine/quaternion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using engine::Quaternion;
using engine::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct Turn {
  std::string name;
  Vector3 euler;
  Vector3 input;
  Vector3 expected;
};

void PrintTo(const Turn& turn, std::ostream* out) { *out << turn.name; }

class EulerRotation : public ::testing::TestWithParam<Turn> {};

TEST_P(EulerRotation, TurnsAboutZThenXThenY) {
  const auto& turn = GetParam();
  ExpectNear(Quaternion::Euler(turn.euler) * turn.input, turn.expected);
}

// The last two rows fix the order of turns. With {90, 90, 0}, pitch takes up (0, 1, 0) to forward
// (0, 0, 1) and yaw takes that to right (1, 0, 0); yaw first would end at (0, 0, 1).
INSTANTIATE_TEST_SUITE_P(Quaternion, EulerRotation,
                         ::testing::Values(Turn{"none", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
                                           Turn{"yaw90TurnsForwardToRight", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
                                           Turn{"pitch90TurnsForwardDown", {90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                                           Turn{"roll90TurnsRightUp", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
                                           Turn{"rollBeforePitchBeforeYaw", {90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
                                           Turn{"roll90ThenYaw90", {0, 90, 90}, {1, 0, 0}, {0, 1, 0}}),
                         [](const auto& info) { return info.param.name; });

TEST(Quaternion, EulerAnglesReadBackTheSameRotation) {
  for (Vector3 euler : {Vector3{10, 20, 30}, Vector3{-45, 170, 5}, Vector3{90, 30, 0}, Vector3{-90, 200, 0},
                        Vector3{0, 0, 0}, Vector3{359, 1, 181}}) {
    // At a pitch of 90 or -90, different angle triples describe the same rotation, so the angles
    // are not compared directly. Turning the three axes by both rotations compares the rotations
    // themselves.
    auto back = Quaternion::Euler(Quaternion::Euler(euler).eulerAngles());
    for (Vector3 probe : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}})
      ExpectNear(back * probe, Quaternion::Euler(euler) * probe, 1e-3f);
  }
  // Angles read back without a sign: -90 comes out as 270.
  ExpectNear(Quaternion::Euler(0, -90, 0).eulerAngles(), {0, 270, 0});
}

TEST(Quaternion, LookRotationFacesForwardWithUpAsClose) {
  auto q = Quaternion::LookRotation({1, 0, 0}, {0, 1, 0});
  ExpectNear(q * Vector3{0, 0, 1}, {1, 0, 0});
  ExpectNear(q * Vector3{0, 1, 0}, {0, 1, 0});
  // Up along the view: still a rotation that faces forward.
  auto along = Quaternion::LookRotation({0, 0, 1}, {0, 0, 1});
  ExpectNear(along * Vector3{0, 0, 1}, {0, 0, 1});
  EXPECT_EQ(Quaternion::LookRotation({0, 0, 0}), Quaternion::identity());
}

TEST(Quaternion, LerpBlendsTheShortWayAndClampsT) {
  auto from = Quaternion::Euler(0, 10, 0);
  auto to = Quaternion::Euler(0, 350, 0);
  // From 10 to 350 the short way is 20 degrees through 0, so the midpoint is 0. A blend the long
  // way would give 180.
  ExpectNear(Quaternion::Lerp(from, to, 0.5f).eulerAngles(), {0, 0, 0}, 1e-3f);
  ExpectNear(Quaternion::Lerp(from, to, 2).eulerAngles(), {0, 350, 0}, 1e-3f);
  ExpectNear(Quaternion::Lerp(from, to, -1).eulerAngles(), {0, 10, 0}, 1e-3f);
}

}  // namespace
