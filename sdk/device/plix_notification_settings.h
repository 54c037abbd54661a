#pragma once

#include <tuple>

namespace plix::device {

// The notifications' settings asset. It holds nothing: the notifications are switched and tuned by
// remote values.
class PlixNotificationSettings {
 public:
  static constexpr auto JsonFields() { return std::make_tuple(); }
};

}  // namespace plix::device
