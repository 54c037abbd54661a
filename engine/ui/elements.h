#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/enum_names.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render_texture.h"
#include "engine/texture.h"
#include "engine/ui/control_event.h"
#include "engine/ui/pointer.h"

// The UI tree: plain state that front ends draw and tests inspect and tap. Each element is a
// component on an object; an element is shown when its object is active under an enabled Canvas and
// no canvas group on the way up has faded it out.
namespace engine::ui {

// Told when the rect transform of its object changes size.
class IRectTransformDimensionsListener {
 public:
  virtual ~IRectTransformDimensionsListener() = default;
  virtual void OnRectTransformDimensionsChange() = 0;
};

class RectTransform : public Component {
 public:
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};

  // Width and height of the rectangle (the anchors sit together, so it is the size delta).
  Vector2 size() const { return sizeDelta; }
  // Resizes and tells the object's dimension listeners when the size changed.
  void SetSizeDelta(Vector2 size);
  // The lower-left and upper-right corners relative to the anchors. Setting one moves that corner only:
  // the size and the anchored position change, the other corner stays.
  Vector2 offsetMin() const;
  void offsetMin(Vector2 value);
  Vector2 offsetMax() const;
  void offsetMax(Vector2 value);
  // The rectangle's corners in world space (bottom-left, top-left, top-right, bottom-right): the size
  // around the object's position at the pivot, scaled as the object is.
  std::array<Vector3, 4> GetWorldCorners() const;
  // Whether a point, in screen pixels, lies in the rectangle (its edges included). The world units of a
  // canvas over the screen are its pixels.
  bool ContainsScreenPoint(Vector2 screenPoint) const;
};

class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
  int sortingOrder = 0;
  bool overrideSorting = false;
  // Screen pixels per canvas unit.
  float scaleFactor = 1;
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
};

// Makes its canvas take every tap while it is shown: nothing on a canvas drawn beneath it (a lower
// sorting order) can be tapped. A full-screen overlay puts one on its canvas.
class BlockingCanvas : public Component {};

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0.5f;
  float referencePixelsPerUnit = 100;
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// One corner of a graphic's mesh.
struct UIVertex {
  Vector3 position;
  Color color;
  Vector2 uv0;
  friend bool operator==(const UIVertex&, const UIVertex&) = default;
};

// The mesh a graphic builds: vertices and the triangles over them.
class VertexHelper {
 public:
  void Clear();
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  void AddVert(const UIVertex& vertex) { vertices_.push_back(vertex); }
  void AddTriangle(int a, int b, int c);
  // Four corners in order, as two triangles (0, 1, 2) and (2, 3, 0).
  void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
};

// Something a canvas draws. Its mesh is built again, at the end of a frame, once its vertices are
// marked dirty; nothing is drawn, the mesh is state that front ends and tests read.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  // The texture it draws with; none unless the graphic has one.
  virtual std::string mainTexture() const { return {}; }
  void SetVerticesDirty() { verticesDirty_ = true; }
  void SetMaterialDirty() { materialDirty_ = true; }
  bool verticesDirty() const { return verticesDirty_; }
  bool materialDirty() const { return materialDirty_; }
  // Builds the mesh when it is dirty and clears both marks.
  void Rebuild();
  const VertexHelper& mesh() const { return mesh_; }

 protected:
  // Fills the mesh; by default a graphic has none.
  virtual void OnPopulateMesh(VertexHelper& vh) { vh.Clear(); }
  void LateUpdate() override { Rebuild(); }

 private:
  VertexHelper mesh_;
  bool verticesDirty_ = false;
  bool materialDirty_ = false;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  std::string sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  bool preserveAspect = false;
};

class RawImage : public Graphic {
 public:
  // The texture's name (none when empty) and its size in pixels.
  std::string texture;
  Vector2Int textureSize;
  // A texture a camera draws into, shown instead of the named one while set.
  std::shared_ptr<RenderTexture> renderTexture;
  // The pixels of a texture made at run time (a downloaded, decoded picture); none for a named asset.
  std::shared_ptr<const Texture> pixels;

  // Shows `decoded`: its name, size and pixels; none shows nothing.
  void SetTexture(std::shared_ptr<const Texture> decoded);
};

