/*
 * Gives the UI elements their behaviour: geometry, mesh building, toggles, text entry and
 * scrolling. The notifying setters return early when nothing changed and store the new value
 * before calling out, so a listener reads the new state and setting the same value again ends
 * there. Toggles and groups hold raw pointers to each other, and whichever goes first clears the
 * other's link. Graphics are only marked dirty here; LateUpdate later calls Rebuild.
 */
#include "engine/ui/elements.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace engine::ui {

void RawImage::SetTexture(std::shared_ptr<const Texture> decoded) {
  pixels = std::move(decoded);
  // A null texture clears the name and size too, so they never describe pixels that are gone.
  texture = pixels ? pixels->name : std::string();
  textureSize = pixels ? Vector2Int{pixels->width, pixels->height} : Vector2Int{};
  SetMaterialDirty();
  SetVerticesDirty();
}

std::string Text::PlainText() const {
  if (!richText) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      auto close = text.find('>', i + 1);
      // A '<' opens a tag only if a '>' follows, the first character inside is a letter or '/',
      // and no other '<' comes before that '>'. So "<b>Hi</b>" gives "Hi", "a < b" stays whole,
      // and "<a <b>" loses just "<b>". With no later '<', find returns npos, which is greater than
      // any position.
      bool tag = close != std::string::npos && close > i + 1 &&
                 (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '/') &&
                 text.find('<', i + 1) > close;
      if (tag) {
        i = close;
        continue;
      }
    }
    // A lone carriage return breaks the line, as it does on screen.
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
      out.push_back('\n');
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

void RectTransform::SetSizeDelta(Vector2 size) {
  if (size == sizeDelta) return;
  sizeDelta = size;
  for (auto* listener : gameObject().GetComponents<IRectTransformDimensionsListener>())
    listener->OnRectTransformDimensionsChange();
}

Vector2 RectTransform::offsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

void RectTransform::offsetMin(Vector2 value) {
  auto shift = value - offsetMin();
  // Moving the corner by shift moves the pivot point by the share (1 - pivot), which keeps the
  // upper-right corner in place. With pivot 0.5, position 0 and size 100, setting -30 gives shift
  // 20, position 10 and size 80: the corners are -30 and 50. The position is set first because
  // SetSizeDelta calls the listeners.
  anchoredPosition = anchoredPosition + Vector2{shift.x * (1 - pivot.x), shift.y * (1 - pivot.y)};
  SetSizeDelta(sizeDelta - shift);
}

Vector2 RectTransform::offsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::offsetMax(Vector2 value) {
  auto shift = value - offsetMax();
  anchoredPosition = anchoredPosition + Vector2{shift.x * pivot.x, shift.y * pivot.y};
  SetSizeDelta(sizeDelta + shift);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  auto centre = transform().position();
  auto scale = transform().lossyScale();
  float left = centre.x - sizeDelta.x * pivot.x * scale.x;
  float bottom = centre.y - sizeDelta.y * pivot.y * scale.y;
  float right = left + sizeDelta.x * scale.x;
  float top = bottom + sizeDelta.y * scale.y;
  return {Vector3{left, bottom, centre.z}, Vector3{left, top, centre.z}, Vector3{right, top, centre.z},
          Vector3{right, bottom, centre.z}};
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
  auto corners = GetWorldCorners();
  // A negative scale swaps the corners, so they are put in order before the test.
  auto [left, right] = std::minmax(corners[0].x, corners[2].x);
  auto [bottom, top] = std::minmax(corners[0].y, corners[2].y);
  return screenPoint.x >= left && screenPoint.x <= right && screenPoint.y >= bottom && screenPoint.y <= top;
}

void VertexHelper::Clear() {
  vertices_.clear();
  indices_.clear();
}

