#pragma once

#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/elements.h"

namespace plix::economy {

// The rewarded-ad button of the economy's screens: it takes taps only while a rewarded ad can be shown
// (or the economy grants rewards without ads), shows its loading indicator otherwise, and passes a tap to
// the screen the controller opened last. It follows the ad module's load results until it is destroyed.
class PlixRewardedButton : public engine::Component {
 public:
  static constexpr std::string_view LOG_TAG = "[Plix_Rewarded_Button]";

  engine::Ref<engine::ui::Toggle> _loadingToggle;

  void GetRewardedButton();
  void SetRewardedButtonInteractability();
  void OnRewardedLoaded(const std::string& adUnitId);
  void OnRewardedFailed(const std::string& adUnitId, const std::string& reason);
  void OnRewardedButtonClicked();
  engine::ui::Button* RewardedButton() const { return _rewardedButton.Get(); }

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine WaitForEconomy();
  void RemoveSelf(std::string_view reason);

  engine::Ref<engine::ui::Button> _rewardedButton;
  bool subscribed_ = false;
};

}  // namespace plix::economy
