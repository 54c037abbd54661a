#pragma once

#include "engine/event.h"

namespace starlume::api {

// How the game moves the SDK's parts out of the way of its banner and shows or hides the SDK's top-side
// widget. Main thread.
class StarlumeWidget {
 public:
  // True: show the top-side widget; false: hide it.
  static engine::Event<bool>& ChangeTopSideWidgetStatus();

  // Every part that moves for the banner (collected at the first use) sits at this height. Until the SDK
  // controller has initialised once, the last such call waits and runs then.
  static void AdjustHeightForBanner(float bannerHeight);
  // Every part back to 0; held like `AdjustHeightForBanner`.
  static void ResetStarlumeUI();
  // Only while the SL client's transport is open; before, the call is logged and dropped.
  static void EnableTopSideWidget();
  static void DisableTopSideWidget();

  // Forgets the parts, the pending call and every subscriber (tests).
  static void Reset();
};

}  // namespace starlume::api
