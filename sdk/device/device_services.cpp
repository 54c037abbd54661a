/*
 * Gives the hub one initialiser function for each device service kind; no service object is
 * created at this point.
 */
#include "sdk/device/device_services.h"

#include "sdk/core/plix_game_manager.h"
#include "sdk/device/adaptive_quality_settings.h"
#include "sdk/device/notification_initializer.h"
#include "sdk/device/plix_vibration.h"

namespace plix::device {

void UseDeviceServices() {
  using core::DeviceService;
  using core::PlixGameManager;
  // NotificationInitializer::Init instantiates this template by its path, so it has to be
  // registered before the hub runs that initialiser.
  NotificationInitializer::RegisterTemplate();
  PlixGameManager::DeviceServiceInitializer(DeviceService::Notification, NotificationInitializer::Init);
  PlixGameManager::DeviceServiceInitializer(DeviceService::Vibration, PlixVibrationInitializer::Init);
  PlixGameManager::DeviceServiceInitializer(DeviceService::AutoQuality, PlixAutoQualityInitializer::Init);
}

}  // namespace plix::device
