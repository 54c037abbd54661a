#pragma once

namespace game {

// Process-wide facts of the game's bridges to the SDKs.
class GameDataHelper {
 public:
  // Whether any bridge has asked for the banner; false at start.
  static bool IsBannerShowed() { return isBannerShowed_; }
  static void IsBannerShowed(bool value) { isBannerShowed_ = value; }

 private:
  static inline bool isBannerShowed_ = false;
};

}  // namespace game
