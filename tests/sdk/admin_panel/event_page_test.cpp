/*
 * Follows analytics events from tracking to the entries and counters of the events page. An event
 * starts as requested, then its batch succeeds or fails, and the page rewrites the title of the
 * same entry and raises the matching counter. The tests track events through the static bridge,
 * step frames until the service or the page has caught up, and then compare texts and totals.
 * Others cover events older than the page, repeated notifications and tracking from several
 * threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "backend/kelto/kelto_types.h"
#include "engine/resources.h"
#include "sdk/admin_panel/admin_panel_template.h"
#include "sdk/admin_panel/event_page.h"
#include "sdk/platform/dere_razuredu_settings.h"
#include "services/faults.h"
#include "tests/sdk/platform/bridge_fixture.h"

namespace panel_test {
namespace {

using bridge_test::BridgeTest;
using plix::admin_panel::EventEntryElement;
using plix::admin_panel::EventPageElement;
using plix::platform::AnalyticsParameters;
using plix::platform::DereRazuredu;
using State = EventPageElement::EventState;

// The events page over the real bridge, Kelto client and local Kelto.
class EventPageTest : public BridgeTest {
 protected:
  // The templates must be registered before MakePage instantiates one by name.
  EventPageTest() { plix::admin_panel::RegisterAdminPanelTemplates(); }
  ~EventPageTest() override {
    // The registry is static and outlives the fixture, so a null factory under both names undoes
    // the constructor's registration.
    engine::Resources::RegisterTemplate(std::string(plix::admin_panel::templates::EventsPage), nullptr);
    engine::Resources::RegisterTemplate(std::string(plix::admin_panel::templates::EventEntry), nullptr);
  }

  // Init is called by hand, which lets a test track events before the page starts to listen.
  // Entries and Counters read through the page kept here, so they need this call first.
  EventPageElement* MakePage() {
    auto* object = engine::Resources::Instantiate(plix::admin_panel::templates::EventsPage);
    page = object->GetComponent<EventPageElement>();
    page->Init();
    return page;
  }

  std::vector<EventEntryElement*> Entries() const {
    return page->_content->gameObject().GetComponentsInChildren<EventEntryElement>(true);
  }

  // The order is requested, successful, failed, and the expected vectors below rely on it.
  std::vector<int> Counters() const {
    return {page->TotalRequestedEventCount(), page->TotalSuccessfulEventCount(), page->TotalFailedEventCount()};
  }

  EventPageElement* page = nullptr;
};

TEST_F(EventPageTest, AnEventPendingBeforeThePanelIsListedAtInit) {
  Initialize();
  // The event is tracked before the page exists, so the page can learn of it only from the pending
  // events it reads in Init.
  DereRazuredu::TrackAnalyticsEvent("Level_Start", AnalyticsParameters{{"level_id", "3"}, {"coins", "10"}});
  MakePage();
  auto events = page->Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].eventState, State::Request);
  // The page's event list is filled at once, but the entry elements are looked up only after a
  // frame has run.
  tw.Step();
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->_titleText->text, "Analytics Event :Level_Start <color=#00ffffff>Requested</color>");
  // Each parameter is written as a bracketed pair after a carriage return, in the order in which
  // it was given. An event without parameters has an empty content text.
  EXPECT_EQ(entries[0]->_contentText->text, "\r[level_id, 3]\r[coins, 10]");
  EXPECT_EQ(page->_totalRequestedEventText->text, "<color=#00ffffff>Requests</color> : 1");
}

TEST_F(EventPageTest, ASuccessfulBatchGivesTheSuccessTitleAndCountsOnce) {
  Initialize();
  MakePage();
  LogIn();
  DereRazuredu::TrackAnalyticsEvent("Tap", AnalyticsParameters{});
  // The service stores the event before the page hears of the success, so the two are awaited one
  // after the other.
  ASSERT_TRUE(StepUntil([&] { return service->Store().Events().size() == 1; }));
  ASSERT_TRUE(StepUntil([&] { return page->TotalSuccessfulEventCount() == 1; }));
  // A few more frames give a second report of the same success time to show up in the counters.
  tw.Step(3);
  EXPECT_EQ(Counters(), (std::vector<int>{1, 1, 0}));
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0]->_titleText->text, "Analytics Event :Tap <color=#00ff00ff>Successful</color>");
  EXPECT_EQ(Entries()[0]->_contentText->text, "");
  EXPECT_EQ(page->_totalSuccessfulEventText->text, "<color=#00ff00ff>Successful</color> : 1");
  EXPECT_EQ(page->_totalFailedEventText->text, "<color=#ff0000ff>Fails</color> : 0");
}

TEST_F(EventPageTest, AFailedBatchThenASuccessfulOneCountsOnceInEach) {
  Initialize();
  MakePage();
  LogIn();
  // The tracking call is answered with status 500 first, and the event is then delivered by a
  // later batch. It stays one request but counts once as failed and once as successful, hence 1,
  // 1, 1.
  services::Fault fault;
  fault.kind = services::Fault::Kind::HttpStatus;
  fault.call = "trackEvents";
  fault.httpStatus = 500;
  service->Faults().Add(fault);
  DereRazuredu::TrackAnalyticsEvent("Level_Finish", AnalyticsParameters{{"status", "won"}});
  ASSERT_TRUE(StepUntil([&] { return page->TotalFailedEventCount() == 1; }));
  // The title is copied now because the later success overwrites it in the same entry.
  auto failedTitle = Entries()[0]->_titleText->text;
  // Only the start is compared, since a failed title may carry more text after the word Failed.
  EXPECT_EQ(failedTitle.rfind("Analytics Event :Level_Finish <color=#ff0000ff>Failed", 0), 0u) << failedTitle;
  ASSERT_TRUE(StepUntil([&] { return page->TotalSuccessfulEventCount() == 1; }));
  tw.Step(3);
  EXPECT_EQ(Counters(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Entries()[0]->_titleText->text, "Analytics Event :Level_Finish <color=#00ff00ff>Successful</color>");
}

TEST_F(EventPageTest, OneReplayIdGivesOneEntry) {
  Initialize();
  MakePage();
  DereRazuredu::TrackAnalyticsEvent("Tap", AnalyticsParameters{});
  auto pending = DereRazuredu::PendingAnalyticsEvents();
  ASSERT_EQ(pending.size(), 1u);
  // The same pending event reaches the page again, once through a direct call and once through the
  // bridge's signal. With the original tracking that makes three notices for one replay ID, which
  // must still give one entry and one count.
  page->OnEventRequested(pending[0]);
  DereRazuredu::AnalyticsEventRequested().Invoke(pending[0]);
  tw.Step(2);
  EXPECT_EQ(Entries().size(), 1u);
  EXPECT_EQ(page->TotalRequestedEventCount(), 1);
}

TEST_F(EventPageTest, EventsTrackedFromSeveralThreadsWhileBatchesCompleteAreEachListedOnce) {
  Initialize();
  MakePage();
  LogIn();
  constexpr int kThreads = 4;
  constexpr int kEach = 15;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        // The value differs for each event: thread 2 sends 200 to 214, so no two of the 60 events
        // are alike.
        DereRazuredu::TrackAnalyticsEvent("Tap", AnalyticsParameters{{"n", std::to_string(t * 100 + i)}});
      }
    });
  }
  // Frames run, and batches complete, while the workers track.
  ASSERT_TRUE(StepUntil([&] { return page->TotalRequestedEventCount() >= 1; }));
  // Joining first means that all 60 events have been tracked before the stored and successful
  // totals are awaited.
  for (auto& worker : workers) worker.join();
  ASSERT_TRUE(StepUntil([&] { return service->Store().Events().size() == kThreads * kEach; }));
  ASSERT_TRUE(StepUntil([&] { return page->TotalSuccessfulEventCount() == kThreads * kEach; }));
  // Waiting for the exact totals could stop just before a duplicate arrives, so two more frames
  // run before the final counts.
  tw.Step(2);
  EXPECT_EQ(page->TotalRequestedEventCount(), kThreads * kEach);
  EXPECT_EQ(Entries().size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(page->TotalFailedEventCount(), 0);
}

}  // namespace
}  // namespace panel_test
