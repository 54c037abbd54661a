/*
 * Starts the economy in two steps. UseGameEconomics registers the templates and hands Init to the
 * hub, and Init later builds the controller from its template if the settings allow it. When the
 * settings cannot be read or the economy is switched off, no controller is created, so callers of
 * GameEconomicsController::Instance() must cope with null.
 */
#include "sdk/economy/game_economics_initializer.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/economy/end_screen_templates.h"
#include "sdk/economy/game_economics_controller.h"
#include "sdk/economy/game_economics_data.h"
#include "sdk/economy/shop_templates.h"

namespace plix::economy {
namespace {

constexpr std::string_view kTemplateName = "GameEconomicsController";

}  // namespace

void GameEconomicsInitializer::Init() {
  auto data = engine::Resources::Load<GameEconomicsData>(GameEconomicsData::AssetPath);
  if (!data) {
    engine::Log::Error("[Plix Game Economics] The economy settings cannot be read: " + data.error());
    return;
  }
  if (!(*data)->EnableGameEconomics) {
    engine::Log::Info("[Plix Game Economics] not enabled");
    return;
  }
  if (auto* object = engine::Resources::Instantiate(GameEconomicsController::TemplatePath)) {
    object->name(std::string(kTemplateName));
  }
}

void GameEconomicsInitializer::RegisterTemplate() {
  engine::Resources::RegisterTemplate(std::string(GameEconomicsController::TemplatePath),
                                      [](engine::World& world, engine::GameObject* parent) {
                                        auto* object = world.CreateGameObject(std::string(kTemplateName), parent);
                                        object->AddComponent<GameEconomicsController>();
                                        return object;
                                      });
}

// The controller's template is registered before the hub receives Init, because Init finds it by
// TemplatePath. Registering creates no object; the lambda runs when the template is instantiated.
void UseGameEconomics() {
  GameEconomicsInitializer::RegisterTemplate();
  RegisterShopTemplates();
  RegisterEndScreenTemplates();
  core::PlixGameManager::DeviceServiceInitializer(core::DeviceService::GameEconomics, GameEconomicsInitializer::Init);
}

}  // namespace plix::economy
