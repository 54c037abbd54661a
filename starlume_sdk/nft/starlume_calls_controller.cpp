/*
 * Runs the NFT discovery as a routine on a hidden host object. An event leads to RefreshNftDatas,
 * which makes a RefreshRun and queues the routine on the main thread; the routine reads the count,
 * starts one pipeline per index as permits come free, waits for them all and raises the collected
 * NFTs. CallsState holds what the whole process shares, while each RefreshRun carries one
 * refresh's cancellation and a pointer to its controller's busy flag. That flag admits one refresh
 * at a time for a controller.
 */
#include "starlume_sdk/nft/starlume_calls_controller.h"

#include <chrono>
#include <optional>

#include "engine/invariant.h"
#include "engine/object.h"
#include "engine/process_instance.h"
#include "engine/world.h"
#include "starlume_sdk/core/main_thread_dispatcher.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/nft/cancellation.h"
#include "starlume_sdk/nft/starlume_contract_methods.h"
#include "starlume_sdk/nft/starlume_data_controller.h"
#include "starlume_sdk/nft/starlume_request_task.h"

namespace starlume::nft {
namespace {

using core::MainThreadDispatcher;
using core::SLLogger;
using core::StarlumeController;

constexpr const char* kCancelled = "The operation was canceled.";

// Process-wide because the events are static. Reset swaps the whole object, so the stored ids and
// the host reference go along with the subscribers.
struct CallsState {
  engine::Event<const std::vector<NftData>&> nftDatasRefreshed;
  engine::Event<int> walletNftCountReceived;
  engine::Event<> error;
  std::optional<std::vector<std::string>> associatedNftIds;
  // The object whose component runs the refreshes' routines, kept across scenes.
  engine::Ref<engine::GameObject> host;
};

using CallsInstance = engine::StaticInstance<CallsState, &engine::MakeShared<CallsState, CallsState>>;

// Hosts the routines of the NFT discovery.
class NftDiscoveryHost : public engine::Component {};

// Makes the host on first use and again when the earlier object has been destroyed.
engine::Component* Host() {
  auto state = CallsInstance::Get();
  if (!state->host.IsAlive()) {
    auto& world = engine::World::Get();
    auto* object = world.CreateGameObject("StarlumeNftDiscovery");
    object->AddComponent<NftDiscoveryHost>();
    world.DontDestroyOnLoad(object);
    state->host = object;
  }
  return state->host.Get()->GetComponent<NftDiscoveryHost>();
}

}  // namespace

// One refresh: its cancellation source, its stopwatch and its pipelines' results.
struct RefreshRun {
  CancellationTokenSource source;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Points at the controller's busy flag. Null means the run is detached: a start still queued is
  // skipped, and a finished routine writes nothing back.
  bool* tasksInProgress = nullptr;
  bool ended = false;
};

namespace {

enum class Outcome { Done, Cancelled, Failed };

// Parameters are taken by value because the routine lives on after its caller has returned. Every
// outcome falls through to the tail, which lowers the busy flag; an early exit added above it
// would leave the controller refusing refreshes.
engine::Routine RefreshRoutine(std::shared_ptr<RefreshRun> run, std::string walletAddress) {
  auto token = run->source.Token();
  Outcome outcome = Outcome::Done;
  std::string failure;
  auto countText = std::make_shared<std::string>();
  {
    auto read = StarlumeContractMethods::GetAssociationCount(walletAddress, countText);
    co_await read;
  }
  if (StarlumeRequestTask::HandleCancellation(token)) {
    outcome = Outcome::Cancelled;
  } else if (auto count = engine::invariant::ParseInt(*countText); !count) {
    // The read hands back an error text once its tries are used up, and such a text ends here when
    // it does not parse.
    outcome = Outcome::Failed;
    failure = "The NFT count '" + *countText + "' is no integer";
  } else {
    CallsInstance::Get()->walletNftCountReceived.Invoke(*count);
    if (*count < 1) {
      SLLogger::Log("Wallet:" + walletAddress + " Has 0 Amount Of NFTs");
      // An empty wallet ends as Done without NftDatasRefreshed, the cancellation warning or Error;
      // listeners learn of it from the count event raised above.
      run->source.Cancel();
    } else {
      SLLogger::Log("Wallet:" + walletAddress + " Has " + *countText + " Amount Of NFTs");
      int maximum = StarlumeContractMethods::MostNftsPerRefresh();
      int pipelines = *count;
      // With a maximum of 50 and a count of 73, indexes 0 to 49 are read. A maximum of 0 starts no
      // pipeline and raises an empty list.
      if (pipelines > maximum) {
        SLLogger::LogWarning("The wallet's NFT count " + *countText + " is above the most one refresh reads; " +
                             "reading the first " + engine::invariant::ToString(maximum));
        pipelines = maximum;
      }
      auto task = std::make_shared<StarlumeRequestTask>();
      std::vector<std::shared_ptr<std::optional<NftData>>> results;
      std::vector<std::shared_ptr<std::string>> associatedIds;
      auto running = std::make_shared<int>(0);
      auto* host = Host();
      // Each pipeline starts once a permit is free, so a large count never starts them all at once.
      for (int i = 0; i < pipelines; ++i) {
        if (!task->PermitFree()) {
          // The wait also ends on cancellation, so a cancelled refresh does not sit waiting for a
          // permit.
          auto freeOrCancelled = [task, token] { return task->PermitFree() || token.IsCancellationRequested(); };
          co_await engine::WaitUntil{freeOrCancelled};
        }
        // Leaves the loop only; pipelines already started are still waited for below.
        if (token.IsCancellationRequested()) break;
        auto result = std::make_shared<std::optional<NftData>>();
        results.push_back(result);
        auto associatedId = std::make_shared<std::string>();
        associatedIds.push_back(associatedId);
        // Counted before the start, so the number is right even if the pipeline runs to its end
        // inside StartCoroutine.
        ++*running;
        // The lambda captures nothing on purpose: captures live in the closure, which is gone
        // after this pass of the loop, while parameters are copied into the coroutine's own frame.
        auto pipeline = [](std::shared_ptr<StarlumeRequestTask> task, int index, std::string walletAddress,
                           CancellationToken token, std::shared_ptr<std::optional<NftData>> result,
                           std::shared_ptr<std::string> associatedId, std::shared_ptr<int> running) -> engine::Routine {
          {
            auto work = task->ExecuteRequests(index, walletAddress, token, result, associatedId);
            co_await work;
          }
          --*running;
        };
        host->StartCoroutine(pipeline(task, i, walletAddress, token, result, associatedId, running));
      }
      // The token is not looked at here, so a cancelled refresh too keeps the busy flag up until
      // its last pipeline has ended.
      if (*running > 0) {
        auto allEnded = [running] { return *running == 0; };
        co_await engine::WaitUntil{allEnded};
      }
      if (StarlumeRequestTask::HandleCancellation(token)) {
        outcome = Outcome::Cancelled;
      } else {
        std::vector<NftData> nftDatas;
        // Slots were added in index order at the start, so the order does not depend on which
        // pipeline finished first. Slots holding A, nothing and C give A and C.
        for (const auto& result : results) {
          if (*result) nftDatas.push_back(**result);
        }
        // Only a refresh that read every association says which NFTs the wallet no longer holds.
        std::optional<std::vector<std::string>> ids;
        if (pipelines == *count) {
          ids.emplace();
          for (const auto& id : associatedIds) {
            // One unread id spoils the whole list: from 7, blank and 9 nobody could tell which NFT
            // the blank stands for, so none is stored.
            if (id->empty()) {
              ids.reset();
              break;
            }
            ids->push_back(*id);
          }
        }
        CallsInstance::Get()->associatedNftIds = std::move(ids);
        CallsInstance::Get()->nftDatasRefreshed.Invoke(nftDatas);
      }
    }
  }
  if (outcome == Outcome::Cancelled)
    SLLogger::LogWarning("OperationCanceledException:" + std::string(kCancelled) + ",stacktrace:");
  // Only a failure raises Error; a cancellation leaves just the warning above.
  if (outcome == Outcome::Failed) {
    SLLogger::LogError("EVM Error:" + failure + ",stacktrace:");
    CallsInstance::Get()->error.Invoke();
  }
  // Measured from the making of the run, so the time spent queued for the main thread is included.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run->started).count();
  SLLogger::Log("WATCH", "All Processes Took:" + engine::invariant::ToString(seconds));
  SLLogger::Log("Cancellation disposed");
  run->ended = true;
  // Lowered last, so a refresh asked for by a handler of the events above is dropped.
  if (run->tasksInProgress) *run->tasksInProgress = false;
}

}  // namespace

StarlumeCallsController::StarlumeCallsController() = default;

// The routine shares ownership of the run and can go on without the controller; clearing the
// pointer keeps it from writing to a flag that no longer exists.
StarlumeCallsController::~StarlumeCallsController() {
  // A refresh that outlives its controller has nobody to tell.
  if (_run) _run->tasksInProgress = nullptr;
}

engine::Event<const std::vector<NftData>&>& StarlumeCallsController::NftDatasRefreshed() {
  return CallsInstance::Get()->nftDatasRefreshed;
}
engine::Event<int>& StarlumeCallsController::WalletNftCountReceived() {
  return CallsInstance::Get()->walletNftCountReceived;
}
engine::Event<>& StarlumeCallsController::Error() { return CallsInstance::Get()->error; }

const std::optional<std::vector<std::string>>& StarlumeCallsController::AssociatedNftIds() {
  return CallsInstance::Get()->associatedNftIds;
}

void StarlumeCallsController::AssociatedNftIds(std::optional<std::vector<std::string>> ids) {
  CallsInstance::Get()->associatedNftIds = std::move(ids);
}

void StarlumeCallsController::Init() {
  StarlumeController::WalletConnectedToPolygon().Subscribe(
      this, "RefreshNftDatas", [this](const std::string& walletAddress) { RefreshNftDatas(walletAddress); });
  StarlumeController::WalletDisconnected().Subscribe(this, "CancelProcess",
                                                     [this](const std::string&) { CancelProcess(); });
  // The event's own texts are not used; the address comes from the shared wallet state at that
  // moment.
  StarlumeDataController::RewardsForLevelReceived().Subscribe(
      this, "RefreshNftDatas", [this](const std::string&, const std::string&) {
        RefreshNftDatas(StarlumeController::WalletData().WalletAddress);
      });
  _isInitialized = true;
  initialized_.Invoke();
}

void StarlumeCallsController::Dispose() { CancelProcess(); }

// The busy flag goes up at the request, not when the routine starts, so a second request in
// between is dropped as well. A cancellation in that gap still lets the routine start; it reads
// the count and then ends as cancelled.
void StarlumeCallsController::RefreshNftDatas(const std::string& walletAddress) {
  if (_tasksInProgress) return;
  _tasksInProgress = true;
  // The earlier run is detached so that it cannot lower the flag that now belongs to the new one.
  if (_run) _run->tasksInProgress = nullptr;
  _run = std::make_shared<RefreshRun>();
  _run->tasksInProgress = &_tasksInProgress;
  auto run = _run;
  MainThreadDispatcher::AddMainThreadCallback(
      [run, walletAddress] {
        if (run->tasksInProgress) Host()->StartCoroutine(RefreshRoutine(run, walletAddress));
      },
      0, false);
}

// Only marks the source. The busy flag stays up until the routine reaches its tail, so a refresh
// asked for right after a cancellation can still be dropped.
void StarlumeCallsController::CancelProcess() {
  if (_tasksInProgress && _run) _run->source.Cancel();
}

void StarlumeCallsController::Reset() { CallsInstance::Reset(); }

}  // namespace starlume::nft
