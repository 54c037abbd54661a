/*
 * Keeps the level-completed event in one process-wide state and hands it out by reference; Reset
 * swaps in a fresh state without subscribers.
 */
#include "starlume_sdk/core/starlume_event.h"

#include "engine/process_instance.h"

namespace starlume::core {
namespace {

struct EventState {
  engine::Event<int> levelCompleted;
};

using EventInstance = engine::StaticInstance<EventState, &engine::MakeShared<EventState, EventState>>;

}  // namespace

engine::Event<int>& StarlumeEvent::LevelCompleted() { return EventInstance::Get()->levelCompleted; }

void StarlumeEvent::Reset() { EventInstance::Reset(); }

}  // namespace starlume::core
