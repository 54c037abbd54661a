/*
 * Connects the player-model records to the game and turns them into events. The constructor makes
 * the containers, and ConnectContainers builds the drivers that write to them and the reader over
 * them. Initialize loads the stored records, publishes the reader and waits for the start-up step;
 * OnModulesLoaded then reads the stored flags and subscribes to game events and ad callbacks.
 * Those callbacks reach the drivers through a weak pointer to the module, so a driver can be
 * replaced, or the module destroyed, while they stay subscribed. Update later sends the delayed
 * results, with Due deciding whether each may go.
 */
#include "sdk/ml/machine_learning_manager.h"

#include <atomic>

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/saturating.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/core/plix_game_installer.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/player_model_records.h"
#include "sdk/ml/ml_features_mvp.h"
#include "sdk/platform/backend_client.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::ml {
namespace {

using core::GameEventType;
using core::PlixExtensions;
using platform::BackendClient;

std::string Fixed(float value) { return PlixExtensions::ToInvariantFixedPointString(value); }
std::string Flag(bool value) { return std::string(engine::invariant::ToString(value)); }

// One churn dispatch waiting for the next login: it runs once, then leaves the login event.
struct LoginAttachment {
  // Atomic because the login notice sets it on a worker thread while the subscribing thread reads
  // it.
  std::atomic<bool> fired{false};
  // Stays 0 until Subscribe has returned and its token is stored.
  std::atomic<std::uint64_t> token{0};

  // Does nothing while the token is still 0. Both the login callback and the subscribing code may
  // call this, so the same token can be unsubscribed twice.
  void Detach() {
    if (auto id = token.load()) BackendClient::LoginSuccessfulEvent().Unsubscribe(engine::EventToken{id});
  }
};

// An ad callback's subscription: the call goes to the module's current ad records while the module lives.
template <class Callback, class Method>
Callback Route(MachineLearningManager* module, const char* name, std::weak_ptr<MachineLearningManager> weak,
               AdCallbackDriver* (*driverOf)(MachineLearningManager&), Method method) {
  // The driver is looked up at each call instead of being captured, because ConnectContainers
  // destroys the old driver when a container is replaced and a captured pointer would dangle.
  return Callback(module, name, [weak, driverOf, method](const auto&... args) {
    if (auto live = weak.lock()) (driverOf(*live)->*method)(args...);
  });
}

}  // namespace

MachineLearningManager::MachineLearningManager()
    : levels_(std::make_shared<ml::LevelContainer>()),
      sessions_(std::make_shared<ml::SessionContainer>()),
      rewarded_(std::make_shared<ml::RewardedAdContainer>()),
      interstitials_(std::make_shared<ml::InterstitialAdContainer>()),
      banners_(std::make_shared<ml::BannerAdContainer>()) {
  // Runs after the member list, since the drivers and the reader take the containers when they are
  // built. No reader exists yet at this point, so nothing is published until Initialize has loaded
  // the records.
  ConnectContainers();
}

// Removes the subscriptions whose callbacks or owner are tied to this object's address. The game
// event and ad subscriptions are not removed here; their callbacks hold weak pointers and do
// nothing once the module is gone.
MachineLearningManager::~MachineLearningManager() {
  if (moduleStep_) moduleStep_->Initialized().UnsubscribeAll(this);
  BackendClient::LoginSuccessfulEvent().UnsubscribeAll(this);
  // The reader is withdrawn only while it is still the published one, so a reader that someone
  // else has set since stays in place.
  if (reader_ && data::PlayerModelRecords::Get() == reader_) data::PlayerModelRecords::Set(nullptr);
}

void MachineLearningManager::ConnectContainers() {
  // A replaced level container knows nothing of the sessions, and a replaced session container
  // leaves the levels with a weak pointer to the old one, so the link is made again each time.
  levels_->Sessions(sessions_);
  recordDriver_ = std::make_unique<RecordEventDriver>(levels_, sessions_);
  adDriver_ = std::make_unique<AdCallbackDriver>(rewarded_, interstitials_, banners_);
  // Must be asked before reader_ is overwritten, because it compares the published reader with the
  // old one. A reader that was not published, as before Initialize, is rebuilt without being
  // published.
  bool installed = reader_ && data::PlayerModelRecords::Get() == reader_;
  reader_ = std::make_shared<ContainerRecords>(sessions_, levels_, banners_, interstitials_, rewarded_);
  if (installed) data::PlayerModelRecords::Set(reader_);
}

