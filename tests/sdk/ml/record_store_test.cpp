/*
 * Checks how the containers' records are written to preferences, read back and repaired. A
 * container's list names its entries by GUID and their details by tag, and each detail is a text
 * of its own under a key made from both. The tests compare these texts with the objects in memory
 * across restarts, with the in-memory store or with SQLite. Fixtures supply an older layout, one
 * key per text, which loading moves into a folder per container. Damaged lists and details are fed
 * in to show what is reset, what is kept aside and what stays.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/prefs.h"
#include "sdk/ml/record_keys.h"
#include "tests/sdk/ml/ml_fixture.h"

namespace ml_test {
namespace {

// The stored form's length: every key and text, in characters (all ASCII here).
int Length(const std::map<std::string, std::string>& texts) {
  // Bytes are counted here while `Load` counts UTF-16 code units. The two agree for ASCII; the
  // test with accented text corrects for the difference.
  int size = 0;
  for (const auto& [key, text] : texts) size += static_cast<int>(key.size() + text.size());
  return size;
}

// Every record of the container as text: its list entry, then each detail.
std::vector<std::string> Texts(BaseCollectionContainer& container) {
  std::vector<std::string> texts;
  for (const auto& entry : container.Collection()->Entries()) {
    texts.push_back(entry->ToJson());
    for (const auto& detail : entry->Details()) texts.push_back(detail->ToJson());
  }
  return texts;
}

// `All` lists the containers in the order of `LoadAll`'s results, so index i means the same
// container in both. Its raw pointers end with `Restart`, so it has to be called again afterwards.
class RecordStoreTest : public MlTest {
 protected:
  std::vector<BaseCollectionContainer*> All() {
    return {levels.get(), sessions.get(), rewarded.get(), interstitials.get(), banners.get()};
  }
};

TEST_F(RecordStoreTest, TheFirstStartStoresOneRecordPerContainerWithItsInitialValues) {
  // Nothing was stored yet, so the lengths read are zero, although loading then creates and stores
  // a first record in each container.
  EXPECT_EQ(LoadAll(), (std::vector<int>{0, 0, 0, 0, 0}));

  struct Case {
    BaseCollectionContainer* container;
    const char* key;
    std::vector<std::string> details;  // in tag order, "%s" standing for the record's GUID
  };
  const std::string time =
      R"({"_detailTag":"plix-time-detail","_entryGUID":"%s","_startedAt":-1,"_finishedAt":-1,"_pausedAt":[],)"
      R"("_continuedAt":[],"_onlineAt":[],"_offlineAt":[]})";
  const std::string identifier = R"({"_detailTag":"plix-identifier-detail","_entryGUID":"%s","_entryID":-1})";
  // The type number is the one part in which the three kinds of advertisement differ: 0 for the
  // banner, 1 for the rewarded and 2 for the interstitial.
  auto ad = [](int type) {
    return R"({"_detailTag":"plix-advertisement-detail","_entryGUID":"%s","_adType":)" + std::to_string(type) +
           R"(,"_adState":0,"_adUnitID":"","_networkName":"","_placementID":"","_priority":0,"_price":0.0,)"
           R"("_clicked":false,"_rewarded":false,"_churned":false,"_context":"","_ruledOutTriggerCount":0,)"
           R"("_requestedAt":-1,"_loadSuccessAt":-1,"_loadFailAt":-1,"_expiredAt":-1,"_triggeredAt":-1,)"
           R"("_impressionAt":-1,"_dismissedAt":-1,"_autoRefresh":true})";
  };
  const Case cases[] = {
      {levels.get(),
       "level-container",
       {identifier, time,
        R"({"_detailTag":"plix-level-detail","_entryGUID":"%s","_levelState":0,"_retried":false,"_skipped":false})"}},
      {sessions.get(), "session-container", {identifier, time}},
      {banners.get(), "banner-ad-container", {time, ad(0)}},
      {interstitials.get(), "interstitial-ad-container", {time, ad(2)}},
      {rewarded.get(), "rewarded-ad-container", {time, ad(1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(c.container->ContainerKey(), c.key);
    ASSERT_EQ(c.container->Collection()->Entries().size(), 1u);
    auto entry = c.container->Collection()->LastEntry();
    const auto& guid = entry->EntryGUID();
    std::map<std::string, std::string> expected;
    std::string tags;
    for (const auto& detail : c.details) {
      // The tag is taken out of the expected text itself, so a case need not repeat it.
      auto tag = engine::json::Parse(detail)->at("_detailTag").get<std::string>();
      // Builds the list's inner text, a quoted tag with a comma before each but the first. The
      // order matters, since the list is compared as text.
      tags += (tags.empty() ? "\"" : ",\"") + tag + "\"";
      std::string text = detail;
      // Replaces the two characters of the placeholder with the GUID, which is new in each run and
      // can be known only from the loaded entry.
      text.replace(text.find("%s"), 2, guid);
      expected[DetailKey(guid, tag)] = text;
    }
    expected[c.key] = R"({"_entries":[{"_entryGUID":")" + guid + R"(","_detailTags":[)" + tags + "]}]}";
    // Comparing whole maps also catches a document too many, not just a missing or different one.
    EXPECT_EQ(Stored(c.key), expected);
  }
}

TEST_F(RecordStoreTest, ARecordsGuidIsLowerCaseHexInGroupsOfEightFourFourFourTwelve) {
  CollectionEntry entry;
  const auto& guid = entry.EntryGUID();
  // 32 hexadecimal digits and 4 dashes. This must hold before the loop, whose dash positions
  // follow from the groups: 8, then 8 + 1 + 4 = 13, 18 and 23.
  ASSERT_EQ(guid.size(), 36u);
  for (std::size_t i = 0; i < guid.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(guid[i], '-');
    } else {
      EXPECT_TRUE((guid[i] >= '0' && guid[i] <= '9') || (guid[i] >= 'a' && guid[i] <= 'f'));
    }
  }
  // A second entry gets another GUID, which the detail keys rely on to stay apart.
  EXPECT_NE(CollectionEntry().EntryGUID(), guid);
}

// Leaves records in different states, a finished level, an open session, a loaded banner and a
// requested rewarded advertisement, so that the reload covers more than initial values.
TEST_F(RecordStoreTest, AReloadGivesEqualRecordsAndTheirStoredLength) {
  UseSqlite();
  LoadAll();
  levels->StartLevel(3);
  At(kStart + 4'000);
  levels->FinishLevel(3, true);
  sessions->StartSession(42, kStart);
  banners->AdRequested("banner-unit");
  banners->AdLoaded();
  rewarded->AdRequested("rewarded-unit");
  std::vector<std::vector<std::string>> before;
  std::vector<int> lengths;
  for (auto* container : All()) {
    // Both the objects' texts and the stored lengths are taken before the restart, because
    // `Restart` throws the containers away.
    before.push_back(Texts(*container));
    lengths.push_back(Length(Stored(container->ContainerKey())));
  }

  Restart();
  Reopen();
  // `Load` reports the length of what it read, which for these ASCII texts equals the byte count
  // taken before.
  EXPECT_EQ(LoadAll(), lengths);
  for (std::size_t i = 0; i < All().size(); ++i) {
    SCOPED_TRACE(All()[i]->ContainerKey());
    EXPECT_EQ(Texts(*All()[i]), before[i]);
  }
  // One record came from the first load, and the second appeared while level 3 was played.
  EXPECT_EQ(levels->Collection()->Entries().size(), 2u);
  // Records keep being added after the reload.
  levels->StartLevel(4);
  Restart();
  Reopen();
  LoadAll();
  // The count stays at two and the last record now holds level 4, so starting a level takes up the
  // record already waiting at the end instead of appending another.
  EXPECT_EQ(levels->Collection()->Entries().size(), 2u);
  EXPECT_EQ(levels->Collection()->LastEntry()->GetDetail<IdentifierDetail>()->EntryID(), 4);
}

TEST_F(RecordStoreTest, TheStoredLengthCountsCharactersAsTheirUtf16CodeUnits) {
  LoadAll();
  // "é" is two bytes and one code unit; the emoji four bytes and two code units (a surrogate pair).
  interstitials->AdRequested("interstitial-unit");
  interstitials->AdTriggered("Caf\u00e9 \U0001F600");
  auto bytes = Length(Stored(InterstitialAdContainer::Key));
  Restart();
  // The accented letter takes one unit less than its bytes and the emoji two less, so the length
  // is three below the byte count. This works because the text is stored as plain UTF-8; escaped
  // characters would count the same either way.
  EXPECT_EQ(interstitials->Load(), bytes - 1 - 2);
  EXPECT_EQ(interstitials->Collection()->LastEntry()->GetDetail<AdvertisementDetail>()->Context(),
            "Caf\u00e9 \U0001F600");
}

// Loading has to give the same records and lengths as the older layout, put the texts into the
// containers' folders and remove the old keys.
TEST_F(RecordStoreTest, AStoreThatKeepsEachTextUnderItsOwnKeyLoadsUnchangedAndMovesIntoTheFolders) {
  UseSqlite();
  auto fixture = KeyedTexts("keyed-records.json");
  ASSERT_FALSE(fixture.empty());
  for (const auto& [key, text] : fixture) sqlite->SetString(key, text);

  // Each container's share of the fixture: its own key and the keys of the details it lists.
  std::vector<std::map<std::string, std::string>> shares;
  for (auto* container : All()) {
    std::map<std::string, std::string> share;
    auto key = container->ContainerKey();
    share[key] = fixture.at(key);
    // The list is followed as a reader would follow it: its entries' GUIDs and tags name the
    // detail keys. `at` throws if the fixture lacks one, so an incomplete fixture cannot pass
    // unnoticed.
    auto list = *engine::json::Parse(fixture.at(key));
    for (const auto& entry : list.at("_entries")) {
      for (const auto& tag : entry.at("_detailTags")) {
        auto detailKey = DetailKey(entry.at("_entryGUID").get<std::string>(), tag.get<std::string>());
        share[detailKey] = fixture.at(detailKey);
      }
    }
    shares.push_back(share);
  }
  std::vector<int> lengths;
  for (const auto& share : shares) lengths.push_back(Length(share));

  EXPECT_EQ(LoadAll(), lengths);
  for (std::size_t i = 0; i < shares.size(); ++i) {
    SCOPED_TRACE(All()[i]->ContainerKey());
    // The folder must hold the very texts of the fixture, neither reformatted nor extended.
    EXPECT_EQ(Stored(All()[i]->ContainerKey()), shares[i]);
  }
  // The texts are moved and not copied, so no second version is left behind to go out of date.
  for (const auto& [key, text] : fixture) EXPECT_FALSE(sqlite->HasKey(key)) << key;

  auto level = levels->Collection()->Entries().front();
  EXPECT_EQ(level->EntryGUID(), "3f2b8c1e-5d4a-4e6f-9a7b-0c1d2e3f4a5b");
  EXPECT_EQ(level->GetDetail<IdentifierDetail>()->EntryID(), 3);
  EXPECT_EQ(level->GetDetail<LevelDetail>()->_levelState, LevelState::Success);
  EXPECT_TRUE(level->GetDetail<LevelDetail>()->_retried);
  EXPECT_EQ(level->GetDetail<TimeDetail>()->GetTotalDuration(), 95'000);
  // This id does not fit in 32 bits.
  EXPECT_EQ(sessions->Collection()->LastEntry()->GetDetail<IdentifierDetail>()->EntryID(), 16999899000001234);
  auto banner = banners->Collection()->LastEntry()->GetDetail<AdvertisementDetail>();
  EXPECT_EQ(banner->AdState(), AdState::Impression);
  EXPECT_FLOAT_EQ(banner->Price(), 0.0012f);
  EXPECT_EQ(banners->SeenCount(), 1);
  EXPECT_EQ(banners->ClickedCount(), 1);
  EXPECT_EQ(interstitials->Collection()->LastEntry()->GetDetail<AdvertisementDetail>()->Context(), "LevelEnd");

  // From the folders from now on, with the same records and length.
  auto before = Texts(*levels);
  Restart();
  Reopen();
  // The second load finds none of the old keys, so equal lengths and texts show that the folders
  // alone are enough.
  EXPECT_EQ(LoadAll(), lengths);
  EXPECT_EQ(Texts(*levels), before);
}

// Times at the ends of the 64-bit range read as unset below -1 and as the clock's last instant above
// it, each field named with its key; the same from keyed texts and from the folders.
TEST_F(RecordStoreTest, StoredTimesOutOfRangeReadWithinItAndAreNamedInAWarning) {
  UseSqlite();
  for (const auto& [key, text] : KeyedTexts("extreme-times.json")) sqlite->SetString(key, text);
  const std::string session = "ml-detail-5e1f0a2b-3c4d-4e5f-8a6b-7c8d9e0f1a2b-plix-time-detail";
  const std::string level = "ml-detail-6f2a1b3c-4d5e-4f6a-9b7c-8d9e0f1a2b3c-plix-time-detail";
  const std::string ad = "ml-detail-7a3b2c4d-5e6f-4a7b-8c8d-9e0f1a2b3c4d-plix-advertisement-detail";
  const auto latest = StoredTimes::Latest();
  // The largest 64-bit number divided by a million: the last millisecond that still fits in 64
  // bits when counted in nanoseconds.
  ASSERT_EQ(latest, 9'223'372'036'854);
  // The first pass reads the keyed texts and moves them, the second reads the folders. The second
  // pass expects the same warnings, so the stored texts must keep their extreme values; only the
  // values in memory are limited.
  for (bool fromFolders : {false, true}) {
    SCOPED_TRACE(fromFolders ? "from the folders" : "from keyed texts");
    if (fromFolders) {
      Restart();
      Reopen();
      // Clearing the log keeps the first pass's warnings out of the second pass's count.
      tw.log().Clear();
    }
    LoadAll();

    auto sessionTime = sessions->Collection()->Entries().front()->GetDetail<TimeDetail>();
    EXPECT_EQ(sessionTime->_finishedAt, latest);
    EXPECT_EQ(sessionTime->_pausedAt, std::vector<std::int64_t>{latest});
    EXPECT_EQ(sessionTime->_continuedAt, std::vector<std::int64_t>{-1});
    // The limited end minus the start, 9,223,372,036,854 - 1,699,990,000,000 = 7,523,382,036,854
    // ms. With the stored end the duration would be far larger.
    EXPECT_EQ(sessionTime->GetTotalDuration(), latest - 1'699'990'000'000);
    EXPECT_EQ(sessions->Collection()->Entries().front()->GetDetail<IdentifierDetail>()->EntryID(),
              std::numeric_limits<std::int64_t>::max())
        << "an id is not a time";
    const auto& levelRecords = levels->Collection()->Entries();
    ASSERT_EQ(levelRecords.size(), 2u);
    auto levelTime = levelRecords[0]->GetDetail<TimeDetail>();
    EXPECT_EQ(levelTime->_startedAt, -1);
    EXPECT_EQ(levelTime->_onlineAt, std::vector<std::int64_t>{-1});
    EXPECT_EQ(levelTime->_offlineAt, std::vector<std::int64_t>{latest});
    // The start reads as -1, which means unset, so there is no duration to give.
    EXPECT_EQ(levelTime->GetTotalDuration(), 0);
    EXPECT_EQ(levelRecords[1]->GetDetail<TimeDetail>()->GetActiveDuration(), latest - 1'699'990'100'000);
    auto advertisement = interstitials->Collection()->Entries().front()->GetDetail<AdvertisementDetail>();
    EXPECT_EQ(advertisement->TriggeredAt(), latest);
    EXPECT_EQ(advertisement->RequestedAt(), -1);
    EXPECT_EQ(advertisement->DismissedAt(), -1);

    EXPECT_TRUE(tw.log().Has("[ML] The detail " + session +
                             " holds the time 9223372036854775807 in _finishedAt, out of range; it reads as "
                             "9223372036854."));
    // A list is warned about in other words than a single time: the message gives the range and
    // not one resulting value.
    EXPECT_TRUE(tw.log().Has("[ML] The detail " + session +
                             " holds the time -9223372036854775808 in _continuedAt, out of range; its times read "
                             "within -1 and 9223372036854."));
    EXPECT_TRUE(tw.log().Has("[ML] The detail " + level +
                             " holds the time -9223372036854775808 in _startedAt, out of range; it reads as -1."));
    EXPECT_TRUE(tw.log().Has("[ML] The detail " + ad +
                             " holds the time 9223372036854775807 in _triggeredAt, out of range; it reads as "
                             "9223372036854."));
    // The exact count also catches a field that is warned about twice or needlessly.
    EXPECT_EQ(tw.log().Count("out of range"), 10);
  }
}

// `AddDetail` returns the detail it took, now carrying the entry's GUID, or null when the entry
// already has one with that tag. The first one stays in place. Looking up an absent kind, or the
// last entry of an empty collection, gives null too.
TEST_F(RecordStoreTest, ASecondDetailOfTheSameKindIsRefused) {
  CollectionEntry entry;
  auto first = std::make_shared<TimeDetail>();
  EXPECT_EQ(entry.AddDetail(first), first);
  EXPECT_EQ(first->EntryGUID(), entry.EntryGUID());
  EXPECT_EQ(entry.AddDetail(std::make_shared<TimeDetail>()), nullptr);
  EXPECT_EQ(entry.DetailTags(), std::vector<std::string_view>{"plix-time-detail"});
  EXPECT_EQ(entry.GetDetail<TimeDetail>(), first);
  EXPECT_EQ(entry.GetDetail<LevelDetail>(), nullptr);
  EXPECT_EQ(MLDataCollection().LastEntry(), nullptr);
}

// Writes the older layout through the global preferences, so the texts go to whichever store is
// set at the time.
void StoreKeyed(const std::map<std::string, std::string>& texts) {
  for (const auto& [key, text] : texts) engine::Prefs::SetString(key, text);
}

// The GUID of the first level record in keyed-records.json, from which the detail tests build
// their keys.
constexpr const char* kFirstLevel = "3f2b8c1e-5d4a-4e6f-9a7b-0c1d2e3f4a5b";

TEST_F(RecordStoreTest, AContainerTextThatIsNotACollectionIsKeptAsideAndTheContainerStartsAfresh) {
  // These fail at different depths: no JSON, JSON that is not an object, entries that are not a
  // list, and an entry whose tags are not a list.
  const char* texts[] = {"not json", "[1,2]", R"({"_entries":5})", R"({"_entries":[{"_detailTags":"x"}]})"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Starts each text from an empty store. A copy set aside in an earlier round would otherwise
    // push the next one to a numbered key.
    tw.prefs().DeleteAll();
    tw.log().Clear();
    Restart();
    auto fixture = KeyedTexts("keyed-records.json");
    fixture["level-container"] = text;
    StoreKeyed(fixture);

    auto lengths = LoadAll();
    EXPECT_EQ(lengths[0], 0);
    EXPECT_EQ(tw.log().Count("[ML] The stored container level-container is not a collection"), 1);
    // The warning names the container but must not quote the stored text.
    EXPECT_FALSE(tw.log().Contains(text));
    EXPECT_EQ(engine::Prefs::GetString("level-container.unreadable"), text);
    // The bad text leaves its old key once it is kept aside, so the next start does not trip over
    // it again.
    EXPECT_FALSE(engine::Prefs::HasKey("level-container"));
    ASSERT_EQ(levels->Collection()->Entries().size(), 1u);
    EXPECT_EQ(levels->Collection()->LastEntry()->GetDetail<LevelDetail>()->_levelState, LevelState::NotStarted);
    // The other containers load as stored.
    EXPECT_GT(lengths[1], 0);
    EXPECT_EQ(sessions->Collection()->LastEntry()->GetDetail<IdentifierDetail>()->EntryID(), 16999899000001234);
  }
  // A second unreadable text does not overwrite the first one kept aside.
  Restart();
  tw.prefs().DeleteAll();
  engine::Prefs::SetString("level-container.unreadable", "first");
  engine::Prefs::SetString("level-container", "second");
  levels->Load();
  EXPECT_EQ(engine::Prefs::GetString("level-container.unreadable"), "first");
  // With the first name taken, the copy goes to a key ending in -2.
  EXPECT_EQ(engine::Prefs::GetString("level-container.unreadable-2"), "second");
}

// One way for a single detail to be unreadable. `error` is the end of the warning expected after
// the detail's key.
struct DetailCase {
  const char* name;
  // The level detail's text of the first level record; none removes it.
  std::optional<std::string> text;
  const char* error;
};

void PrintTo(const DetailCase& c, std::ostream* os) { *os << c.name; }

// Gives the parametrised test the container fixture and the case together.
class UnreadableDetailTest : public RecordStoreTest, public ::testing::WithParamInterface<DetailCase> {};

// Damages one detail of one record and checks that the harm stays there: that detail goes back to
// its initial values, while its record, the record's other details and the next start are
// unaffected.
TEST_P(UnreadableDetailTest, StartsAgainFromItsInitialValuesAndTheRecordStays) {
  const auto& c = GetParam();
  auto fixture = KeyedTexts("keyed-records.json");
  auto key = DetailKey(kFirstLevel, "plix-level-detail");
  if (c.text) {
    fixture[key] = *c.text;
  } else {
    // The list still names the tag, so the detail is missed rather than simply absent from the
    // record.
    fixture.erase(key);
  }
  StoreKeyed(fixture);

  LoadAll();
  EXPECT_EQ(tw.log().Count(std::string("[ML] The detail ") + key + " " + c.error), 1);
  ASSERT_EQ(levels->Collection()->Entries().size(), 2u);
  auto record = levels->Collection()->Entries().front();
  auto level = record->GetDetail<LevelDetail>();
  ASSERT_NE(level, nullptr);
  // In the cases with a wrong state or a wrong type the rest of the text could be read, yet no
  // part of it is used; the whole detail starts again.
  EXPECT_EQ(level->_levelState, LevelState::NotStarted);
  EXPECT_FALSE(level->_retried);
  // The GUID comes from the record and not from the damaged text, which in one case says "x". The
  // detail's key depends on it.
  EXPECT_EQ(level->EntryGUID(), kFirstLevel);
  // The record's other details are as stored.
  EXPECT_EQ(record->GetDetail<IdentifierDetail>()->EntryID(), 3);
  // A missing detail leaves nothing to keep aside.
  if (c.text) {
    EXPECT_EQ(engine::Prefs::GetString(key + ".unreadable"), *c.text);
  }
  // Stored again with its initial values, so the next start reads it.
  EXPECT_EQ(Stored("level-container").at(key), level->ToJson());
  tw.log().Clear();
  Restart();
  LoadAll();
  // A second start without warnings shows that the mended detail was written back and not just
  // corrected in memory.
  EXPECT_FALSE(tw.log().Contains("[ML] The detail"));
}

// `text` is nullopt for the missing detail, which is a different case from a text that is present
// but bad.
INSTANTIATE_TEST_SUITE_P(
    Details, UnreadableDetailTest,
    ::testing::Values(DetailCase{"Missing", std::nullopt, "is missing"},
                      DetailCase{"NotJson", std::string("{oops"), "cannot be read (it is not JSON)"},
                      DetailCase{"StateOutOfRange",
                                 std::string(R"({"_detailTag":"plix-level-detail","_entryGUID":"x","_levelState":9})"),
                                 "cannot be read (member '_levelState': no value 9)"},
                      DetailCase{"WrongType", std::string(R"({"_retried":"yes"})"),
                                 "cannot be read (member '_retried': expected a boolean)"},
                      DetailCase{"NotAnObject", std::string("[]"), "cannot be read (expected an object)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A tag unknown to the code must survive loading, so that data written under it is not lost.
TEST_F(RecordStoreTest, ATagThatNoDetailKindOwnsGivesAPlainDetail) {
  auto fixture = KeyedTexts("keyed-records.json");
  auto list = *engine::json::Parse(fixture.at("level-container"));
  list["_entries"][0]["_detailTags"].push_back("plix-future-detail");
  fixture["level-container"] = list.dump();
  auto key = DetailKey(kFirstLevel, "plix-future-detail");
  fixture[key] = R"({"_detailTag":"plix-future-detail","_entryGUID":")" + std::string(kFirstLevel) + R"(","_x":1})";
  StoreKeyed(fixture);

  LoadAll();
  EXPECT_FALSE(tw.log().Contains("[ML] The detail"));
  const auto& details = levels->Collection()->Entries().front()->Details();
  // The level record's three usual details and the added one, which stands last because the
  // details follow the order of the tags.
  ASSERT_EQ(details.size(), 4u);
  // Compares the exact dynamic type, since a more specific kind of detail would also pass as the
  // plain one.
  EXPECT_EQ(typeid(*details[3]), typeid(MLDataDetail));
  EXPECT_EQ(details[3]->DetailTag(), "plix-future-detail");
  EXPECT_EQ(details[3]->EntryGUID(), kFirstLevel);
  // The lookup gives the plain detail at the end and not simply the first in the list.
  EXPECT_EQ(levels->Collection()->Entries().front()->GetDetail<MLDataDetail>(), details[3]);
  // The text is kept whole, including the member `_x`, for which the plain detail has no field.
  EXPECT_EQ(Stored("level-container").at(key), fixture.at(key));
}

// The damage is done inside the folder, so it tests the newer layout where the cases above use
// keyed texts.
TEST_F(RecordStoreTest, AStoredDocumentThatCannotBeReadIsMendedTheSameWay) {
  LoadAll();
  levels->StartLevel(7);
  auto key = levels->Collection()->LastEntry()->GetDetail<TimeDetail>()->StorageKey();
  engine::DocumentId id = 0;
  // Documents are updated by id, and the id can be found only by reading through the folder and
  // matching the key.
  tw.prefs().ReadFolder("level-container", [&](const engine::Document& document) {
    if (document.key == key) id = document.id;
  });
  // Writes past the container, which still holds the good detail in memory; the restart below
  // makes it read the damaged text.
  ASSERT_TRUE(tw.prefs().UpdateDocument(id, "garbage"));
  Restart();
  LoadAll();
  EXPECT_EQ(tw.log().Count("[ML] The detail " + key + " cannot be read (it is not JSON)"), 1);
  EXPECT_EQ(engine::Prefs::GetString(key + ".unreadable"), "garbage");
  auto record = levels->Collection()->LastEntry();
  // Starting level 7 had set this time, so -1 shows the detail was reset. The level's number lives
  // in another detail and is still 7.
  EXPECT_EQ(record->GetDetail<TimeDetail>()->StartedAt(), -1);
  EXPECT_EQ(record->GetDetail<IdentifierDetail>()->EntryID(), 7);
}

}  // namespace
}  // namespace ml_test
