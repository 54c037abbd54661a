#pragma once

#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/enum_names.h"
#include "engine/json.h"

namespace plix::modules::game_economics {

enum class PayoutDrawMode { FullRandom, FixedOdds, TargetedValue };

// A draw forced by the designer: the `nthDraw`-th result of a context is this payout item.
struct ScriptedPayoutResult {
  ScriptedPayoutResult() = default;
  ScriptedPayoutResult(int nthDraw, std::string payoutName) : nthDraw(nthDraw), payoutName(std::move(payoutName)) {}

  int nthDraw = 0;
  std::string payoutName;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("nthDraw", &ScriptedPayoutResult::nthDraw),
                           Field("payoutName", &ScriptedPayoutResult::payoutName));
  }
};

// How the rewards of one payout context are drawn (designer data).
class PayoutSpecification {
 public:
  const std::string& PayoutContext() const { return payoutContext; }
  void PayoutContext(std::string value) { payoutContext = std::move(value); }
  // Bounds of the number of draw slots, both inclusive.
  int MinItemsPerDraw() const { return minItemsPerDraw; }
  void MinItemsPerDraw(int value) { minItemsPerDraw = value; }
  int MaxItemsPerDraw() const { return maxItemsPerDraw; }
  void MaxItemsPerDraw(int value) { maxItemsPerDraw = value; }
  // Names of the payout items the draw modes choose from.
  const std::vector<std::string>& IncludedPayoutItems() const { return includedPayoutItems; }
  void IncludedPayoutItems(std::vector<std::string> value) { includedPayoutItems = std::move(value); }
  const std::vector<ScriptedPayoutResult>& ScriptedPayouts() const { return scriptedPayouts; }
  void ScriptedPayouts(std::vector<ScriptedPayoutResult> value) { scriptedPayouts = std::move(value); }
  PayoutDrawMode DrawMode() const { return drawMode; }
  void DrawMode(PayoutDrawMode value) { drawMode = value; }
  // `FixedOdds`: copies of the weighted set in a fresh deck; `TargetedValue`: the target average value.
  int DrawModeValue() const { return drawModeValue; }
  void DrawModeValue(int value) { drawModeValue = value; }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using P = PayoutSpecification;
    return std::make_tuple(Field("payoutContext", &P::payoutContext), Field("minItemsPerDraw", &P::minItemsPerDraw),
                           Field("maxItemsPerDraw", &P::maxItemsPerDraw),
                           Field("includedPayoutItems", &P::includedPayoutItems),
                           Field("scriptedPayouts", &P::scriptedPayouts), Field("drawMode", &P::drawMode),
                           Field("drawModeValue", &P::drawModeValue));
  }

 private:
  std::string payoutContext;
  int minItemsPerDraw = 0;
  int maxItemsPerDraw = 0;
  std::vector<std::string> includedPayoutItems;
  std::vector<ScriptedPayoutResult> scriptedPayouts;
  PayoutDrawMode drawMode = PayoutDrawMode::FullRandom;
  int drawModeValue = 0;
};

// One drawn reward; paying it is the caller's business.
class PayoutResult {
 public:
  PayoutResult() = default;
  PayoutResult(int rewardID, int amount, std::string payoutName)
      : payoutName(std::move(payoutName)), rewardID(rewardID), amount(amount) {}

  std::string payoutName;
  int rewardID = 0;
  int amount = 0;

  friend bool operator==(const PayoutResult&, const PayoutResult&) = default;
};

}  // namespace plix::modules::game_economics

template <>
struct engine::EnumNames<plix::modules::game_economics::PayoutDrawMode> {
  static constexpr std::array<std::string_view, 3> names{"FullRandom", "FixedOdds", "TargetedValue"};
};
