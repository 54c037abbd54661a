/*
 * Folds the state of the world's UI into one 64-bit number, so that two moments can be compared
 * without keeping a copy of either. ScreenState walks the objects and feeds each one's address,
 * scale, children and components into a single Fingerprint, while AddComponent asks PartsOf which
 * values a component has to give. The order of the values counts throughout. Addresses and
 * std::hash go in, so numbers compare only within one run, and equal numbers make a change very
 * unlikely rather than impossible.
 */
#include "engine/ui/screen_state.h"

#include <bit>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/animator.h"
#include "engine/particle_system.h"
#include "engine/ui/elements.h"
#include "engine/world.h"

namespace engine::ui {
namespace {

// FNV-1a over the values, one after another.
class Fingerprint {
 public:
  void Add(std::uint64_t value) {
    // Takes the low byte first whatever the machine's byte order: 0x0102 feeds 02, then 01, then
    // six zeros.
    for (int i = 0; i < 8; ++i) {
      hash_ ^= (value >> (i * 8)) & 0xff;
      hash_ *= 0x100000001b3ULL;
    }
  }
  // Works on the bits, so 0.0 and -0.0 count as different. Callers cast ints and bools to 64 bits
  // because a bare one would be ambiguous between this overload and the integer one.
  void Add(float value) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value))); }
  void Add(Vector2 value) {
    Add(value.x);
    Add(value.y);
  }
  void Add(const Color& value) {
    Add(value.r);
    Add(value.g);
    Add(value.b);
    Add(value.a);
  }
  void Add(std::string_view text) {
    Add(static_cast<std::uint64_t>(std::hash<std::string_view>{}(text)));
    Add(static_cast<std::uint64_t>(text.size()));
  }
  void Add(const void* pointer) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer))); }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// What a component of each type holds that front ends read, worked out once per type.
struct Parts {
  bool rect = false, canvas = false, group = false, graphic = false, image = false, text = false;
  bool selectable = false, toggle = false, field = false, scroll = false, particles = false, animator = false;
};

// Keyed by the component's dynamic type, so the casts run only for the first component of a type.
// The returned reference stays valid as the map grows, since unordered_map does not move its
// elements.
const Parts& PartsOf(const Component& component) {
  static std::unordered_map<std::type_index, Parts> known;
  auto [it, added] = known.try_emplace(std::type_index(typeid(component)));
  if (added) {
    const auto* c = &component;
    // Matched to the fields of Parts by position, so a new flag must take the same place in both
    // lists.
    it->second = {dynamic_cast<const RectTransform*>(c) != nullptr,  dynamic_cast<const Canvas*>(c) != nullptr,
                  dynamic_cast<const CanvasGroup*>(c) != nullptr,    dynamic_cast<const Graphic*>(c) != nullptr,
                  dynamic_cast<const Image*>(c) != nullptr,          dynamic_cast<const Text*>(c) != nullptr,
                  dynamic_cast<const Selectable*>(c) != nullptr,     dynamic_cast<const Toggle*>(c) != nullptr,
                  dynamic_cast<const InputField*>(c) != nullptr,     dynamic_cast<const ScrollRect*>(c) != nullptr,
                  dynamic_cast<const ParticleSystem*>(c) != nullptr, dynamic_cast<const Animator*>(c) != nullptr};
  }
  return it->second;
}

void AddComponent(Fingerprint& f, const Component& c) {
  const auto& parts = PartsOf(c);
  f.Add(&c);
  f.Add(static_cast<std::uint64_t>(c.enabled()));
  if (parts.rect) {
    const auto& rect = static_cast<const RectTransform&>(c);
    f.Add(rect.anchorMin);
    f.Add(rect.anchorMax);
    f.Add(rect.sizeDelta);
    f.Add(rect.anchoredPosition);
  }
  if (parts.canvas) {
    const auto& canvas = static_cast<const Canvas&>(c);
    // The order sits above the two low bits, so the three values cannot mix: order 3, overriding,
    // drawn over the screen gives 12 + 2 + 1 = 15.
    f.Add(static_cast<std::uint64_t>(canvas.sortingOrder) * 4 + canvas.overrideSorting * 2 +
          (canvas.renderMode == Canvas::RenderMode::ScreenSpaceOverlay));
  }
  if (parts.group) {
    const auto& group = static_cast<const CanvasGroup&>(c);
    f.Add(group.alpha);
    f.Add(static_cast<std::uint64_t>(group.interactable * 4 + group.blocksRaycasts * 2 + group.ignoreParentGroups));
  }
  if (parts.graphic) {
    const auto& graphic = dynamic_cast<const Graphic&>(c);
    f.Add(graphic.color);
    f.Add(static_cast<std::uint64_t>(graphic.raycastTarget));
  }
  if (parts.image) f.Add(std::string_view(dynamic_cast<const Image&>(c).sprite));
  if (parts.text) {
    const auto& text = dynamic_cast<const Text&>(c);
    f.Add(std::string_view(text.text));
    f.Add(static_cast<std::uint64_t>(text.typing() * 2 + text.richText));
  }
  if (parts.selectable) f.Add(static_cast<std::uint64_t>(dynamic_cast<const Selectable&>(c).interactable()));
  if (parts.toggle) f.Add(static_cast<std::uint64_t>(dynamic_cast<const Toggle&>(c).isOn()));
  if (parts.field) f.Add(std::string_view(dynamic_cast<const InputField&>(c).text()));
  if (parts.scroll) f.Add(dynamic_cast<const ScrollRect&>(c).normalizedPosition());
  if (parts.particles) {
    const auto& particles = dynamic_cast<const ParticleSystem&>(c);
    // The count goes in beside the playing flag, so a changed count shows even when the flag reads
    // the same both times.
    f.Add(static_cast<std::uint64_t>(particles.timesPlayed()) * 2 + particles.isPlaying());
  }
  // Only how many triggers are listed counts, not which ones.
  if (parts.animator) f.Add(static_cast<std::uint64_t>(dynamic_cast<const Animator&>(c).firedTriggers().size()));
}

}  // namespace

std::uint64_t ScreenState(World& world) {
  Fingerprint f;
  for (auto* object : world.AllObjects(false)) {
    f.Add(object);
    const auto& scale = object->transform().localScale;
    f.Add(scale.x);
    f.Add(scale.y);
    // The children in their order, which is the order they are drawn and read in.
    const auto& t = object->transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) f.Add(&t.GetChild(i)->gameObject());
    for (const auto& component : object->components()) AddComponent(f, *component);
  }
  return f.value();
}

}  // namespace engine::ui
