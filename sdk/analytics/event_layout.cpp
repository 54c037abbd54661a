/*
 * Turns the elements of an event's data into typed values. The typed readers reach an element
 * through `At`, which calls `Require`, so missing data, a short list and a malformed value all end
 * as a `LayoutError`.
 */
#include "sdk/analytics/event_layout.h"

#include <fmt/format.h>

#include "engine/invariant.h"

namespace plix::analytics {
namespace {

template <class Parse>
auto Read(const EventLayout& layout, std::size_t index, Parse parse, const char* what) {
  auto value = parse(layout.Str(index));
  if (!value) throw LayoutError(fmt::format("element {} is not {}", index, what));
  return *value;
}

}  // namespace

void EventLayout::Require(std::size_t count) const {
  if (!data_) throw LayoutError("the event has no data");
  if (data_->size() < count) {
    throw LayoutError(fmt::format("the event data has {} elements, its kind has {}", data_->size(), count));
  }
}

const Text& EventLayout::At(std::size_t index) const {
  // Index 2 needs 3 elements.
  Require(index + 1);
  return (*data_)[index];
}

int EventLayout::Integer(std::size_t index) const {
  return Read(*this, index, engine::invariant::ParseInt, "a whole number");
}

float EventLayout::Float(std::size_t index) const {
  return Read(*this, index, engine::invariant::ParseFloat, "a number");
}

bool EventLayout::Flag(std::size_t index) const {
  return Read(*this, index, engine::invariant::ParseBool, "\"True\" or \"False\"");
}

TextMap EventLayout::Pairs(std::size_t first) const {
  TextMap pairs;
  // A last name without a value is dropped silently: with 6 elements and `first` 1, elements 1 to
  // 4 make two pairs and element 5 is ignored.
  for (std::size_t i = first; i + 1 < Size(); i += 2) pairs[Str(i)] = Str(i + 1);
  return pairs;
}

}  // namespace plix::analytics
