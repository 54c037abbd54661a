#include "engine/ui/query.h"

#include <algorithm>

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

// Objects of every root canvas in hierarchy order, topmost canvas first.
std::vector<GameObject*> UiObjectsTopFirst(World& world) {
  std::vector<GameObject*> roots;
  for (auto* object : world.AllObjects(false)) {
    if (object->transform().parent() == nullptr && object->GetComponentInChildren<Canvas>()) roots.push_back(object);
  }
  std::vector<GameObject*> all;
  for (auto* root : roots) Walk(*root, all);
  std::stable_sort(all.begin(), all.end(),
                   [](GameObject* a, GameObject* b) { return SortingOrderOf(*a) > SortingOrderOf(*b); });
  return all;
}

Control::Kind KindOf(const GameObject& object) {
  if (object.GetComponent<Toggle>()) return Control::Kind::Toggle;
  if (object.GetComponent<InputField>()) return Control::Kind::InputField;
  if (object.GetComponent<Button>()) return Control::Kind::Button;
  return Control::Kind::Pointer;
}

// A caption of a control that is listed among the controls is not listed again as a text.
bool IsCaptionOfControl(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const auto& at = t->gameObject();
    if (TakesPointer(at)) return IsInteractable(at);
  }
  return false;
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

bool IsVisible(const GameObject& object) {
  if (!object.activeInHierarchy() || object.IsDestroying()) return false;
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

ScreenView Snapshot(World& world) {
  ScreenView view;
  for (auto* object : UiObjectsTopFirst(world)) {
    if (!IsVisible(*object)) continue;
    if (auto* text = object->GetComponent<Text>(); text && text->enabled() && !IsCaptionOfControl(*object)) {
      auto plain = text->PlainText();
      if (!plain.empty()) view.texts.push_back(plain);
    }
    if (TakesPointer(*object) && IsInteractable(*object)) {
      view.controls.push_back(Control{object, KindOf(*object), CaptionOf(*object), SortingOrderOf(*object)});
    }
  }
  return view;
}

GameObject* FindTappable(World& world, std::string_view nameOrText) {
  for (auto* object : UiObjectsTopFirst(world)) {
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

}  // namespace engine::ui
