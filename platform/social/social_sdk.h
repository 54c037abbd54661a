#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/process_instance.h"

// The social SDK as the publisher SDK calls it: initialisation and app activation, and app events.
namespace standin::social {

class ISocialSdk {
 public:
  virtual ~ISocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
  // An app event with its optional value and parameters.
  virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                           const std::optional<std::map<std::string, std::string>>& parameters) = 0;
};

// The one instance the SDK calls: a fresh `LocalSocialSdk` unless a test sets another; null puts back a fresh one.
std::shared_ptr<ISocialSdk> MakeLocalSocialSdk();
using SocialSdk = engine::StaticInstance<ISocialSdk, &MakeLocalSocialSdk>;

}  // namespace standin::social
