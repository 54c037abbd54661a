/*
 * Writes only the vertical position, so a repeated call replaces the height instead of adding to
 * it.
 */
#include "starlume_sdk/api/move_for_banner_behaviour.h"

namespace starlume::api {

void MoveForBannerBehaviour::AdjustPosition(float bannerHeight) {
  if (_containerRectTransform) _containerRectTransform->anchoredPosition.y = bannerHeight;
}

void MoveForBannerBehaviour::ResetPosition() {
  if (_containerRectTransform) _containerRectTransform->anchoredPosition.y = 0;
}

}  // namespace starlume::api
