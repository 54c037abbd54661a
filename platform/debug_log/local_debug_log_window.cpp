#include "platform/debug_log/local_debug_log_window.h"

#include "platform/stand_in.h"

namespace standin::debug_log {

using Instance = platform::Facade<IDebugLogWindow, LocalDebugLogWindow>;

std::shared_ptr<IDebugLogWindow> DebugLogWindow::Get() { return Instance::Get(); }
void DebugLogWindow::Set(std::shared_ptr<IDebugLogWindow> instance) { Instance::Set(std::move(instance)); }

void LocalDebugLogWindow::Log(const Entry& entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(entry);
}

std::vector<Entry> LocalDebugLogWindow::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void LocalDebugLogWindow::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace standin::debug_log
