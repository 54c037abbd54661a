/*
 * Keeps one process-wide selector and answers module-to-context lookups from a map that Awake
 * fills. The template copies the loaded lists into the selector, and Awake then runs each option
 * through a ModuleFactory test. A failed asset load leaves the lists empty, so every lookup
 * returns empty text.
 */
#include "sdk/core/context_selector.h"

#include <atomic>

#include "engine/log.h"
#include "engine/resources.h"
#include "sdk/core/module_factory.h"

namespace plix::core {
namespace {

std::atomic<ContextSelector*> g_instance{nullptr};

}  // namespace

ContextSelector* ContextSelector::Instance() { return g_instance.load(); }

std::string ContextSelector::GetContextForModule(std::string_view moduleKey) const {
  auto it = moduleContextMap.find(moduleKey);
  return it == moduleContextMap.end() ? std::string() : it->second;
}

void ContextSelector::Awake() {
  if (g_instance.load()) {
    world().Destroy(&gameObject());
    return;
  }
  g_instance = this;
  world().DontDestroyOnLoad(&gameObject());
  moduleContextMap.clear();
  auto take = [this](const std::vector<ModuleContextOption>& list, bool (*test)(std::string_view, std::string_view)) {
    for (auto& option : list) {
      // Plain assignment lets a later entry win: a valid default A followed by a fitting possible
      // option B leaves B for that module.
      if (test(option.moduleKey, option.contextKey)) moduleContextMap[option.moduleKey] = option.contextKey;
    }
  };
  take(options.defaultContextOptions, &ModuleFactory::IsValidContext);
  take(options.possibleContextOptions, &ModuleFactory::IsCurrentContext);
  take(options.debugContextOptions, &ModuleFactory::IsValidContext);
}

void ContextSelector::OnDestroy() {
  // The exchange needs a local it may overwrite, and it clears the pointer only while that still
  // names this object, so destroying a duplicate leaves the kept selector registered.
  ContextSelector* self = this;
  g_instance.compare_exchange_strong(self, nullptr);
}

void ContextSelector::RegisterTemplate() {
  engine::Resources::RegisterTemplate(std::string(TemplatePath), [](engine::World& world, engine::GameObject* parent) {
    auto* object = world.CreateGameObject("ContextSelector", parent);
    auto* selector = object->AddComponent<ContextSelector>();
    auto data = engine::Resources::Load<ContextSelectorData>(AssetPath);
    if (data) {
      selector->options = **data;
    } else {
      engine::Log::Error("ContextSelector: " + data.error() + "; no module gets a context.");
    }
    return object;
  });
}

}  // namespace plix::core
