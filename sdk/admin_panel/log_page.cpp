/*
 * Shows logged messages as a list whose entries can be selected for their stack trace and filtered
 * by a search text. Init registers a log listener; an accepted message becomes an instantiated
 * entry and a record keyed by that entry's rect, and selection, search and clipping all work on
 * that map. An entry has two separate switches: the search turns its object on or off, while
 * Update sets its alpha by position.
 */
#include "sdk/admin_panel/log_page.h"

#include <algorithm>
#include <cctype>

#include "engine/resources.h"
#include "engine/world.h"
#include "sdk/admin_panel/panel_widgets.h"

namespace plix::admin_panel {

bool CaseInsensitiveContains(std::string_view text, std::string_view value) {
  // std::tolower is undefined for negative values other than EOF, so a char above 127 must pass
  // through unsigned char first.
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  auto found = std::search(text.begin(), text.end(), value.begin(), value.end(),
                           [&](char a, char b) { return lower(a) == lower(b); });
  // The second test matters only when both texts are empty: the search then returns begin, which
  // equals end, yet an empty value counts as found.
  return found != text.end() || value.empty();
}

void LogPageEntryElement::AddListener(std::function<void()> action) {
  if (_button) _button->onClick().AddListener(std::move(action));
}

void LogPageEntryElement::SetContent(const std::string& text) {
  if (_text) _text->text = text;
}

const std::string& LogPageEntryElement::Text() const {
  // Static, so that the returned reference stays valid when there is no text element.
  static const std::string kEmpty;
  return _text ? _text->text : kEmpty;
}

std::string_view LogPageElement::ColorOf(engine::LogType type) {
  switch (type) {
    case engine::LogType::Error: return "red";
    case engine::LogType::Assert: return "cyan";
    case engine::LogType::Warning: return "yellow";
    case engine::LogType::Log: return "green";
    case engine::LogType::Exception: return "red";
  }
  // Reached only by a value outside the enumeration.
  return "white";
}

std::string LogPageElement::EntryText(std::string_view condition, engine::LogType type) {
  std::string text = "<color=";
  text += ColorOf(type);
  text += ">";
  text += engine::LogTypeName(type);
  text += ": </color>\n";
  text += condition;
  text += "\n";
  return text;
}

void LogPageElement::Init() {
  // The window's corners are taken here and not in Update, so clipping uses the position the
  // window had at the last Init.
  if (_visibleContentContainer) _worldCornersOfVisibleContentContainer = _visibleContentContainer->GetWorldCorners();
  if (listener_) return;
  engine::Ref<LogPageElement> self(this);
  listener_ = engine::Log::AddMessageListener(
      [self](std::string_view condition, std::string_view stacktrace, engine::LogType type) {
        // Lines of other threads are not listed, and touch no object.
        if (!engine::World::IsMainThread()) return;
        if (auto* page = self.Get()) page->OnLogMessageReceived(condition, stacktrace, type);
      });
}

void LogPageElement::OnDestroy() {
  if (listener_) engine::Log::RemoveListener(listener_);
  listener_ = 0;
}

void LogPageElement::OnClosed() { engine::Log::Info(gameObject().name() + " Closed"); }

void LogPageElement::OnLogMessageReceived(std::string_view condition, std::string_view stacktrace,
                                          engine::LogType type) {
  if (!engine::World::IsMainThread() || !_contentContainer) return;
  // A line logged while an entry is being made is not listed: it would list itself without end.
  if (adding_) return;
  // Instantiate may itself log, which would come back into this method through the listener.
  adding_ = true;
  auto* object = engine::Resources::Instantiate(_logPageEntryElement, &_contentContainer->gameObject());
  adding_ = false;
  if (!object) return;
  auto* rect = object->GetComponent<engine::ui::RectTransform>();
  if (!rect) rect = object->AddComponent<engine::ui::RectTransform>();
  if (auto* entry = object->GetComponent<LogPageEntryElement>()) {
    engine::Ref<LogPageElement> self(this);
    // The raw rect serves only as a lookup key in OnLogSelected, which does nothing if the key is
    // not in the map.
    entry->AddListener([self, rect] {
      if (auto* page = self.Get()) page->OnLogSelected(rect);
    });
    entry->SetContent(EntryText(condition, type));
  }
  // During a search a new entry starts hidden; the empty filter shows it again.
  object->SetActive(!_isSearching);
  _plixLogs[rect] = PlixLog{std::string(condition), std::string(stacktrace), type};
}

void LogPageElement::Update() {
  if (!_contentContainer) return;
  // The layout runs first because the loop below reads the positions it sets.
  if (auto* layout = _contentContainer->gameObject().GetComponent<CustomVerticalLayoutGroup>()) {
    layout->SetLayoutVertical();
  }
  float bottom = _worldCornersOfVisibleContentContainer[0].y;
  float top = _worldCornersOfVisibleContentContainer[1].y;
  for (auto& [rect, log] : _plixLogs) {
    auto& object = rect->gameObject();
    auto* group = object.GetComponent<engine::ui::CanvasGroup>();
    if (!group) group = object.AddComponent<engine::ui::CanvasGroup>();
    float y = object.transform().position().y;
    // Alpha is used because the active flag already carries the search result. With a bottom of
    // 100 and a top of 500, an entry at 500 is drawn and one at 501 is not; only its position
    // counts, not its height.
    group->alpha = (y < bottom || y > top) ? 0.0f : 1.0f;
  }
}

void LogPageElement::OnLogSelected(engine::ui::RectTransform* entry) {
  auto it = _plixLogs.find(entry);
  if (it == _plixLogs.end() || !_stackTraceText) return;
  _stackTraceText->text = it->second.StackTrace;
}

void LogPageElement::OnSearchFilterEditEnd(const std::string& filter) {
  if (filter.empty()) {
    _isSearching = false;
    for (auto& [rect, log] : _plixLogs) rect->gameObject().SetActive(true);
    return;
  }
  _isSearching = true;
  for (auto& [rect, log] : _plixLogs) {
    // The filter is matched against the raw message, so the type name and colour tags added by
    // EntryText are never hit.
    if (!CaseInsensitiveContains(log.Condition, filter)) rect->gameObject().SetActive(false);
  }
}

}  // namespace plix::admin_panel
