/*
 * Runs a dependency graph of start-up steps and builds that graph from designer data. Reading the
 * JSON asset goes through Build, which validates the step list, creates one object per entry and
 * then links them by name. Running a step subscribes it to its unfinished dependencies and runs
 * those in turn, so control first goes down the graph. Reports then come back up through the hub's
 * main-thread queue, each one waking the steps that wait for it. A hub must therefore exist before
 * a step can report.
 */
#include "sdk/core/sdk_initialization_step.h"

#include <functional>
#include <set>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/resources.h"
#include "sdk/core/initialization_steps.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::core {

int CurrentThreadId() {
  // The counter is shared by all threads, while each thread keeps its own id. The first thread to
  // call gets 1, the next 2, and a repeated call returns the same number.
  static std::atomic<int> next{1};
  thread_local int id = next.fetch_add(1);
  return id;
}

SDKInitializationStep::SDKInitializationStep(std::string assetName) : assetName_(std::move(assetName)) {}

// Replaces the whole list. Set it before Run, which subscribes only to the dependencies it finds
// at that moment.
void SDKInitializationStep::Dependencies(std::vector<std::shared_ptr<SDKInitializationStep>> dependencies) {
  _dependencies = std::move(dependencies);
}

void SDKInitializationStep::Run() {
  // Name() is empty until the first Run.
  _name = assetName_;
  if (_initRequested) return;
  // Every dependency is entered as pending before any of them runs, so that AfterInit cannot
  // mistake a partly filled map for a finished one.
  for (auto& dependency : _dependencies) _dependencyInitStatus[dependency.get()] = false;
  _initRequested = true;
  engine::Log::Info(fmt::format("[INITIALIZER] {} started initialization at {}.", _name, CurrentThreadId()));

  // Also true for a step without dependencies, which is how the leaves of the graph start.
  if (AllDependenciesInitialized()) {
    engine::Log::Info("[INITIALIZER] " + _name + " already initialized");
    InternalStep();
    return;
  }
  for (auto& dependency : _dependencies) {
    _dependencyInitStatus[dependency.get()] = dependency->IsInitialized();
    if (dependency->IsInitialized()) continue;
    auto* raw = dependency.get();
    // Subscribing comes before Run so the report cannot be missed. If another step has already
    // started this dependency, Run does nothing and the subscription alone brings the report.
    dependency->Initialized().Subscribe(this, "AfterInit", [this, raw] { AfterInit(raw); });
    dependency->Run();
  }
}

bool SDKInitializationStep::AllDependenciesInitialized() const {
  for (auto& dependency : _dependencies) {
    if (!dependency->IsInitialized()) return false;
  }
  return true;
}

// Called once for each dependency that was unfinished at Run. With dependencies A and B pending,
// A's report leaves B false and returns; B's report finds both true and starts the step's own
// work.
void SDKInitializationStep::AfterInit(SDKInitializationStep* dependency) {
  engine::Log::Info(fmt::format("[INITIALIZER] {} {} afterInit", CurrentThreadId(), _name));
  dependency->Initialized().Unsubscribe(this, "AfterInit");
  _dependencyInitStatus[dependency] = dependency->IsInitialized();
  for (auto& [step, initialized] : _dependencyInitStatus) {
    if (!initialized) return;
  }
  InternalStep();
}

void SDKInitializationStep::InternalStep() {
  engine::Log::Info(fmt::format("[INITIALIZER] {} {} internal step", CurrentThreadId(), assetName_));
  FinalizeStep();
}

// Without a hub the step stays uninitialized, and the steps that depend on it keep waiting.
void SDKInitializationStep::FinalizeStep() {
  engine::Log::Info(fmt::format("[INITIALIZER] {} {} finalizing step", CurrentThreadId(), _name));
  auto* hub = PlixGameManager::Instance();
  if (!hub) {
    engine::Log::Error("[INITIALIZER] " + _name + " cannot report: there is no PlixGameManager.");
    return;
  }
  // The weak pointer keeps a queued report from extending the step's life. It also means that a
  // step not owned by a shared pointer would never report.
  hub->RunFromMainThread([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    engine::Log::Info("[INITIALIZER] " + self->_name + " finalized initialization.");
    // Set before the event is raised, because AfterInit in the dependents reads IsInitialized
    // during the call.
    self->_isInitialized = true;
    self->initialized_.Invoke();
  });
}

// ---------------------------------------------------------------------------------------------
// The graph

