#pragma once

#include <string>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/resources.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "game/core/range_check.h"

// What the builders of the game's scenes share.
namespace game::scene_building {

// The scene's designer data; the built-in values (and an error line) when the asset cannot be read, its
// numbers clamped into their ranges (a warning line each) when they stray.
template <class T>
T SceneAsset() {
  auto asset = engine::Resources::Load<T>(T::AssetPath);
  if (!asset) {
    engine::Log::Error("Scene settings " + std::string(T::AssetPath) + " cannot be read: " + asset.error());
    return T{};
  }
  T settings = **asset;
  if constexpr (CheckedAsset<T>) {
    RangeCheck check{std::string(T::AssetPath)};
    settings.Check(check);
    check.Warn();
  }
  return settings;
}

inline engine::GameObject* Point(engine::World& world, std::string name, engine::Vector3 at) {
  auto* object = world.CreateGameObject(std::move(name));
  object->transform().position(at);
  return object;
}

template <class T>
T* Single(engine::World& world, std::string name) {
  return world.CreateGameObject(std::move(name))->AddComponent<T>();
}

// The scene's main camera at a position and angles.
engine::Camera* MainCamera(engine::World& world, engine::Vector3 position, engine::Vector3 eulerAngles,
                           float fieldOfView);

// A white panel popped in from scale zero.
engine::GameObject* Popped(engine::GameObject& parent, std::string name, engine::Vector3 at);
engine::ui::RectTransform* RectOf(engine::GameObject* object);
engine::ui::Image* ImageOf(engine::ui::Button* button);

}  // namespace game::scene_building
