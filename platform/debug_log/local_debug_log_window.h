#pragma once

#include <mutex>
#include <vector>

#include "platform/debug_log/debug_log_window.h"

namespace standin::debug_log {

// Keeps every entry, in order; nothing is drawn.
class LocalDebugLogWindow : public IDebugLogWindow {
 public:
  void Log(const Entry& entry) override;

  // Test controls.
  std::vector<Entry> Entries() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace standin::debug_log
