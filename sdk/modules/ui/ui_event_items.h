#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/core/module_types.h"

// Items of an event's text array, read in the invariant culture: none when the array is absent, the
// item is missing or its text is not of the kind asked for.
namespace plix::modules::ui {

inline constexpr std::string_view InvalidEventDataMessage = "Sent event data has invalid items.";

std::size_t ItemCount(const core::EventData& eventData);
std::optional<std::string> TextItem(const core::EventData& eventData, std::size_t index);
std::optional<int> IntItem(const core::EventData& eventData, std::size_t index);
std::optional<float> FloatItem(const core::EventData& eventData, std::size_t index);
// "True" or "False".
std::optional<bool> BoolItem(const core::EventData& eventData, std::size_t index);

// The level progress ratio of an `OnLevelProgress` event ([level, ratio, pairs...]); none, with an
// error line, when it is missing or unreadable.
std::optional<float> LevelProgressRatio(const core::EventData& eventData, std::string_view reader);

}  // namespace plix::modules::ui
