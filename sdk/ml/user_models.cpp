/*
 * Scores the player in two ways: the logistic models turn a weighted sum of features into a
 * probability, while the threshold models compare three features with coefficients used as limits.
 * The two logistic classes differ only in the part of the configuration their function picks. Each
 * EventParameters works out its score again and flattens it with its inputs into texts.
 */
#include "sdk/ml/user_models.h"

#include <cmath>

#include "backend/kelto/kelto_types.h"
#include "engine/enum_names.h"
#include "engine/invariant.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/ml/ml_features_mvp.h"

namespace plix::ml {
namespace {

using backend::kelto::MLConfig;
using backend::kelto::ModelConfig;
using core::PlixExtensions;

// Euler's number as a 32-bit float.
constexpr float kE = 2.71828182845904523536f;

// Walks the enum by number up to and including TotalRevenueUpto, so a key placed after it is not
// picked up. This order is also the order of the event texts.
Keys LogisticFeatures() {
  Keys keys;
  for (int key = 0; key <= static_cast<int>(HardcodedFeatureKeys::TotalRevenueUpto); ++key) {
    keys.push_back(static_cast<HardcodedFeatureKeys>(key));
  }
  return keys;
}

std::string Fixed(float value) { return PlixExtensions::ToInvariantFixedPointString(value); }

// The threshold models' payload: the decision, then each feature after its label.
Texts ThresholdParameters(bool decision, float count, float churn, float noReturn) {
  return {std::string(engine::invariant::ToString(decision)),
          "intersitial_count",
          Fixed(count),
          "p_int_ad_churn",
          Fixed(churn),
          "p_int_ad_churn_no_return",
          Fixed(noReturn)};
}

}  // namespace

// Keeps a function that picks the model, not a reference to the model, so that each evaluation can
// use the current configuration.
LogisticUserModel::LogisticUserModel(ModelOf model) : features_(LogisticFeatures()), model_(model) {}

float LogisticUserModel::Exponent() const {
  float sum = GetIntercept(model_(MLFeaturesMVP::MLConfiguration()));
  for (auto key : features_) {
    // The configuration is read again for every term, as a login in between would change it.
    sum += GetCoef(model_(MLFeaturesMVP::MLConfiguration()), key) * MLFeaturesMVP::GetFeatureValue(key);
  }
  return -sum;
}

// An exponent of -1 gives 1 / (0.368 + 1), about 0.731. With every value 0 the result is 0.5, not
// 0. A very large exponent overflows the float power to infinity, which gives 0.
float LogisticUserModel::Probability() const { return 1.0f / (std::pow(kE, Exponent()) + 1.0f); }

Texts LogisticUserModel::EventParameters() const {
  Texts parameters{Fixed(Probability())};
  for (auto key : features_) {
    parameters.push_back(engine::EnumName(key));
    parameters.push_back(Fixed(MLFeaturesMVP::GetFeatureValue(key)));
  }
  return parameters;
}

HardcoreUserModel::HardcoreUserModel()
    : LogisticUserModel([](const MLConfig& configuration) -> const ModelConfig& { return configuration.Hardcore; }) {}

HighValueUserModel::HighValueUserModel()
    : LogisticUserModel([](const MLConfig& configuration) -> const ModelConfig& { return configuration.HighValue; }) {}

bool AdToleratorModel::IsAdTolerator() const {
  float churn = MLFeaturesMVP::PadChurnMax();
  float noReturn = MLFeaturesMVP::PadChurnNoReturnMin();
  auto count = static_cast<float>(MLFeaturesMVP::InterstitialCountUpto());
  // The local copy keeps `m` valid and takes the three limits from one configuration.
  auto configuration = MLFeaturesMVP::MLConfiguration();
  const auto& m = configuration.AdTolerator;
  // The comparisons are strict, so a value equal to its limit fails, and all zeros answer no.
  return count > GetCoef(m, HardcodedFeatureKeys::InterstitialCountUpto) &&
         churn < GetCoef(m, HardcodedFeatureKeys::PadChurnMax) &&
         noReturn > GetCoef(m, HardcodedFeatureKeys::PadChurnNoReturnMin);
}

Texts AdToleratorModel::EventParameters() const {
  return ThresholdParameters(IsAdTolerator(), static_cast<float>(MLFeaturesMVP::InterstitialCountUpto()),
                             MLFeaturesMVP::PadChurnMax(), MLFeaturesMVP::PadChurnNoReturnMin());
}

// Turns both probability comparisons of IsAdTolerator round and reads the opposite extremes, the
// minimum churn and the maximum no-return.
bool SerialChurnerModel::IsSerialChurner() const {
  float churn = MLFeaturesMVP::PadChurnMin();
  float noReturn = MLFeaturesMVP::PadChurnNoReturnMax();
  auto count = static_cast<float>(MLFeaturesMVP::InterstitialCountUpto());
  auto configuration = MLFeaturesMVP::MLConfiguration();
  const auto& m = configuration.SerialChurner;
  return count > GetCoef(m, HardcodedFeatureKeys::InterstitialCountUpto) &&
         churn > GetCoef(m, HardcodedFeatureKeys::PadChurnMin) &&
         noReturn < GetCoef(m, HardcodedFeatureKeys::PadChurnNoReturnMax);
}

Texts SerialChurnerModel::EventParameters() const {
  return ThresholdParameters(IsSerialChurner(), static_cast<float>(MLFeaturesMVP::InterstitialCountUpto()),
                             MLFeaturesMVP::PadChurnMin(), MLFeaturesMVP::PadChurnNoReturnMax());
}

}  // namespace plix::ml
