/*
 * Lists analytics events on a panel page and follows them from request to outcome. The callbacks
 * may run on any thread and only change the shared list under its mutex; Update later walks that
 * list, makes missing entries, writes changed texts and counts outcomes. The replay id joins the
 * two halves: it keeps an event from being listed twice and finds the listed event when its batch
 * completes. Init starts the subscriptions and OnDestroy ends them.
 */
#include "sdk/admin_panel/event_page.h"

#include <fmt/format.h>

#include "engine/enum_names.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::admin_panel {
namespace {

using backend::kelto::DereRazureduClient;
using backend::kelto::TrackAnalyticsEventsRequestHandler;
using platform::DereRazuredu;

}  // namespace

void EventEntryElement::SetTitle(const std::string& title) {
  if (_titleText) _titleText->text = title;
}

std::string EventEntryElement::ContentText(const backend::kelto::TextMap& data) {
  std::string text;
  for (const auto& [key, value] : data) text += "\r[" + key + ", " + value + "]";
  return text;
}

void EventEntryElement::SetContent(const backend::kelto::TextMap& data) {
  if (_contentText) _contentText->text = ContentText(data);
}

// Only records the change, because Completed may call this off the main thread; Update writes it
// to the entry. Two changes before the next Update leave just the last title and state, and only
// that last state is counted.
void EventPageElement::Event::ScheduleForUpdate(std::string newTitle, EventState newState) {
  title = std::move(newTitle);
  eventState = newState;
  updateRequired = true;
}

void EventPageElement::Shared::Requested(const AnalyticsEvent& analyticsEvent) {
  std::lock_guard lock(mutex);
  // An id already in the set means the event is listed, whether it came by callback or from the
  // pending list.
  if (!replayIds.insert(analyticsEvent.replay_id).second) return;
  // The defaults, state Request and updateRequired true, make the first Update write this title
  // and the data while leaving the success and fail counters alone.
  Event event;
  event.analyticsEvent = analyticsEvent;
  event.title = "Analytics Event :" + analyticsEvent.name + " <color=#00ffffff>Requested</color>";
  events.push_back(std::move(event));
}

void EventPageElement::Shared::Completed(const std::shared_ptr<RequestHandler>& handler, bool succeeded) {
  if (!handler || handler->RequestType() != TrackAnalyticsEventsRequestHandler::kRequestType) return;
  auto batch = std::dynamic_pointer_cast<TrackAnalyticsEventsRequestHandler>(handler);
  if (!batch) return;
  // Read before the page's lock: the batch takes its client's queue lock.
  auto batchEvents = batch->AnalyticsEvents();
  // Read once, so that all events of a failed batch show the same status.
  auto status = std::string(engine::EnumName(handler->Status()));
  std::lock_guard lock(mutex);
  for (const auto& sent : batchEvents) {
    // The set rules out unlisted events without a walk through the list.
    if (!replayIds.contains(sent.replay_id)) continue;
    for (auto& event : events) {
      if (event.analyticsEvent.replay_id != sent.replay_id) continue;
      if (succeeded) {
        event.ScheduleForUpdate("Analytics Event :" + sent.name + " <color=#00ff00ff>Successful</color>",
                                EventState::Success);
      } else {
        event.ScheduleForUpdate(fmt::format("Analytics Event :{} <color=#ff0000ff>{}</color>", sent.name, status),
                                EventState::Fail);
      }
      // Replay ids are unique in the list, so no second match can follow.
      break;
    }
  }
}

void EventPageElement::Init() { SubscribeAnalyticEvents(); }

