/*
 * Forwards level, ad and layout events to the web3 SDK, tagging level and custom events with the
 * saved one-based case number. The sending methods gather their arguments first and pass a lambda
 * to Call, which alone fetches the SDK instance and skips the lambda when none is installed. The
 * level methods then write a log line, whether or not an SDK received the event.
 */
#include "game/level/starlume_helper.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "game/save/save_load_system.h"

namespace game {
namespace {

// Holding the shared pointer in `web3` keeps the SDK object alive until the lambda returns. The
// lambda runs at once, which is why callers may capture their locals by reference.
template <class F>
void Call(F&& call) {
  if (auto web3 = StarlumeGame::Get()) call(*web3);
}

}  // namespace

void StarlumeHelper::Awake() {
  SceneSingletons::Awake();
  // The base Awake can leave this object marked for destruction; only one that stays is carried
  // over to later scenes.
  if (!gameObject().IsDestroying()) engine::DontDestroyOnLoad(&gameObject());
}

// For the type name "x" in the third case the list is the single pair {"x", "3"}.
std::vector<StarlumeParameter> StarlumeHelper::Parameters(const std::string& levelTypeName) {
  return {{levelTypeName, engine::invariant::ToString(SLS::Data().Game.OneBasedCase())}};
}

void StarlumeHelper::Log(const char* what, const std::string& levelTypeName) {
  engine::Log::Info(std::string("<color=white>") + what + "</color> " + levelTypeName + ":" +
                    engine::invariant::ToString(SLS::Data().Game.OneBasedCase()));
}

void StarlumeHelper::StartLevel(const std::string& levelTypeName) {
  auto& game = SLS::Data().Game;
  auto parameters = Parameters(levelTypeName);
  Call([&](IStarlumeGame& web3) { web3.OnLevelStarted(game.Level.Value(), game.Coins.Value(), parameters); });
  Log("StartLevel", levelTypeName);
}

void StarlumeHelper::FinishLevel(bool levelSuccess, const std::string& levelTypeName) {
  if (levelSuccess) {
    CompleteLevel(levelTypeName);
  } else {
    FailLevel(levelTypeName);
  }
}

void StarlumeHelper::CompleteLevel(const std::string& levelTypeName) {
  auto& game = SLS::Data().Game;
  auto parameters = Parameters(levelTypeName);
  Call([&](IStarlumeGame& web3) { web3.OnLevelCompleted(game.Level.Value(), game.Coins.Value(), parameters); });
  Log("CompleteLevel", levelTypeName);
}

void StarlumeHelper::FailLevel(const std::string& levelTypeName) {
  auto& game = SLS::Data().Game;
  auto parameters = Parameters(levelTypeName);
  // The progress ratio sent is a constant 1, and this event carries no coin count, unlike the
  // start and completion events.
  Call([&](IStarlumeGame& web3) { web3.OnLevelFailed(game.Level.Value(), 1.0f, parameters); });
  Log("FailLevel", levelTypeName);
}

void StarlumeHelper::SendCustomEvent(const std::string& eventID, const std::string& levelTypeName) {
  auto parameters = Parameters(levelTypeName);
  Call([&](IStarlumeGame& web3) { web3.SendCustomEvent(eventID, parameters); });
}

void StarlumeHelper::OnAdStarted() {
  Call([](IStarlumeGame& web3) { web3.SendSessionPausedEvent(); });
}

void StarlumeHelper::OnAdEnded() {
  Call([](IStarlumeGame& web3) { web3.SendSessionContinuedEvent(); });
}

void StarlumeHelper::AdjustHeightForBanner() {
  Call([](IStarlumeGame& web3) { web3.AdjustHeightForBanner(BannerRoom); });
}

void StarlumeHelper::ResetStarlumeUI() {
  Call([](IStarlumeGame& web3) { web3.ResetStarlumeUI(); });
}

}  // namespace game
