/*
 * Reads single items out of an event's optional text array. The typed readers go through the text
 * reader, so absence and bounds are checked in one place, and the progress reader builds on the
 * float reader.
 */
#include "sdk/modules/ui/ui_event_items.h"

#include <cmath>

#include "engine/invariant.h"
#include "engine/log.h"

namespace plix::modules::ui {

std::size_t ItemCount(const core::EventData& eventData) { return eventData ? eventData->size() : 0; }

std::optional<std::string> TextItem(const core::EventData& eventData, std::size_t index) {
  // An absent array counts as zero items, so this test also guards the dereference below.
  if (index >= ItemCount(eventData)) return std::nullopt;
  return (*eventData)[index];
}

std::optional<int> IntItem(const core::EventData& eventData, std::size_t index) {
  auto text = TextItem(eventData, index);
  return text ? engine::invariant::ParseInt(*text) : std::nullopt;
}

std::optional<float> FloatItem(const core::EventData& eventData, std::size_t index) {
  auto text = TextItem(eventData, index);
  auto value = text ? engine::invariant::ParseFloat(*text) : std::nullopt;
  // Text that parses to an infinity or NaN counts as unreadable.
  if (value && !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<bool> BoolItem(const core::EventData& eventData, std::size_t index) {
  auto text = TextItem(eventData, index);
  return text ? engine::invariant::ParseBool(*text) : std::nullopt;
}

std::optional<float> LevelProgressRatio(const core::EventData& eventData, std::string_view reader) {
  // The ratio is not clamped: ["4", "0.5"] gives 0.5, and "1.5" would give 1.5.
  auto ratio = FloatItem(eventData, 1);
  if (!ratio) {
    engine::Log::Error(std::string(reader) +
                       ": the level progress event has no readable progress ratio; the last progress is kept.");
  }
  return ratio;
}

}  // namespace plix::modules::ui
