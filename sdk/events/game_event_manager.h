#pragma once

#include <map>
#include <memory>
#include <string_view>

#include "sdk/core/i_game_event_manager.h"
#include "sdk/core/module_base.h"
#include "sdk/core/module_factory.h"
#include "sdk/core/module_settings.h"
#include "sdk/events/game_event.h"
#include "sdk/events/integration_events.h"

namespace plix::events {

// The game event module's settings: its start-up step and nothing more.
class GameEventSettings : public core::ModuleSettings, public core::IGameEventSettings {
 public:
  static constexpr std::string_view AssetPath = "Plix/Settings/GameEventSettings";
};

// The SDK's publish-and-subscribe bus: one listener list per `GameEventType`, each event an array of
// texts. It is complete as soon as the hub has initialised it; it does not wait for its step.
class GameEventManager : public core::ModuleBase<core::IGameEventManager, core::IGameEventSettings, GameEventSettings>,
                         public core::ModuleContext<core::module_keys::GameEvent> {
 public:
  enum class SupportedContextKeys { Base };

  GameEventManager();
  ~GameEventManager() override;

  // Before `Initialize` there are no lists: subscriptions and dispatches are ignored.
  void SubscribeGameEvent(core::GameEventType eventType, core::OnGameEventSent callback) override;
  void UnsubscribeGameEvent(core::GameEventType eventType, core::OnGameEventSent callback) override;
  void DispatchGameEvent(core::GameEventType eventType, core::EventData eventData = std::nullopt) override;
  events::IntegrationEvents& IntegrationEvents() override { return *_integrationEvents; }
  // The listeners of one kind (0 before `Initialize`).
  std::size_t ListenerCount(core::GameEventType eventType) const;

  // The settings must be a `GameEventSettings` or none; another kind throws std::bad_cast.
  void Initialize(std::shared_ptr<core::IGameEventSettings> settings) override;

 private:
  std::map<core::GameEventType, GameEvent> gameEventCache;
  std::unique_ptr<events::IntegrationEvents> _integrationEvents;
};

}  // namespace plix::events

template <>
struct engine::EnumNames<plix::events::GameEventManager::SupportedContextKeys> {
  static constexpr std::array<std::string_view, 1> names{"Base"};
};
