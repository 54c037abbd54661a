#pragma once

namespace starlume::api {

// A part of the SDK's screen that moves up out of the way of the game's banner.
class IMovableForBanner {
 public:
  virtual ~IMovableForBanner() = default;
  virtual void AdjustPosition(float bannerHeight) = 0;
  virtual void ResetPosition() = 0;
};

}  // namespace starlume::api
