/*
 * Opens the ML page inside a whole admin panel and reads back its rows, their text lines, the
 * scroll position and the tab colours. Records go into in-memory containers that the test and the
 * page share, and a test that needs records pushes them before it opens the page. Opening draws
 * the session list; the other lists are drawn by tapping their toggles or by calling LogMLData
 * with a list index. The same MLData component serves each list, so its rows have to be fetched
 * again after a switch.
 */
#include <gtest/gtest.h>

#include "engine/invariant.h"
#include "engine/ui/query.h"
#include "sdk/admin_panel/ml_page.h"
#include "sdk/admin_panel/ml_readings.h"
#include "sdk/admin_panel/panel_widgets.h"
#include "sdk/ml/ad_containers.h"
#include "sdk/ml/level_container.h"
#include "sdk/ml/record_details.h"
#include "sdk/ml/session_container.h"
#include "sdk/ml/time_detail.h"
#include "tests/sdk/admin_panel/panel_fixture.h"

namespace panel_test {
namespace {

using plix::ml::AdvertisementDetail;
using plix::ml::CollectionEntry;
using plix::ml::IdentifierDetail;
using plix::ml::LevelDetail;
using plix::ml::LevelState;
using plix::ml::MLDataCollection;
using plix::ml::TimeDetail;

// 2026-01-31 14:05:09 UTC.
constexpr std::int64_t kStarted = 1769868309000;

// The ML module's containers with the records the test puts in them.
class RecordsML : public plix_test::FakeMachineLearningManager {
 public:
  using FakeMachineLearningManager::FakeMachineLearningManager;
  // The overrides hand out the public members themselves, so an entry pushed through a member is
  // in the container the page gets.
  std::shared_ptr<plix::ml::SessionContainer> SessionCollectionContainer() override { return sessions; }
  std::shared_ptr<plix::ml::LevelContainer> LevelCollectionContainer() override { return levels; }
  std::shared_ptr<plix::ml::BannerAdContainer> BannerAdCollectionContainer() override { return banners; }

  std::shared_ptr<plix::ml::SessionContainer> sessions = With<plix::ml::SessionContainer>();
  std::shared_ptr<plix::ml::LevelContainer> levels = With<plix::ml::LevelContainer>();
  std::shared_ptr<plix::ml::BannerAdContainer> banners = With<plix::ml::BannerAdContainer>();

 private:
  // A container is given an empty collection at once, so the tests can push into
  // Collection()->Entries() without creating one first.
  template <class C>
  static std::shared_ptr<C> With() {
    auto container = std::make_shared<C>();
    container->Collection(std::make_shared<MLDataCollection>());
    return container;
  }
};

// Only the start time is set. The end stays unset, which a row prints as "---".
std::shared_ptr<CollectionEntry> Session(std::int64_t id) {
  auto entry = std::make_shared<CollectionEntry>();
  entry->AddDetail(std::make_shared<IdentifierDetail>())->EntryID(id);
  entry->AddDetail(std::make_shared<TimeDetail>())->StartAt(kStarted);
  return entry;
}

class MLPageTest : public PanelTest {
 protected:
  // The order matters: the readings and the ML module are in place before the hub starts, and the
  // panel exists before ReportRoot lets the SDK finish starting.
  void SetUp() override {
    PlayerModelReadings::Set(readings);
    tw.container().BindInstance<plix::core::IMachineLearningManager>(ml);
    StartHub();
    CreatePanel();
    ReportRoot();
  }
  // The readings are set on the class and not on an object, so they would outlast this fixture and
  // reach the next test if they were not taken back.
  void TearDown() override { PlayerModelReadings::Set(nullptr); }

  // Selects the tab and lets two frames pass before the page is used. The result is null when the
  // panel has no such page, so callers that use it should check it first.
  MLPageElement* Open() {
    auto* object = ShowPage("ML");
    tw.Step(2);
    return object ? object->GetComponent<MLPageElement>() : nullptr;
  }
  // Searches below the ML page object. Neither the tabs nor the page is checked for null, so the
  // panel must already exist.
  template <class T>
  T* Find() const {
    return Tabs()->Page("ML")->GetComponentInChildren<T>(true);
  }
  static std::string Title(TrackRequestEntryUI* row) { return row->_lineTitle->text; }

