#include "sdk/content/content_item.h"

#include <cstdint>

namespace plix::content {

int PayoutContentItem::GetExpectedValue() const {
  // Wraps as 32-bit integer arithmetic does, without the undefined overflow of signed int.
  auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(minAmount) + static_cast<std::uint32_t>(maxAmount));
  auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(unitValue) * static_cast<std::uint32_t>(sum));
  return product / 2;
}

}  // namespace plix::content
