/*
 * Gives access to the collected play data and to the player models built around it. A collection
 * container creates entries, loads and saves, and is identified by its key. The manager holds
 * separate containers for levels, sessions and the three ad kinds, next to four user models, and
 * each of these can be read or replaced.
 */
#pragma once

#include <memory>
#include <string>

#include "sdk/core/i_module.h"

namespace plix::core {

class ICollectionContainer {
 public:
  virtual ~ICollectionContainer() = default;
  // Getter and setter share one name and differ by the argument. A class that overrides just one
  // of them hides the other from calls made through its own type.
  virtual std::shared_ptr<ml::MLDataCollection> Collection() = 0;
  virtual void Collection(std::shared_ptr<ml::MLDataCollection> collection) = 0;
  virtual std::string ContainerKey() const = 0;
  virtual std::shared_ptr<ml::CollectionEntry> CreateEntry() = 0;
  virtual int Load() = 0;
  virtual void Save() = 0;
};

class IMachineLearningManager : public IModule, public IConfigurable<IMachineLearningSettings> {
 public:
  virtual std::shared_ptr<ml::LevelContainer> LevelCollectionContainer() = 0;
  virtual void LevelCollectionContainer(std::shared_ptr<ml::LevelContainer> container) = 0;
  virtual std::shared_ptr<ml::SessionContainer> SessionCollectionContainer() = 0;
  virtual void SessionCollectionContainer(std::shared_ptr<ml::SessionContainer> container) = 0;
  virtual std::shared_ptr<ml::BannerAdContainer> BannerAdCollectionContainer() = 0;
  virtual void BannerAdCollectionContainer(std::shared_ptr<ml::BannerAdContainer> container) = 0;
  virtual std::shared_ptr<ml::InterstitialAdContainer> InterstitialAdCollectionContainer() = 0;
  virtual void InterstitialAdCollectionContainer(std::shared_ptr<ml::InterstitialAdContainer> container) = 0;
  virtual std::shared_ptr<ml::RewardedAdContainer> RewardedAdCollectionContainer() = 0;
  virtual void RewardedAdCollectionContainer(std::shared_ptr<ml::RewardedAdContainer> container) = 0;
  // Inside this class the bare name now means the method, so the model type has to be written with
  // its ml:: prefix, here and in the pairs below.
  virtual std::shared_ptr<ml::HardcoreUserModel> HardcoreUserModel() = 0;
  virtual void HardcoreUserModel(std::shared_ptr<ml::HardcoreUserModel> model) = 0;
  virtual std::shared_ptr<ml::HighValueUserModel> HighValueUserModel() = 0;
  virtual void HighValueUserModel(std::shared_ptr<ml::HighValueUserModel> model) = 0;
  virtual std::shared_ptr<ml::AdToleratorModel> AdToleratorModel() = 0;
  virtual void AdToleratorModel(std::shared_ptr<ml::AdToleratorModel> model) = 0;
  virtual std::shared_ptr<ml::SerialChurnerModel> SerialChurnerModel() = 0;
  virtual void SerialChurnerModel(std::shared_ptr<ml::SerialChurnerModel> model) = 0;
  // The coefficient is asked for by model configuration and key, so the caller chooses the
  // configuration with each call.
  virtual float GetCoef(const backend::kelto::ModelConfig& hardcore, ml::HardcodedFeatureKeys key) = 0;
};

}  // namespace plix::core
