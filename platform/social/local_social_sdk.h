/*
 * Declares a social SDK that logs calls and lets tests steer when and how Init answers. The object
 * must be owned by a shared_ptr, since Init's answer reaches it through weak_from_this and is
 * dropped otherwise.
 */
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/social/social_sdk.h"
#include "platform/stand_in.h"

namespace standin::social {

// Completes the initialisation in a later frame; failing, it completes without becoming initialised.
class LocalSocialSdk : public ISocialSdk, public std::enable_shared_from_this<LocalSocialSdk> {
 public:
  bool IsInitialized() const override;
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;
  void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                   const std::optional<std::map<std::string, std::string>>& parameters) override;

  AnswerControl& answers() { return answers_; }
  const SentLog& sent() const { return sent_; }

 private:
  // Guards initialized_ alone; answers_ and sent_ do their own locking.
  mutable std::mutex mutex_;
  AnswerControl answers_;
  SentLog sent_{"social_sdk.jsonl"};
  bool initialized_ = false;
};

}  // namespace standin::social
