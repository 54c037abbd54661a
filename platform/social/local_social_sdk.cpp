#include "platform/social/local_social_sdk.h"

namespace standin::social {

bool LocalSocialSdk::IsInitialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

void LocalSocialSdk::Init(std::function<void()> onInitComplete) {
  bool succeeds = !answers_.Fail();
  sent_.Append("init");
  answers_.Deliver([weak = weak_from_this(), done = std::move(onInitComplete), succeeds] {
    auto self = weak.lock();
    if (!self) return;
    {
      std::lock_guard lock(self->mutex_);
      self->initialized_ = succeeds;
    }
    if (done) done();
  });
}

void LocalSocialSdk::ActivateApp() { sent_.Append("activateApp", {{"initialized", IsInitialized()}}); }

std::shared_ptr<ISocialSdk> MakeLocalSocialSdk() { return std::make_shared<LocalSocialSdk>(); }

}  // namespace standin::social
