#include "engine/ui/query.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "engine/world.h"

namespace engine::ui {
namespace {

bool TakesPointer(const GameObject& object) {
  for (auto& c : object.components()) {
    if (!c->enabled()) continue;
    if (dynamic_cast<IPointerClickHandler*>(c.get()) || dynamic_cast<IPointerDownHandler*>(c.get()) ||
        dynamic_cast<IPointerUpHandler*>(c.get()) || dynamic_cast<IDragHandler*>(c.get()) ||
        dynamic_cast<InputField*>(c.get())) {
      return true;
    }
  }
  return false;
}

struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

GroupState GroupsAbove(const GameObject& object) {
  GroupState state;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    auto* group = t->gameObject().GetComponent<CanvasGroup>();
    if (!group || !group->enabled()) continue;
    state.alpha *= group->alpha;
    state.interactable = state.interactable && group->interactable;
    state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    if (group->ignoreParentGroups) break;
  }
  return state;
}

void Walk(const GameObject& object, std::vector<GameObject*>& out) {
  out.push_back(const_cast<GameObject*>(&object));
  auto& t = object.transform();
  for (std::size_t i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i)->gameObject(), out);
}

// Objects of every root canvas in hierarchy order, topmost canvas first (or, with `topFirst` off, the
// canvas drawn first first).
std::vector<GameObject*> UiObjects(World& world, bool topFirst = true) {
  std::vector<GameObject*> roots;
  for (auto* object : world.AllObjects(false)) {
    if (object->transform().parent() == nullptr && object->GetComponentInChildren<Canvas>()) roots.push_back(object);
  }
  std::vector<GameObject*> all;
  for (auto* root : roots) Walk(*root, all);
  std::stable_sort(all.begin(), all.end(), [topFirst](GameObject* a, GameObject* b) {
    return topFirst ? SortingOrderOf(*a) > SortingOrderOf(*b) : SortingOrderOf(*a) < SortingOrderOf(*b);
  });
  return all;
}

// The object that holds the canvas drawn over the screen for the element: its topmost canvas.
const GameObject* RootCanvasObject(const GameObject& object) {
  const GameObject* root = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (t->gameObject().GetComponent<Canvas>()) root = &t->gameObject();
  }
  return root;
}

// Whether the element's rectangle, and each one above it up to its canvas, fills its parent.
bool FillsItsCanvas(const GameObject& object, const GameObject& canvas) {
  constexpr float kSlack = 0.5f;
  for (const Transform* t = &object.transform(); t && &t->gameObject() != &canvas; t = t->parent()) {
    auto* rect = t->gameObject().GetComponent<RectTransform>();
    if (!rect || rect->anchorMin.x > 0 || rect->anchorMin.y > 0 || rect->anchorMax.x < 1 || rect->anchorMax.y < 1) {
      return false;
    }
    if (rect->sizeDelta.x < 0 || rect->sizeDelta.y < 0) return false;
    if (std::abs(rect->anchoredPosition.x) > rect->sizeDelta.x / 2 + kSlack ||
        std::abs(rect->anchoredPosition.y) > rect->sizeDelta.y / 2 + kSlack) {
      return false;
    }
  }
  return true;
}

bool IsDescendantOf(const GameObject& object, const GameObject& ancestor) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (&t->gameObject() == &ancestor) return true;
  }
  return false;
}

// The shown blocking layers of the screen, each with where it is drawn, worked out once for a query
// over many elements.
class Layers {
 public:
  explicit Layers(World& world) {
    auto drawn = UiObjects(world, false);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      drawIndex_[drawn[i]] = i;
      if (IsBlockingLayer(*drawn[i])) blockers_.push_back(drawn[i]);
    }
  }

  // Whether a blocking layer is drawn over the element, other than one that holds it.
  bool Covers(const GameObject& object) const {
    if (blockers_.empty()) return false;
    int order = SortingOrderOf(object);
    for (auto* blocker : blockers_) {
      if (IsDescendantOf(object, *blocker)) continue;
      int blockerOrder = SortingOrderOf(*blocker);
      if (blockerOrder > order) return true;
      // A full-screen graphic also covers what its own canvas drew before it.
      if (blockerOrder == order && !blocker->GetComponent<BlockingCanvas>() &&
          RootCanvasObject(*blocker) == RootCanvasObject(object) && DrawIndex(*blocker) > DrawIndex(object)) {
        return true;
      }
    }
    return false;
  }

 private:
  std::size_t DrawIndex(const GameObject& object) const {
    auto it = drawIndex_.find(&object);
    return it == drawIndex_.end() ? 0 : it->second;
  }
  std::unordered_map<const GameObject*, std::size_t> drawIndex_;
  std::vector<const GameObject*> blockers_;
};

