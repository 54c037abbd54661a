#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "backend/kelto/dere_razuredu_client.h"
#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/admin_panel/tab_page.h"

namespace plix::admin_panel {

// One entry of the events list: the event's title and its data.
class EventEntryElement : public engine::Component {
 public:
  void SetTitle(const std::string& title);
  void SetContent(const backend::kelto::TextMap& data);
  // "\r[key, value]" per pair, in order; the empty text for no data.
  static std::string ContentText(const backend::kelto::TextMap& data);

  // Designer data.
  engine::ui::Text* _titleText = nullptr;
  engine::ui::Text* _contentText = nullptr;
};

// Every backend analytics event of the run with the state of its request, and three counters:
// events listed, batches that succeeded and that failed for them. Events arrive from any thread; the
// list is drawn on the main thread while the page is shown.
class EventPageElement : public engine::Component, public ITabPage {
 public:
  using AnalyticsEvent = backend::kelto::AnalyticsEvent;
  using RequestHandler = backend::kelto::RequestHandler;

  enum class EventState { Request = 0, Success = 1, Fail = 2 };

  struct Event {
    AnalyticsEvent analyticsEvent;
    EventState eventState = EventState::Request;
    bool instantiated = false;
    bool updateRequired = true;
    std::string title;
    EventEntryElement* eventEntryElement = nullptr;

    void ScheduleForUpdate(std::string newTitle, EventState newState);
  };

  void Init() override;
  void OnClosed() override;

  void SubscribeAnalyticEvents();
  // Safe from any thread.
  void OnEventRequested(const AnalyticsEvent& analyticsEvent);
  void OnRequestSucceededEvent(const std::shared_ptr<RequestHandler>& handler);
  void OnRequestFailedEvent(const std::shared_ptr<RequestHandler>& handler);
  void FillEntry(const std::string& title, const AnalyticsEvent& analyticsEvent, EventEntryElement& entry);
  void UpdateEventStatistics();

  int TotalRequestedEventCount() const { return _totalRequestedEventCount; }
  int TotalSuccessfulEventCount() const { return _totalSuccessfulEventCount; }
  int TotalFailedEventCount() const { return _totalFailedEventCount; }
  // A copy of the listed events (state and title), in order.
  std::vector<Event> Events() const;

  // Designer data.
  engine::ui::RectTransform* _content = nullptr;
  std::string _eventEntryElement;
  engine::ui::Text* _totalRequestedEventText = nullptr;
  engine::ui::Text* _totalSuccessfulEventText = nullptr;
  engine::ui::Text* _totalFailedEventText = nullptr;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  // What the other threads reach: the list and its lock, kept alive by their subscriptions.
  struct Shared {
    std::mutex mutex;
    std::vector<Event> events;
    std::unordered_set<std::string> replayIds;

    void Requested(const AnalyticsEvent& analyticsEvent);
    void Completed(const std::shared_ptr<RequestHandler>& handler, bool succeeded);
  };

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  int _totalRequestedEventCount = 0;
  int _totalSuccessfulEventCount = 0;
  int _totalFailedEventCount = 0;
  bool subscribed_ = false;
};

}  // namespace plix::admin_panel
