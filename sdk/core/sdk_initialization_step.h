#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/json.h"
#include "engine/result.h"

namespace plix::core {

// One step of the SDK's start-up graph. Running a step runs its unfinished dependencies first, does the
// step's own work once the last of them has reported, and then reports `Initialized` on the main thread,
// always in a later frame. A step runs once however many steps depend on it; each of them hears its
// report. Steps are owned through shared pointers (a report queued for a step that is gone is dropped).
class SDKInitializationStep : public std::enable_shared_from_this<SDKInitializationStep> {
 public:
  explicit SDKInitializationStep(std::string assetName = {});
  virtual ~SDKInitializationStep() = default;
  SDKInitializationStep(const SDKInitializationStep&) = delete;
  SDKInitializationStep& operator=(const SDKInitializationStep&) = delete;

  // Starts the step; a second call does nothing.
  void Run();
  bool IsInitialized() const { return _isInitialized.load(); }
  // Raised on the main thread, in subscription order, when the step reports.
  engine::Event<>& Initialized() { return initialized_; }

  // Designer data.
  const std::string& AssetName() const { return assetName_; }
  const std::vector<std::shared_ptr<SDKInitializationStep>>& Dependencies() const { return _dependencies; }
  void Dependencies(std::vector<std::shared_ptr<SDKInitializationStep>> dependencies);

 protected:
  // The step's own work; this one reports at once.
  virtual void InternalStep();
  // Reports the step. Safe from any thread: the report is queued through the hub's main-thread runner.
  void FinalizeStep();
  const std::string& Name() const { return _name; }

 private:
  void AfterInit(SDKInitializationStep* dependency);
  bool AllDependenciesInitialized() const;

  std::string assetName_;
  std::vector<std::shared_ptr<SDKInitializationStep>> _dependencies;
  bool _initRequested = false;
  std::atomic<bool> _isInitialized{false};
  std::map<const SDKInitializationStep*, bool> _dependencyInitStatus;
  std::string _name;
  engine::Event<> initialized_;
};

// The small number naming the calling thread in start-up log lines.
int CurrentThreadId();

// The start-up graph as designer data: every step asset with its kind and the names of the steps it
// depends on. A step's name is its asset's name.
struct StepAsset {
  std::string name;
  std::string kind = "SDKInitializationStep";
  std::vector<std::string> dependencies;
  // Only for `AdManagerInitializationStep`: the ad mediation SDK's step.
  std::optional<std::string> providerInitStep;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("name", &StepAsset::name), Field("kind", &StepAsset::kind),
                           Field("dependencies", &StepAsset::dependencies),
                           Field("providerInitStep", &StepAsset::providerInitStep));
  }
};

// The steps built from their assets, each once. The SDK's own graph is the settings asset
// "Plix/SDKInitializationSteps", loaded once per process through the resources.
class SDKInitializationStepGraph {
 public:
  static constexpr std::string_view AssetPath = "Plix/SDKInitializationSteps";

  // Fails on an unknown kind, a name given twice, a dependency that names no step, a dependency listed
  // twice, a provider step on another kind than the ad module's, or a cycle.
  static engine::Result<SDKInitializationStepGraph> Build(const std::vector<StepAsset>& steps);
  // The step of the SDK's graph with this name; null, with an error line, when there is none.
  static std::shared_ptr<SDKInitializationStep> Find(std::string_view name);

  std::shared_ptr<SDKInitializationStep> Step(std::string_view name) const;
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::map<std::string, std::shared_ptr<SDKInitializationStep>, std::less<>> steps_;
  std::vector<std::string> names_;
};

}  // namespace plix::core

template <>
struct engine::json::Codec<plix::core::SDKInitializationStepGraph> {
  // {"steps": [step asset, ...]}
  static bool Read(const Json& j, plix::core::SDKInitializationStepGraph& out, std::string& error);
};