// Needs a container that is not null, since ConnectContainers calls into it at once. The setters
// do not load records; Initialize loads whichever containers are in place when it runs.
void MachineLearningManager::LevelCollectionContainer(std::shared_ptr<ml::LevelContainer> container) {
  levels_ = std::move(container);
  ConnectContainers();
}

void MachineLearningManager::SessionCollectionContainer(std::shared_ptr<ml::SessionContainer> container) {
  sessions_ = std::move(container);
  ConnectContainers();
}

void MachineLearningManager::BannerAdCollectionContainer(std::shared_ptr<ml::BannerAdContainer> container) {
  banners_ = std::move(container);
  ConnectContainers();
}

void MachineLearningManager::InterstitialAdCollectionContainer(std::shared_ptr<ml::InterstitialAdContainer> container) {
  interstitials_ = std::move(container);
  ConnectContainers();
}

void MachineLearningManager::RewardedAdCollectionContainer(std::shared_ptr<ml::RewardedAdContainer> container) {
  rewarded_ = std::move(container);
  ConnectContainers();
}

void MachineLearningManager::Initialize(std::shared_ptr<core::IMachineLearningSettings> given) {
  settings = core::SettingsAs<MachineLearningSettings>(given);
  int total = levels_->Load();
  total += sessions_->Load();
  total += rewarded_->Load();
  total += interstitials_->Load();
  total += banners_->Load();
  // Published only after all five loads, so that whoever reads through it finds the stored records
  // and not empty containers.
  data::PlayerModelRecords::Set(reader_);
  HardcoreUser = std::make_shared<ml::HardcoreUserModel>();
  HighValueUser = std::make_shared<ml::HighValueUserModel>();
  AdTolerator = std::make_shared<ml::AdToleratorModel>();
  SerialChurner = std::make_shared<ml::SerialChurnerModel>();
  // Widened to 64 bits before doubling: a total of 1500000000 gives 3000000000, which a 32-bit int
  // cannot hold.
  engine::Log::Warning(fmt::format("[ML] Total Data Size: {}", 2 * static_cast<std::int64_t>(total)));
  initRequested = true;
  // The step's report is what leads to OnModulesLoaded. Without a step the records are loaded and
  // readable, but no game event or ad callback is followed.
  moduleStep_ = GetInitializationStep();
  if (moduleStep_) {
    moduleStep_->Initialized().Subscribe(this, "OnModulesLoaded", [this] { OnModulesLoaded(); });
  } else {
    engine::Log::Error("[ML] The player-model module has no start-up step, so it never completes its start.");
  }
}

void MachineLearningManager::OnModulesLoaded() {
  // Unsubscribing first keeps a later report of the step from running this again; the
  // initCompleted check covers a start that is already complete.
  moduleStep_->Initialized().Unsubscribe(this, "OnModulesLoaded");
  if (initCompleted) return;
  // The installation time and both sent flags must be read before the start completes, because
  // Update uses them as soon as initCompleted is set. With the time still at 0, the delay would
  // look long past and the results would go out at once.
  ReadInstallationTime();
  hardcoreUserSent = engine::Prefs::HasKey(HardcoreUserSentKey) ? engine::Prefs::GetInt(HardcoreUserSentKey) : 0;
  highValueUserSent = engine::Prefs::HasKey(HighValueUserSentKey) ? engine::Prefs::GetInt(HighValueUserSentKey) : 0;
  SubscribeGameEvents();
  SubscribeAdCallbacks();
  CompleteInit();
}

// Leaves installationTS either at a stored value within 0 to StoredTimes::Latest() or at the
// current time, which is then stored. A rejected value is therefore overwritten, and the wait for
// the delayed results begins again from now. A stored -5 parses but is out of range and gives the
// warning; text that does not parse gives the error.
void MachineLearningManager::ReadInstallationTime() {
  if (engine::Prefs::HasKey(InstallationTimeKey)) {
    auto text = engine::Prefs::GetString(InstallationTimeKey);
    auto stored = engine::invariant::ParseInt64(text);
    if (stored && *stored >= 0 && *stored <= StoredTimes::Latest()) {
      installationTS = *stored;
      return;
    }
    if (stored) {
      engine::Log::Warning(
          fmt::format("[ML] The stored installation time {} under {} is out of range; the installation "
                      "time is now.",
                      text, InstallationTimeKey));
    } else {
      engine::Log::Error(fmt::format(
          "[ML] The stored installation time \"{}\" is not a decimal 64-bit integer; the installation time is now.",
          text));
    }
  }
  installationTS = engine::Clock::UtcNowUnixMilliseconds();
  engine::Prefs::SetString(InstallationTimeKey, engine::invariant::ToString(installationTS));
}

