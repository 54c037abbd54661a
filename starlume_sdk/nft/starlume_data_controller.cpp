/*
 * Refreshes the balance and rewarding window of the listed NFTs after a discovery or a panel
 * click, and works out the reward after a level. A discovery result replaces the list, then a
 * chain of dispatcher callbacks takes one NFT at a time: its balance is asked for, a good balance
 * leads to the window request, and the window answer releases the chain. Service answers are moved
 * to the main thread before they touch the list. One process-wide state object holds the list, the
 * release flag and the events. Init must have run first, since the window answers arrive through a
 * subscription made there.
 */
#include "starlume_sdk/nft/starlume_data_controller.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

#include "backend/sl/wavro_platform_client.h"
#include "engine/enum_names.h"
#include "engine/invariant.h"
#include "engine/prefs.h"
#include "engine/process_instance.h"
#include "starlume_sdk/core/level_events.h"
#include "starlume_sdk/core/main_thread_dispatcher.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/nft/starlume_calls_controller.h"

namespace starlume::nft {
namespace {

using backend::sl::RequestStatus;
using backend::sl::WavroPlatformClient;
using core::MainThreadDispatcher;
using core::SLLogger;
using core::StarlumeController;

// The refresh waits at most this many steps of `kStepSeconds` for the service, in all.
constexpr int kMaxWaitSteps = 500;
constexpr float kStepSeconds = 0.01f;
constexpr float kRewardDelaySeconds = 5;

// The list is an optional so that "no discovery yet" can be told from a wallet without NFTs. It
// has no lock, so code that reads or changes it must run on the main thread.
struct DataState {
  std::optional<std::vector<NftData>> nftDatas;
  // Set once the rewarding-window answer of the NFT in hand is in; the refresh loop polls it.
  std::atomic<bool> requestCompleted{true};