bool Interactable(const GameObject& object, const Layers& layers) {
  if (!IsVisible(object)) return false;
  auto groups = GroupsAbove(object);
  if (!groups.interactable || !groups.blocksRaycasts) return false;
  if (layers.Covers(object)) return false;
  if (auto* selectable = object.GetComponent<Selectable>()) {
    if (!selectable->interactable() || !selectable->enabled()) return false;
  }
  return true;
}

Control::Kind KindOf(const GameObject& object) {
  if (object.GetComponent<Toggle>()) return Control::Kind::Toggle;
  if (object.GetComponent<InputField>()) return Control::Kind::InputField;
  if (object.GetComponent<Button>()) return Control::Kind::Button;
  return Control::Kind::Pointer;
}

// The nearest object at or above `object` that takes the pointer, or null.
const GameObject* ControlAbove(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (TakesPointer(t->gameObject())) return &t->gameObject();
  }
  return nullptr;
}

// The text that shows the element's caption (as `CaptionOf` reads it), or null.
const Text* ShownCaption(const GameObject& object) {
  if (auto* text = object.GetComponent<Text>(); text && text->enabled()) return text;
  for (auto* text : object.GetComponentsInChildren<Text>()) {
    if (text->enabled() && IsVisible(text->gameObject())) return text;
  }
  return nullptr;
}

// Whether the front ends list the control: it can be tapped and its caption is not still being typed
// (until then the player could not tell what it does).
bool IsListed(const GameObject& control, const Layers& layers) {
  if (!Interactable(control, layers)) return false;
  auto* caption = ShownCaption(control);
  return !caption || !caption->typing();
}

// A text on a control that is listed among the controls is not listed again as a text.
bool IsCaptionOfControl(const GameObject& object, const Layers& layers) {
  auto* control = ControlAbove(object);
  return control && IsListed(*control, layers);
}

// The row the text sits in: its nearest layout group above it when that lays out a row, else null.
const GameObject* RowOf(const GameObject& text) {
  for (const Transform* t = text.transform().parent(); t; t = t->parent()) {
    auto* group = t->gameObject().GetComponent<LayoutGroup>();
    if (!group || !group->enabled()) continue;
    return dynamic_cast<HorizontalLayoutGroup*>(group) ? &t->gameObject() : nullptr;
  }
  return nullptr;
}

// The scroll view the element is in: the nearest enabled scroll rect above it, or null.
GameObject* ScrollOf(const GameObject& object) {
  for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
    if (auto* scroll = t->gameObject().GetComponent<ScrollRect>(); scroll && scroll->enabled()) return &t->gameObject();
  }
  return nullptr;
}

// The child of the row that holds the element.
const GameObject* MemberOf(const GameObject& object, const GameObject& row) {
  const Transform* t = &object.transform();
  while (t->parent() && &t->parent()->gameObject() != &row) t = t->parent();
  return &t->gameObject();
}

bool ShowsText(const GameObject& object) {
  for (auto* text : object.GetComponentsInChildren<Text>()) {
    if (text->enabled() && IsVisible(text->gameObject()) && !text->PlainText().empty()) return true;
  }
  return false;
}

// A picture's name as a person reads it: the last part of its path, its words apart ("BossMayor" reads
// "Boss Mayor").
std::string PictureName(std::string_view sprite) {
  if (auto slash = sprite.rfind('/'); slash != std::string_view::npos) sprite.remove_prefix(slash + 1);
  std::string name;
  for (std::size_t i = 0; i < sprite.size(); ++i) {
    char c = sprite[i];
    if (c == '_' || c == '-') c = ' ';
    bool wordStart =
        i > 0 && std::isupper(static_cast<unsigned char>(c)) && std::islower(static_cast<unsigned char>(sprite[i - 1]));
    if (wordStart) name += ' ';
    name += c;
  }
  return name;
}

// An icon in a row that shows no text reads as its picture's name.
std::optional<std::string> IconItem(const GameObject& object) {
  auto* image = object.GetComponent<Image>();
  auto* parent = object.transform().parent();
  if (!image || !image->enabled() || image->sprite.empty() || !parent || RowOf(object) != &parent->gameObject()) {
    return std::nullopt;
  }
  if (TakesPointer(object) || ShowsText(object)) return std::nullopt;
  return "(" + PictureName(image->sprite) + ")";
}

// Whether the row member's picture is coloured unlike all the others of its row, which share one
// colour: the mark of the current one among several.
bool IsMarkedInRow(const GameObject& member, const GameObject& row) {
  auto* image = member.GetComponent<Image>();
  if (!image || !image->enabled()) return false;
  std::vector<Color> others;
  auto& t = row.transform();
  for (std::size_t i = 0; i < t.childCount(); ++i) {
    auto& sibling = t.GetChild(i)->gameObject();
    if (&sibling == &member || !IsVisible(sibling)) continue;
    auto* picture = sibling.GetComponent<Image>();
    if (!picture || !picture->enabled()) return false;
    others.push_back(picture->color);
  }
  if (others.size() < 2) return false;
  for (const auto& colour : others) {
    if (!(colour == others.front())) return false;
  }
  return !(image->color == others.front());
}

