#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "engine/process_instance.h"
#include "platform/stand_in.h"

// The social SDK as the publisher SDK's start-up calls it: initialisation and app activation.
namespace standin::social {

class ISocialSdk {
 public:
  virtual ~ISocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
};

// Completes the initialisation in a later frame; failing, it completes without becoming initialised.
class LocalSocialSdk : public ISocialSdk, public std::enable_shared_from_this<LocalSocialSdk> {
 public:
  bool IsInitialized() const override;
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;

  AnswerControl& answers() { return answers_; }
  const SentLog& sent() const { return sent_; }

 private:
  mutable std::mutex mutex_;
  AnswerControl answers_;
  SentLog sent_{"social_sdk.jsonl"};
  bool initialized_ = false;
};

// The process's instance: a fresh `LocalSocialSdk` unless a test sets another (null: a fresh one again).
std::shared_ptr<ISocialSdk> MakeLocalSocialSdk();
using SocialSdk = engine::StaticInstance<ISocialSdk, &MakeLocalSocialSdk>;

}  // namespace standin::social
