/*
 * Lets one live component hold the shared instance reference.
 */
#include "starlume_sdk/core/keep_across_scenes.h"

#include "engine/world.h"

namespace starlume::core {
namespace {

engine::Ref<KeepAcrossScenes> g_instance;

}  // namespace

KeepAcrossScenes* KeepAcrossScenes::Instance() { return g_instance.Get(); }

void KeepAcrossScenes::Awake() {
  // A destroyed holder counts as gone, so a later component can take its place.
  if (!g_instance.IsAlive()) {
    g_instance = this;
  } else {
    world().Destroy(&gameObject());
  }
  world().DontDestroyOnLoad(&gameObject());
}

}  // namespace starlume::core
