#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "sdk/analytics/analytics_adaptor.h"

namespace plix::analytics {

// Why event data does not have the layout of its kind.
class LayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Event data as an operation reads it: a missing element, or one that does not read as the number or
// flag the operation expects, is a `LayoutError`. Absent texts read as empty where a text is needed.
class EventLayout {
 public:
  explicit EventLayout(const EventData& data) : data_(data) {}

  std::size_t Size() const { return data_ ? data_->size() : 0; }
  // Throws unless the data has at least `count` elements.
  void Require(std::size_t count) const;
  const Text& At(std::size_t index) const;
  std::string Str(std::size_t index) const { return At(index).value_or(""); }
  int Integer(std::size_t index) const;
  float Float(std::size_t index) const;
  bool Flag(std::size_t index) const;
  // The name/value pairs from element `first` on, while both of a pair are there; a name given again
  // takes the later value.
  TextMap Pairs(std::size_t first) const;

 private:
  const EventData& data_;
};

}  // namespace plix::analytics
