/*
 * Checks how remote A/B texts become game settings: StringToList turns a one-based list into
 * zero-based indexes, and LoadAB writes the lists to the save, raises InitCompleted and then runs
 * the caller's callback. The fixture starts the game and the save system before it adds the
 * component, since loading reads from the first and writes to the second.
 */
#include "game/level/ab_test_controlles.h"

#include <gtest/gtest.h>

#include <ostream>

#include "game/save/save_load_system.h"
#include "tests/game/game_fixture.h"

namespace {

using game::ABTestControlles;
using game::SLS;

struct Parse {
  std::string name;
  std::string text;
  std::vector<int> expected;
};

void PrintTo(const Parse& parse, std::ostream* out) { *out << parse.name; }

class StringToList : public ::testing::TestWithParam<Parse> {};

TEST_P(StringToList, KeepsWholeNumbersFromOneAsZeroBasedIndexes) {
  EXPECT_EQ(ABTestControlles::StringToList(GetParam().text), GetParam().expected);
}

// Each kept number is lowered by one: in "0,5,x,,-3,2" the pieces 0, x, the gap and -3 are
// dropped, and 5 and 2 give 4 and 1. A number past 32 bits is dropped, not clamped, and order and
// duplicates are kept.
INSTANTIATE_TEST_SUITE_P(
    ABTestControlles, StringToList,
    ::testing::Values(Parse{"spacesAroundPieces", "1, 2,3", {0, 1, 2}},
                      Parse{"dropsZeroWordsGapsAndNegatives", "0,5,x,,-3,2", {4, 1}}, Parse{"empty", "", {}},
                      Parse{"zeroAlone", "0", {}}, Parse{"duplicatesStay", "3,3,1", {2, 2, 0}},
                      Parse{"leadingPlus", "+4, +1", {3, 0}}, Parse{"tabsAndNewlines", "\t7\n,\r8 ", {6, 7}},
                      Parse{"largest32Bit", "2147483647", {2147483646}},
                      Parse{"past32BitsIsDropped", "2147483648,1", {0}},
                      Parse{"smallest32BitIsDroppedWithoutWrapping", "-2147483648,2", {1}},
                      Parse{"decimalsAreNotWholeNumbers", "1.5,2", {1}}, Parse{"onlySeparators", ",,,", {}}),
    [](const auto& info) { return info.param.name; });

class ABTestControllesTest : public game_test::GameTest {
 protected:
  ABTestControllesTest() {
    StartGame();
    CreateSaveSystem();
    values = tw.world().CreateGameObject("ABTestControlles")->AddComponent<ABTestControlles>();
  }
  ABTestControlles* values = nullptr;
};

TEST_F(ABTestControllesTest, DefaultsParseToTheFortyCasesAndTheSevenOfferLevels) {
  values->LoadAB();
  std::vector<int> forty;
  for (int i = 0; i < 40; ++i) forty.push_back(i);
  EXPECT_EQ(SLS::Data().Game.LevelSequence, forty);
  EXPECT_EQ(SLS::Data().Game.SecretaryData.LevelToShowOffer, (std::vector<int>{2, 7, 16, 21, 26, 31, 36}));
  EXPECT_TRUE(values->NoLose());
}

TEST_F(ABTestControllesTest, NoLoseReadsFalseUntilTheValuesAreLoaded) {
  // The default is on, yet the getter answers false before LoadAB, so callers cannot take an early
  // answer for the remote value.
  ASSERT_TRUE(values->defaultNoLose);
  EXPECT_FALSE(values->NoLose());
  EXPECT_FALSE(values->IsInited());
  values->LoadAB();
  EXPECT_TRUE(values->IsInited());
  EXPECT_TRUE(values->NoLose());
}

TEST_F(ABTestControllesTest, LoadFillsTheSaveThenRaisesInitCompletedThenCallsBack) {
  ab->strings["level_sequence"] = "3,1,2";
  ab->strings["secretary_offer_sequence"] = "2";
  ab->bools["no_lose"] = false;
  // Four old entries against three new ones: a load that appended, or overwrote only the front,
  // would leave a 9 behind.
  SLS::Data().Game.LevelSequence = {9, 9, 9, 9};
  std::vector<std::string> order;
  std::vector<std::vector<int>> sequencesSeen;
  // The handler reads the switch and both lists while the event is being raised, which proves they
  // are filled before it and not merely by the time LoadAB returns.
  values->InitCompleted().Subscribe([&] {
    order.push_back(std::string("InitCompleted, no lose ") + (values->NoLose() ? "on" : "off"));
    sequencesSeen.push_back(SLS::Data().Game.LevelSequence);
    sequencesSeen.push_back(SLS::Data().Game.SecretaryData.LevelToShowOffer);
  });
  values->LoadAB([&] { order.push_back("callback"); });
  EXPECT_EQ(order, (std::vector<std::string>{"InitCompleted, no lose off", "callback"}));
  EXPECT_EQ(sequencesSeen, (std::vector<std::vector<int>>{{2, 0, 1}, {1}}));

  // A later load reads the values again and raises the event again.
  ab->strings["level_sequence"] = "5";
  values->LoadAB();
  EXPECT_EQ(SLS::Data().Game.LevelSequence, (std::vector<int>{4}));
  // The second load adds one entry, not two, because no callback was passed to it.
  EXPECT_EQ(order.size(), 3u);
}

TEST_F(ABTestControllesTest, ReplacingTheSequenceAsksForNoSave) {
  SLS::Data().Game.Level.Value(2);  // opens a write window
  // Lets the save asked for by the level change reach the prefs before the snapshot; otherwise its
  // late write would look like one caused by LoadAB.
  tw.StepSeconds(2);
  auto before = engine::Prefs::GetString("Data");
  values->LoadAB();
  tw.StepSeconds(2);
  EXPECT_EQ(engine::Prefs::GetString("Data"), before);
}

}  // namespace
