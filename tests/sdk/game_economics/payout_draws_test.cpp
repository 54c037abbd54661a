/*
 * Tests how the economics manager draws payouts: scripted results first, then the draw mode of the
 * payout rules, with each context's deck, counters and next draw number kept as JSON in the
 * preferences. A test hands payout items and rules to Use, which starts the hub, then draws and
 * compares result names or the stored entry. Preferences that stand for an earlier run are
 * therefore written before Use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "tests/sdk/game_economics/economics_fixture.h"

namespace economics_test {
namespace {

using Names = std::vector<std::string>;
using RewardType = RewardContentItem::RewardTypeEnum;
using DrawEntry = GameEconomicsManager::DrawEntry;

Names NamesOf(const std::vector<PayoutResult>& results) {
  Names names;
  for (const auto& result : results) names.push_back(result.payoutName);
  return names;
}

// Payout items that pay currency 1 through reward 1; each draws a fixed amount so a value is known.
class PayoutTest : public EconomicsTest {
 protected:
  // One currency and one reward suffice because PayoutItem points to reward 1 unless told
  // otherwise. The fixed seed makes the random draws repeatable.
  PayoutTest() {
    items = {Currency(1)};
    rewards = {Reward(1, RewardType::Currency, 1)};
    engine::Random::InitState(7);
  }

  void Use(std::vector<std::shared_ptr<PayoutContentItem>> payoutItems,
           std::vector<std::shared_ptr<PayoutSpecification>> specs) {
    // The settings are in place before Start because the manager reads them, and creates missing
    // draw entries, while it initialises.
    economicsSettings->PayoutContentItems(std::move(payoutItems));
    economicsSettings->AllPayoutSpecs(std::move(specs));
    Start();
  }

  // Reads what was saved, not what the manager holds in memory, so a draw that is not saved shows
  // up.
  engine::json::Json StoredDraws() const {
    return engine::json::Parse(engine::Prefs::GetString(GameEconomicsManager::DrawRecordsKey)).value();
  }

  engine::json::Json StoredEntry(const std::string& context) const {
    auto draws = StoredDraws();
    for (const auto& entry : draws["allDrawEnteries"]) {
      if (entry["payoutContext"] == context) return entry;
    }
    return nullptr;
  }
};

std::vector<std::shared_ptr<PayoutContentItem>> Fixed(const Names& names, int amount = 5) {
  std::vector<std::shared_ptr<PayoutContentItem>> payoutItems;
  int id = 1;
  // Ids count up from 1 in name order and every weight is 1. Minimum equals maximum, so each draw
  // is worth exactly the amount.
  for (const auto& name : names) payoutItems.push_back(PayoutItem(id++, name, 1, amount, amount));
  return payoutItems;
}

TEST_F(PayoutTest, TheFirstRunStoresOneNewEntryPerPayoutRules) {
  Use(Fixed({"A"}), {PayoutRules("Daily Spin", 1, 1, {"A"}), PayoutRules("Chest", 1, 1, {"A"}),
                     PayoutRules("Daily Spin", 2, 2, {"A"})});
  // Three payout rules share two contexts, which gives two entries. The next draw number starts at
  // 1, the count at 0.
  EXPECT_EQ(StoredDraws(), engine::json::Parse(R"({"allDrawEnteries":[)"
                                               R"({"payoutContext":"Daily Spin","deck":[],"totalDrawCount":0,)"
                                               R"("totalDrawValue":0,"nthDraw":1},)"
                                               R"({"payoutContext":"Chest","deck":[],"totalDrawCount":0,)"
                                               R"("totalDrawValue":0,"nthDraw":1}]})")
                               .value());
  // Of two payout rules of one context the first is used.
  EXPECT_EQ(economics->GetPayoutSpecification("Daily Spin")->MinItemsPerDraw(), 1);
  EXPECT_TRUE(tw.log().Contains("[GEM] The payout rules Daily Spin has a duplicate context"));
}

TEST_F(PayoutTest, APayoutItemNameOrIdListedTwiceKeepsTheFirstAndNamesTheRest) {
  Use({PayoutItem(1, "Gold", 1, 1, 1), PayoutItem(2, "Gold", 1, 2, 2), PayoutItem(1, "Gems", 1, 3, 3)}, {});
  // Names and ids are looked up separately, so a duplicate in one leaves the other usable: id 2
  // still finds the second Gold, and Gems is found by name although its id 1 leads to the first
  // Gold.
  EXPECT_EQ(economics->GetPayoutContentItemByName("Gold")->MaxAmount(), 1);
  EXPECT_EQ(economics->GetPayoutContentItemByID(1)->ItemName(), "Gold");
  EXPECT_EQ(economics->GetPayoutContentItemByID(2)->ItemName(), "Gold");
  EXPECT_EQ(economics->GetPayoutContentItemByName("Gems")->ItemID(), 1);
  EXPECT_TRUE(tw.log().Has("[GEM] (2) Gold has a duplicate name with (1) Gold; the first is used."));
  EXPECT_TRUE(tw.log().Has("[GEM] (1) Gems has a duplicate id with (1) Gold; the first is used."));
  EXPECT_EQ(economics->GetPayoutContentItemByName("Silver"), nullptr);
  EXPECT_EQ(economics->GetPayoutSpecification("Chest"), nullptr);
}

// --- Scripted results --------------------------------------------------------------------------

struct ScriptedCase {
  const char* name;
  std::vector<ScriptedPayoutResult> scripted;
  int slots;
  std::vector<Names> draws;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case is printed as raw bytes.
void PrintTo(const ScriptedCase& c, std::ostream* os) { *os << c.name; }

class ScriptedTest : public PayoutTest, public ::testing::WithParamInterface<ScriptedCase> {};

TEST_P(ScriptedTest, AScriptedResultFiresWhenTheEntryReachesItsNumber) {
  const auto& c = GetParam();
  // Unscripted slots draw Z, the only included item.
  Use(Fixed({"A", "B", "Z"}),
      {PayoutRules("Spin", c.slots, c.slots, {"Z"}, PayoutDrawMode::FullRandom, 0, c.scripted)});
  for (const auto& expected : c.draws) EXPECT_EQ(NamesOf(economics->DrawPayout("Spin")), expected);
}

// Each slot walks the scripted list once, and every hit raises the draw number at once. With 1:A,
// 2:B the number goes 1, 2, 3 within one slot, so a single slot yields both. With 2:B, 1:A the
// first entry is passed over at 1, A raises the number to 2, and B has to wait for the next slot,
// or for the next draw when there is just one slot.
INSTANTIATE_TEST_SUITE_P(
    Orders, ScriptedTest,
    ::testing::Values(
        ScriptedCase{"InOrderBothFireInTheFirstSlot", {{1, "A"}, {2, "B"}}, 1, {{"A", "B"}, {"Z"}}},
        ScriptedCase{"InOrderTheOtherSlotsDrawByMode", {{1, "A"}, {2, "B"}}, 2, {{"A", "B", "Z"}}},
        ScriptedCase{"ReversedTheSecondWaitsForTheNextDraw", {{2, "B"}, {1, "A"}}, 1, {{"A"}, {"B"}, {"Z"}}},
        ScriptedCase{"ReversedTheSecondFiresInTheNextSlot", {{2, "B"}, {1, "A"}}, 2, {{"A", "B"}, {"Z", "Z"}}},
        ScriptedCase{"AScriptedNameOfNoPayoutItemLeavesTheSlotToTheMode", {{1, "Nothing"}}, 1, {{"Z"}, {"Z"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Draw modes --------------------------------------------------------------------------------

TEST_F(PayoutTest, AFixedOddsDeckIsDrawnWithoutReplacementAcrossARestart) {
  // Weights 1 and 3 with a mode value of 2 give two rounds of one X and three Y, eight cards.
  Use({PayoutItem(1, "X", 1, 1, 1), PayoutItem(2, "Y", 3, 1, 1)},
      {PayoutRules("Chest", 1, 1, {"X", "Y"}, PayoutDrawMode::FixedOdds, 2)});
  Names drawn = NamesOf(economics->DrawPayout("Chest"));
  // The fresh deck was X, Y, Y, Y, X, Y, Y, Y: one card of it is gone.
  const Names fresh{"X", "Y", "Y", "Y", "X", "Y", "Y", "Y"};
  auto deck = StoredEntry("Chest")["deck"].get<Names>();
  bool oneCardGone = false;
  // Tries each card as the missing one. Equal neighbours leave the same rest, so the exact
  // position of a drawn Y cannot be told and any match will do, provided that the missing card is
  // the one drawn.
  for (std::size_t gone = 0; gone < fresh.size(); ++gone) {
    auto rest = fresh;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(gone));
    oneCardGone = oneCardGone || (rest == deck && fresh[gone] == drawn.at(0));
  }
  EXPECT_TRUE(oneCardGone) << StoredEntry("Chest").dump();

  for (int i = 0; i < 3; ++i) drawn.push_back(NamesOf(economics->DrawPayout("Chest")).at(0));
  // Four cards are drawn and four are left. The new manager has to continue with the stored rest,
  // or the totals below would not be sure to come out at 2 and 6.
  Restart();
  for (int i = 0; i < 4; ++i) drawn.push_back(NamesOf(economics->DrawPayout("Chest")).at(0));

  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "X"), 2);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Y"), 6);
  EXPECT_TRUE(StoredEntry("Chest")["deck"].empty());
  EXPECT_EQ(StoredEntry("Chest")["nthDraw"], 9);
  // The ninth draw finds the deck empty, makes eight new cards and takes one, which leaves 7.
  economics->DrawPayout("Chest");
  EXPECT_EQ(StoredEntry("Chest")["deck"].size(), 7u) << "a new deck was made";
}

TEST_F(PayoutTest, ATargetedValueDrawTakesTheItemClosestToTheTarget) {
  // Expected values 10, 20 and 30 against a target of 20: copies 0, 0 and 16.
  Use({PayoutItem(1, "Ten", 1, 10, 10), PayoutItem(2, "Twenty", 1, 20, 20), PayoutItem(3, "Thirty", 1, 30, 30)},
      {PayoutRules("Chest", 1, 1, {"Ten", "Twenty", "Thirty"}, PayoutDrawMode::TargetedValue, 20)});
  for (std::uint32_t seed = 0; seed < 20; ++seed) {
    engine::Random::InitState(seed);
    EXPECT_EQ(NamesOf(economics->DrawPayout("Chest")), Names{"Twenty"}) << "seed " << seed;
  }
  // Twenty draws of value 20 add up to 400.
  EXPECT_EQ(StoredEntry("Chest")["totalDrawValue"], 400);
}

TEST_F(PayoutTest, ADrawWithoutSlotsReturnsNothingAndStillStoresTheRecord) {
  Use(Fixed({"A"}), {PayoutRules("Chest", 0, 0, {"A"})});
  // The start already stored a record. Deleting it shows that the draw itself writes one, even
  // with nothing drawn.
  engine::Prefs::DeleteKey(GameEconomicsManager::DrawRecordsKey);
  EXPECT_TRUE(economics->DrawPayout("Chest").empty());
  EXPECT_EQ(StoredEntry("Chest")["nthDraw"], 1);
  EXPECT_EQ(StoredEntry("Chest")["totalDrawCount"], 0);
}

TEST_F(PayoutTest, AnUnknownContextReturnsNothingAndStillStoresTheRecord) {
  Use(Fixed({"A"}), {PayoutRules("Chest", 1, 1, {"A"})});
  engine::Prefs::DeleteKey(GameEconomicsManager::DrawRecordsKey);
  EXPECT_TRUE(economics->DrawPayout("Crate").empty());
  // The one entry is that of Chest; asking for an unknown context adds none.
  EXPECT_EQ(StoredDraws()["allDrawEnteries"].size(), 1u);
}

TEST_F(PayoutTest, PayoutRulesAddedAfterTheFirstRunGetANewStoredEntry) {
  // Written before Use, so the start finds the record of an earlier run: Chest has four draws
  // behind it and is at number 5.
  engine::Prefs::SetString(GameEconomicsManager::DrawRecordsKey,
                           R"({"allDrawEnteries":[{"payoutContext":"Chest","deck":[],"totalDrawCount":4,)"
                           R"("totalDrawValue":20,"nthDraw":5}]})");
  Use(Fixed({"A"}), {PayoutRules("Chest", 1, 1, {"A"}), PayoutRules("Crate", 1, 1, {"A"})});
  EXPECT_EQ(NamesOf(economics->DrawPayout("Crate")), Names{"A"});
  EXPECT_EQ(StoredEntry("Chest")["nthDraw"], 5);
  // Crate began at 1 and drew once, for the fixed amount of 5, while Chest keeps its stored
  // numbers.
  EXPECT_EQ(StoredEntry("Crate")["nthDraw"], 2);
  EXPECT_EQ(StoredEntry("Crate")["totalDrawValue"], 5);
}

struct NothingToChooseCase {
  const char* name;
  Names included;
  PayoutDrawMode mode;
  int modeValue;
};

void PrintTo(const NothingToChooseCase& c, std::ostream* os) { *os << c.name; }

class NothingToChooseTest : public PayoutTest, public ::testing::WithParamInterface<NothingToChooseCase> {};

TEST_P(NothingToChooseTest, ASlotWithNothingToChooseFromYieldsNothing) {
  const auto& c = GetParam();
  // Weight 0 leaves a fixed odds deck empty however many copies are asked for: 0 × 3 cards is
  // none.
  Use({PayoutItem(1, "A", 0, 5, 5)}, {PayoutRules("Chest", 1, 1, c.included, c.mode, c.modeValue)});
  EXPECT_TRUE(economics->DrawPayout("Chest").empty());
  // A slot without a result does not count as a draw, so the number stays at 1.
  EXPECT_EQ(StoredEntry("Chest")["nthDraw"], 1);
  EXPECT_EQ(StoredEntry("Chest")["deck"].size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, NothingToChooseTest,
    ::testing::Values(NothingToChooseCase{"FullRandomWithoutItems", {}, PayoutDrawMode::FullRandom, 0},
                      NothingToChooseCase{"FullRandomOfANameOfNoItem", {"Nothing"}, PayoutDrawMode::FullRandom, 0},
                      NothingToChooseCase{"TargetedValueWithOneItem", {"A"}, PayoutDrawMode::TargetedValue, 5},
                      NothingToChooseCase{"FixedOddsOfWeightZero", {"A"}, PayoutDrawMode::FixedOdds, 3},
                      NothingToChooseCase{"FixedOddsWithoutCopies", {"A"}, PayoutDrawMode::FixedOdds, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PayoutTest, TheStatisticsWrapAroundAs32BitNumbers) {
  // The count and the draw number stand at the largest 32-bit value, so one draw takes both past
  // it to INT_MIN.
  engine::Prefs::SetString(GameEconomicsManager::DrawRecordsKey,
                           R"({"allDrawEnteries":[{"payoutContext":"Chest","deck":[],"totalDrawCount":2147483647,)"
                           R"("totalDrawValue":2147483000,"nthDraw":2147483647}]})");
  // 4 × 2^29 is 2^31: one past the largest value.
  Use({PayoutItem(1, "Big", 1, 4, 4, 1 << 29), PayoutItem(2, "Small", 1, 1, 1, INT_MIN)},
      {PayoutRules("Chest", 1, 1, {"Big", "Small"}, PayoutDrawMode::TargetedValue, INT_MAX)});
  EXPECT_EQ(economics->DrawPayout("Chest").size(), 1u);
  auto entry = StoredEntry("Chest");
  EXPECT_EQ(entry["totalDrawCount"], INT_MIN);
  EXPECT_EQ(entry["nthDraw"], INT_MIN);
}

// --- Log lines ---------------------------------------------------------------------------------

TEST_F(PayoutTest, TheEntryAndTheResultsAreWrittenToTheLog) {
  Use(Fixed({"A"}, 6), {PayoutRules("Chest", 2, 2, {"A"})});
  economics->PrintDrawEntries("Chest");
  // Crate has no entry and adds no block between the two expected ones.
  economics->PrintDrawEntries("Crate");
  auto results = economics->DrawPayout("Chest");
  economics->PrintResults(results, "Chest");
  economics->PrintResults(results, "Crate");

  auto lines = tw.log().texts(engine::LogLevel::Info);
  auto from = std::find(lines.begin(), lines.end(), "============= ENTRY ============");
  ASSERT_NE(from, lines.end());
  // The log shows the stored draw number minus one: a new entry is at 1 and prints 0, and after
  // two draws it is at 3 and prints 2. Two draws of 6 give the value 12 and the average 6; with no
  // draws the average is printed as 0. The range is capped at the 19 expected lines, and at the
  // end of the log if fewer follow.
  EXPECT_EQ(Names(from, from + std::min<std::ptrdiff_t>(19, lines.end() - from)),
            (Names{"============= ENTRY ============", "Name = Chest", "DeckCount = 0", "Nth Draw = 0", "Count = 0",
                   "Value = 0", "Avrg = 0", "==============  END  ===========", "============= ENTRY ============",
                   "Name = Chest", "DeckCount = 0", "Nth Draw = 2", "Count = 2", "Value = 12", "Avrg = 6",
                   "============= DRAWS ============", "1. Draw: A6Reward1", "2. Draw: A6Reward1",
                   "==============  END  ==========="}));
}

}  // namespace
}  // namespace economics_test
