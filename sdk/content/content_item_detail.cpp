/*
 * Supplies the checks and naming that detail types share; a derived check that finds nothing wrong
 * can end in the base one, which reports None.
 */
#include "sdk/content/content_item_detail.h"

#include <fmt/format.h>

#include "sdk/content/plix_content_item.h"

namespace plix::content {

bool ContentItemDetail::IsValid(DetailErrorCode& errorCode) const {
  errorCode = DetailErrorCode::None;
  return true;
}

bool ContentItemDetail::IsValid() const {
  auto ignored = DetailErrorCode::None;
  return IsValid(ignored);
}

// A price detail tagged "big" on item 12 named Gold becomes "12-Gold_big-PriceDetail".
void ContentItemDetail::Rename(const PlixContentItem& owner) {
  name_ = fmt::format("{}-{}_{}-{}", owner.ItemID(), owner.ItemName(),
                      itemDetailTag_.empty() ? "notag" : itemDetailTag_, GetTypeName());
}

}  // namespace plix::content
