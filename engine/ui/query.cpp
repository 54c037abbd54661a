#include "engine/ui/query.h"

#include <algorithm>
#include <cmath>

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

// Whether a shown blocking canvas is drawn above the object's canvas.
bool BlockedFromAbove(const GameObject& object) {
  auto blockers = object.world().FindObjectsOfType<BlockingCanvas>();
  if (blockers.empty()) return false;
  int order = SortingOrderOf(object);
  for (auto* blocker : blockers) {
    if (blocker->isActiveAndEnabled() && SortingOrderOf(blocker->gameObject()) > order &&
        IsVisible(blocker->gameObject())) {
      return true;
    }
  }
  return false;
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

// A text on a control that is listed among the controls is not listed again as a text.
bool IsCaptionOfControl(const GameObject& object) {
  auto* control = ControlAbove(object);
  return control && IsInteractable(*control);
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

// The visible texts on the control, other than its caption, that belong to no control below it.
std::vector<std::string> DetailsOf(const GameObject& control, const std::string& caption) {
  std::vector<std::string> details;
  bool captionSeen = false;
  for (auto* text : control.GetComponentsInChildren<Text>()) {
    if (!text->enabled() || !IsVisible(text->gameObject()) || ControlAbove(text->gameObject()) != &control) continue;
    auto plain = text->PlainText();
    if (plain.empty()) continue;
    if (!captionSeen && plain == caption) {
      captionSeen = true;
      continue;
    }
    details.push_back(std::move(plain));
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

bool IsInteractable(const GameObject& object) {
  if (!IsVisible(object)) return false;
  auto groups = GroupsAbove(object);
  if (!groups.interactable || !groups.blocksRaycasts) return false;
  if (BlockedFromAbove(object)) return false;
  if (auto* selectable = object.GetComponent<Selectable>()) {
    if (!selectable->interactable() || !selectable->enabled()) return false;
  }
  return true;
}

std::string CaptionOf(const GameObject& object) {
  if (auto* text = object.GetComponent<Text>(); text && text->enabled()) return text->PlainText();
  for (auto* text : object.GetComponentsInChildren<Text>()) {
    if (text->enabled() && IsVisible(text->gameObject())) return text->PlainText();
  }
  return {};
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
  for (auto* object : UiObjects(world, false)) {
    if (!IsVisible(*object)) continue;
    if (auto* text = object->GetComponent<Text>(); text && text->enabled() && !IsCaptionOfControl(*object)) {
      auto plain = text->PlainText();
      if (!plain.empty()) {
        // The texts of a row read on one line.
        auto* row = RowOf(*object);
        if (row && row == lastRow) {
          view.lines.back().text += " " + plain;
        } else {
          view.lines.push_back({plain});
          orders.push_back(SortingOrderOf(*object));
          spans.push_back({texts.size(), texts.size()});
        }
        lastRow = row;
        texts.push_back(std::move(plain));
        ++spans.back().second;
      }
    }
    if (TakesPointer(*object) && IsInteractable(*object)) {
      auto caption = CaptionOf(*object);
      auto details = DetailsOf(*object, caption);
      view.lines.push_back({{}, static_cast<int>(controls.size())});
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
  for (auto* object : UiObjects(world)) {
    if (!TakesPointer(*object) || !IsInteractable(*object)) continue;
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
