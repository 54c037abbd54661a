/*
 * Tests the game's content from two sides. ShippedContentTest loads the shipped lists, counts what
 * they hold and plays progress values through the default level sequence. BrokenContentTest builds
 * a small content tree in a temporary folder, lays one broken fixture over it and compares the
 * faults reported with those expected. Both go through engine::Resources, whose root and cache are
 * shared by the whole process, so each fixture class sets the root and clears the cache around its
 * work.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/resources.h"
#include "game/bonus/bonus_scene.h"
#include "game/content/content_check.h"
#include "game/judge_room/judge_room.h"
#include "game/level/ab_test_controlles.h"
#include "game/level/level_asset.h"
#include "game/level/level_asset_holder.h"
#include "game/meta/case_meta_scene.h"
#include "game/save/save_load_system.h"
#include "sdk/economy/economics_item_data.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;
using plix::economy::EconomicsItemData;
using plix::economy::ItemRarity;

// Puts each fault on its own line, so that a failed expectation prints the full list.
std::string Joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const auto& fault : faults) out += fault + "\n";
  return out;
}

// The shipped assets, read afresh.
class ShippedContentTest : public ::testing::Test {
 protected:
  // An earlier test may have pointed the root at its own folder; clearing the cache as well keeps
  // assets loaded from there out of these tests.
  ShippedContentTest() {
    engine::Resources::SetRoot({});
    engine::Resources::ClearCache();
  }

  // T is named by the caller because it cannot be deduced from the arguments; Load is deduced from
  // the function passed in.
  template <class T, class Load>
  std::vector<std::shared_ptr<const T>> Loaded(const char* list, Load load) {
    std::vector<std::shared_ptr<const T>> out;
    auto paths = engine::Resources::Load<game::LevelAssetList>(list);
    // EXPECT is used because gtest's ASSERT macros need a function returning void. The check below
    // therefore has to leave by hand before the list is dereferenced.
    EXPECT_TRUE(paths.ok()) << list;
    if (!paths) return out;
    for (const auto& path : (*paths)->levelAsset) {
      auto asset = load(path);
      EXPECT_TRUE(asset.ok()) << path;
      // An asset that fails to load is recorded as a failure and left out, so the callers' size
      // checks fail too.
      if (asset) out.push_back(*asset);
    }
    return out;
  }
  std::vector<std::shared_ptr<const game::LevelAsset>> Cases() {
    return Loaded<game::LevelAsset>("Game/LevelAssetHolder", &game::LevelAsset::Load);
  }
  std::vector<EconomicsItemData> Items(ItemRarity rarity) {
    std::vector<EconomicsItemData> items;
    for (const auto& path : engine::Resources::PathsIn(EconomicsItemData::Folder)) {
      auto item = engine::Resources::Load<EconomicsItemData>(path);
      // An unreadable item is skipped without a failure here; the callers notice it only through
      // the number of items they get.
      if (item && (*item)->ItemRarity == rarity) items.push_back(**item);
    }
    return items;
  }
};

TEST_F(ShippedContentTest, EveryAssetUnderGameKeepsTheRulesTheGameReliesOn) {
  // Every other test of the shipped content looks at particular numbers; this one expects the
  // general check to report nothing at all.
  auto faults = game::GameContentFaults();
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

TEST_F(ShippedContentTest, TheEighteenCasesTogetherUseEveryKindOfAnswer) {
  auto cases = Cases();
  // The assertion stops the test on a wrong count, since the totals below are meant for exactly 18
  // cases.
  ASSERT_EQ(cases.size(), 18u);
  int paid = 0, judgeNow = 0, uniq = 0, bothLose = 0, bosses = 0, firstMustWin = 0;
  // Starts far above any accepted price. If no stage were paid it would stay at 1073741824, and
  // the limit of 100 below would fail as well.
  int cheapest = 1 << 30;
  for (const auto& c : cases) {
    EXPECT_GE(c->DialogButtonSetting.size(), 2u) << c->name;
    EXPECT_LE(c->DialogButtonSetting.size(), 4u) << c->name;
    for (const auto& stage : c->DialogButtonSetting) {
      // A stage counts once even if both of its answers are paid, because they share one
      // PriceToUnlock.
      if (stage.IsFirstButtonForMoney || stage.IsSecondButtonForMoney) {
        ++paid;
        cheapest = std::min(cheapest, stage.PriceToUnlock);
        // A new player has the economy's 100 coins and 50 more per won case.
        EXPECT_LE(stage.PriceToUnlock, 100 + 3 * 50) << c->name;
      }
      // The bool result adds 0 or 1, so this too counts stages and not buttons.
      judgeNow += stage.CanJudgeNow_FirstButton || stage.CanJudgeNow_SecondButton;
      uniq += stage.isUniqLevel;
      bothLose += stage.canLoseThoCharacters;
    }
    bosses += c->IsBossLevel;
    firstMustWin += c->MustWinFirstCharacter;
  }
  EXPECT_GT(paid, 0);
  // The limit inside the loop lets a price go up to 100 + 3 * 50 = 250. At least one must also be
  // payable from the first 100 coins, before any case is won.
  EXPECT_LE(cheapest, 100);
  EXPECT_GT(judgeNow, 0);
  EXPECT_GT(uniq, 0);
  EXPECT_GT(bothLose, 0);
  EXPECT_EQ(bosses, 3);
  EXPECT_GT(firstMustWin, 0);
  // Together with the line above, this asks for both settings: at least one case with the flag and
  // at least one without it.
  EXPECT_LT(firstMustWin, 18);
}

TEST_F(ShippedContentTest, EighteenRoomsOfOneToThreeLinesShowEveryEmotion) {
  auto rooms = Loaded<game::JudgeRoomLevelAsset>("Game/JudgeRoomLevels", &game::JudgeRoomLevelAsset::Load);
  ASSERT_EQ(rooms.size(), 18u);
  std::set<game::MIMICS_STATE> emotions;
  for (const auto& room : rooms) {
    EXPECT_GE(room->PopUpText.size(), 1u) << room->name;
    EXPECT_LE(room->PopUpText.size(), 3u) << room->name;
    // A set keeps one of each value, so its size is the number of different emotions among the
    // rooms, however often one repeats.
    emotions.insert(room->MimicsState);
  }
  EXPECT_EQ(emotions.size(), 4u);
}

TEST_F(ShippedContentTest, FourBonusLevelsOfBothKindsAndEightBonusPicturesForTheMap) {
  auto levels = Loaded<game::ILevelAsset>("Game/BonusLevelAssetHolder", &game::LoadBonusLevelAsset);
  ASSERT_EQ(levels.size(), 4u);
  // The list yields base pointers; the cast succeeds only for the picture kind. A result of 1 to 3
  // out of 4 means that both kinds occur.
  auto pictures = std::count_if(levels.begin(), levels.end(), [](const auto& level) {
    return std::dynamic_pointer_cast<const game::ImageHeavenLevelAsset>(level) != nullptr;
  });
  EXPECT_GT(pictures, 0);
  EXPECT_LT(pictures, 4);
  auto meta = engine::Resources::Load<game::CaseMetaScene>(game::CaseMetaScene::AssetPath);
  // The settings are dereferenced below, so a failed load has to end the test here, with the
  // loader's error as the message.
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_EQ((*meta)->bonusCharacterSprites.size(), 8u);
  // With 8 pictures this also fixes bonusImages at 4, since 4 + 4 = 8.
  EXPECT_EQ((*meta)->bonusCharacterSprites.size(), static_cast<std::size_t>((*meta)->bonusImages) + 4);
  EXPECT_FLOAT_EQ((*meta)->valueToAddProgress, 0.25f);
}

TEST_F(ShippedContentTest, TheSecretaryHasHerOwnOutfitAndThreeMoreForTheOffersAndEachGavelSkinItsPicture) {
  auto rare = Items(ItemRarity::Rare);
  ASSERT_EQ(rare.size(), 4u);
  EXPECT_TRUE(std::any_of(rare.begin(), rare.end(), [](const auto& item) { return item.ItemId == 0; }));
  // The first cycle's offer levels are cases 3, 8 and 17: one locked outfit for each.
  auto offers = game::ABTestControlles::StringToList(game::ABTestControlles().defaultSecretaryOfferSequence);
  // Levels count from 0, so the first cycle is 0 to 17 and case 3 is level 2, as the next line
  // checks. Three offers must fall below 18, one for each of the 4 - 1 Rare items besides item 0.
  auto inFirstCycle = std::count_if(offers.begin(), offers.end(), [](int level) { return level < 18; });
  EXPECT_EQ(offers.front(), 2);
  EXPECT_EQ(static_cast<std::size_t>(inFirstCycle), rare.size() - 1);
  auto commons = Items(ItemRarity::Common);
  auto meta = engine::Resources::Load<game::CaseMetaScene>(game::CaseMetaScene::AssetPath);
  ASSERT_TRUE(meta.ok()) << meta.error();
  EXPECT_FALSE(commons.empty());
  // Stricter than a mere minimum: a spare skin picture without a Common item fails here as well.
  EXPECT_EQ((*meta)->skinSprites.size(), commons.size());
}

// Every progress value, through the default sequence of 40, shows one of the 18 cases; from progress
// 18 on the cycle comes round again.
TEST_F(ShippedContentTest, EveryProgressValueReachesAValidCase) {
  testing_support::TestWorld t;
  // The save component is created before the level sequence is written through SLS::Data().
  t.world().CreateGameObject("Save")->AddComponent<game::SaveLoadSystem>();
  auto sequence = game::ABTestControlles::StringToList(game::ABTestControlles().defaultSequence);
  ASSERT_EQ(sequence.size(), 40u);
  // The sequence is stored before the holder is asked for a level, so the progress values below
  // run through this one.
  game::SLS::Data().Game.LevelSequence = sequence;
  t.world().BeginBatch();
  auto* holder = t.world().CreateGameObject("Holder")->AddComponent<game::LevelAssetHolder>();
  holder->LoadLevelAssets("Game/LevelAssetHolder");
  t.world().EndBatch();
  ASSERT_EQ(holder->LevelAssetsCount(), 18);
  // The sequence repeats every 40 progress values, so these cover every value.
  std::set<std::string> shown;
  // 80 values are two full rounds of the sequence of 40, so the step from its last entry back to
  // its first is covered too.
  for (int progress = 0; progress < 80; ++progress) {
    auto asset = holder->GetLevelAsset(progress);
    // A null asset must stop the test, because its name is read on the next line.
    ASSERT_NE(asset, nullptr) << progress;
    shown.insert(asset->name);
  }
  EXPECT_EQ(shown.size(), 18u);
  // Compares 18 with 0, 19 with 1 and so on up to 39 with 21, which itself matched 3.
  for (int progress = 18; progress < 40; ++progress)
    EXPECT_EQ(holder->GetLevelAsset(progress)->name, holder->GetLevelAsset(progress - 18)->name) << progress;
  // The sequence restarts at 40, so the cycle of 18 is cut short: 40 shows the case of 0 and does
  // not go on from 39 with the case that 22 shows.
  EXPECT_EQ(holder->GetLevelAsset(40)->name, holder->GetLevelAsset(0)->name);
  engine::Resources::ClearCache();
}

// A small sound content tree with one file replaced: the fault names the asset and the rule it breaks.
struct BrokenContent {
  // Names the folder under "broken" and also the generated test, so it may hold only letters,
  // digits and underscores, as gtest requires.
  const char* fixture;
  // Each entry is a part of a fault's text, and the number of entries must equal the number of
  // faults reported.
  std::vector<std::string> faults;
};

// gtest finds this by argument lookup, so it must stay in the namespace of BrokenContent. Without
// it a failing test would print the parameter as raw bytes.
void PrintTo(const BrokenContent& c, std::ostream* out) { *out << c.fixture; }

class BrokenContentTest : public ::testing::TestWithParam<BrokenContent> {
 protected:
  // The destructor's body runs before the members are destroyed, so the root is already reset when
  // the temporary folder object goes away.
  ~BrokenContentTest() override {
    engine::Resources::SetRoot({});
    engine::Resources::ClearCache();
  }
  // Builds the tree, points the resources at it and returns the faults. A fixture can replace
  // files or add new ones, as UnlistedCase does with Game/Levels/B, but copying cannot remove a
  // file.
  std::vector<std::string> FaultsWith(const std::string& broken) {
    fs::path fixtures = fs::path(COURT_TEST_FIXTURES) / "game-content";
    auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(fixtures / "valid", dir.path(), options);
    // Copied second, with overwrite_existing, so that the broken file wins over its valid
    // namesake. An empty name leaves the valid tree as it is.
    if (!broken.empty()) fs::copy(fixtures / "broken" / broken, dir.path(), options);
    engine::Resources::SetRoot(dir.path());
    // Assets loaded under the previous root may have the same paths, so the cache is cleared
    // before the check reads anything.
    engine::Resources::ClearCache();
    return game::GameContentFaults();
  }

  // gtest makes a new fixture object for each test, so each test has its own folder and no broken
  // file reaches the next one.
  testing_support::TempDir dir;
  testing_support::TestWorld t;
};

// Shows that the base tree itself is clean, so the faults in the other tests come from their
// fixtures. As a plain TEST_F it has no parameter and must not call GetParam().
TEST_F(BrokenContentTest, TheSoundFixtureHasNoFault) {
  auto faults = FaultsWith("");
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

TEST_P(BrokenContentTest, TheFaultNamesTheAssetAndTheRule) {
  auto faults = FaultsWith(GetParam().fixture);
  // The equal count catches faults nobody expected, which the search for the expected texts alone
  // would let pass.
  EXPECT_EQ(faults.size(), GetParam().faults.size()) << Joined(faults);
  for (const auto& expected : GetParam().faults)
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                            [&](const std::string& fault) { return fault.find(expected) != std::string::npos; }))
        << expected << " among\n"
        << Joined(faults);
}

// One broken file can cause several faults, and all must be listed: NotJson is reported once as
// unreadable JSON and once by the case loader. Values can also depend on each other: in
// HugeMapCounts 2000000000 bonus images read as 100, so 100 + 4 = 104 pictures are needed. The
// final lambda names each test after its fixture, which therefore has to be unique in this table.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenContentTest,
    ::testing::Values(
        BrokenContent{"StageNumbers", {"Game/Levels/A: answer stage 1 is numbered 3"}},
        BrokenContent{"NoAnswerStage", {"case Game/Levels/A: it has no answer stage"}},
        BrokenContent{"MissingTalkStage", {"Game/Levels/A: 1 talk stages for 2 answer stages"}},
        BrokenContent{"NotJson", {"Game/Levels/A: it is not readable JSON", "case Game/Levels/A: "}},
        BrokenContent{"BossWithoutPicture", {"Game/Levels/A: a boss level without a boss picture"}},
        BrokenContent{"UnknownLitigant",
                      {"Game/Levels/A: CharacterOne names the template 'Game/Characters/Nobody', which "
                       "Game/Templates does not hold"}},
        BrokenContent{"UnlistedCase", {"Game/Levels/B: it is not in Game/LevelAssetHolder"}},
        BrokenContent{"MissingSkinPicture", {"Game/CaseMeta: 1 skin pictures for 2 Common items"}},
        BrokenContent{"TwoStageIcons", {"Game/CaseMeta: 2 game-stage icons; the map has three"}},
        BrokenContent{"TooFewBonusPictures", {"Game/CaseMeta: 4 bonus pictures; the map's 2 bonus images need 6"}},
        BrokenContent{"NoRareItemZero",
                      {"PlixGameEconomics/ItemData: there is no Rare item 0",
                       "PlixGameEconomics/ItemData: the ids of one rarity do not run 0, 1, 2, ..."}},
        BrokenContent{"RoomEmotion",
                      {"judge room asset Game/JudgeRoom/R: ShowEmotions: argument out of range, mimicsState 7"}},
        BrokenContent{"HalfTypedLines",
                      {"Game/Levels/A: talk stage 0's second line is typed at 3500 ms, past the answers at 3000 ms",
                       "Game/Levels/A: talk stage 1's first line types for 2500 ms, past the second line's start at "
                       "2000 ms",
                       "Game/JudgeRoom/R: the line \"Hello.\" types for 3000 ms, past Next at 1000 ms",
                       "Game/JudgeRoom/R: the line \"Come in.\" types for 4000 ms, past Next at 1000 ms"}},
        BrokenContent{"UnknownInteraction",
                      {"Game/Templates: Game/Characters/B has the unknown interaction 'Juggling'"}},
        BrokenContent{"EmptyTalk", {"Game/Levels/A: DialogsTextSetting is empty"}},
        BrokenContent{"MoreTalkThanAnswers", {"Game/Levels/A: 3 talk stages for 2 answer stages"}},
        BrokenContent{"NoCharacterOne", {"Game/Levels/A: CharacterOne is empty"}},
        BrokenContent{"HugeShift", {"case Game/Levels/A: member 'VFXWinShift': member 'y': number out of range"}},
        BrokenContent{"HugeFieldOfView",
                      {"Game/CaseScene: the settings cannot be read: asset Game/CaseScene: member 'fieldOfView': "
                       "number out of range"}},
        BrokenContent{"HugeTypingDelay",
                      {"Game/JudgeRoomScene: the settings cannot be read: asset Game/JudgeRoomScene: member "
                       "'displayDelayTime': number out of range"}},
        BrokenContent{"NegativeDelays",
                      {"Game/CaseScene: dialog.delayBetweenDialogs -1 is out of range 0 to 60; it reads as 0",
                       "Game/CaseScene: dialog.displayDelayTime -0.5 is out of range 0 to 60; it reads as 0"}},
        BrokenContent{"NarrowFieldOfView", {"Game/BonusScene: fieldOfView 0 is out of range 1 to 179; it reads as 1"}},
        BrokenContent{"EmptyScenery", {"Game/CaseScene: scenery is empty"}},
        BrokenContent{"DebugLevelBelowZero",
                      {"Game/CaseScene: levelToLoad -5 is out of range 0 to 1000000000; it reads as 0"}},
        BrokenContent{"DebugLevelPastTheLast",
                      {"Game/CaseScene: levelToLoad 2147483647 is out of range 0 to 1000000000; it reads as "
                       "1000000000"}},
        BrokenContent{"HugeProgress",
                      {"Game/CaseMeta: the settings cannot be read: asset Game/CaseMeta: member "
                       "'valueToAddProgress': number out of range"}},
        BrokenContent{"NegativeProgress",
                      {"Game/CaseMeta: valueToAddProgress -0.25 is out of range 0 to 1; it reads as 0"}},
        BrokenContent{"HugeMapCounts",
                      {"Game/CaseMeta: levelIcons 2000000000 is out of range 1 to 100; it reads as 100",
                       "Game/CaseMeta: bonusSegments 2000000000 is out of range 0 to 100; it reads as 100",
                       "Game/CaseMeta: bonusImages 2000000000 is out of range 0 to 100; it reads as 100",
                       "Game/CaseMeta: 4 bonus pictures; the map's 100 bonus images need 104"}},
        BrokenContent{
            "EmptyRoomList",
            {"Game/JudgeRoomLevels: levelAsset is empty", "Game/JudgeRoom/R: it is not in Game/JudgeRoomLevels"}},
        BrokenContent{"RoomFourLines",
                      {"judge room asset Game/JudgeRoom/R: PopUpText holds 4 lines; a room has one to three"}}),
    [](const auto& info) { return std::string(info.param.fixture); });

}  // namespace
