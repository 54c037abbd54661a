/*
 * Turns the game's typed calls into text arrays for the event bus. Each public call except
 * SkipLevelRewardApplied first builds a Call, which tests the initialised flag and the float that
 * goes into the array, and returns early when that refuses. Otherwise the arguments become texts
 * in a fixed order, custom pairs follow where the call takes them, and Dispatch sends the result.
 * The fixed entries carry no names, so listeners can tell them apart only by position and a
 * reordering changes what they read.
 */
#include "sdk/events/integration_events.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/data/record_services.h"

namespace plix::events {
namespace {

using core::GameEventType;
using core::TextArray;

std::string Whole(int value) { return engine::invariant::ToString(value); }
std::string Fraction(float value) { return core::PlixExtensions::ToInvariantFixedPointString(value); }
std::string Flag(bool value) { return std::string(engine::invariant::ToString(value)); }

// The fixed entries, then each pair as its name and its value.
TextArray WithPairs(TextArray entries, const CustomEventParameters& parameters) {
  // No list leaves the fixed entries as they are; an empty list gives the same result through the
  // loop.
  if (!parameters) return entries;
  // Two fixed entries and three pairs reserve 2 + 2 * 3 = 8 places, so the appends below do not
  // reallocate.
  entries.reserve(entries.size() + 2 * parameters->size());
  for (const auto& parameter : *parameters) {
    entries.emplace_back(parameter.name);
    entries.emplace_back(parameter.value);
  }
  return entries;
}

// One call of the game: refused before the SDK was initialised, dropped when a number that goes into
// its array has no invariant text.
class Call {
 public:
  // The name is kept as a view and not copied, so it must outlive the Call; the callers here pass
  // string literals.
  Call(bool initialized, std::string_view name) : name_(name) {
    if (!initialized) {
      engine::Log::Error(fmt::format("[Plix Game Event] {} called before Plix SDK initialized.", name_));
      ok_ = false;
    }
  }

  // Tests one float and returns the same object, so the test can be chained onto the constructor
  // inside an if condition, where the temporary lives until the condition is evaluated. A call
  // that is already refused is not tested again, which keeps it to one error line.
  Call& Finite(float value, std::string_view what) {
    if (ok_ && !std::isfinite(value)) {
      engine::Log::Error(fmt::format("[Plix Game Event] {} dropped: the {} is not a finite number.", name_, what));
      ok_ = false;
    }
    return *this;
  }

  // Explicit, so a Call works in a condition but does not turn silently into a number.
  explicit operator bool() const { return ok_; }

