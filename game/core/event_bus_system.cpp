/*
 * Keeps one static table from interface type to the entries registered under it. Subscribing and
 * unsubscribing both find an object's types by casting it to each interface in BusInterfaces, so a
 * new notice interface must join that list before CallEvent can reach its subscribers. Both also
 * drop dead component entries from the lists they touch.
 */
#include "game/core/event_bus_system.h"

#include <algorithm>

namespace game {
namespace {

template <class... Interfaces>
struct InterfaceList {
  static void Collect(IGlobalSubscriber* subscriber, std::vector<std::type_index>& out) {
    (
        [&] {
          if (dynamic_cast<Interfaces*>(subscriber)) out.emplace_back(typeid(Interfaces));
        }(),
        ...);
  }
};

// Every interface a subscriber can be registered under.
using BusInterfaces = InterfaceList<IGlobalSubscriber, IStartLevelSubscriber, IFinishLevelSubscriber, ILevelResult,
                                    IJudgeTalk, ICharacterAnimationSubscriber, IHeavenResult>;

}  // namespace

std::map<std::type_index, std::vector<EventBusSystem::Entry>>& EventBusSystem::Registry() {
  static std::map<std::type_index, std::vector<Entry>> subscribers;
  return subscribers;
}

void EventBusSystem::Awake() { Registry().clear(); }

std::vector<std::type_index> EventBusSystem::GetSubscribersTypes(IGlobalSubscriber* subscriber) {
  std::vector<std::type_index> types;
  if (subscriber) BusInterfaces::Collect(subscriber, types);
  return types;
}

void EventBusSystem::Prune(std::vector<Entry>& list) {
  std::erase_if(list, [](const Entry& e) { return !e.IsAlive(); });
}

void EventBusSystem::Subscribe(IGlobalSubscriber* subscriber) {
  if (!subscriber) return;
  Entry entry{subscriber, {}, false};
  if (auto* component = dynamic_cast<engine::Component*>(subscriber)) {
    entry.component = engine::Ref<engine::Component>(component);
    // A plain object keeps this flag false, so IsAlive holds for it however empty its component
    // reference is.
    entry.isComponent = entry.component.IsAlive();
  }
  for (auto type : GetSubscribersTypes(subscriber)) {
    auto& list = Registry()[type];
    Prune(list);
    list.push_back(entry);
  }
}

void EventBusSystem::DeSubscribe(IGlobalSubscriber* subscriber) {
  if (!subscriber) return;
  // The casts need the object still whole: once a derived destructor has finished, its interfaces
  // are no longer found.
  for (auto type : GetSubscribersTypes(subscriber)) {
    auto it = Registry().find(type);
    if (it == Registry().end()) continue;
    auto& list = it->second;
    Prune(list);
    auto found =
        std::find_if(list.begin(), list.end(), [subscriber](const Entry& e) { return e.subscriber == subscriber; });
    // Erases one entry per type, so an object subscribed twice needs two calls.
    if (found != list.end()) list.erase(found);
  }
}

}  // namespace game
