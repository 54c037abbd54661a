/*
 * Limits an ad's times after reading, passing each field's stored name so that a warning points to
 * the right JSON member.
 */
#include "sdk/ml/record_details.h"

namespace plix::ml {

void AdvertisementDetail::CheckRanges(std::string_view key) {
  StoredTimes times(key);
  times.Check("_requestedAt", _requestedAt);
  times.Check("_loadSuccessAt", _loadSuccessAt);
  times.Check("_loadFailAt", _loadFailAt);
  times.Check("_expiredAt", _expiredAt);
  times.Check("_triggeredAt", _triggeredAt);
  times.Check("_impressionAt", _impressionAt);
  times.Check("_dismissedAt", _dismissedAt);
}

}  // namespace plix::ml