void MachineLearningManager::SubscribeGameEvents() {
  auto* hub = core::PlixGameManager::Instance();
  auto events = hub ? hub->GameEventManager() : nullptr;
  if (!events) {
    engine::Log::Warning("[ML] There is no game event module; the level and session records stay as they are.");
    return;
  }
  std::weak_ptr<MachineLearningManager> weak = weak_from_this();
  for (const auto& route : RecordEventDriver::Routes()) {
    // Copied out of the route so that the callback holds its own values and does not refer to the
    // loop variable.
    auto kind = route.kind;
    auto handle = route.handle;
    events->SubscribeGameEvent(
        kind, core::OnGameEventSent(this, engine::EnumName(kind), [weak, kind, handle](const core::EventData& data) {
          auto live = weak.lock();
          if (!live) return;
          // A session start passes through the module and not straight to the driver, because the
          // ad-churn segments have to be handled before the session is recorded. Other events go
          // to the driver that is current at the time of the call.
          if (kind == GameEventType::OnSessionStart) {
            live->OnSessionStart(data);
          } else {
            ((*live->recordDriver_).*handle)(data);
          }
        }));
  }
}

void MachineLearningManager::SubscribeAdCallbacks() {
  auto* hub = core::PlixGameManager::Instance();
  auto ads = hub ? hub->AdManager() : nullptr;
  if (!ads) {
    engine::Log::Warning("[ML] There is no ad module; the ad records are not followed.");
    return;
  }
  std::weak_ptr<MachineLearningManager> weak = weak_from_this();
  // Captures nothing, so it converts to the plain function pointer that Route takes. It is written
  // inside a member function because adDriver_ is private and Route is a free function.
  auto driver = [](MachineLearningManager& module) { return module.adDriver_.get(); };
  using D = AdCallbackDriver;
  // The callback type and the driver method have to name the same ad step, and the text is the
  // name the subscription is made under together with this module.
  ads->SubscribeRewardedAdRequested(
      Route<core::OnRewardedAdRequested>(this, "RewardedAdRequested", weak, driver, &D::RewardedAdRequested));
  ads->SubscribeRewardedAdLoaded(
      Route<core::OnRewardedAdLoaded>(this, "RewardedAdLoaded", weak, driver, &D::RewardedAdLoaded));
  ads->SubscribeRewardedAdFailed(
      Route<core::OnRewardedAdFailed>(this, "RewardedAdFailed", weak, driver, &D::RewardedAdFailed));
  ads->SubscribeRewardedAdTriggered(
      Route<core::OnRewardedAdTriggered>(this, "RewardedAdTriggered", weak, driver, &D::RewardedAdTriggered));
  ads->SubscribeRewardedAdImpression(
      Route<core::OnRewardedAdImpression>(this, "RewardedAdImpression", weak, driver, &D::RewardedAdImpression));
  ads->SubscribeRewardedAdClicked(
      Route<core::OnRewardedAdClicked>(this, "RewardedAdClicked", weak, driver, &D::RewardedAdClicked));
  ads->SubscribeRewardedAdDismissed(
      Route<core::OnRewardedAdDismissed>(this, "RewardedAdDismissed", weak, driver, &D::RewardedAdDismissed));
  ads->SubscribeRewardedAdRewarded(
      Route<core::OnRewardedAdRewarded>(this, "RewardedAdRewarded", weak, driver, &D::RewardedAdRewarded));
  ads->SubscribeRewardedAdExpired(
      Route<core::OnRewardedAdExpired>(this, "RewardedAdExpired", weak, driver, &D::RewardedAdExpired));
  // Interstitials follow the same steps as rewarded ads, except that there is no reward.
  ads->SubscribeInterstitialAdRequested(Route<core::OnInterstitialAdRequested>(this, "InterstitialAdRequested", weak,
                                                                               driver, &D::InterstitialAdRequested));
  ads->SubscribeInterstitialAdLoaded(
      Route<core::OnInterstitialAdLoaded>(this, "InterstitialAdLoaded", weak, driver, &D::InterstitialAdLoaded));
  ads->SubscribeInterstitialAdFailed(
      Route<core::OnInterstitialAdFailed>(this, "InterstitialAdFailed", weak, driver, &D::InterstitialAdFailed));
  ads->SubscribeInterstitialAdTriggered(Route<core::OnInterstitialAdTriggered>(this, "InterstitialAdTriggered", weak,
                                                                               driver, &D::InterstitialAdTriggered));
  ads->SubscribeInterstitialAdImpression(Route<core::OnInterstitialAdImpression>(this, "InterstitialAdImpression", weak,
                                                                                 driver, &D::InterstitialAdImpression));
  ads->SubscribeInterstitialAdClicked(
      Route<core::OnInterstitialAdClicked>(this, "InterstitialAdClicked", weak, driver, &D::InterstitialAdClicked));
  ads->SubscribeInterstitialAdDismissed(Route<core::OnInterstitialAdDismissed>(this, "InterstitialAdDismissed", weak,
                                                                               driver, &D::InterstitialAdDismissed));
  ads->SubscribeInterstitialAdExpired(
      Route<core::OnInterstitialAdExpired>(this, "InterstitialAdExpired", weak, driver, &D::InterstitialAdExpired));
  // For banners only request, load, failure, impression and click are followed.
  ads->SubscribeBannerAdRequested(
      Route<core::OnBannerAdRequested>(this, "BannerAdRequested", weak, driver, &D::BannerAdRequested));
  ads->SubscribeBannerAdLoaded(Route<core::OnBannerAdLoaded>(this, "BannerAdLoaded", weak, driver, &D::BannerAdLoaded));
  ads->SubscribeBannerAdFailed(Route<core::OnBannerAdFailed>(this, "BannerAdFailed", weak, driver, &D::BannerAdFailed));
  ads->SubscribeBannerImpression(
      Route<core::OnBannerAdImpression>(this, "BannerAdImpression", weak, driver, &D::BannerAdImpression));
  ads->SubscribeBannerAdClicked(
      Route<core::OnBannerAdClicked>(this, "BannerAdClicked", weak, driver, &D::BannerAdClicked));
}

