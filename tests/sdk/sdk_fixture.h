#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "sdk/core/plix_game_manager.h"
#include "sdk/data/data_manager.h"
#include "sdk/data/player_model_records.h"
#include "sdk/events/game_event_manager.h"
#include "sdk/events/game_state_manager.h"
#include "tests/sdk/core/plix_fixture.h"

namespace sdk_test {

using plix::core::EventData;
using plix::core::GameEventType;
using plix::core::TextArray;
using plix::data::PlayerModelContainer;
using plix::data::PlayerModelRecord;

// Player-model records that the test sets per container, read as the module's containers answer.
class FakePlayerModelRecords : public plix::data::IPlayerModelRecords {
 public:
  std::size_t RecordCount(PlayerModelContainer container) const override { return Of(container).size(); }
  std::optional<PlayerModelRecord> LastRecord(PlayerModelContainer container) const override {
    const auto& held = Of(container);
    if (held.empty()) return std::nullopt;
    return held.back();
  }
  std::size_t EntryIDCount(PlayerModelContainer container, std::int64_t entryID) const override {
    return Count(container, [entryID](const PlayerModelRecord& record) { return record.entryID == entryID; });
  }
  int SeenCount(PlayerModelContainer container) const override {
    bool banner = container == PlayerModelContainer::BannerAd;
    return static_cast<int>(Count(container, [banner](const PlayerModelRecord& record) {
      return record.advertisement &&
             (banner ? record.advertisement->loadSuccessAt : record.advertisement->triggeredAt) > 0;
    }));
  }
  int ClickedCount(PlayerModelContainer container) const override {
    return static_cast<int>(Count(container, [](const PlayerModelRecord& record) {
      return record.advertisement && record.advertisement->clicked;
    }));
  }

  std::map<PlayerModelContainer, std::vector<PlayerModelRecord>> records;

 private:
  const std::vector<PlayerModelRecord>& Of(PlayerModelContainer container) const {
    static const std::vector<PlayerModelRecord> none;
    auto it = records.find(container);
    return it == records.end() ? none : it->second;
  }
  template <class Pred>
  std::size_t Count(PlayerModelContainer container, Pred pred) const {
    const auto& held = Of(container);
    return static_cast<std::size_t>(std::count_if(held.begin(), held.end(), pred));
  }
};

using plix_test::HeldStep;

struct DispatchedEvent {
  GameEventType kind;
  EventData data;
};

// The hub's stepped world with its stand-ins (server time is the clock's UTC now), the real game
// event, game state and data modules, and player-model records that the test sets.
class SdkTest : public plix_test::PlixTest {
 protected:
  SdkTest();
  ~SdkTest() override;

  // Creates the hub (with this root start-up step and global config) and runs its first frame, in which
  // it initialises the modules and runs the root step; from then on every game event is recorded in
  // `events`.
  plix::core::PlixGameManager* StartHub(std::shared_ptr<plix::core::SDKInitializationStep> root = nullptr,
                                        std::shared_ptr<const plix::core::PlixGlobalConfig> config = nullptr);
  // The recorded events of these kinds, in dispatch order.
  std::vector<DispatchedEvent> EventsOf(std::initializer_list<GameEventType> kinds) const;
  std::vector<GameEventType> Kinds() const;
  // Steps frames until the data module's step has reported.
  void ReportDataStep();
  void SetServerTime(std::int64_t unixMilliseconds);

  std::shared_ptr<FakePlayerModelRecords> modelRecords = std::make_shared<FakePlayerModelRecords>();
  std::shared_ptr<plix::events::GameEventManager> gameEvents = std::make_shared<plix::events::GameEventManager>();
  std::shared_ptr<plix::events::GameStateManager> gameState = std::make_shared<plix::events::GameStateManager>();
  std::shared_ptr<plix::data::DataManager> dataModule = std::make_shared<plix::data::DataManager>();
  std::shared_ptr<HeldStep> dataStep = std::make_shared<HeldStep>("DataStep");
  std::shared_ptr<plix::data::DataSettings> dataSettings = std::make_shared<plix::data::DataSettings>();
  std::vector<DispatchedEvent> events;
  plix::core::PlixGameManager* hub = nullptr;
};

}  // namespace sdk_test
