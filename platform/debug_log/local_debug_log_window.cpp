/*
 * Appends entries to an in-memory list under one mutex; Entries hands back a copy, so a reader is
 * unaffected by a later Log or Clear.
 */
#include "platform/debug_log/local_debug_log_window.h"

namespace standin::debug_log {

std::shared_ptr<IDebugLogWindow> MakeLocalDebugLogWindow() { return std::make_shared<LocalDebugLogWindow>(); }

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
