/*
 * Drives the quality level from two coroutines and a running average. Update feeds the average,
 * StartRoutine loads the limits and the starting level once the remote values are ready, and the
 * consent callback launches AdjustmentRoutine, which closes each window by letting Evaluate act on
 * the average and then clearing it. Evaluate moves the level by one step at most and keeps two
 * scores, _stability and _flickering, that help decide when to stop. Stopping reports the result,
 * drops the consent subscription and destroys the object.
 */
#include "sdk/device/adaptive_quality_settings.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/device/tracking.h"

namespace plix::device {
namespace {

using engine::QualitySettings;

std::string Text(float number) { return core::PlixExtensions::ToInvariantFixedPointString(number); }

std::string LevelName(int level) {
  auto names = QualitySettings::names();
  if (level < 0 || level >= static_cast<int>(names.size())) return {};
  return names[static_cast<std::size_t>(level)];
}

// std::clamp needs an upper bound that is not below the lower one, hence the inner max: with no
// levels at all the result is 0. With three levels a stored 5 becomes 2.
int ClampLevel(int level) { return std::clamp(level, 0, std::max(0, QualitySettings::count() - 1)); }

std::shared_ptr<core::IABTestingManager> RemoteValues() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->ABTestingManager() : nullptr;
}

void Log(std::string_view text) { engine::Log::Info(text); }

}  // namespace

void AdaptiveQualitySettings::Start() { StartCoroutine(StartRoutine()); }

void AdaptiveQualitySettings::Update() {
  float frameSeconds = engine::Time::deltaTime();
  // A frame that took no game time (time scale 0) says nothing about the frame rate.
  if (frameSeconds <= 0) return;
  UpdateCumulativeAverageFPS(1.0f / frameSeconds);
}

void AdaptiveQualitySettings::UpdateCumulativeAverageFPS(float newFPS) {
  // An infinite or NaN sample would spoil the running mean until the next reset, so it is left
  // out.
  if (!std::isfinite(newFPS)) return;
  _numberOfDataPoints += 1;
  // Incremental mean, so no samples are stored: after a 60 the average is 60, and a following 30
  // gives 60 + (30 - 60) / 2 = 45. Each frame weighs the same, however long it took.
  _currentAverageFps += (newFPS - _currentAverageFps) / static_cast<float>(_numberOfDataPoints);
}

void AdaptiveQualitySettings::OnDisable() {
  engine::Prefs::SetInt(_playerPrefsKey, QualitySettings::GetQualityLevel());
}

void AdaptiveQualitySettings::OnDestroy() { UnsubscribeConsent(); }

void AdaptiveQualitySettings::UnsubscribeConsent() {
  // The weak pointer lets the consent manager go away first. The reset below makes a second call,
  // from OnDestroy after StopAdaptation, do nothing.
  if (auto consent = consent_.lock()) consent->ConsentApplied().UnsubscribeAll(this);
  consent_.reset();
}

engine::Routine AdaptiveQualitySettings::StartRoutine() {
  auto* hub = core::PlixGameManager::Instance();
  if (auto consent = hub ? hub->ConsentManager() : nullptr) {
    consent_ = consent;
    // Subscribed before the wait below, so a consent decision made while the remote values load
    // still starts the adjustment. Until those values arrive the limits are the defaults 35 and
    // 55.
    consent->ConsentApplied().Subscribe(
        this, "OnConsentApplied",
        [this](core::ConsentChangeReason reason, core::ConsentApplicability applicability, bool analytics, bool ad) {
          OnConsentApplied(reason, applicability, analytics, ad);
        });
  } else {
    engine::Log::Warning(fmt::format("{} No consent module; the quality level is not adapted.", PLIX_LOG));
  }

  co_await engine::WaitUntil{[] {
    auto remote = RemoteValues();
    return remote && remote->IsInitCompleted();
  }};
  auto remote = RemoteValues();
  int initialLevel = ClampLevel(remote->GetInt("initialQualityLevel"));
  _lowerFPSThreshold = static_cast<float>(remote->GetInt("lowerFPSLimit"));
  _upperFPSThreshold = static_cast<float>(remote->GetInt("upperFPSLimit"));
  // A level chosen in an earlier launch wins; the level count may have changed since it was stored.
  bool stored = engine::Prefs::HasKey(_playerPrefsKey);
  QualitySettings::SetQualityLevel(stored ? ClampLevel(engine::Prefs::GetInt(_playerPrefsKey)) : initialLevel);
}

void AdaptiveQualitySettings::OnConsentApplied(core::ConsentChangeReason, core::ConsentApplicability, bool, bool) {
  // The windows share one set of counters: a second loop would double every verdict.
  if (adjustmentStarted_) return;
  adjustmentStarted_ = true;
  StartCoroutine(AdjustmentRoutine());
}

void AdaptiveQualitySettings::ResetAverage() {
  _numberOfDataPoints = 0;
  _currentAverageFps = 0;
}

