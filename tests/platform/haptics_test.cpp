/*
 * Checks the haptics calls against a local implementation that both remembers impulses and writes
 * them to a file. The fixture installs it behind the static Haptics functions and points the data
 * path at a temporary folder, so game-style calls can be compared with memory and with the file.
 */
#include "platform/haptics/haptics.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/device.h"
#include "engine/json.h"
#include "platform/haptics/local_haptics.h"
#include "tests/support/test_world.h"

namespace {

using standin::haptics::Haptics;
using standin::haptics::Impulse;
using standin::haptics::LocalHaptics;

class HapticsTest : public ::testing::Test {
 protected:
  HapticsTest() {
    engine::Device::Update([this](engine::DeviceFacts& f) { f.persistentDataPath = dir.path(); });
    Haptics::Set(local);
  }
  // Uninstalls the shared implementation so that it doesn't outlive its test there.
  ~HapticsTest() override { Haptics::Set(nullptr); }

  testing_support::TestWorld tw;
  testing_support::TempDir dir;
  std::shared_ptr<LocalHaptics> local = std::make_shared<LocalHaptics>();
};

TEST_F(HapticsTest, EachImpulseIsAppendedToItsFileInOrder) {
  Haptics::Light();
  Haptics::Medium();
  Haptics::Heavy();
  Haptics::Warning();
  EXPECT_EQ(local->Played(), (std::vector<Impulse>{Impulse::Light, Impulse::Medium, Impulse::Heavy, Impulse::Warning}));
  std::ifstream in(dir.File("haptics.jsonl"));
  std::vector<std::string> impulses;
  // The file holds one JSON object per line, so each line must parse alone.
  for (std::string line; std::getline(in, line);) {
    auto entry = engine::json::Parse(line);
    ASSERT_TRUE(entry.ok()) << line;
    EXPECT_EQ((*entry)["call"], "impulse");
    impulses.push_back((*entry)["impulse"].get<std::string>());
  }
  EXPECT_EQ(impulses, (std::vector<std::string>{"Light", "Medium", "Heavy", "Warning"}));
}

TEST_F(HapticsTest, SwitchedOffItPlaysNothingUntilSwitchedOnAgain) {
  EXPECT_TRUE(Haptics::IsActive());
  Haptics::SetActive(false);
  Haptics::Medium();
  EXPECT_FALSE(Haptics::IsActive());
  EXPECT_TRUE(local->Played().empty());
  // While off, an impulse is dropped and not queued: nothing is recorded, and after switching on
  // just the second Medium appears.
  EXPECT_TRUE(local->sent().Entries().empty());
  Haptics::SetActive(true);
  Haptics::Medium();
  EXPECT_EQ(local->Played(), (std::vector<Impulse>{Impulse::Medium}));
}

}  // namespace