void EventPageElement::SubscribeAnalyticEvents() {
  // A repeated call, such as a second Init, adds no further subscriptions and does not read the
  // pending events again.
  if (subscribed_) return;
  subscribed_ = true;
  // The callbacks capture the list weakly instead of the page. One still running on another thread
  // during OnDestroy either keeps the list alive for its own call or finds nothing and returns.
  std::weak_ptr<Shared> weak = shared_;
  DereRazureduClient::RequestSucceededEvent().Subscribe(this, "OnRequestSucceededEvent",
                                                        [weak](const std::shared_ptr<RequestHandler>& handler) {
                                                          if (auto shared = weak.lock())
                                                            shared->Completed(handler, true);
                                                        });
  DereRazureduClient::RequestFailedEvent().Subscribe(this, "OnRequestFailedEvent",
                                                     [weak](const std::shared_ptr<RequestHandler>& handler) {
                                                       if (auto shared = weak.lock()) shared->Completed(handler, false);
                                                     });
  DereRazuredu::AnalyticsEventRequested().Subscribe(this, "OnEventRequested",
                                                    [weak](const AnalyticsEvent& analyticsEvent) {
                                                      if (auto shared = weak.lock()) shared->Requested(analyticsEvent);
                                                    });
  // Subscribed first, so that an event tracked meanwhile is not missed; one listed twice is kept once.
  for (const auto& pending : DereRazuredu::PendingAnalyticsEvents()) OnEventRequested(pending);
}

void EventPageElement::OnDestroy() {
  if (!subscribed_) return;
  DereRazureduClient::RequestSucceededEvent().UnsubscribeAll(this);
  DereRazureduClient::RequestFailedEvent().UnsubscribeAll(this);
  DereRazuredu::AnalyticsEventRequested().UnsubscribeAll(this);
}

void EventPageElement::OnClosed() { engine::Log::Info(gameObject().name() + " Closed"); }

void EventPageElement::OnEventRequested(const AnalyticsEvent& analyticsEvent) { shared_->Requested(analyticsEvent); }

void EventPageElement::OnRequestSucceededEvent(const std::shared_ptr<RequestHandler>& handler) {
  shared_->Completed(handler, true);
}

void EventPageElement::OnRequestFailedEvent(const std::shared_ptr<RequestHandler>& handler) {
  shared_->Completed(handler, false);
}

// Copies under the lock, so the caller reads the result without it. The entry pointers in the
// copies still lead to the page's own objects.
std::vector<EventPageElement::Event> EventPageElement::Events() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->events;
}

void EventPageElement::FillEntry(const std::string& title, const AnalyticsEvent& analyticsEvent,
                                 EventEntryElement& entry) {
  entry.SetTitle(title);
  entry.SetContent(analyticsEvent.data);
}

void EventPageElement::Update() {
  {
    // Held for the whole pass: a thread that reports an event meanwhile waits until the list is
    // drawn.
    std::lock_guard lock(shared_->mutex);
    for (auto& event : shared_->events) {
      if (!event.instantiated) {
        auto* object = _content ? engine::Resources::Instantiate(_eventEntryElement, &_content->gameObject()) : nullptr;
        event.eventEntryElement = object ? object->GetComponent<EventEntryElement>() : nullptr;
        // Set even when no entry could be made, so a missing container or template is not tried
        // again on each Update and the request is counted once.
        event.instantiated = true;
        ++_totalRequestedEventCount;
      }
      // An event requested and completed between two updates goes straight to its outcome: a
      // single Update adds 1 to the requests and 1 to the successes, and the Requested title is
      // never shown.
      if (event.updateRequired) {
        if (event.eventEntryElement) FillEntry(event.title, event.analyticsEvent, *event.eventEntryElement);
        event.updateRequired = false;
        // Counts drawn outcomes, not events: one that fails, is drawn, and later succeeds adds 1
        // to both counters.
        if (event.eventState == EventState::Success) ++_totalSuccessfulEventCount;
        if (event.eventState == EventState::Fail) ++_totalFailedEventCount;
      }
    }
  }
  UpdateEventStatistics();
}

void EventPageElement::UpdateEventStatistics() {
  if (_totalRequestedEventText)
    _totalRequestedEventText->text = fmt::format("<color=#00ffffff>Requests</color> : {}", _totalRequestedEventCount);
  if (_totalSuccessfulEventText)
    _totalSuccessfulEventText->text =
        fmt::format("<color=#00ff00ff>Successful</color> : {}", _totalSuccessfulEventCount);
  if (_totalFailedEventText)
    _totalFailedEventText->text = fmt::format("<color=#ff0000ff>Fails</color> : {}", _totalFailedEventCount);
}

}  // namespace plix::admin_panel
