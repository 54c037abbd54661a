#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "sdk/core/game_event_type.h"
#include "sdk/core/module_enums.h"
#include "sdk/core/module_types.h"

namespace plix::modules::ui {

// The handlers one component keeps on the process-wide game event and UI event buses. Each is added
// once, reaches the component only while it lives, and `Clear` (called when the component is
// destroyed) takes every one of them off its bus again.
class BusSubscriptions {
 public:
  using Handler = std::function<void(const core::EventData&)>;

  BusSubscriptions() = default;
  BusSubscriptions(const BusSubscriptions&) = delete;
  BusSubscriptions& operator=(const BusSubscriptions&) = delete;
  ~BusSubscriptions() { Clear(); }

  // False when there is no such bus (no hub, or no module behind it): nothing is added.
  template <class C>
  bool OnGameEvent(core::GameEventType kind, C* owner, std::string method, void (C::*action)(const core::EventData&)) {
    return AddGameEvent(kind, owner, std::move(method), Bind(owner, action));
  }
  template <class C>
  bool OnUIEvent(core::UIEventType kind, C* owner, std::string method, void (C::*action)(const core::EventData&)) {
    return AddUIEvent(kind, owner, std::move(method), Bind(owner, action));
  }
  bool Empty() const { return removers_.empty(); }
  void Clear();

 private:
  template <class C>
  static Handler Bind(C* owner, void (C::*action)(const core::EventData&)) {
    return [ref = engine::Ref<C>(owner), action](const core::EventData& data) {
      if (auto* c = ref.Get()) (c->*action)(data);
    };
  }
  bool AddGameEvent(core::GameEventType kind, const void* owner, std::string method, Handler handler);
  bool AddUIEvent(core::UIEventType kind, const void* owner, std::string method, Handler handler);

  std::vector<std::function<void()>> removers_;
};

}  // namespace plix::modules::ui
