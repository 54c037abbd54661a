#pragma once

#include <memory>
#include <string>

#include "engine/math.h"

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

// The window's static face over the process's one instance (a local stand-in unless one is set).
class DebugLogWindow {
 public:
  static void Log(std::string key, std::string value, std::string category, engine::Color color) {
    Get()->Log(Entry{std::move(key), std::move(value), std::move(category), color});
  }

  static std::shared_ptr<IDebugLogWindow> Get();
  // Null puts a fresh local stand-in back.
  static void Set(std::shared_ptr<IDebugLogWindow> instance);
};

}  // namespace standin::debug_log