// The visible texts on the control, other than its caption, that belong to no control below it; the
// texts of a row read as one, side by side.
std::vector<std::string> DetailsOf(const GameObject& control, const std::string& caption) {
  std::vector<std::string> details;
  bool captionSeen = false;
  const GameObject* lastRow = nullptr;
  for (auto* text : control.GetComponentsInChildren<Text>()) {
    if (!text->enabled() || !IsVisible(text->gameObject()) || ControlAbove(text->gameObject()) != &control) continue;
    auto plain = text->PlainText();
    if (plain.empty()) continue;
    if (!captionSeen && plain == caption) {
      captionSeen = true;
      continue;
    }
    auto* row = RowOf(text->gameObject());
    if (row && row == lastRow) {
      details.back() += " " + plain;
    } else {
      details.push_back(std::move(plain));
    }
    lastRow = row;
  }
  return details;
}

// Calls `call` on every active and enabled handler of type H among the components.
template <class H, class F>
void Send(const std::vector<std::shared_ptr<Component>>& components, F call) {
  for (auto& c : components) {
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) call(*h);
  }
}

}  // namespace

Canvas* CanvasOf(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (auto* canvas = t->gameObject().GetComponent<Canvas>()) return canvas;
  }
  return nullptr;
}

int SortingOrderOf(const GameObject& object) {
  Canvas* root = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (auto* canvas = t->gameObject().GetComponent<Canvas>()) {
      if (canvas->overrideSorting) return canvas->sortingOrder;
      root = canvas;
    }
  }
  return root ? root->sortingOrder : 0;
}

bool IsScaledToZero(const GameObject& object) {
  constexpr float kNone = 1e-6f;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (std::abs(t->localScale.x) < kNone || std::abs(t->localScale.y) < kNone) return true;
  }
  return false;
}

bool IsVisible(const GameObject& object) {
  if (!object.activeInHierarchy() || object.IsDestroying() || IsScaledToZero(object)) return false;
  auto* canvas = CanvasOf(object);
  if (!canvas || !canvas->enabled()) return false;
  return GroupsAbove(object).alpha > 0;
}

bool IsBlockingLayer(const GameObject& object) {
  if (!IsVisible(object)) return false;
  if (auto* blocker = object.GetComponent<BlockingCanvas>(); blocker && blocker->enabled()) return true;
  auto* graphic = object.GetComponent<Graphic>();
  if (!graphic || !graphic->enabled() || !graphic->raycastTarget || !GroupsAbove(object).blocksRaycasts) return false;
  auto* canvas = CanvasOf(object);
  if (canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay) return false;
  auto* root = RootCanvasObject(object);
  return root != &object && FillsItsCanvas(object, *root);
}

bool IsInteractable(const GameObject& object) { return Interactable(object, Layers(object.world())); }

std::string CaptionOf(const GameObject& object) {
  auto* text = ShownCaption(object);
  return text ? text->PlainText() : std::string();
}

std::vector<GameObject*> RaycastAll(World& world, Vector2 screenPosition) {
  std::vector<GameObject*> hits;
  for (auto* object : UiObjects(world)) {
    if (!object->activeInHierarchy() || object->IsDestroying() || IsScaledToZero(*object)) continue;
    auto* graphic = object->GetComponent<Graphic>();
    auto* rect = object->GetComponent<RectTransform>();
    if (!graphic || !graphic->enabled() || !graphic->raycastTarget || !rect) continue;
    auto* canvas = CanvasOf(*object);
    if (!canvas || !canvas->enabled() || canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay) continue;
    if (!GroupsAbove(*object).blocksRaycasts) continue;
    if (rect->ContainsScreenPoint(screenPosition)) hits.push_back(object);
  }
  return hits;
}

