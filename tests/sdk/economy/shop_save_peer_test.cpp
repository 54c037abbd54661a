/*
 * Runs one list of steps through PlixShopSaver and through a separate program started by RunPeer,
 * and compares what the two make of it. A Step carries both forms of one action, the call and its
 * text, so both sides get the same history. RunSteps keeps a numbered copy of the save after each
 * step. The peer then either describes those copies, one line for each, or replays the steps and
 * writes numbered files of its own. Without SHOP_SAVE_PEER, SetUp skips the tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "sdk/economy/plix_shop_saver.h"
#include "tests/sdk/economy/shop_save_support.h"

// Our files against the platform's own binary formatter, run on Mono: it reads what we write, and for
// the same steps it writes the same bytes.
namespace economy_test {
namespace {

using plix::economy::ItemRarity;
using plix::economy::PlixShopSaver;

// exitCode stays -1 when the peer was not started. Otherwise it holds the wait status from pclose,
// in which 0 means a normal exit with code 0.
struct PeerRun {
  int exitCode = -1;
  std::vector<std::string> lines;
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

PeerRun RunPeer(const std::vector<std::string>& arguments) {
  PeerRun run;
#ifdef SHOP_SAVE_PEER
  std::string command = Quoted(MONO_RUNTIME) + " " + Quoted(SHOP_SAVE_PEER);
  for (const auto& argument : arguments) command += " " + Quoted(argument);
  // Error output joins the normal output, so the peer's messages reach `lines` and show up in a
  // failed assertion.
  FILE* out = popen((command + " 2>&1").c_str(), "r");
  if (!out) return run;
  std::string text;
  char buffer[4096];
  while (auto n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
  run.exitCode = pclose(out);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
#else
  (void)arguments;
#endif
  return run;
}

// One step as the saver takes it and as the peer's "replay" spells it.
struct Step {
  std::string peer;
  std::function<engine::Status()> run;
};

// Save(2, ItemRarity::Epic, false) is spelled "save:2:Epic:used". The lambda copies its arguments
// because it runs after this function has returned.
Step Save(int id, ItemRarity rarity, bool isNew) {
  return {"save:" + std::to_string(id) + ":" + engine::EnumName(rarity) + (isNew ? ":new" : ":used"),
          [=] { return PlixShopSaver::SaveNewShopItem(id, rarity, isNew); }};
}

Step Remove(ItemRarity rarity) {
  return {"remove:" + engine::EnumName(rarity), [=] { return PlixShopSaver::RemoveShopItem(rarity); }};
}

// Unlocks in several rarities, lists growing past their first capacity, uses, repeats and removals.
std::vector<Step> LongHistory() {
  using R = ItemRarity;
  // Common receives 0, 1, 4, 5 and then 6, the fifth id, which no longer fits storage for four.
  return {Save(0, R::Common, true), Save(1, R::Common, true), Save(2, R::Epic, true),   Remove(R::Common),
          Save(4, R::Common, true), Save(5, R::Common, true), Save(6, R::Common, true), Save(2, R::Epic, false),
          Remove(R::Rare),          Save(0, R::Rare, true),   Save(7, R::Common, true), Save(7, R::Common, true),
          Remove(R::Epic),          Save(3, R::Epic, false)};
}

class PeerTest : public SaverTest {
 protected:
  void SetUp() override {
#ifndef SHOP_SAVE_PEER
    GTEST_SKIP() << "Mono (mono-mcs, mono-runtime) is not installed: the round trip through the platform's own "
                    "binary formatter is skipped";
#endif
  }

  // Runs the steps through the saver, keeping a copy of the file after each.
  std::vector<std::string> RunSteps(const std::vector<Step>& steps) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      auto status = steps[i].run();
      EXPECT_TRUE(status.ok()) << status.error();
      // The peer's replay names its files the same way, counting from 1, so the two sets can be
      // paired by index.
      files.push_back(ours.File("step-" + std::to_string(i + 1) + ".save"));
      WriteFile(files.back(), ReadFile(SavePath()));
    }
    return files;
  }

  testing_support::TempDir ours;
  testing_support::TempDir theirs;
};

TEST_F(PeerTest, ThePeerReadsTheContentOfOurFiles) {
  auto files = RunSteps(LongHistory());
  std::vector<std::string> arguments{"describe"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  auto run = RunPeer(arguments);
  ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.lines);
  // Checked before the loop, which takes run.lines by the index of the file.
  ASSERT_EQ(run.lines.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto save = plix::economy::ReadShopSave(ReadFile(files[i]));
    ASSERT_TRUE(save.ok()) << save.error();
    EXPECT_EQ(run.lines[i], Describe(*save)) << "after step " << i + 1;
  }
}

TEST_F(PeerTest, ThePeerWritesTheSameBytesForTheSameSteps) {
  auto steps = LongHistory();
  auto files = RunSteps(steps);
  std::vector<std::string> arguments{"replay", theirs.path()};
  for (const auto& step : steps) arguments.push_back(step.peer);
  auto run = RunPeer(arguments);
  ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run.lines);
  for (std::size_t i = 0; i < files.size(); ++i) {
    // ReadFile gives no bytes for a missing file, so a step the peer did not write shows up as a
    // difference.
    EXPECT_EQ(ReadFile(files[i]), ReadFile(theirs.File("step-" + std::to_string(i + 1) + ".save")))
        << "after step " << i + 1 << " (" << steps[i].peer << ")";
  }
}

}  // namespace
}  // namespace economy_test
