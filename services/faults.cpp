#include "services/faults.h"

namespace services {

void FaultScript::Add(const Fault& fault, int times) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < times; ++i) faults_.push_back(fault);
}

std::optional<Fault> FaultScript::Take(std::string_view call) {
  std::lock_guard lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->call.empty() || it->call == call) {
      Fault fault = std::move(*it);
      faults_.erase(it);
      return fault;
    }
  }
  return std::nullopt;
}

void FaultScript::Clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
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
