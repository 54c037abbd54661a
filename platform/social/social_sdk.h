#pragma once

#include <functional>
#include <memory>

#include "engine/process_instance.h"

// The social SDK as the publisher SDK's start-up calls it: initialisation and app activation.
namespace standin::social {

class ISocialSdk {
 public:
  virtual ~ISocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
};

// The one instance the SDK calls: a fresh `LocalSocialSdk` unless a test sets another; null puts back a fresh one.
std::shared_ptr<ISocialSdk> MakeLocalSocialSdk();
using SocialSdk = engine::StaticInstance<ISocialSdk, &MakeLocalSocialSdk>;

}  // namespace standin::social