ScreenView Snapshot(World& world) {
  ScreenView view;
  // Walked drawn first to last, so that the lines read in that order.
  std::vector<Control> controls;
  std::vector<int> orders;                                 // each line's sorting order
  std::vector<std::string> texts;                          // every text, each on its own
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // each line's texts in `texts`
  const GameObject* lastRow = nullptr;                     // the row of the last line, when it is a text in a row
  Layers layers(world);
  for (auto* object : UiObjects(world, false)) {
    if (!IsVisible(*object)) continue;
    std::optional<std::string> item;
    bool typing = false;
    if (auto* text = object->GetComponent<Text>(); text && text->enabled() && !IsCaptionOfControl(*object, layers)) {
      item = text->PlainText();
      typing = text->typing();
    } else {
      item = IconItem(*object);
    }
    if (item) {
      auto plain = std::move(*item);
      auto* row = RowOf(*object);
      if (!plain.empty() && row && IsMarkedInRow(*MemberOf(*object, *row), *row)) plain = "[" + plain + "]";
      if (!plain.empty()) {
        // The texts of a row read on one line.
        if (row && row == lastRow) {
          view.lines.back().text += " " + plain;
          view.lines.back().typing = view.lines.back().typing || typing;
        } else {
          view.lines.push_back({plain, -1, layers.Covers(*object), typing, object, ScrollOf(*object)});
          orders.push_back(SortingOrderOf(*object));
          spans.push_back({texts.size(), texts.size()});
        }
        lastRow = row;
        texts.push_back(std::move(plain));
        ++spans.back().second;
      }
    }
    if (TakesPointer(*object) && IsListed(*object, layers)) {
      auto caption = CaptionOf(*object);
      auto details = DetailsOf(*object, caption);
      view.lines.push_back({{}, static_cast<int>(controls.size()), false, false, object, ScrollOf(*object)});
      orders.push_back(SortingOrderOf(*object));
      spans.push_back({texts.size(), texts.size()});
      lastRow = nullptr;
      controls.push_back(Control{object, KindOf(*object), std::move(caption), orders.back(), std::move(details)});
    }
  }
  // The lists go topmost canvas first, each canvas in element order.
  std::vector<std::size_t> topFirst(view.lines.size());
  for (std::size_t i = 0; i < topFirst.size(); ++i) topFirst[i] = i;
  std::stable_sort(topFirst.begin(), topFirst.end(),
                   [&](std::size_t a, std::size_t b) { return orders[a] > orders[b]; });
  for (auto i : topFirst) {
    auto& line = view.lines[i];
    if (line.control < 0) {
      for (auto t = spans[i].first; t < spans[i].second; ++t) view.texts.push_back(std::move(texts[t]));
    } else {
      view.controls.push_back(std::move(controls[static_cast<std::size_t>(line.control)]));
      line.control = static_cast<int>(view.controls.size()) - 1;
    }
  }
  return view;
}

GameObject* FindTappable(World& world, std::string_view nameOrText) {
  Layers layers(world);
  for (auto* object : UiObjects(world)) {
    if (!TakesPointer(*object) || !Interactable(*object, layers)) continue;
    if (object->name() == nameOrText || CaptionOf(*object) == nameOrText) return object;
  }
  return nullptr;
}

bool Tap(GameObject& object) {
  if (!TakesPointer(object) || !IsInteractable(object)) return false;
  PointerEventData data;
  auto components = object.components();
  Send<IPointerDownHandler>(components, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
  Send<IPointerUpHandler>(components, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  Send<IPointerClickHandler>(components, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  return true;
}

bool TapByNameOrText(World& world, std::string_view nameOrText) {
  auto* object = FindTappable(world, nameOrText);
  return object && Tap(*object);
}

namespace {

// Runs `act` on the object in the world's next input phase, if it still lives then.
void QueueOn(World& world, GameObject& object, std::function<bool(GameObject&)> act, std::function<void(bool)> done) {
  Ref<GameObject> target(&object);
  world.QueueInput([target, act = std::move(act), done = std::move(done)] {
    bool made = target && !target->IsDestroying() && act(*target.Get());
    if (done) done(made);
  });
}

}  // namespace

void QueueTap(World& world, GameObject& object, std::function<void(bool)> done) {
  QueueOn(
      world, object, [](GameObject& o) { return Tap(o); }, std::move(done));
}

bool Drag(GameObject& object, Vector2 from, Vector2 to, int steps) {
  if (!IsInteractable(object)) return false;
  steps = std::max(1, steps);
  auto components = object.components();
  PointerEventData data;
  data.position = from;
  data.pressPosition = from;
  Send<IPointerDownHandler>(components, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
  Send<IBeginDragHandler>(components, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
  for (int i = 1; i <= steps; ++i) {
    Vector2 next{Lerp(from.x, to.x, static_cast<float>(i) / steps), Lerp(from.y, to.y, static_cast<float>(i) / steps)};
    data.delta = next - data.position;
    data.position = next;
    Send<IDragHandler>(components, [&](IDragHandler& h) { h.OnDrag(data); });
  }
  Send<IEndDragHandler>(components, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
  Send<IPointerUpHandler>(components, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  return true;
}

bool SubmitText(GameObject& object, std::string text) {
  auto* field = object.GetComponent<InputField>();
  if (!field || !IsInteractable(object)) return false;
  field->Submit(std::move(text));
  return true;
}

void QueueSubmitText(World& world, GameObject& object, std::string text, std::function<void(bool)> done) {
  QueueOn(
      world, object, [text = std::move(text)](GameObject& o) { return SubmitText(o, text); }, std::move(done));
}

}  // namespace engine::ui
