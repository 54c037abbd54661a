/*
 * Answers a permission request with an error log alone, so a caller that waits for the callback
 * never continues.
 */
#include "sdk/consent/plix_att_wrapper.h"

#include "engine/log.h"

namespace plix::consent {

void PlixATTWrapper::RequestATTPermission(const std::string&, ATTCallback) {
  engine::Log::Error("RequestATTPermission is only works on iOS version 14");
}

}  // namespace plix::consent
