/*
 * Checks reading, writing and changing shop saves against four stored fixtures, either byte by
 * byte or through the text that Describe gives. The fixture tests work on bytes in memory, while
 * the saver tests go through the file in SaverTest's folder and look at what a call leaves there.
 * The malformed cases overwrite a few bytes of rare3 at places found by searching for known
 * patterns. The remaining tests build whole streams with nrbf::Writer or use the model's records
 * and lists directly.
 */
#include "sdk/economy/shop_save.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>

#include "engine/nrbf.h"
#include "sdk/economy/plix_shop_saver.h"
#include "tests/sdk/economy/shop_save_layouts.h"
#include "tests/sdk/economy/shop_save_support.h"

namespace economy_test {
namespace {

namespace nrbf = engine::nrbf;
using plix::economy::ItemRarity;
using plix::economy::PlixShopSaver;
using plix::economy::ReadShopSave;
using plix::economy::ShopSave;
using plix::economy::WriteShopSave;
using ::testing::HasSubstr;

// The four states follow one another: unlocking Rare 3 leads from kFresh to kRare3, the same
// unlock again to kRare33, and using Common 5 without unlocking it to kCommon5. An id of -1 means
// that no item of that rarity is in use.
constexpr char kFresh[] = "unlocked Common:[] Rare:[] Epic:[]; in use Common:-1 Rare:-1 Epic:-1; active Common";
constexpr char kRare3[] = "unlocked Common:[] Rare:[3] Epic:[]; in use Common:-1 Rare:3 Epic:-1; active Rare";
constexpr char kRare33[] = "unlocked Common:[] Rare:[3,3] Epic:[]; in use Common:-1 Rare:3 Epic:-1; active Rare";
constexpr char kCommon5[] = "unlocked Common:[] Rare:[3,3] Epic:[]; in use Common:5 Rare:3 Epic:-1; active Common";

// Puts success and failure into one string, so a test can expect either with a single comparison.
std::string ContentOf(const Bytes& bytes) {
  auto save = ReadShopSave(bytes);
  return save ? Describe(*save) : "error: " + save.error();
}

// ---------------------------------------------------------------------------------------------
// The fixtures

struct FixtureCase {
  std::string name;
  std::string content;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case's name
// instead of the object's raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, ReadsAsItsReadmeSays) { EXPECT_EQ(ContentOf(Fixture(GetParam().name)), GetParam().content); }

TEST_P(FixtureTest, WritesBackTheSameBytesWhenNothingChanges) {
  auto bytes = Fixture(GetParam().name);
  auto save = ReadShopSave(bytes);
  ASSERT_TRUE(save.ok()) << save.error();
  // Equal bytes need more than equal visible content: spare list storage, modification counts and
  // bucket counts have to survive the read too. In rare3, for example, the one Rare id sits in
  // storage for four.
  EXPECT_EQ(WriteShopSave(*save), bytes);
}

TEST_P(FixtureTest, EveryTruncationIsAnError) {
  auto bytes = Fixture(GetParam().name);
  // The full length is left out because that file is valid. The last round drops just the final
  // byte, so a stream that lacks only its end record must fail as well.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    auto save = ReadShopSave(std::span(bytes.data(), length));
    ASSERT_FALSE(save.ok()) << "a file cut to " << length << " bytes was read";
  }
}

TEST_P(FixtureTest, EveryChangedByteIsReadSafely) {
  auto bytes = Fixture(GetParam().name);
  for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
    auto changed = bytes;
    // XOR with 0xff flips all eight bits, so the byte is sure to differ from the one in the
    // fixture.
    changed[offset] ^= 0xff;
    // Either an error or a record that can be written again; never a fault under the sanitizers.
    if (auto save = ReadShopSave(changed)) {
      EXPECT_FALSE(WriteShopSave(*save).empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTest,
                         ::testing::Values(FixtureCase{"fresh", kFresh}, FixtureCase{"rare3", kRare3},
                                           FixtureCase{"rare33", kRare33}, FixtureCase{"common5", kCommon5}),
                         [](const auto& info) { return info.param.name; });

// Each step of the fixtures' README, made from the file before it (or from no file).
struct StepCase {
  std::string name;
  std::string previous;  // empty: no file
  std::function<engine::Status()> step;
  std::string expected;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// SaverTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class ReadmeStepTest : public SaverTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ReadmeStepTest, GivesTheFixturesBytes) {
  const auto& c = GetParam();
  if (!c.previous.empty()) WriteFile(SavePath(), Fixture(c.previous));
  auto status = c.step();
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(ReadFile(SavePath()), Fixture(c.expected));
  // A save that succeeded must not leave its temporary file beside the real one.
  EXPECT_FALSE(std::filesystem::exists(SavePath() + ".tmp"));
}

// The steps form a chain: a case's previous file, where it has one, is the result expected of the
// case before it. Removing Epic with no file still writes one, the fresh record, although nothing
// was in use.
INSTANTIATE_TEST_SUITE_P(
    Steps, ReadmeStepTest,
    ::testing::Values(StepCase{"RemoveEpicWithNoFile", "",
                               [] { return PlixShopSaver::RemoveShopItem(ItemRarity::Epic); }, "fresh"},
                      StepCase{"SaveRare3WithNoFile", "",
                               [] { return PlixShopSaver::SaveNewShopItem(3, ItemRarity::Rare, true); }, "rare3"},
                      StepCase{"SaveRare3Again", "rare3",
                               [] { return PlixShopSaver::SaveNewShopItem(3, ItemRarity::Rare, true); }, "rare33"},
                      StepCase{"UseCommon5", "rare33",
                               [] { return PlixShopSaver::SaveNewShopItem(5, ItemRarity::Common, false); }, "common5"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// The saver

TEST_F(SaverTest, LoadingWithNoFileWarnsAndCreatesNothing) {
  EXPECT_FALSE(PlixShopSaver::LoadUnlockedShopItems().has_value());
  EXPECT_TRUE(tw.log().Has("[Plix Game Economics] No shop items found to be loaded!"));
  // Loading must not create the file; in these tests it is a save or a removal that does.
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

TEST_F(SaverTest, LoadingReadsTheFile) {
  WriteFile(SavePath(), Fixture("common5"));
  auto save = PlixShopSaver::LoadUnlockedShopItems();
  ASSERT_TRUE(save.has_value());
  EXPECT_EQ(Describe(*save), kCommon5);
  EXPECT_TRUE(tw.log().Has("Unlocked Shop Items are Loaded"));
}

// With isNew true the id is appended to its rarity's list, even if it is there already, as the
// second Rare 3 shows. With isNew false the list stays as it is. Both make the id the one in use
// and its rarity the active one. The removal sets Rare's id in use back to -1 and leaves the
// unlocked lists, Common's id and the active category alone.
TEST_F(SaverTest, SavesFollowTheUnlockRules) {
  ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(3, ItemRarity::Rare, true).ok());
  EXPECT_TRUE(tw.log().Has("Unlocked Shop Item is Saved"));
  EXPECT_EQ(SavedContent(), kRare3);
  ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(3, ItemRarity::Rare, true).ok());
  EXPECT_EQ(SavedContent(), kRare33);
  ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(5, ItemRarity::Common, false).ok());
  EXPECT_EQ(SavedContent(), kCommon5);
  ASSERT_TRUE(PlixShopSaver::RemoveShopItem(ItemRarity::Rare).ok());
  EXPECT_EQ(SavedContent(), "unlocked Common:[] Rare:[3,3] Epic:[]; in use Common:5 Rare:-1 Epic:-1; active Common");
}

TEST_F(SaverTest, ListsGrowAsThePlatformsListsDo) {
  // Nine ids are the fewest that need the third growth: capacity goes from 4 to 8 at the fifth id
  // and from 8 to 16 at the ninth.
  for (int id = 0; id < 9; ++id) ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(id, ItemRarity::Epic, true).ok());
  auto save = ReadShopSave(ReadFile(SavePath()));
  ASSERT_TRUE(save.ok()) << save.error();
  const auto* epic = save->UnlockedShopItems.Find(ItemRarity::Epic);
  ASSERT_NE(epic, nullptr);
  EXPECT_EQ(epic->Count(), 9);
  EXPECT_EQ(epic->Capacity(), 16);
  EXPECT_EQ(epic->Version(), 9);
  // Filling a new map with its three rarities counts 3, and each of the nine saves sets Epic's id
  // in use once more, which gives 12. The map of lists stays at 3, because appending changes the
  // list's own count and not the map's.
  EXPECT_EQ(save->InUseItemIds.Version(), 3 + 9);
  EXPECT_EQ(save->UnlockedShopItems.Version(), 3);
  EXPECT_EQ(save->UnlockedShopItems.HashSize(), 3);
}

TEST_F(SaverTest, ModificationCountsWrapAround) {
  auto save = ReadShopSave(Fixture("rare3"));
  ASSERT_TRUE(save.ok()) << save.error();
  auto storage = save->UnlockedShopItems.Find(ItemRarity::Rare)->Storage();
  // Puts back the same storage with its one id, but with the count at 2147483647, so that the next
  // append has to wrap to -2147483648. Signed overflow is undefined in C++, so a plain increment
  // of the signed count could not promise that result.
  save->UnlockedShopItems.Set(ItemRarity::Rare,
                              plix::economy::IdList(storage, 1, std::numeric_limits<std::int32_t>::max()));
  // The changed record has to go through the file, because the saver works from what is stored
  // there and not from this object.
  WriteFile(SavePath(), WriteShopSave(*save));

  ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(4, ItemRarity::Rare, true).ok());
  auto written = ReadShopSave(ReadFile(SavePath()));
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(written->UnlockedShopItems.Find(ItemRarity::Rare)->Version(), std::numeric_limits<std::int32_t>::min());
}

// `make` receives the save path and leaves an unreadable file there; the path is not known until
// the fixture has set up its folder.
struct CorruptCase {
  std::string name;
  std::function<void(const std::string& path)> make;
};

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class CorruptFileTest : public SaverTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFileTest, IsKeptAsideAndTheShopStartsAgain) {
  GetParam().make(SavePath());
  // Read before the save, which moves the file away and puts a new one in its place.
  auto original = ReadFile(SavePath());

  ASSERT_TRUE(PlixShopSaver::SaveNewShopItem(2, ItemRarity::Epic, true).ok());

  auto aside = SavePath() + ".unreadable";
  EXPECT_EQ(ReadFile(aside), original);
  // The message must appear exactly once, so one unreadable file does not give repeated warnings
  // during a single save.
  EXPECT_EQ(tw.log().Count("[Plix Game Economics] The shop save file " + SavePath() + " cannot be read ("), 1);
  EXPECT_TRUE(tw.log().Contains("it is kept as " + aside));
  // Nothing of the old content is carried over: the result is the fresh record with the one Epic
  // unlock applied.
  EXPECT_EQ(SavedContent(), "unlocked Common:[] Rare:[] Epic:[2]; in use Common:-1 Rare:-1 Epic:2; active Epic");
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptFileTest,
                         ::testing::Values(CorruptCase{"Garbage",
                                                       [](const std::string& path) {
                                                         WriteFile(path, Bytes{'n', 'o', 'p', 'e'});
                                                       }},
                                           CorruptCase{"Truncated",
                                                       [](const std::string& path) {
                                                         auto bytes = Fixture("rare33");
                                                         bytes.resize(bytes.size() / 2);
                                                         WriteFile(path, bytes);
                                                       }},
                                           CorruptCase{"TooLarge",
                                                       [](const std::string& path) {
                                                         auto bytes = Fixture("rare33");
                                                         // One byte over the limit is the smallest size that
                                                         // must be refused. The bytes added behind the
                                                         // fixture's content are zeros.
                                                         bytes.resize(PlixShopSaver::MaxFileSize + 1);
                                                         WriteFile(path, bytes);
                                                       }}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SaverTest, AnUnreadableFileFoundOnLoadIsKeptAsideTooAndEarlierOnesStay) {
  WriteFile(SavePath(), Bytes{1, 2, 3});
  EXPECT_FALSE(PlixShopSaver::LoadUnlockedShopItems().has_value());
  // The first load has moved its file aside, so this writes a new file at the save path. The
  // second load must choose another name, or the bytes 1, 2, 3 would be lost.
  WriteFile(SavePath(), Bytes{4, 5, 6});
  EXPECT_FALSE(PlixShopSaver::LoadUnlockedShopItems().has_value());

  EXPECT_EQ(ReadFile(SavePath() + ".unreadable"), (Bytes{1, 2, 3}));
  EXPECT_EQ(ReadFile(SavePath() + ".unreadable-2"), (Bytes{4, 5, 6}));
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

TEST_F(SaverTest, AWriteThatFailsHalfWayLeavesThePreviousFileReadable) {
  WriteFile(SavePath(), Fixture("rare33"));
  // The file size limit holds for a whole process, so the failing save runs in a child and the
  // parent can still write files. The child works on the same folder, and that lets the parent
  // inspect what the failed save left behind.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writes past 1000 bytes fail in this process, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // The soft and the hard limit are both 1000 bytes. With SIGXFSZ ignored, a write beyond them
    // returns an error instead of ending the process. The saved file has to be longer than that
    // for the failure to occur.
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto status = PlixShopSaver::SaveNewShopItem(7, ItemRarity::Epic, true);
    bool reported = tw.log().Contains("[Plix Game Economics] The shop save file is not saved; the previous one stays");
    // _exit skips destructors, exit handlers and the flushing of stdio buffers, so the child
    // neither tears down the fixture that the parent still uses nor prints test output twice. The
    // exit code carries its verdict: 0 when the save failed and the log says so.
    _exit(!status.ok() && reported ? 0 : 1);
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(child, &wstatus, 0), child);
  // WEXITSTATUS has a meaning only after a normal exit, so a child ended by a signal must fail
  // here first.
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << "the failed write was not reported as a failure";
  EXPECT_EQ(ReadFile(SavePath()), Fixture("rare33"));
  EXPECT_EQ(SavedContent(), kRare33);
  EXPECT_FALSE(std::filesystem::exists(SavePath() + ".tmp"));
}

// ---------------------------------------------------------------------------------------------
// Malformed files

std::size_t OffsetOf(const Bytes& bytes, std::initializer_list<int> pattern) {
  // The first match counts, so a pattern must be long enough not to occur earlier in the fixture
  // by chance. The values are given as int and narrowed to bytes by this copy.
  Bytes wanted(pattern.begin(), pattern.end());
  auto it = std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end());
  EXPECT_NE(it, bytes.end()) << "pattern not in the fixture";
  return static_cast<std::size_t>(it - bytes.begin());
}

std::size_t OffsetOf(const Bytes& bytes, std::string_view text) {
  auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  EXPECT_NE(it, bytes.end()) << "text not in the fixture";
  return static_cast<std::size_t>(it - bytes.begin());
}

// Writes the value with its lowest byte first, whatever the byte order of the machine. The shift
// works on the unsigned form, so negative values come out in two's complement: -3 becomes fd ff ff
// ff.
void PutInt(Bytes& bytes, std::size_t offset, std::int32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// Landmarks of rare3.save.
const std::initializer_list<int> kListMapValues = {0x09, 0x06, 0, 0, 0, 0x03, 0, 0, 0, 0x09, 0x07, 0, 0, 0};
// The cases below add an offset to the start of such a pattern. This one is ten bytes long, so +10
// is the first field behind it, the reference to the list's storage, and +14 is the list's size.
// Smaller offsets, such as +5 for the class layout, fall inside the pattern.
const std::initializer_list<int> kRareList = {0x01, 0x0f, 0, 0, 0, 0x0c, 0, 0, 0, 0x09};
const std::initializer_list<int> kRareIds = {0x0f, 0x1a, 0, 0, 0, 0x04, 0, 0, 0};
// Its last four bytes, at +10, are the array's length of 3, which the cases replace with
// 2147483647 and -3.
const std::initializer_list<int> kFirstPairs = {0x07, 0x07, 0, 0, 0, 0x00, 0x01, 0, 0, 0, 0x03, 0, 0, 0};
const std::initializer_list<int> kFirstKey = {0x01, 0xf5, 0xff, 0xff, 0xff, 0xfb, 0xff, 0xff, 0xff};
// Differs from kFirstKey in a single byte, the one that tells the two keys apart. The key's value
// follows at +9 in both; writing 0 there makes the second key Common again.
const std::initializer_list<int> kSecondKey = {0x01, 0xf2, 0xff, 0xff, 0xff, 0xfb, 0xff, 0xff, 0xff};
// The first byte is the length of the name, 7 characters. With it the text takes 8 bytes, so +9,
// +10 and +14 lie behind the name.
constexpr std::string_view kEnumMember = "\x07value__";

struct MalformedCase {
  std::string name;
  std::function<void(Bytes&)> change;
  std::string error;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedTest, GivesAClearError) {
  auto bytes = Fixture("rare3");
  GetParam().change(bytes);
  auto save = ReadShopSave(bytes);
  // The message is evaluated only when the assertion fails, which is when there is a record to
  // describe.
  ASSERT_FALSE(save.ok()) << Describe(*save);
  EXPECT_THAT(save.error(), HasSubstr(GetParam().error));
}

// Each case changes one field of rare3 and names a part of the error it must cause. The sizes in
// the texts come from the changed counts: 2147483647 ints of 4 bytes need 8589934588 bytes, and
// the same number of members at 2 bytes each needs 4294967294. Both exceed 32 signed bits, so they
// have to be worked out in a wider type. "Cycle" makes map 3 name itself as its pairs, while
// "WrongKindOfObject" names object 6, which exists but is no array.
INSTANTIATE_TEST_SUITE_P(
    Changes, MalformedTest,
    ::testing::Values(
        MalformedCase{"UnknownRecordKind",
                      [](Bytes& b) {
                        // The match begins at the record's kind, so the index needs no offset.
                        // 0x20 is the 32 in the expected text.
                        b[OffsetOf(b, {0x04, 0x06, 0, 0, 0, 0xb6, 0x01})] = 0x20;
                      },
                      "unsupported record kind 32"},
        MalformedCase{"StringRecord",
                      [](Bytes& b) {
                        b[OffsetOf(b, {0x04, 0x06, 0, 0, 0, 0xb6, 0x01})] = 0x06;
                      },
                      "unsupported record kind 6"},
        MalformedCase{"DanglingReference", [](Bytes& b) { PutInt(b, OffsetOf(b, kRareList) + 10, 99); },
                      "object 99 is referred to but not in the stream"},
        MalformedCase{"DuplicateId", [](Bytes& b) { PutInt(b, OffsetOf(b, kRareIds) + 1, 25); },
                      "object id 25 is defined twice"},
        MalformedCase{"UnknownLayout", [](Bytes& b) { PutInt(b, OffsetOf(b, kRareList) + 5, 99); },
                      "class layout 99 is used before it is defined"},
        MalformedCase{"UnknownLibrary", [](Bytes& b) { PutInt(b, OffsetOf(b, kEnumMember) + 10, 5); },
                      "library 5 is used before it is defined"},
        MalformedCase{"SizeBeyondItsArray", [](Bytes& b) { PutInt(b, OffsetOf(b, kRareList) + 14, 5); },
                      "a list's size 5 is beyond its 4 stored ids"},
        MalformedCase{"NegativeSize", [](Bytes& b) { PutInt(b, OffsetOf(b, kRareList) + 14, -1); },
                      "a list's size -1 is beyond"},
        MalformedCase{"UnknownActiveCategory", [](Bytes& b) { PutInt(b, OffsetOf(b, kEnumMember) + 14, 3); },
                      "the active category 3 is not a rarity"},
        MalformedCase{"UnknownKey", [](Bytes& b) { PutInt(b, OffsetOf(b, kFirstKey) + 9, 7); },
                      "a key 7 is not a rarity"},
        MalformedCase{"DuplicateKey", [](Bytes& b) { PutInt(b, OffsetOf(b, kSecondKey) + 9, 0); },
                      "the rarity Common occurs twice"},
        MalformedCase{"NoBuckets", [](Bytes& b) { PutInt(b, OffsetOf(b, kListMapValues) + 5, 0); },
                      "the bucket count 0 is out of range"},
        MalformedCase{"Cycle", [](Bytes& b) { PutInt(b, OffsetOf(b, kListMapValues) + 10, 3); },
                      "object 3 refers back to itself"},
        MalformedCase{"WrongKindOfObject", [](Bytes& b) { PutInt(b, OffsetOf(b, kListMapValues) + 10, 6); },
                      "(object 6) is not an array"},
        MalformedCase{"HugeArray", [](Bytes& b) { PutInt(b, OffsetOf(b, kFirstPairs) + 10, 0x7fffffff); },
                      "the array length 2147483647 does not fit"},
        MalformedCase{"NegativeArray", [](Bytes& b) { PutInt(b, OffsetOf(b, kFirstPairs) + 10, -3); },
                      "the array length -3 does not fit"},
        MalformedCase{"HugeIntArray", [](Bytes& b) { PutInt(b, OffsetOf(b, kRareIds) + 5, 0x7fffffff); },
                      "the array length needs 8589934588 bytes"},
        MalformedCase{"HugeMemberCount", [](Bytes& b) { PutInt(b, OffsetOf(b, "ShopSave") + 8, 0x7fffffff); },
                      "the member count needs 4294967294 bytes"},
        MalformedCase{"NegativeMemberCount", [](Bytes& b) { PutInt(b, OffsetOf(b, "ShopSave") + 8, -1); },
                      "the member count -1 is negative"},
        MalformedCase{"HugeStringLength",
                      [](Bytes& b) {
                        // The literal is in two pieces because a hex escape takes in as many hex
                        // digits as follow it, and the A of Assembly is one. The byte found is the
                        // one in front of the name, where the string's length begins.
                        b[OffsetOf(b,
                                   "\x46"
                                   "Assembly-CSharp")] = 0xff;
                      },
                      "a string needs"},
        MalformedCase{"UnknownMemberType", [](Bytes& b) { b[OffsetOf(b, "ActiveItemCategory") + 18] = 0x09; },
                      "unknown member type 9"},
        MalformedCase{"OtherPrimitiveType", [](Bytes& b) { b[OffsetOf(b, kEnumMember) + 9] = 12; },
                      "unsupported primitive type 12"},
        MalformedCase{"NotAShopSave", [](Bytes& b) { b[OffsetOf(b, "ShopSave") + 7] = 'f'; },
                      "the root (object 1) is not a PlixExternals.PlixGameEconomics.ShopSave"},
        MalformedCase{"OtherVersion", [](Bytes& b) { PutInt(b, 9, 2); }, "unsupported format version 2.0"},
        MalformedCase{"NoHeader", [](Bytes& b) { b[0] = 0x0c; }, "the stream has no header"},
        MalformedCase{"NoEndRecord", [](Bytes& b) { b.back() = 0x0c; }, "needs"}),
    [](const auto& info) { return info.param.name; });

// rare3's content with every object in a record of its own, the leaves first and the comparer last, so
// that references point both ways; in another module and with short assembly names.
Bytes Rare3InAnotherOrder() {
  using nrbf::MemberType;
  const std::string rarity = "PlixExternals.PlixGameEconomics.PlixShopScreen+ItemRarity";
  const std::string list = "System.Collections.Generic.List`1[[System.Int32, mscorlib]]";
  const std::string listPair =
      "System.Collections.Generic.KeyValuePair`2[[" + rarity + ", Other],[" + list + ", mscorlib]]";
  const std::string intPair =
      "System.Collections.Generic.KeyValuePair`2[[" + rarity + ", Other],[System.Int32, mscorlib]]";
  const std::string comparer = "System.Collections.Generic.EnumEqualityComparer`1[[" + rarity + ", Other]]";
  auto listLayout = ListLayout(list);
  // The 7 is the id of the library that holds the class. The generic collection classes take
  // std::nullopt instead, as they belong to no library record.
  nrbf::ClassLayout rarityLayout{rarity, {{"value__", MemberType::Int32()}}, 7};
  nrbf::ClassLayout listPairLayout{
      listPair, {{"key", MemberType::Class(rarity, 7)}, {"value", MemberType::SystemClass(list)}}, std::nullopt};
  nrbf::ClassLayout intPairLayout{
      intPair, {{"key", MemberType::Class(rarity, 7)}, {"value", MemberType::Int32()}}, std::nullopt};

  nrbf::Writer w;
  w.Header(100);
  w.Library(7, "Other, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
  w.Int32Array(30, std::vector<std::int32_t>{3, 0, 0, 0});
  // The empty storage is written once and used by both list 20 and list 22.
  w.Int32Array(31, std::vector<std::int32_t>{});
  struct ListRecord {
    std::int32_t id, items, size, version;
  };
  // List 21 is the one for Rare: size 1 over the four stored ints of object 30, of which only the
  // 3 counts. The ids 20, 21 and 22 follow the rarities' order, and the pairs below rely on that
  // with 20 + r.
  for (auto list : {ListRecord{20, 31, 0, 0}, ListRecord{21, 30, 1, 1}, ListRecord{22, 31, 0, 0}}) {
    w.Class(list.id, listLayout);
    w.MemberReference(list.items);
    w.Int32(list.size);
    w.Int32(list.version);
  }
  for (int r = 0; r < 3; ++r) {
    w.Class(40 + r, rarityLayout);
    w.Int32(r);
  }
  for (int r = 0; r < 3; ++r) {
    w.Class(50 + r, listPairLayout);
    w.MemberReference(40 + r);
    w.MemberReference(20 + r);
  }
  // Object 7 and library 7 exist side by side here, so the reader has to keep the two kinds of id
  // apart.
  w.BinaryArray(7, 3, MemberType::SystemClass(listPair));
  for (int r = 0; r < 3; ++r) w.MemberReference(50 + r);
  w.BinaryArray(9, 3, MemberType::SystemClass(intPair));
  for (int r = 0; r < 3; ++r) {
    // These pairs are written inside the array itself and have negative ids, unlike the pairs 50
    // to 52, which stand before their array and are referred to. Both forms must be read alike.
    w.Class(-60 - r, intPairLayout);
    w.MemberReference(40 + r);
    // Rare, at r = 1, has item 3 in use; Common and Epic have none.
    w.Int32(r == 1 ? 3 : -1);
  }
  struct MapRecord {
    std::int32_t id;
    std::string name, pair;
    std::int32_t version, pairs;
  };
  // The two modification counts differ, as in rare3: 3 for the map of lists, as it was built, and
  // 4 for the ids in use, which were set once more by the unlock.
  for (const auto& record :
       {MapRecord{3, "System.Collections.Generic.Dictionary`2[[" + rarity + ", Other],[" + list + ", mscorlib]]",
                  listPair, 3, 7},
        MapRecord{4, "System.Collections.Generic.Dictionary`2[[" + rarity + ", Other],[System.Int32, mscorlib]]",
                  intPair, 4, 9}}) {
    w.Class(record.id, MapLayout(record.name, record.pair, comparer));
    w.Int32(record.version);
    // Points forward to the comparer, which is not written until the end of the stream.
    w.MemberReference(6);
    w.Int32(3);
    w.MemberReference(record.pairs);
  }
  // The first two members are declared with made-up class names. As this stream must be read, the
  // reader cannot depend on those names and has to judge the objects referred to.
  w.Class(100, {"PlixExternals.PlixGameEconomics.ShopSave",
                {{"UnlockedShopItems", MemberType::SystemClass("map of lists")},
                 {"InUseItemIds", MemberType::SystemClass("map of ints")},
                 {"ActiveItemCategory", MemberType::Class(rarity, 7)}},
                7});
  w.MemberReference(3);
  w.MemberReference(4);
  // The active category is the same object 41 that Rare's two pairs use as their key, so one
  // object is reached from several places.
  w.MemberReference(41);
  w.Class(6, {comparer, {}, std::nullopt});
  w.End();
  return w.Take();
}

TEST(ShopSaveRead, ResolvesReferencesInAnyOrderAndWritesTheReferenceForm) {
  auto save = ReadShopSave(Rare3InAnotherOrder());
  ASSERT_TRUE(save.ok()) << save.error();
  EXPECT_EQ(Describe(*save), kRare3);
  // None of the input's ids, record order or assembly names may show in the output: the writer
  // must give the same bytes as for a save read from the fixture.
  EXPECT_EQ(WriteShopSave(*save), Fixture("rare3"));
}

// A pair class that names its rarity's assembly with a long text, met by every pair of the file: read
// as with the short name, and in one pass over the file (bench/shop_save_bench times the large one).
TEST(ShopSaveRead, APairClassWithALongAssemblyNameReadsAsWithTheShortOne) {
  struct Case {
    const char* name;
    int pairs;
    int (*rarity)(int);
    std::string content;
  };
  // Three pairs with i as the rarity give Common, Rare and Epic once each, which is a valid fresh
  // save. With i % 3 over 30,000 pairs the fourth one is Common again, so the large file must end
  // in the duplicate error.
  for (const auto& c : {Case{"ThreeRarities", 3, [](int i) { return i; }, kFresh},
                        Case{"ThirtyThousandPairs", 30'000, [](int i) { return i % 3; },
                             "error: UnlockedShopItems: the rarity Common occurs twice"}}) {
    SCOPED_TRACE(c.name);
    // The assembly text has 470,000 characters. Going through it again for each of 30,000 pairs
    // would mean about 14.1 billion characters, so the work on the name must not be repeated for
    // each pair.
    auto bytes = LongNameSave(c.pairs, 470'000, c.rarity);
    EXPECT_EQ(ContentOf(bytes), c.content);
  }
}

TEST(ShopSaveModel, ANewRecordHoldsTheThreeRaritiesInOrder) {
  ShopSave save;
  EXPECT_EQ(Describe(save), kFresh);
  // Each map counts one modification for each of the three rarities put into it.
  EXPECT_EQ(save.UnlockedShopItems.Version(), 3);
  EXPECT_EQ(save.InUseItemIds.Version(), 3);
  EXPECT_EQ(save.UnlockedShopItems.HashSize(), 3);
  const auto& lists = save.UnlockedShopItems.Entries();
  // Common's and Epic's lists are compared here, the first and the last of the three.
  EXPECT_EQ(lists[0].second.Storage(), lists[2].second.Storage()) << "empty lists share one storage";
}

TEST(ShopSaveModel, AListSharingItsStorageIsCopiedBeforeItIsWritten) {
  auto storage = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{8, 0, 0, 0});
  plix::economy::IdList first(storage, 1, 1);
  plix::economy::IdList second(storage, 1, 1);
  // The storage has four places and one is taken, so the 9 would fit without growing. The list
  // must still copy the storage first, or the 9 would land in the array that `first` and `storage`
  // hold too.
  second.Add(9);
  EXPECT_EQ(std::vector<std::int32_t>(first.Items().begin(), first.Items().end()), std::vector<std::int32_t>{8});
  EXPECT_EQ(*storage, (std::vector<std::int32_t>{8, 0, 0, 0}));
  EXPECT_EQ(std::vector<std::int32_t>(second.Items().begin(), second.Items().end()), (std::vector<std::int32_t>{8, 9}));
  // The copy keeps the four places, so making it does not count as growth.
  EXPECT_EQ(second.Capacity(), 4);
}

}  // namespace
}  // namespace economy_test
