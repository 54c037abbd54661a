#pragma once

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "starlume_sdk/api/i_movable_for_banner.h"

namespace starlume::api {

// Sets its container's vertical anchored position to the banner's height, or back to 0.
class MoveForBannerBehaviour : public engine::Component, public IMovableForBanner {
 public:
  void AdjustPosition(float bannerHeight) override;
  void ResetPosition() override;

  engine::ui::RectTransform* _containerRectTransform = nullptr;
};

}  // namespace starlume::api
