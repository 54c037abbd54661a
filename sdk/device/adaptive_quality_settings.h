#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/routine.h"
#include "engine/world.h"
#include "sdk/core/i_consent_manager.h"

namespace plix::device {

// After the player's first consent decision, measures the frame rate in windows of ten seconds and
// moves the engine's graphics quality one level down while it stays below the lower limit and one
// level up while it stays above the upper limit, until the rate is stable, the level can move no
// further or it flickers between two levels. Then it reports the final state and removes its object;
// the level it leaves is stored for the next launch. Each move is reported as a tracking event.
class AdaptiveQualitySettings : public engine::Component {
 public:
  static constexpr std::string_view PLIX_LOG = "[Plix_Quality_Adjustment]";
  static constexpr std::string_view PLIX_QUALITY_INCREASED_EVENT_NAME = "Quality_Increased";
  static constexpr std::string_view PLIX_QUALITY_DECREASED_EVENT_NAME = "Quality_Decreased";
  static constexpr std::string_view PLIX_QUALITY_STABLE_EVENT_NAME = "Quality_Stable";
  static constexpr float AdjustmentDelaySeconds = 5;

  // Adds one frame rate to the running average of the window.
  void UpdateCumulativeAverageFPS(float newFPS);

  float CurrentAverageFps() const { return _currentAverageFps; }
  float LowerFPSThreshold() const { return _lowerFPSThreshold; }
  float UpperFPSThreshold() const { return _upperFPSThreshold; }

  void OnConsentApplied(core::ConsentChangeReason reason, core::ConsentApplicability applicability,
                        bool analyticsConsent, bool adConsent);

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine StartRoutine();
  engine::Routine AdjustmentRoutine();
  // One window's verdict; true when the adaptation has stopped.
  bool Evaluate();
  void DecreaseQuality();
  void IncreaseQuality();
  void StopAdaptation(const std::string& reason);
  void ResetAverage();
  void UnsubscribeConsent();

  float _timeIntervalToAdaptQualitySettings = 10;
  float _lowerFPSThreshold = 35;
  float _upperFPSThreshold = 55;
  std::string _playerPrefsKey = "QualityLevel";
  int _numberOfDataPoints = 0;
  float _currentAverageFps = 0;
  int _stability = 0;
  bool _lastMovementWasDown = false;
  int _flickering = 0;
  float _firstAverageFps = 0;
  bool _firstTime = true;
  std::weak_ptr<core::IConsentManager> consent_;
  bool adjustmentStarted_ = false;
};

// Creates the adaptive-quality object; called by the hub when it wakes.
class PlixAutoQualityInitializer {
 public:
  static constexpr std::string_view ObjectName = "Plix Auto Quality";
  static void Init();
};

}  // namespace plix::device