// Where a text sits in its rectangle, or a layout group puts its children.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Graphic {
 public:
  std::string text;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  int fontSize = 36;
  bool richText = true;
  // The text as a person reads it: rich-text tags such as <b> or <color=#fff> removed.
  std::string PlainText() const;
  // Whether something is typing the text out a character at a time (each typer begins and ends once),
  // so that front ends can tell a line still coming from one that is done.
  bool typing() const { return typers_ > 0; }
  void BeginTyping() { ++typers_; }
  void EndTyping() { typers_ -= typers_ > 0 ? 1 : 0; }

 private:
  int typers_ = 0;
};

class Selectable : public Component {
 public:
  bool interactable() const { return interactable_; }
  void interactable(bool value) { interactable_ = value; }

 private:
  bool interactable_ = true;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  ControlEvent<>& onClick() { return onClick_; }
  void OnPointerClick(const PointerEventData& data) override;

 private:
  ControlEvent<> onClick_;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Toggle() = default;
  // Leaves its group also when it is destroyed without having woken (an object that never became
  // active gets no OnDestroy), so the group never holds a toggle that is gone.
  ~Toggle() override;

  bool isOn() const { return isOn_; }
  // Sets the value and tells the listeners when it changed.
  void isOn(bool value);
  void SetIsOnWithoutNotify(bool value);
  ToggleGroup* group() const { return group_; }
  void group(ToggleGroup* value);
  ControlEvent<bool>& onValueChanged() { return onValueChanged_; }
  void OnPointerClick(const PointerEventData& data) override;

 protected:
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool value, bool notify);
  bool isOn_ = false;
  ToggleGroup* group_ = nullptr;
  ControlEvent<bool> onValueChanged_;
};

// At most one toggle of the group is on; with `allowSwitchOff` off, the one that is on stays on when
// tapped again.
class ToggleGroup : public Component {
 public:
  ToggleGroup() = default;
  // Its toggles that outlive it forget it.
  ~ToggleGroup() override;

  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);
  void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
  void RegisterToggle(Toggle& toggle);
  void UnregisterToggle(Toggle& toggle);
  const std::vector<Toggle*>& toggles() const { return toggles_; }

 private:
  std::vector<Toggle*> toggles_;
};

class InputField : public Selectable {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber, EmailAddress, Password };
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;
  std::string placeholder;
  const std::string& text() const { return text_; }
  // Sets the text (cut to the character limit) and tells the value listeners.
  void text(std::string value);
  void SetTextWithoutNotify(std::string value);
  // What a person does: types the whole text and leaves the field.
  void Submit(std::string value);
  ControlEvent<std::string>& onValueChanged() { return onValueChanged_; }
  ControlEvent<std::string>& onEndEdit() { return onEndEdit_; }

 private:
  std::string Limit(std::string value) const;
  std::string text_;
  ControlEvent<std::string> onValueChanged_;
  ControlEvent<std::string> onEndEdit_;
};

class LayoutGroup : public Component {
 public:
  struct Padding {
    int left = 0, right = 0, top = 0, bottom = 0;
  };
  Padding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {};
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
};

class ScrollRect : public Component {
 public:
  RectTransform* content = nullptr;
  bool horizontal = true;
  bool vertical = true;
  Vector2 normalizedPosition() const { return normalizedPosition_; }
  void normalizedPosition(Vector2 value);
  float horizontalNormalizedPosition() const { return normalizedPosition_.x; }
  void horizontalNormalizedPosition(float value) { normalizedPosition({value, normalizedPosition_.y}); }
  float verticalNormalizedPosition() const { return normalizedPosition_.y; }
  void verticalNormalizedPosition(float value) { normalizedPosition({normalizedPosition_.x, value}); }
  ControlEvent<Vector2>& onValueChanged() { return onValueChanged_; }

 private:
  Vector2 normalizedPosition_{0, 1};
  ControlEvent<Vector2> onValueChanged_;
};

}  // namespace engine::ui

template <>
struct engine::EnumNames<engine::ui::TextAnchor> {
  static constexpr std::array<std::string_view, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                         "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                         "LowerLeft",  "LowerCenter",  "LowerRight"};
};
