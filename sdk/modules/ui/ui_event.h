#pragma once

#include "sdk/core/delegate.h"
#include "sdk/core/i_ui_manager.h"

namespace plix::modules::ui {

// The listeners of one kind of UI event, called in the order they subscribed.
class UIEvent {
 public:
  void AddListener(const core::OnEventSent& listener) { core::Add(uiEventListeners, listener); }
  void RemoveListener(const core::OnEventSent& listener) { core::Remove(uiEventListeners, listener); }
  // Every listener gets the same array; without listeners nothing happens.
  void Dispatch(const core::EventData& eventData) {
    if (uiEventListeners.HasSubscribers()) uiEventListeners.Invoke(eventData);
  }
  std::size_t ListenerCount() const { return uiEventListeners.Count(); }

  friend UIEvent& operator+(UIEvent& event, const core::OnEventSent& listener) {
    event.AddListener(listener);
    return event;
  }
  friend UIEvent& operator-(UIEvent& event, const core::OnEventSent& listener) {
    event.RemoveListener(listener);
    return event;
  }

 private:
  core::OnEventSent::Event uiEventListeners;
};

}  // namespace plix::modules::ui
