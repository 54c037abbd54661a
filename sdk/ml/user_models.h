#pragma once

#include <string>
#include <vector>

#include "sdk/ml/hardcoded_feature_keys.h"

namespace backend::kelto {
class ModelConfig;
class MLConfig;
}  // namespace backend::kelto

// The four user-segment models over the player features, with the values of the last backend login
// (all 0 without one). Every read evaluates the features afresh; nothing is kept. Main thread.
namespace plix::ml {

using Keys = std::vector<HardcodedFeatureKeys>;
using Texts = std::vector<std::string>;

// A logistic model over the features 0 to 26: the probability 1 / (e^Exponent + 1), computed in float.
class LogisticUserModel {
 public:
  const Keys& Features() const { return features_; }
  // Minus (intercept + the sum of coefficient × feature).
  float Exponent() const;
  float Probability() const;
  // The probability, then each feature's name and value: 55 texts.
  Texts EventParameters() const;

 protected:
  using ModelOf = const backend::kelto::ModelConfig& (*)(const backend::kelto::MLConfig&);
  explicit LogisticUserModel(ModelOf model);

 private:
  Keys features_;
  ModelOf model_;
};

class HardcoreUserModel final : public LogisticUserModel {
 public:
  HardcoreUserModel();
};

class HighValueUserModel final : public LogisticUserModel {
 public:
  HighValueUserModel();
};

// Whether the player tolerates interstitials: more interstitials than the threshold, a churn
// probability below its threshold and a no-return probability above its threshold.
class AdToleratorModel final {
 public:
  const Keys& Features() const { return features_; }
  bool IsAdTolerator() const;
  // The decision, then the interstitial count, the churn and the no-return probability, each after
  // its label: 7 texts.
  Texts EventParameters() const;

 private:
  Keys features_{HardcodedFeatureKeys::InterstitialCountUpto, HardcodedFeatureKeys::PadChurnMax,
                 HardcodedFeatureKeys::PadChurnNoReturnMin};
};

// Whether the player churns on interstitials: more interstitials than the threshold, a churn
// probability above its threshold and a no-return probability below its threshold.
class SerialChurnerModel final {
 public:
  const Keys& Features() const { return features_; }
  bool IsSerialChurner() const;
  Texts EventParameters() const;

 private:
  Keys features_{HardcodedFeatureKeys::InterstitialCountUpto, HardcodedFeatureKeys::PadChurnMin,
                 HardcodedFeatureKeys::PadChurnNoReturnMax};
};

}  // namespace plix::ml
