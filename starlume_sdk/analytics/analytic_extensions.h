#pragma once

#include "starlume_sdk/analytics/i_analytic.h"

namespace starlume::analytics {

class AnalyticExtensions {
 public:
  // Adds the platform's predefined parameters after the event's own, each only when the map lacks its
  // key (a present key keeps the caller's value, with a warning): the selected NFT's owner, the wallet,
  // the selected NFT's id and whether it is rewardable, the NFT contract's address, the total and level
  // play time and the level's replay id. Main thread.
  static void AddPredefinedEvents(Parameters& parameters);
};

}  // namespace starlume::analytics