void VertexHelper::AddTriangle(int a, int b, int c) {
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
  // Taken before the vertices are added, since indices count over the whole mesh: after 4 vertices
  // the triangles are (4, 5, 6) and (6, 7, 4).
  int start = currentVertCount();
  for (const auto& vertex : quad) AddVert(vertex);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void Graphic::Rebuild() {
  if (!verticesDirty_ && !materialDirty_) return;
  // A dirty material alone clears its mark without building the mesh again.
  if (verticesDirty_) OnPopulateMesh(mesh_);
  verticesDirty_ = false;
  materialDirty_ = false;
}

void Button::OnPointerClick(const PointerEventData&) {
  if (interactable() && isActiveAndEnabled()) onClick_.Invoke();
}

void Toggle::Set(bool value, bool notify) {
  if (isOn_ == value) return;
  isOn_ = value;
  // The others are turned off before this toggle's own listeners run, so those already see the
  // group settled. Turning one off passes value false and skips this line, so the calls do not
  // recurse.
  if (group_ && value && isActiveAndEnabled()) group_->NotifyToggleOn(*this, notify);
  if (notify) onValueChanged_.Invoke(value);
}

void Toggle::isOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::group(ToggleGroup* value) {
  if (group_ == value) return;
  if (group_) group_->UnregisterToggle(*this);
  group_ = value;
  if (group_) {
    group_->RegisterToggle(*this);
    if (isOn_) group_->NotifyToggleOn(*this, true);
  }
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!interactable() || !isActiveAndEnabled()) return;
  // Only a tap is refused here; isOn(false) from code still turns the last toggle off.
  if (isOn_ && group_ && !group_->allowSwitchOff) return;
  isOn(!isOn_);
}

Toggle::~Toggle() {
  if (group_) group_->UnregisterToggle(*this);
}

ToggleGroup::~ToggleGroup() {
  // Without this, a toggle that outlives the group would unregister from a destroyed object.
  for (auto* toggle : toggles_) toggle->group_ = nullptr;
}

void Toggle::OnDestroy() {
  if (group_) group_->UnregisterToggle(*this);
  // Cleared so that the destructor, which runs later, does not go to the group again.
  group_ = nullptr;
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (auto* t : toggles_) {
    if (t->isOn()) on.push_back(t);
  }
  return on;
}

namespace {

// Walks a copy, since a callback may add or remove toggles of the group.
void TurnOff(std::vector<Toggle*> toggles, const Toggle* except, bool sendCallback) {
  for (auto* t : toggles) {
    if (t == except) continue;
    if (sendCallback) {
      t->isOn(false);
    } else {
      t->SetIsOnWithoutNotify(false);
    }
  }
}

}  // namespace

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool previous = allowSwitchOff;
  // Listeners called during the loop see switching off as allowed; the former setting returns
  // afterwards.
  allowSwitchOff = true;
  TurnOff(toggles_, nullptr, sendCallback);
  allowSwitchOff = previous;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) { TurnOff(toggles_, &toggle, sendCallback); }

void ToggleGroup::RegisterToggle(Toggle& toggle) {
  if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) toggles_.push_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) { std::erase(toggles_, &toggle); }

std::string InputField::Limit(std::string value) const {
  // A limit of zero or less means no limit; with 3, "abcd" becomes "abc".
  if (characterLimit > 0 && value.size() > static_cast<std::size_t>(characterLimit)) value.resize(characterLimit);
  return value;
}

void InputField::text(std::string value) {
  // Cut before comparing: at limit 3, setting "abcd" over "abc" is no change and calls no
  // listener.
  value = Limit(std::move(value));
  if (value == text_) return;
  text_ = std::move(value);
  onValueChanged_.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string value) { text_ = Limit(std::move(value)); }

void InputField::Submit(std::string value) {
  if (!interactable() || !isActiveAndEnabled()) return;
  text(std::move(value));
  // Runs even if the text stayed the same, after the value listeners, and passes the text as cut.
  onEndEdit_.Invoke(text_);
}

void ScrollRect::normalizedPosition(Vector2 value) {
  // Clamped before comparing, so scrolling past an end already reached tells nobody.
  value = {Clamp01(value.x), Clamp01(value.y)};
  if (value == normalizedPosition_) return;
  normalizedPosition_ = value;
  onValueChanged_.Invoke(value);
}

}  // namespace engine::ui
