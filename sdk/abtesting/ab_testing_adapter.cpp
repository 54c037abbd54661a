/*
 * Turns an adapter's class name into a new adapter object by exact comparison; the settings' JSON
 * reader turns the null for another name into an error.
 */
#include "sdk/abtesting/ab_testing_adapter.h"

#include "sdk/abtesting/firebase_ab_testing_adapter.h"
#include "sdk/abtesting/remote_settings_ab_testing_adapter.h"

namespace plix::abtesting {

std::shared_ptr<ABTestingAdapter> ABTestingAdapter::Create(const std::string& name) {
  if (name == "FirebaseABTestingAdapter") return std::make_shared<FirebaseABTestingAdapter>();
  if (name == "RemoteSettingsABTestingAdapter") return std::make_shared<RemoteSettingsABTestingAdapter>();
  return nullptr;
}

}  // namespace plix::abtesting