  engine::Event<const std::string&, const std::string&> rewardsForLevelReceived;
  engine::Event<const NftData&> nftDataUpdated;
  engine::Event<const std::vector<NftData>&> allNftDatasUpdateCompleted;
  engine::Event<> selectedNftGone;
  engine::Event<> nftSelectionPanelClicked;
};

using DataInstance = engine::StaticInstance<DataState, &engine::MakeShared<DataState, DataState>>;

// The pointer leads into the shared list and is good only until the list is replaced, so look the
// NFT up again for each answer. Null means no list yet or an unknown id.
NftData* FindNft(const std::string& nftId) {
  auto& list = DataInstance::Get()->nftDatas;
  if (!list) return nullptr;
  for (auto& nft : *list) {
    if (nft.NftId == nftId) return &nft;
  }
  return nullptr;
}

void LogFailedBalance(RequestStatus status) {
  SLLogger::LogError("Token Balance Request Failed With Status:" + engine::EnumName(status));
}

// Listens to the next balance answer only: the listener removes itself on the answering thread, and the
// answer is handled on the main thread.
void OnNextBalanceAnswer(std::function<void(const std::string&, const std::string&, RequestStatus)> handle) {
  auto token = std::make_shared<engine::EventToken>();
  auto taken = std::make_shared<std::atomic<bool>>(false);
  *token = WavroPlatformClient::TokenBalanceRequestResulted().Subscribe(
      [token, taken, handle](const std::string& nftId, const std::string& joqBalance, RequestStatus status) {
        // Two answers raised at nearly the same time could both enter before the unsubscribe takes
        // effect; the atomic exchange lets just the first one through.
        if (taken->exchange(true)) return;
        WavroPlatformClient::TokenBalanceRequestResulted().Unsubscribe(*token);
        MainThreadDispatcher::AddMainThreadCallback(
            [handle, nftId, joqBalance, status] { handle(nftId, joqBalance, status); }, 0, false);
      });
}

// The balance answer of one refresh step.
void OnRefreshBalance(const std::string& nftId, const std::string& joqBalance, RequestStatus status) {
  if (status != RequestStatus::SuccessCompleted) {
    LogFailedBalance(status);
    return;
  }
  SLLogger::Log("Token Balance Request Succeeded. joqBalance:" + joqBalance + ", nftId:" + nftId);
  auto* nft = FindNft(nftId);
  if (!nft) return;
  auto value = engine::invariant::ParseDouble(joqBalance);
  // Text that is no number, zero and negative amounts become "0"; a positive amount keeps the
  // service's own text, so "12.50" stays "12.50".
  nft->NftBalance = value && *value > 0 ? joqBalance : "0";
  SLLogger::Log("GetRewardingWindow With Nft Id:" + nftId);
  WavroPlatformClient::GetRewardingWindow(nftId);
}

// Answers are matched by id, so one that comes after the loop has moved on still updates its
// record. A failed status leaves the window and Rewardable as they were, yet still releases the
// loop and raises the update.
void OnRewardingWindow(const std::string& nftId, std::int64_t rewardingWindow, RequestStatus status) {
  SLLogger::Log("RewardingWindowRequestResulted with status:" + engine::EnumName(status) +
                ", window:" + engine::invariant::ToString(rewardingWindow) + ", nftId:" + nftId);
  auto* nft = FindNft(nftId);
  if (!nft) return;
  if (status == RequestStatus::SuccessCompleted) {
    // Whole minutes, cut toward zero: 119 s gives 1, and 59 s gives 0, which makes the NFT not
    // rewardable.
    auto minutes = rewardingWindow / 60;
    // The service's seconds are 64 bits, the record's minutes 32.
    if (minutes > std::numeric_limits<std::int32_t>::max() || minutes < std::numeric_limits<std::int32_t>::min()) {
      minutes = std::clamp<std::int64_t>(minutes, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max());
      SLLogger::LogWarning("The rewarding window's secs " + engine::invariant::ToString(rewardingWindow) +
                           " are more minutes than a window holds; taken as " + engine::invariant::ToString(minutes) +
                           " minutes");
    }
    nft->RemainingRewardWindow = static_cast<std::int32_t>(minutes);
    nft->Rewardable = nft->RemainingRewardWindow > 0;
  }
  DataInstance::Get()->requestCompleted.store(true);
  // A copy, so subscribers get the values of this answer even when a new discovery replaces the
  // list before the callback runs.
  NftData updated = *nft;
  MainThreadDispatcher::AddMainThreadCallback([updated] { DataInstance::Get()->nftDataUpdated.Invoke(updated); }, 0,
                                              false);
}

// One balance and window refresh over the list: NFT by NFT, waiting for each window answer while the
// refresh's one wait counter lasts. Kept alive by its next dispatcher entry.
struct BalanceRefresh : std::enable_shared_from_this<BalanceRefresh> {
  std::size_t index = 0;
  // Not set back between NFTs: if the first takes 300 steps, 200 are left for all the others
  // together.
  int waitSteps = 0;

  void Next() {
    auto state = DataInstance::Get();
    if (!state->nftDatas || index >= state->nftDatas->size()) {
      Finish();
      return;
    }
    // The flag goes down and the listener is in place before the request leaves, so that an answer
    // arriving during the call is neither missed nor overwritten.
    state->requestCompleted.store(false);
    OnNextBalanceAnswer(&OnRefreshBalance);
    WavroPlatformClient::GetTokenBalances(StarlumeController::WalletData().WalletAddress,
                                          (*state->nftDatas)[index].NftId);
    Wait();
  }

  void Wait() {
    // Once the steps are used up this test fails at once, so the remaining NFTs are still asked
    // for but no longer waited for. Their window answers can then come in after Finish has
    // announced the list, and each still raises its own update.
    if (!DataInstance::Get()->requestCompleted.load() && waitSteps < kMaxWaitSteps) {
      ++waitSteps;
      MainThreadDispatcher::AddMainThreadCallback([self = shared_from_this()] { self->Wait(); }, kStepSeconds, false);
      return;
    }
    DataInstance::Get()->requestCompleted.store(true);
    ++index;
    Next();
  }