namespace {

using StepFactory = std::function<std::shared_ptr<SDKInitializationStep>(const std::string& name)>;

// Steps are made as shared pointers because FinalizeStep relies on weak_from_this.
template <class Step>
StepFactory Make() {
  return [](const std::string& name) { return std::make_shared<Step>(name); };
}

// Maps the kind written in the asset to a factory. A new step class can be used in the graph only
// once it is listed here.
const std::map<std::string, StepFactory, std::less<>>& Kinds() {
  static const std::map<std::string, StepFactory, std::less<>> kinds{
      {"SDKInitializationStep", Make<SDKInitializationStep>()},
      {"PlixSDKInitializationStep", Make<PlixSDKInitializationStep>()},
      {"PlatformBridgeReadyStep", Make<PlatformBridgeReadyStep>()},
      {"ConsentInitializationStep", Make<ConsentInitializationStep>()},
      {"MAXSDKInitializationStep", Make<MAXSDKInitializationStep>()},
      {"FirebaseSDKInitializationStep", Make<FirebaseSDKInitializationStep>()},
      {"FirebaseAnalyticsInitializationStep", Make<FirebaseAnalyticsInitializationStep>()},
      {"FirebaseABTestingInitializationStep", Make<FirebaseABTestingInitializationStep>()},
      {"FacebookSDKInitializationStep", Make<FacebookSDKInitializationStep>()},
      {"GameAnalyticsSDKInitializationStep", Make<GameAnalyticsSDKInitializationStep>()},
      {"AdjustSDKInitializationStep", Make<AdjustSDKInitializationStep>()},
      {"AdManagerInitializationStep", Make<AdManagerInitializationStep>()},
  };
  return kinds;
}

// The first step found on a cycle, or none.
std::optional<std::string> FindCycle(const std::vector<StepAsset>& assets) {
  // Depth-first walk: onPath holds the steps between the start and the current one, done those
  // already cleared. For A -> B -> A, the second visit to A finds it on the path and reports a
  // cycle. A step shared by two branches is in done by then and passes. Dependency names must
  // already be checked, since at() throws on an unknown one.
  std::map<std::string, const StepAsset*, std::less<>> byName;
  for (auto& asset : assets) byName[asset.name] = &asset;
  std::set<std::string, std::less<>> done;
  std::set<std::string, std::less<>> onPath;
  std::function<bool(const StepAsset&)> visit = [&](const StepAsset& asset) {
    if (done.count(asset.name)) return false;
    if (!onPath.insert(asset.name).second) return true;
    for (auto& dependency : asset.dependencies) {
      if (visit(*byName.at(dependency))) return true;
    }
    onPath.erase(asset.name);
    done.insert(asset.name);
    return false;
  };
  for (auto& asset : assets) {
    if (visit(asset)) return asset.name;
  }
  return std::nullopt;
}

}  // namespace

engine::Result<SDKInitializationStepGraph> SDKInitializationStepGraph::Build(const std::vector<StepAsset>& assets) {
  SDKInitializationStepGraph graph;
  // The first pass creates all steps, so a dependency may name a step that appears later in the
  // list.
  for (auto& asset : assets) {
    auto kind = Kinds().find(asset.kind);
    if (kind == Kinds().end()) return engine::Error{"step " + asset.name + ": unknown kind '" + asset.kind + "'"};
    if (asset.name.empty()) return engine::Error{"a step has no name"};
    if (graph.steps_.count(asset.name)) return engine::Error{"step " + asset.name + " is declared twice"};
    if (asset.providerInitStep && asset.kind != "AdManagerInitializationStep") {
      return engine::Error{"step " + asset.name + ": only an AdManagerInitializationStep has a provider step"};
    }
    graph.steps_[asset.name] = kind->second(asset.name);
    graph.names_.push_back(asset.name);
  }
  // Checked before anything is wired: steps that hold each other in a cycle would never be freed.
  for (auto& asset : assets) {
    std::set<std::string, std::less<>> listed;
    for (auto& name : asset.dependencies) {
      if (!graph.Step(name)) return engine::Error{"step " + asset.name + " names the unknown step '" + name + "'"};
      if (!listed.insert(name).second) return engine::Error{"step " + asset.name + " lists " + name + " twice"};
    }
    if (asset.providerInitStep && !graph.Step(*asset.providerInitStep)) {
      return engine::Error{"step " + asset.name + " names the unknown step '" + *asset.providerInitStep + "'"};
    }
  }
  if (auto cycle = FindCycle(assets)) return engine::Error{"step " + *cycle + " depends on itself"};

  // Links are made only after every check has passed. Each step shares ownership of its
  // dependencies, so they live at least as long as it does.
  for (auto& asset : assets) {
    std::vector<std::shared_ptr<SDKInitializationStep>> dependencies;
    for (auto& name : asset.dependencies) dependencies.push_back(graph.Step(name));
    auto& step = graph.steps_.at(asset.name);
    step->Dependencies(std::move(dependencies));
    if (asset.providerInitStep) {
      // The cast is sound because the first pass rejects a provider step on any other kind.
      std::static_pointer_cast<AdManagerInitializationStep>(step)->ProviderInitStep(
          graph.Step(*asset.providerInitStep));
    }
  }
  return graph;
}

std::shared_ptr<SDKInitializationStep> SDKInitializationStepGraph::Step(std::string_view name) const {
  auto it = steps_.find(name);
  return it == steps_.end() ? nullptr : it->second;
}

std::shared_ptr<SDKInitializationStep> SDKInitializationStepGraph::Find(std::string_view name) {
  auto graph = engine::Resources::Load<SDKInitializationStepGraph>(AssetPath);
  if (!graph) {
    engine::Log::Error("[INITIALIZER] " + graph.error());
    return nullptr;
  }
  auto step = (*graph)->Step(name);
  if (!step) engine::Log::Error("[INITIALIZER] There is no start-up step named " + std::string(name) + ".");
  return step;
}

}  // namespace plix::core

namespace {
struct StepGraphAsset {
  std::vector<plix::core::StepAsset> steps;
  static constexpr auto JsonFields() { return std::make_tuple(engine::json::Field("steps", &StepGraphAsset::steps)); }
};
}  // namespace

bool engine::json::Codec<plix::core::SDKInitializationStepGraph>::Read(const Json& j,
                                                                       plix::core::SDKInitializationStepGraph& out,
                                                                       std::string& error) {
  // The asset is read into a plain list first, and out is assigned only when Build succeeds, so a
  // failure leaves it unchanged.
  StepGraphAsset asset;
  if (!Codec<StepGraphAsset>::Read(j, asset, error)) return false;
  auto graph = plix::core::SDKInitializationStepGraph::Build(asset.steps);
  if (!graph) {
    error = graph.error();
    return false;
  }
  out = std::move(*graph);
  return true;
}