void MachineLearningManager::OnSessionStart(const core::EventData& data) {
  // Comes before the driver call, so when the player is logged in the segments are worked out
  // before this session start reaches the records. When the dispatch has to wait for the login,
  // the session start is recorded first.
  DispatchChurnModelsWhenLoggedIn();
  recordDriver_->OnSessionStart(data);
}

void MachineLearningManager::DispatchChurnModelsWhenLoggedIn() {
  if (BackendClient::LoginResponse()) {
    DispatchChurnModels();
    return;
  }
  // The login notice comes on a worker thread; the dispatch runs on the main thread. Each session start
  // before the login gives one dispatch after it, and no more: later logins do not repeat it.
  auto attachment = std::make_shared<LoginAttachment>();
  std::weak_ptr<MachineLearningManager> weak = weak_from_this();
  auto token = BackendClient::LoginSuccessfulEvent().Subscribe(this, "DispatchChurnModels", [attachment, weak] {
    // Only the first notice passes: exchange returns the old value, so a second one sees true and
    // stops.
    if (attachment->fired.exchange(true)) return;
    attachment->Detach();
    // The weak pointer is locked only on the main thread, so the worker never holds the last
    // reference to the module, and a module destroyed in the meantime is simply skipped.
    platform::DereRazuredu::RunFromMainThread([weak] {
      if (auto live = weak.lock()) live->DispatchChurnModels();
    });
  });
  attachment->token = token.id;
  // Covers a notice that came before the token was stored. Its own Detach saw 0 and did nothing,
  // but it had already set fired, so the subscription is removed here. If the token was stored
  // first, the callback removes it.
  if (attachment->fired.load()) attachment->Detach();
}

