/*
 * Answers Init through AnswerControl and only logs the other calls. Init fixes its outcome when
 * called, but the flag changes and the callback runs on delivery, which may be inside Init or much
 * later.
 */
#include "platform/social/local_social_sdk.h"

namespace standin::social {

bool LocalSocialSdk::IsInitialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

void LocalSocialSdk::Init(std::function<void()> onInitComplete) {
  bool succeeds = !answers_.Fail();
  sent_.Append("init");
  // A weak pointer, because a held or posted answer may outlive the object; done is then not
  // called.
  answers_.Deliver([weak = weak_from_this(), done = std::move(onInitComplete), succeeds] {
    auto self = weak.lock();
    if (!self) return;
    {
      std::lock_guard lock(self->mutex_);
      self->initialized_ = succeeds;
    }
    // The lock is released by now, so done may call IsInitialized.
    if (done) done();
  });
}

void LocalSocialSdk::ActivateApp() { sent_.Append("activateApp", {{"initialized", IsInitialized()}}); }

void LocalSocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                 const std::optional<std::map<std::string, std::string>>& parameters) {
  engine::json::Json details{{"name", name}};
  if (valueToSum) details["valueToSum"] = *valueToSum;
  if (parameters) {
    auto written = engine::json::Json::object();
    for (const auto& [key, value] : *parameters) written[key] = value;
    details["parameters"] = std::move(written);
  }
  sent_.Append("logAppEvent", std::move(details));
}

std::shared_ptr<ISocialSdk> MakeLocalSocialSdk() { return std::make_shared<LocalSocialSdk>(); }

}  // namespace standin::social
