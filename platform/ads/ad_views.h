#pragma once

#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/elements.h"
#include "platform/ads/ad_mediation_sdk.h"

namespace engine {
class World;
}

// What the ad mediation stand-in draws. A shown interstitial or rewarded ad covers the screen on a top
// canvas that takes every tap: its kind, its network, the seconds left, and the controls
// "AdCloseButton" and "AdClickButton". A banner is a strip at the bottom or top of the screen whose
// control is "AdBannerButton".
namespace standin::ads {

inline constexpr int FullscreenAdSortingOrder = 32000;
inline constexpr int BannerSortingOrder = 31000;

class FullscreenAdView {
 public:
  FullscreenAdView(engine::World& world, const std::string& kind, const std::string& network,
                   std::function<void()> onClose, std::function<void()> onClick);
  FullscreenAdView(const FullscreenAdView&) = delete;
  FullscreenAdView& operator=(const FullscreenAdView&) = delete;
  // Removes the overlay.
  ~FullscreenAdView();

  // "Closes in 3 s", or for a rewarded ad "Reward in 3 s".
  void SecondsLeft(int seconds, bool rewarded);

 private:
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::ui::Text> countdown_;
};

class BannerView {
 public:
  BannerView(engine::World& world, BannerPosition position, const std::string& network, engine::Color background,
             std::function<void()> onClick);
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;
  ~BannerView();

  void Shown(bool shown);
  void Background(engine::Color color);

 private:
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::ui::Image> strip_;
};

}  // namespace standin::ads