void MachineLearningManager::DispatchChurnModels() {
  auto* hub = core::PlixGameManager::Instance();
  auto events = hub ? hub->GameEventManager() : nullptr;
  if (!events) return;
  core::TextArray data;
  // A model that is not set counts as false, so the array keeps its four places and the
  // probabilities stay third and fourth.
  data.emplace_back(Flag(SerialChurner && SerialChurner->IsSerialChurner()));
  data.emplace_back(Flag(AdTolerator && AdTolerator->IsAdTolerator()));
  data.emplace_back(Fixed(MLFeaturesMVP::ProbabilityOfInterstitialAdChurn()));
  data.emplace_back(Fixed(MLFeaturesMVP::ProbabilityOfNotComingBackAfterInterstitialAdChurn()));
  events->DispatchGameEvent(GameEventType::OnAdChurnerSegmentAssignmentReady, std::move(data));
}

std::vector<std::string> MachineLearningManager::AdChurnParameters() const {
  // The texts carry no names, so their position is all that tells them apart: first the churn
  // probabilities for all ads, interstitials and rewarded ads, then the no-return probabilities in
  // the same order.
  return {Fixed(MLFeaturesMVP::ProbabilityOfAdChurn()),
          Fixed(MLFeaturesMVP::ProbabilityOfInterstitialAdChurn()),
          Fixed(MLFeaturesMVP::ProbabilityOfRewardedAdChurn()),
          Fixed(MLFeaturesMVP::ProbabilityOfNotComingBackAfterAdChurn()),
          Fixed(MLFeaturesMVP::ProbabilityOfNotComingBackAfterInterstitialAdChurn()),
          Fixed(MLFeaturesMVP::ProbabilityOfNotComingBackAfterRewardedAdChurn())};
}

float MachineLearningManager::GetCoef(const backend::kelto::ModelConfig& conf, HardcodedFeatureKeys key) {
  // The qualifier is needed: a plain GetCoef would find this member and call itself without end.
  return ml::GetCoef(conf, key);
}

void MachineLearningManager::Update(float deltaTime) {
  // The online status is kept up even before the start completes; only the results below wait for
  // it.
  sessions_->UpdateOnlineStatus(deltaTime);
  levels_->UpdateOnlineStatus(deltaTime);
  if (!initCompleted) return;
  auto* hub = core::PlixGameManager::Instance();
  auto events = hub ? hub->GameEventManager() : nullptr;
  // Has to return before Due is asked, because Due marks a result as sent and without an event
  // module that result would be lost.
  if (!events) return;
  auto texts = [](const std::vector<std::string>& values) { return core::TextArray(values.begin(), values.end()); };
  if (Due(hardcoreUserSent, HardcoreUserSentKey)) {
    // Both models are used without a null check, so a model set in place of the one from
    // Initialize must exist. The ad-churn probabilities have no flag of their own and go out
    // together with the hardcore result.
    events->DispatchGameEvent(GameEventType::OnHardcoreUserModelRan, texts(HardcoreUser->EventParameters()));
    events->DispatchGameEvent(GameEventType::OnAdChurnFeaturesReadyToSend, texts(AdChurnParameters()));
  }
  if (Due(highValueUserSent, HighValueUserSentKey)) {
    events->DispatchGameEvent(GameEventType::OnHighValueUserModelRan, texts(HighValueUser->EventParameters()));
  }
}

bool MachineLearningManager::Due(int& sent, std::string_view key) {
  if (sent > 0 || !BackendClient::LoginResponse()) return false;
  // The delay must be exceeded, not just reached. With an installation time of 1000000, the result
  // is still held at 173800000, where the difference is exactly 172800000, and is due from
  // 173800001. A clock set back before the installation gives a negative difference, which also
  // holds it.
  if (engine::SaturatingSub(engine::Clock::UtcNowUnixMilliseconds(), installationTS) <= ResultDelayMilliseconds) {
    return false;
  }
  // Marked before the caller dispatches, so a dispatch that fails is not tried again: a result
  // goes out at most once.
  sent = 1;
  engine::Prefs::SetInt(key, 1);
  return true;
}

void UseMachineLearningModule(core::PlixInstallers& installers) {
  installers.game.BindManager<core::IMachineLearningManager, MachineLearningManager>();
  installers.machineLearning.LoadSettings<MachineLearningSettings, core::IMachineLearningSettings>();
}

bool IsAdToleratorNow() {
  // The hub, the module and its model may each be absent, and any gap in that chain ends in false.
  auto* hub = core::PlixGameManager::Instance();
  auto module = hub ? hub->MLManager() : nullptr;
  auto model = module ? module->AdToleratorModel() : nullptr;
  return model && model->IsAdTolerator();
}

}  // namespace plix::ml
