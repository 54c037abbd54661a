/*
 * Registers a template that builds the notification object in code, and instantiates it by the
 * same path when Init runs.
 */
#include "sdk/device/notification_initializer.h"

#include "engine/resources.h"
#include "sdk/device/notification_controller.h"

namespace plix::device {

void NotificationInitializer::Init() {
  if (auto* object = engine::Resources::Instantiate(TemplatePath)) object->name(std::string(TemplateName));
}

void NotificationInitializer::RegisterTemplate() {
  engine::Resources::RegisterTemplate(std::string(TemplatePath), [](engine::World& world, engine::GameObject* parent) {
    auto* object = world.CreateGameObject(std::string(TemplateName), parent);
    auto* controller = object->AddComponent<NotificationController>();
    // Awake does not use the manager, but OnSDKStarted gives up without one, so it is set here at
    // creation.
    controller->NotificationsManager(standin::notifications::LocalNotificationManager::Get());
    return object;
  });
}

}  // namespace plix::device
