#pragma once

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/process_instance.h"

// The on-screen debug log window as the game calls it: entries of a key, a value and a category, in a colour.
namespace standin::debug_log {

struct Entry {
  std::string key;
  std::string value;
  std::string category;
  engine::Color color;
  friend bool operator==(const Entry&, const Entry&) = default;
};

class IDebugLogWindow {
 public:
  virtual ~IDebugLogWindow() = default;
  virtual void Log(const Entry& entry) = 0;
};

// The one instance the game calls: a fresh `LocalDebugLogWindow` unless a test sets another; null puts back
// a fresh one.
std::shared_ptr<IDebugLogWindow> MakeLocalDebugLogWindow();

// The window's static face.
class DebugLogWindow : public engine::StaticInstance<IDebugLogWindow, &MakeLocalDebugLogWindow> {
 public:
  static void Log(std::string key, std::string value, std::string category, engine::Color color) {
    Get()->Log(Entry{std::move(key), std::move(value), std::move(category), color});
  }
};

}  // namespace standin::debug_log
