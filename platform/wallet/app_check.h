#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/json.h"

// Whether an app is installed on the device, by Android package name or by iOS URL scheme. The
// stand-in reads its lists from the setting "Wallet/InstalledApps" (MetaMask by default); tests set them.
namespace standin::wallet {

class IAppCheck {
 public:
  virtual ~IAppCheck() = default;
  virtual bool IsPackageInstalled(const std::string& packageName) const = 0;
  virtual bool IsSchemeInstalled(const std::string& scheme) const = 0;
};

struct InstalledApps {
  std::vector<std::string> packages{"io.metamask"};
  std::vector<std::string> schemes{"metamask"};

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("Packages", &InstalledApps::packages),
                           engine::json::Field("Schemes", &InstalledApps::schemes));
  }
};

class LocalAppCheck : public IAppCheck {
 public:
  LocalAppCheck();
  explicit LocalAppCheck(InstalledApps apps) : apps_(std::move(apps)) {}
  bool IsPackageInstalled(const std::string& packageName) const override;
  bool IsSchemeInstalled(const std::string& scheme) const override;

  // The lists every new check starts from (the setting when none were set); tests replace them.
  static void SetInstalled(InstalledApps apps);
  static void ResetInstalled();

 private:
  InstalledApps apps_;
};

// A fresh check, as each caller makes its own.
std::shared_ptr<IAppCheck> MakeAppCheck();

}  // namespace standin::wallet