 private:
  std::string_view name_;
  bool ok_ = true;
};

// The event goes out before the level state update, so the dispatch call has returned by the time
// the update is requested.
void Dispatch(GameEventType eventType, TextArray entries, bool levelStateUpdate) {
  data::DispatchGameEvent(eventType, std::move(entries));
  if (levelStateUpdate) data::DispatchLevelStateUpdate();
}

}  // namespace

void IntegrationEvents::StartLevel(int currentLevel, int playerCoins, const CustomEventParameters& parameters) {
  if (!Call(_isInitialized, "Start Level")) return;
  // For level 3 with 120 coins and one pair "mode"/"hard" the array is "3", "120", "mode", "hard".
  Dispatch(GameEventType::OnLevelStarted, WithPairs({Whole(currentLevel), Whole(playerCoins)}, parameters), true);
}

// Differs from TrackLevelProgress in the event kind and in sending no level state update; the
// array has the same layout.
void IntegrationEvents::SetLevelProgress(int currentLevel, float levelProgressRatio,
                                         const CustomEventParameters& parameters) {
  if (!Call(_isInitialized, "Level Progress").Finite(levelProgressRatio, "progress ratio")) return;
  // Comes after the guard, so a refused call leaves only its error line.
  engine::Log::Info("Setted Progress " + engine::invariant::ToString(levelProgressRatio));
  Dispatch(GameEventType::OnLevelProgress, WithPairs({Whole(currentLevel), Fraction(levelProgressRatio)}, parameters),
           false);
}

void IntegrationEvents::TrackLevelProgress(int currentLevel, float levelProgressRatio,
                                           const CustomEventParameters& parameters) {
  if (!Call(_isInitialized, "Level Progress").Finite(levelProgressRatio, "progress ratio")) return;
  engine::Log::Info("Tracked Progress " + engine::invariant::ToString(levelProgressRatio));
  Dispatch(GameEventType::OnTriggerTrackLevelProgress,
           WithPairs({Whole(currentLevel), Fraction(levelProgressRatio)}, parameters), true);
}

void IntegrationEvents::ResumeLevel(int currentLevel, float levelProgressRatio, ResumeLevelSource resumeLevelSource,
                                    const CustomEventParameters& parameters) {
  if (!Call(_isInitialized, "Level Resume").Finite(levelProgressRatio, "progress ratio")) return;
  // The source travels as its enum name, for example "GameCoin", so renaming an entry in the name
  // table changes what listeners receive. It is the third entry, ahead of the pairs.
  Dispatch(
      GameEventType::OnLevelResumed,
      WithPairs({Whole(currentLevel), Fraction(levelProgressRatio), engine::EnumName(resumeLevelSource)}, parameters),
      true);
}

void IntegrationEvents::FinishLevel(bool levelSuccess, int currentLevel, int playerCoins, float levelProgressRatio,
                                    const CustomEventParameters& parameters) {
  Call call(_isInitialized, "Finish Level");
  // The ratio enters the array only for a failed level, so a success with a ratio that is not
  // finite still goes out.
  if (!levelSuccess) call.Finite(levelProgressRatio, "progress ratio");
  if (!call) return;
  if (levelSuccess) {
    // The second entry depends on the outcome: coins for a passed level, the ratio for a failed
    // one. The argument that is not sent is ignored.
    Dispatch(GameEventType::OnLevelPassed, WithPairs({Whole(currentLevel), Whole(playerCoins)}, parameters), true);
  } else {
    Dispatch(GameEventType::OnLevelFailed, WithPairs({Whole(currentLevel), Fraction(levelProgressRatio)}, parameters),
             true);
  }
}

// Takes no float, so only the initialised flag can refuse it. The ID is the first entry and the
// pairs start at the second.
void IntegrationEvents::NewTrackingEvent(const std::string& eventID, const CustomEventParameters& parameters) {
  if (!Call(_isInitialized, "Custom Tracking")) return;
  Dispatch(GameEventType::OnCustomTrackingEvent, WithPairs({eventID}, parameters), false);
}

void IntegrationEvents::IAPRequest(const std::string& currencyCode, float amount, const std::string& productType,
                                   const std::string& productId, const std::string& cartType) {
  if (!Call(_isInitialized, "IAP Request Event").Finite(amount, "amount")) return;
  Dispatch(GameEventType::OnIAPRequest, {currencyCode, Fraction(amount), productType, productId, cartType}, false);
}

void IntegrationEvents::IAPResponse(const core::Text& receipt, const std::string& currencyCode, float amount,
                                    const std::string& productType, const std::string& productId,
                                    const std::string& cartType, bool status) {
  if (!Call(_isInitialized, "IAP Response Event").Finite(amount, "amount")) return;
  // Seven entries, with the receipt first and the status last. Both arms of the choice are
  // core::Text, so a receipt passed with a false status never reaches the listeners.
  Dispatch(GameEventType::OnIAPResponse,
           {status ? receipt : core::Text("No_Receipt"), currencyCode, Fraction(amount), productType, productId,
            cartType, Flag(status)},
           false);
}

void IntegrationEvents::SubscriptionRequest(const std::string& currencyCode, float amount,
                                            const std::string& productType, const std::string& productId) {
  if (!Call(_isInitialized, "Subscription Request Event").Finite(amount, "amount")) return;
  // Four entries in the order of IAPRequest, without the cart type at the end.
  Dispatch(GameEventType::OnSubscriptionRequest, {currencyCode, Fraction(amount), productType, productId}, false);
}

void IntegrationEvents::SubscriptionResponse(const core::Text& receipt, const std::string& currencyCode, float amount,
                                             const std::string& productType, const std::string& productId,
                                             bool status) {
  if (!Call(_isInitialized, "Subscription Response Event").Finite(amount, "amount")) return;
  // Without a cart type the status is the sixth entry here, while in IAPResponse it is the
  // seventh.
  Dispatch(GameEventType::OnSubscriptionResponse,
           {status ? receipt : core::Text("No_Receipt"), currencyCode, Fraction(amount), productType, productId,
            Flag(status)},
           false);
}

void IntegrationEvents::SkipLevelRewardApplied() { data::DispatchGameEvent(GameEventType::OnSkipLevelRewardApplied); }

}  // namespace plix::events