  // Kept here as well as bound in the container, so a test can still add records after SetUp has
  // run.
  std::shared_ptr<RecordsML> ml = std::make_shared<RecordsML>("machine learning", journal);
  std::shared_ptr<FakeReadings> readings = std::make_shared<FakeReadings>();
};

TEST_F(MLPageTest, OpensOnTheSessionRecordsNewestFirstWithTheDataTabOn) {
  // A reference to the live list. 11 is pushed before 12 with the same start time, so the expected
  // order 12, 11 comes from the reversed push order and not from comparing times.
  auto& sessions = ml->sessions->Collection()->Entries();
  sessions.push_back(Session(11));
  sessions.push_back(Session(12));
  auto* page = Open();
  ASSERT_NE(page, nullptr);
  auto* data = Find<MLData>();
  EXPECT_EQ(page->ActiveMLTab(), data);
  ASSERT_EQ(data->RequestHandlers().size(), 2u);
  EXPECT_EQ(Title(data->RequestHandlers()[0]), "ID: 12");
  EXPECT_EQ(Title(data->RequestHandlers()[1]), "ID: 11");
  EXPECT_TRUE(page->_initialToggle->isOn());
  EXPECT_TRUE(data->_dataTabsParent->activeSelf());
  EXPECT_FLOAT_EQ(page->ScrollViewTopOffset(), -50);
  // Only the first two lines are checked here, so at least two are required and later lines may
  // change freely.
  auto lines = data->RequestHandlers()[0]->Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Started At: 2026-01-31 14:05:09");
  EXPECT_EQ(lines[1], "Finished At: ---");
}

TEST_F(MLPageTest, ClickingTheActiveTabOnlyScrollsToTheTop) {
  ml->sessions->Collection()->Entries().push_back(Session(1));
  auto* page = Open();
  auto* data = Find<MLData>();
  // The pointer is kept to be compared after the click: the same row object proves that the list
  // was not rebuilt, which equal text would not.
  auto* row = data->RequestHandlers().at(0);
  // Moves the view away from the top, where 1 is the top, so that the jump back can be seen.
  page->_scrollRect->verticalNormalizedPosition(0.3f);
  data->SendClickEvent();
  EXPECT_FLOAT_EQ(page->_scrollRect->verticalNormalizedPosition(), 1);
  EXPECT_EQ(page->ActiveMLTab(), data);
  ASSERT_EQ(data->RequestHandlers().size(), 1u);
  EXPECT_EQ(data->RequestHandlers()[0], row);
}

TEST_F(MLPageTest, ALevelRowWhileRunningAndAnAdRowWithUnsetTimes) {
  auto level = std::make_shared<CollectionEntry>();
  level->AddDetail(std::make_shared<IdentifierDetail>())->EntryID(5);
  level->AddDetail(std::make_shared<LevelDetail>())->_levelState = LevelState::Running;
  level->AddDetail(std::make_shared<TimeDetail>())->StartAt(kStarted);
  ml->levels->Collection()->Entries().push_back(level);
  auto ad = std::make_shared<CollectionEntry>();
  auto detail = ad->AddDetail(std::make_shared<AdvertisementDetail>());
  detail->_adUnitID = "banner-unit-1";
  // The only time that is set. The six time lines after it must therefore show the dashes.
  detail->_requestedAt = kStarted;
  ml->banners->Collection()->Entries().push_back(ad);
  Open();
  auto* data = Find<MLData>();

  ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), "LevelRecords"));
  ASSERT_EQ(data->RequestHandlers().size(), 1u);
  auto* row = data->RequestHandlers()[0];
  EXPECT_EQ(Title(row), "ID: 5");
  auto lines = row->Lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "LevelState: <color=#0000ffff>Running</color>");
  EXPECT_EQ(lines[1], "Retried: False");
  EXPECT_EQ(lines[3], "Started At: 2026-01-31 14:05:09");
  EXPECT_EQ(lines[4], "Finished At: ---");
  EXPECT_EQ(lines[5], "Running: True");
  // The height follows the line count: 10 lines of 60 plus 10 gives 610.
  EXPECT_EQ(row->Size(), 10 * 60 + 10);

  ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), "BannerRecords"));
  // One row again and not two: the level row was replaced by the ad row, so the row pointer and
  // the lines are read anew.
  ASSERT_EQ(data->RequestHandlers().size(), 1u);
  row = data->RequestHandlers()[0];
  EXPECT_EQ(Title(row), "Ad Unit ID: banner-unit-1");
  lines = row->Lines();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "Ad Type: Banner");
  EXPECT_EQ(lines[10], "Requested At: <color=#ffff00ff>2026-01-31 14:05:09</color>");
  for (std::size_t i = 11; i < 17; ++i) EXPECT_NE(lines[i].find(">---</color>"), std::string::npos) << lines[i];
}

TEST_F(MLPageTest, AStateOutsideTheLevelStatesAndAListOutsideTheFiveAreLoggedAndThePageGoesOn) {
  auto level = std::make_shared<CollectionEntry>();
  // The cast makes a value that no enumerator has. The row falls back to the bare number, and the
  // log names it.
  level->AddDetail(std::make_shared<LevelDetail>())->_levelState = static_cast<LevelState>(9);
  ml->levels->Collection()->Entries().push_back(level);
  Open();
  auto* data = Find<MLData>();
  // List 1 holds the level records and list 0 the session records, counted from zero, so 5 is the
  // first index past the five lists.
  data->LogMLData(1);
  ASSERT_EQ(data->RequestHandlers().size(), 1u);
  EXPECT_EQ(data->RequestHandlers()[0]->Lines().at(0), "LevelState: 9");
  EXPECT_TRUE(tw.log().Contains("has the state 9, which is no level state"));
  data->LogMLData(5);
  EXPECT_TRUE(tw.log().Contains("There is no record list 5."));
  // Drawing a valid list after the refused index shows that the page still works, and that an
  // empty list clears the level row drawn before.
  data->LogMLData(0);
  EXPECT_TRUE(data->RequestHandlers().empty()) << "no session records";
}

TEST_F(MLPageTest, TabsAreColouredByTheirState) {
  Open();
  // Looks the object up by name on each call, so the colour read is the one after the latest tap.
  auto colour = [this](const char* name) { return tw.world().Find(name)->GetComponent<engine::ui::Image>()->color; };
  auto on = *ParseHtmlColor("#292929");
  auto off = *ParseHtmlColor("#151515");
  EXPECT_EQ(colour("MLDataTab"), on);
  EXPECT_EQ(colour("MLFeaturesTab"), off);
  ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), "MLFeaturesTab"));
  EXPECT_EQ(colour("MLDataTab"), off);
  EXPECT_EQ(colour("MLFeaturesTab"), on);
  ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), "MLModelsTab"));
  // The changer gives its toggle a colour in a frame, so one has to pass after the models tab is
  // shown.
  tw.Step();
  EXPECT_EQ(colour("HardcoreModelToggle"), off) << "a model toggle, coloured by its changer";
  ASSERT_TRUE(engine::ui::TapByNameOrText(tw.world(), "HardcoreModelToggle"));
  EXPECT_EQ(colour("HardcoreModelToggle"), on);
}

}  // namespace
}  // namespace panel_test