  static void Finish() {
    auto state = DataInstance::Get();
    std::vector<NftData> list = state->nftDatas.value_or(std::vector<NftData>{});
    // The selection is gone only when the discovery read every association of the wallet and none gave
    // the selected id: an NFT skipped for a failed read or download, or one too young to play, is still
    // the wallet's. An empty stored id is a cleared selection.
    const auto& associated = StarlumeCallsController::AssociatedNftIds();
    // With "7" selected, the associated ids "3" and "9" raise the event, "3" and "7" do not, and a
    // missing set does not either, because an incomplete discovery proves nothing.
    auto selected = StarlumeDataController::GetSelectedNftId();
    if (StarlumeDataController::HasSelectedNft() && !selected.empty() && associated &&
        std::find(associated->begin(), associated->end(), selected) == associated->end()) {
      state->selectedNftGone.Invoke();
    }
    state->allNftDatasUpdateCompleted.Invoke(list);
  }
};

void StartBalanceRefresh(const std::vector<NftData>& nftDatas) {
  DataInstance::Get()->nftDatas = nftDatas;
  // shared_from_this in Wait requires an object owned by a shared_ptr, hence make_shared. This
  // temporary owner ends with the statement; from then on the queued callback holds the refresh.
  std::make_shared<BalanceRefresh>()->Next();
}

// The reward answer: what the selected NFT earned since its balance was last read.
void OnRewardBalance(const std::string& nftId, const std::string& joqBalance, RequestStatus status) {
  if (status != RequestStatus::SuccessCompleted) {
    LogFailedBalance(status);
    return;
  }
  SLLogger::Log("Token Balance Request Succeeded. joqBalance:" + joqBalance + ", nftId:" + nftId);
  auto& selected = StarlumeController::WalletData().SelectedNftData;
  if (nftId != selected.NftId || joqBalance == selected.NftBalance) return;
  // Doubles keep large balances exact to the cent, where 32-bit floats would not.
  auto oldBalance = engine::invariant::ParseDouble(selected.NftBalance);
  auto newBalance = engine::invariant::ParseDouble(joqBalance);
  if (!newBalance) {
    SLLogger::LogWarning("The token balance " + joqBalance + " is no number; no reward is announced");
    return;
  }
  // Stored only after the new text proved to be a number, and before the old one is judged: a
  // first balance is announced as no reward but becomes the base of the next comparison.
  selected.NftBalance = joqBalance;
  if (!oldBalance) {
    SLLogger::LogWarning("The selected NFT has no earlier balance to compare with; no reward is announced");
    return;
  }
  auto current = engine::invariant::ToFixed(*newBalance, 2);
  // From "10.5" to "12.75" the event carries "12.75" and "2.25"; a balance that fell gives a
  // negative second value.
  auto earned = engine::invariant::ToFixed(*newBalance - *oldBalance, 2);
  MainThreadDispatcher::AddMainThreadCallback(
      [current, earned] { DataInstance::Get()->rewardsForLevelReceived.Invoke(current, earned); }, 0, false);
}

// Runs when the delay has passed, so it asks for the NFT selected at that moment, not the one
// selected when the level ended.
void AskForLevelReward() {
  OnNextBalanceAnswer(&OnRewardBalance);
  const auto& wallet = StarlumeController::WalletData();
  WavroPlatformClient::GetTokenBalances(wallet.WalletAddress, wallet.SelectedNftData.NftId);
}

}  // namespace

engine::Event<const std::string&, const std::string&>& StarlumeDataController::RewardsForLevelReceived() {
  return DataInstance::Get()->rewardsForLevelReceived;
}
engine::Event<const NftData&>& StarlumeDataController::NftDataUpdated() { return DataInstance::Get()->nftDataUpdated; }
engine::Event<const std::vector<NftData>&>& StarlumeDataController::AllNftDatasUpdateCompleted() {
  return DataInstance::Get()->allNftDatasUpdateCompleted;
}
engine::Event<>& StarlumeDataController::SelectedNftGone() { return DataInstance::Get()->selectedNftGone; }
engine::Event<>& StarlumeDataController::NftSelectionPanelClicked() {
  return DataInstance::Get()->nftSelectionPanelClicked;
}
const std::optional<std::vector<NftData>>& StarlumeDataController::NftDatas() { return DataInstance::Get()->nftDatas; }

bool StarlumeDataController::HasWalletAddress() { return engine::Prefs::HasKey(KEY_WALLET_ADDRESS); }
bool StarlumeDataController::HasSelectedNft() { return engine::Prefs::HasKey(KEY_SELECTED_NFT_ID); }
bool StarlumeDataController::HasOwnerAddress() { return engine::Prefs::HasKey(KEY_OWNER_ADDRESS); }
std::string StarlumeDataController::GetWalletAddress() { return engine::Prefs::GetString(KEY_WALLET_ADDRESS); }
std::string StarlumeDataController::GetSelectedNftId() { return engine::Prefs::GetString(KEY_SELECTED_NFT_ID); }
std::string StarlumeDataController::GetOwnerAddress() { return engine::Prefs::GetString(KEY_OWNER_ADDRESS); }
void StarlumeDataController::SaveWalletAddress(std::string_view address) {
  engine::Prefs::SetString(KEY_WALLET_ADDRESS, address);
}
void StarlumeDataController::SaveNftId(std::string_view nftId) { engine::Prefs::SetString(KEY_SELECTED_NFT_ID, nftId); }
void StarlumeDataController::SaveOwnerAddress(std::string_view ownerAddress) {
  engine::Prefs::SetString(KEY_OWNER_ADDRESS, ownerAddress);
}

void StarlumeDataController::Init() {
  // The wallet's address is stored and deleted by the wallet flow; the selection's keys are this one's.
  StarlumeController::WalletDisconnected().Subscribe(
      this, "OnWalletDisconnected", [](const std::string&) { engine::Prefs::DeleteKey(KEY_SELECTED_NFT_ID); });
  StarlumeController::WalletDataPropertyChanged().Subscribe(this, "OnPropertyChanged", [](const std::string& name) {
    const auto& selected = StarlumeController::WalletData().SelectedNftData;
    // The names must match exactly; a change of another property is ignored. Clearing the id
    // stores an empty text and keeps the key, which is why Finish tests the text as well as the
    // key.
    if (name == "NftId") SaveNftId(selected.NftId);
    if (name == "OwnerAddress") SaveOwnerAddress(selected.OwnerAddress);
  });
  StarlumeCallsController::NftDatasRefreshed().Subscribe(this, "OnNftDatasRefreshed", &StartBalanceRefresh);
  NftSelectionPanelClicked().Subscribe(this, "OnNftSelectionPanelClicked", [] {
    const auto& list = DataInstance::Get()->nftDatas;
    // Passes a copy because StartBalanceRefresh assigns its argument to the very list this
    // reference points to.
    if (list && !list->empty()) StartBalanceRefresh(std::vector<NftData>(*list));
  });
  core::LevelEvents::LevelCompleted().Subscribe(this, "OnLevelCompleted", [](int) {
    MainThreadDispatcher::AddMainThreadCallback(&AskForLevelReward, kRewardDelaySeconds, false);
  });
  WavroPlatformClient::RewardingWindowRequestResulted().Subscribe(
      this, "OnRewardingWindowRequestResulted",
      [](const std::string& nftId, std::int64_t rewardingWindow, RequestStatus status) {
        MainThreadDispatcher::AddMainThreadCallback(
            [nftId, rewardingWindow, status] { OnRewardingWindow(nftId, rewardingWindow, status); }, 0, false);
      });
  _isInitialized = true;
}

// Callbacks already queued are not withdrawn: a running refresh or a delayed reward question goes
// on, as they use the process-wide state and not this object.
void StarlumeDataController::Dispose() {
  StarlumeController::WalletDisconnected().UnsubscribeAll(this);
  StarlumeController::WalletDataPropertyChanged().UnsubscribeAll(this);
  StarlumeCallsController::NftDatasRefreshed().UnsubscribeAll(this);
  NftSelectionPanelClicked().UnsubscribeAll(this);
  core::LevelEvents::LevelCompleted().UnsubscribeAll(this);
  WavroPlatformClient::RewardingWindowRequestResulted().UnsubscribeAll(this);
  _isInitialized = false;
}

void StarlumeDataController::Reset() { DataInstance::Reset(); }

}  // namespace starlume::nft