engine::Routine AdaptiveQualitySettings::AdjustmentRoutine() {
  co_await engine::WaitForSeconds{AdjustmentDelaySeconds};
  // Update has been counting since before the consent decision, so what it gathered until now, the
  // delay included, is dropped and the first window starts from zero.
  ResetAverage();
  while (true) {
    co_await engine::WaitForSeconds{_timeIntervalToAdaptQualitySettings};
    if (Evaluate()) co_return;
    ResetAverage();
  }
}

bool AdaptiveQualitySettings::Evaluate() {
  if (_firstTime) {
    // Taken from the first window alone, so that the final event can set the starting rate beside
    // the last one.
    _firstAverageFps = _currentAverageFps;
    _firstTime = false;
    Log(fmt::format("{} firstAverageFps:{}", PLIX_LOG, Text(_firstAverageFps)));
  }
  Log(fmt::format("{} Current Average Framerate is: {}", PLIX_LOG, Text(_currentAverageFps)));
  int level = QualitySettings::GetQualityLevel();
  // Both limits are exclusive: with 35 and 55, an average of exactly 35 or 55 counts as stable.
  if (_currentAverageFps < _lowerFPSThreshold) {
    if (level <= 0) {
      Log(fmt::format("{} Quality already at lowest, can't decrease further, removing automatic adaptation.",
                      PLIX_LOG));
      StopAdaptation("Quality already at lowest");
      return true;
    }
    DecreaseQuality();
    // Checked after a step down only, so a flickering device settles on the lower of the two
    // levels. Down, up, down raises the count to 1, 2 and 3, and the third move ends the
    // adaptation.
    if (_flickering > 1) {
      Log(fmt::format("{} Flickering detected, staying at {} to stabilise.", PLIX_LOG,
                      LevelName(QualitySettings::GetQualityLevel())));
      StopAdaptation("Flickering(switching between two quality settings)");
      return true;
    }
  } else if (_currentAverageFps > _upperFPSThreshold) {
    if (level >= QualitySettings::count() - 1) {
      Log(fmt::format("{} Quality already at highest, can't increase further, removing automatic adaptation.",
                      PLIX_LOG));
      StopAdaptation("Quality already at highest");
      return true;
    }
    IncreaseQuality();
  } else {
    _stability += 1;
  }
  // A window within the limits adds one and a move takes one away. From 0, four steady windows are
  // needed; after a single first move it takes five, from -1 to 4.
  if (_stability > 3) {
    Log(fmt::format("{} Framerate is stable now, removing automatic adaptation.", PLIX_LOG));
    StopAdaptation("Framerate is stable for 3 iterations");
    return true;
  }
  return false;
}

void AdaptiveQualitySettings::DecreaseQuality() {
  int level = QualitySettings::GetQualityLevel();
  auto from = LevelName(level);
  QualitySettings::SetQualityLevel(level - 1);
  _stability -= 1;
  // _lastMovementWasDown starts as false, so a first move down already counts as a change of
  // direction, while a first move up does not.
  if (!_lastMovementWasDown) _flickering += 1;
  _lastMovementWasDown = true;
  auto to = LevelName(QualitySettings::GetQualityLevel());
  NewTrackingEvent(std::string(PLIX_QUALITY_DECREASED_EVENT_NAME),
                   {{"Average_FPS_Before_Adjustment", Text(_currentAverageFps)}, {"From", from}, {"To", to}});
  Log(fmt::format("{} Reducing Quality Level, now {}", PLIX_LOG, to));
}

void AdaptiveQualitySettings::IncreaseQuality() {
  int level = QualitySettings::GetQualityLevel();
  auto from = LevelName(level);
  Log(fmt::format("{} Quality before increasing is:{}", PLIX_LOG, from));
  QualitySettings::SetQualityLevel(level + 1);
  _stability -= 1;
  if (_lastMovementWasDown) _flickering += 1;
  _lastMovementWasDown = false;
  auto to = LevelName(QualitySettings::GetQualityLevel());
  NewTrackingEvent(std::string(PLIX_QUALITY_INCREASED_EVENT_NAME),
                   {{"Average_FPS_Before_Adjustment", Text(_currentAverageFps)}, {"From", from}, {"To", to}});
  Log(fmt::format("{} Increasing Quality Level, now {}", PLIX_LOG, to));
}

void AdaptiveQualitySettings::StopAdaptation(const std::string& reason) {
  NewTrackingEvent(std::string(PLIX_QUALITY_STABLE_EVENT_NAME),
                   {{"First_Average_FPS", Text(_firstAverageFps)},
                    {"Current_Average_FPS", Text(_currentAverageFps)},
                    {"Current_Quality", LevelName(QualitySettings::GetQualityLevel())},
                    {"Reason", reason}});
  UnsubscribeConsent();
  world().Destroy(&gameObject());
}

void PlixAutoQualityInitializer::Init() {
  auto& world = engine::World::Get();
  auto* object = world.CreateGameObject(std::string(ObjectName));
  object->AddComponent<AdaptiveQualitySettings>();
  world.DontDestroyOnLoad(object);
}

}  // namespace plix::device
