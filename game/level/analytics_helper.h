#pragma once

namespace game {

class AnalyticsHelper {
 public:
  // The start-up line on the on-screen debug log.
  static void Init();
};

}  // namespace game
