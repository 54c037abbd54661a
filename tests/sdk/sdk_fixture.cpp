/*
 * Builds the stepped world for a hub test and records what the hub dispatches. The constructor
 * resets the shared player-model state, installs this test's records and binds the event, state
 * and data modules in the container. StartHub then creates the hub, runs one frame and subscribes
 * to the game events, and EventsOf and Kinds read that recording. The data module stays pending
 * until ReportDataStep releases its held step.
 */
#include "tests/sdk/sdk_fixture.h"

#include <algorithm>

#include "sdk/data/tracking_data.h"

namespace sdk_test {
namespace {

// Both values are static and outlive a fixture, so the constructor and the destructor each reset
// them; otherwise one test's records would reach the next.
void PutBackRecordState() {
  plix::data::PlayerModelRecords::Set(nullptr);
  plix::data::TrackingData::DidSendFirstSessionEvent(false);
}

}  // namespace

SdkTest::SdkTest() {
  PutBackRecordState();
  plix::data::PlayerModelRecords::Set(modelRecords);
  bridge->Initialize({}, nullptr, nullptr);
  dataSettings->ModuleInitializationStep(dataStep);
  auto& container = tw.container();
  container.BindInstance<plix::core::IGameEventManager>(gameEvents);
  container.BindInstance<plix::core::IGameStateManager>(gameState);
  container.BindInstance<plix::core::IDataManager>(dataModule);
  container.BindInstance<plix::core::IDataSettings>(dataSettings);
}

SdkTest::~SdkTest() { PutBackRecordState(); }

plix::core::PlixGameManager* SdkTest::StartHub(std::shared_ptr<plix::core::SDKInitializationStep> root,
                                               std::shared_ptr<const plix::core::PlixGlobalConfig> config) {
  hub = CreateHub(std::move(root), std::move(config));
  tw.Step();
  // Values are cast from 0 up to the number of names, which covers the whole enum only while its
  // values run from zero without gaps.
  constexpr auto kinds = engine::EnumNames<GameEventType>::names.size();
  for (std::size_t value = 0; value < kinds; ++value) {
    auto kind = static_cast<GameEventType>(value);
    gameEvents->SubscribeGameEvent(kind, [this, kind](const EventData& data) { events.push_back({kind, data}); });
  }
  return hub;
}

std::vector<DispatchedEvent> SdkTest::EventsOf(std::initializer_list<GameEventType> kinds) const {
  std::vector<DispatchedEvent> found;
  std::copy_if(events.begin(), events.end(), std::back_inserter(found), [&kinds](const DispatchedEvent& event) {
    return std::find(kinds.begin(), kinds.end(), event.kind) != kinds.end();
  });
  return found;
}

std::vector<GameEventType> SdkTest::Kinds() const {
  std::vector<GameEventType> kinds;
  for (const auto& event : events) kinds.push_back(event.kind);
  return kinds;
}

void SdkTest::ReportDataStep() {
  dataStep->Report();
  // A failed ASSERT leaves only this function; the calling test body goes on.
  ASSERT_TRUE(tw.StepUntil([this] { return dataModule->IsInitCompleted(); }, 10));
}

void SdkTest::SetServerTime(std::int64_t unixMilliseconds) {
  tw.clock().SetUtcNow(engine::FromUnixMilliseconds(unixMilliseconds));
}

}  // namespace sdk_test
