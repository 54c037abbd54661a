#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/admin_panel/tab_page.h"

namespace plix::admin_panel {

// Whether `value` occurs in `text`, letters compared without case. Plain text: nothing in `value` is a
// pattern.
bool CaseInsensitiveContains(std::string_view text, std::string_view value);

// One entry of the log list: its text and the button that selects it.
class LogPageEntryElement : public engine::Component {
 public:
  void AddListener(std::function<void()> action);
  void SetContent(const std::string& text);
  const std::string& Text() const;

  // Designer data.
  engine::ui::Text* _text = nullptr;
  engine::ui::Button* _button = nullptr;
};

// Every message logged on the main thread, newest last, with the selected one's stack trace and a
// search over the messages. Entries outside the visible window are not drawn.
class LogPageElement : public engine::Component, public ITabPage {
 public:
  struct PlixLog {
    std::string Condition;
    std::string StackTrace;
    engine::LogType LogType = engine::LogType::Log;
  };

  void Init() override;
  void OnClosed() override;

  void OnLogMessageReceived(std::string_view condition, std::string_view stacktrace, engine::LogType type);
  void OnLogSelected(engine::ui::RectTransform* entry);
  // Bound to the end of editing of the search field.
  void OnSearchFilterEditEnd(const std::string& filter);

  // The entry's text for a message of this kind.
  static std::string EntryText(std::string_view condition, engine::LogType type);
  static std::string_view ColorOf(engine::LogType type);

  const std::map<engine::ui::RectTransform*, PlixLog>& Logs() const { return _plixLogs; }
  bool IsSearching() const { return _isSearching; }

  // Designer data.
  std::string _logPageEntryElement;
  engine::ui::Text* _stackTraceText = nullptr;
  engine::ui::RectTransform* _contentContainer = nullptr;
  engine::ui::RectTransform* _visibleContentContainer = nullptr;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  std::array<engine::Vector3, 4> _worldCornersOfVisibleContentContainer{};
  bool _isSearching = false;
  std::map<engine::ui::RectTransform*, PlixLog> _plixLogs;
  std::uint64_t listener_ = 0;
  bool adding_ = false;
};

}  // namespace plix::admin_panel
