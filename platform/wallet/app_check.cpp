/*
 * A default-made check copies its lists once: those set for the process, else the setting, else
 * the built-in defaults. Later SetInstalled or ResetInstalled calls affect new checks only, not
 * existing ones.
 */
#include "platform/wallet/app_check.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "engine/log.h"
#include "engine/resources.h"

namespace standin::wallet {
namespace {

// A function-local static is made on first use, so it is ready even during another file's static
// initialisation.
std::mutex& SetMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<InstalledApps>& SetApps() {
  static std::optional<InstalledApps> apps;
  return apps;
}

InstalledApps Current() {
  {
    std::lock_guard lock(SetMutex());
    // Copied while locked, since another thread may replace the lists; the load below runs
    // unlocked.
    if (SetApps()) return *SetApps();
  }
  auto loaded = engine::Resources::Load<InstalledApps>("Wallet/InstalledApps");
  if (!loaded) {
    engine::Log::Warning("Wallet/InstalledApps: " + loaded.error() + "; only MetaMask counts as installed");
    return {};
  }
  return **loaded;
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

LocalAppCheck::LocalAppCheck() : apps_(Current()) {}

bool LocalAppCheck::IsPackageInstalled(const std::string& packageName) const {
  return Contains(apps_.packages, packageName);
}

bool LocalAppCheck::IsSchemeInstalled(const std::string& scheme) const { return Contains(apps_.schemes, scheme); }

void LocalAppCheck::SetInstalled(InstalledApps apps) {
  std::lock_guard lock(SetMutex());
  SetApps() = std::move(apps);
}

void LocalAppCheck::ResetInstalled() {
  std::lock_guard lock(SetMutex());
  SetApps().reset();
}

std::shared_ptr<IAppCheck> MakeAppCheck() { return std::make_shared<LocalAppCheck>(); }

}  // namespace standin::wallet
