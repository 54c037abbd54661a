/*
 * Hands out scripted misbehaviour under one mutex: queued faults are used up as calls take them,
 * while standing late answers and the session limit stay in force until changed or cleared.
 */
#include "services/faults.h"

namespace services {

void FaultScript::Add(const Fault& fault, int times) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < times; ++i) faults_.push_back(fault);
}

std::optional<Fault> FaultScript::Take(std::string_view call) {
  std::lock_guard lock(mutex_);
  // Queue order decides, not how exact the match is: a fault with an empty call name queued ahead
  // of a "login" one is taken first, even by "login".
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->call.empty() || it->call == call) {
      Fault fault = std::move(*it);
      faults_.erase(it);
      return fault;
    }
  }
  // Reached when no queued fault matches. The entry is copied and stays, so later calls of that
  // name get it too.
  for (const auto& late : lateCalls_) {
    if (late.call == call) return late;
  }
  return std::nullopt;
}

void FaultScript::LateAnswers(std::string call, std::chrono::milliseconds delay) {
  Fault late;
  late.kind = Fault::Kind::LateAnswer;
  late.call = std::move(call);
  late.delay = delay;
  std::lock_guard lock(mutex_);
  lateCalls_.push_back(std::move(late));
}

void FaultScript::Clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
  lateCalls_.clear();
  sessionCallLimit_ = 0;
}

bool FaultScript::Empty() const {
  std::lock_guard lock(mutex_);
  return faults_.empty();
}

void FaultScript::ExpireSessionsAfter(int calls) {
  std::lock_guard lock(mutex_);
  sessionCallLimit_ = calls;
}

int FaultScript::SessionCallLimit() const {
  std::lock_guard lock(mutex_);
  return sessionCallLimit_;
}

}  // namespace services
