/*
 * Holds the completed-level event in a process-wide state that tests can replace.
 */
#include "starlume_sdk/core/level_events.h"

#include "engine/process_instance.h"

namespace starlume::core {
namespace {

struct EventState {
  engine::Event<int> levelCompleted;
};

using EventInstance = engine::StaticInstance<EventState, &engine::MakeShared<EventState, EventState>>;

}  // namespace

// Ask again after `Reset`; the reference belongs to the state of that moment.
engine::Event<int>& LevelEvents::LevelCompleted() { return EventInstance::Get()->levelCompleted; }

void LevelEvents::Reset() { EventInstance::Reset(); }

}  // namespace starlume::core
