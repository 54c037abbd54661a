/*
 * Rebuilds a UI mesh from the live particles. Update marks the vertices dirty every frame, and
 * OnPopulateMesh then copies the particles, works out their ages, picks a drawing order and adds
 * one quad for each. Initialize gates the mesh and resize paths, so they do nothing until a
 * particle system is found. The life progress and elapsed time arrays run parallel to the particle
 * array and share its indices.
 */
#include "game/characters/ui_particle_system.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/quaternion.h"

namespace game {
namespace {

engine::Color Multiply(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

float Repeat(float t, float length) { return t - std::floor(t / length) * length; }

}  // namespace

bool UIParticleSystem::Initialize() {
  if (_initialized) return true;
  _rectTransform = gameObject().GetComponent<engine::ui::RectTransform>();
  _particleSystem = gameObject().GetComponent<engine::ParticleSystem>();
  _particleSystemRenderer = gameObject().GetComponent<engine::ParticleSystemRenderer>();
  // `_initialized` stays false here, so the next call searches again. Once it is true,
  // `_particleSystem` is not null, which the other methods rely on.
  if (!_particleSystem) return false;
  if (_particleSystemRenderer) {
    // Otherwise the particles would be drawn twice, by their own renderer and by this graphic.
    _particleSystemRenderer->enabled(false);
    _particleSystemRenderer->material.clear();
  }
  // A negative maximum becomes 0; cast straight to size_t it would ask for a huge array.
  auto count = static_cast<std::size_t>(std::max(0, _particleSystem->main.maxParticles));
  _particles.assign(count, {});
  _particlesLifeProgress.assign(count, 0);
  _particleElapsedLifetime.assign(count, 0);
  _initialized = true;
  return true;
}

void UIParticleSystem::Awake() { Initialize(); }

void UIParticleSystem::OnEnable() { ScaleShape(); }

void UIParticleSystem::OnRectTransformDimensionsChange() {
  if (!Initialize()) return;
  ScaleShape();
}

void UIParticleSystem::ScaleShape() {
  if (!ScaleShapeByRectTransform || !_initialized || !_rectTransform) return;
  auto& shape = _particleSystem->shape;
  auto size = _rectTransform->size();
  auto turned = engine::Quaternion::Euler(shape.rotation) * engine::Vector3{size.x, size.y, 0};
  // The rect's size is turned into the shape's own axes, and the absolute value drops the signs a
  // turn brings. A 200 by 100 rect with a shape turned 90 degrees about z gives (-100, 200, 0), so
  // the scale is 100 by 200.
  shape.scale = {std::abs(turned.x), std::abs(turned.y), std::abs(turned.z)};
}

void UIParticleSystem::Update() {
  SetVerticesDirty();
  if (UpdateMaterialDirty) SetMaterialDirty();
}

// Brings a particle from its simulation space into this rect's local space, in which the mesh is
// built. A custom space without a transform is treated as local.
engine::Vector3 UIParticleSystem::LocalPosition(const engine::Particle& particle) const {
  using Space = engine::ParticleSystemSimulationSpace;
  const auto& main = _particleSystem->main;
  auto& rect = transform();
  switch (main.simulationSpace) {
    case Space::Local: return particle.position;
    case Space::World: return rect.InverseTransformPoint(particle.position);
    case Space::Custom:
      if (main.customSimulationSpace)
        return rect.InverseTransformPoint(main.customSimulationSpace->transform().TransformPoint(particle.position));
      return particle.position;
  }
  return particle.position;
}

// Texture corners of the sheet tile that particle `i` shows at its present life progress. On a 4
// by 2 sheet played whole, t = 0.6 gives frame floor(0.6 * 8) = 4, which is column 0 of row 1, so
// u runs from 0 to 0.25 and v from 0 to 0.5.
std::array<engine::Vector2, 4> UIParticleSystem::TileUV(std::size_t i) const {
  const auto& sheet = _particleSystem->textureSheetAnimation;
  if (!sheet.enabled) return _simpleUV;
  int tilesX = std::max(1, sheet.numTilesX);
  int tilesY = std::max(1, sheet.numTilesY);
  int frames = tilesX * tilesY;
  float tileWidth = 1.0f / static_cast<float>(tilesX);
  float tileHeight = 1.0f / static_cast<float>(tilesY);
  float t = Repeat(sheet.frameOverTime.Evaluate(_particlesLifeProgress[i]) * sheet.cycleCount, 1);
  // A single row spreads t over its own columns and then skips the rows before it: 4 columns, row
  // 1 and t = 0.5 give 2 + 4 = frame 6.
  int frame = sheet.animation == engine::ParticleSystemAnimationType::SingleRow
                  ? static_cast<int>(std::floor(t * static_cast<float>(tilesX))) + sheet.rowIndex * tilesX
                  : static_cast<int>(std::floor(t * static_cast<float>(frames)));
  frame = engine::Modulo(frame, frames);
  int column = frame % tilesX;
  int row = frame / tilesX;
  float left = static_cast<float>(column) * tileWidth;
  // Rows count from the top of the sheet while v grows upward, hence the subtraction from 1.
  float top = 1 - static_cast<float>(row) * tileHeight;
  // The order must match `_quadCorners`: bottom left, top left, top right, bottom right. Another
  // order would turn or mirror the picture.
  return {engine::Vector2{left, top - tileHeight}, engine::Vector2{left, top}, engine::Vector2{left + tileWidth, top},
          engine::Vector2{left + tileWidth, top - tileHeight}};
}

void UIParticleSystem::OnPopulateMesh(engine::ui::VertexHelper& vh) {
  vh.Clear();
  if (!Initialize()) return;
  int count = _particleSystem->GetParticles(_particles);
  for (int i = 0; i < count; ++i) {
    const auto& p = _particles[static_cast<std::size_t>(i)];
    float start = p.startLifetime;
    // A start lifetime of 0 counts as a finished life, which avoids dividing by zero.
    _particlesLifeProgress[static_cast<std::size_t>(i)] = start > 0 ? 1 - p.remainingLifetime / start : 1;
    _particleElapsedLifetime[static_cast<std::size_t>(i)] = start - p.remainingLifetime;
  }

  // Indices are ordered rather than particles, so the progress and elapsed arrays still match
  // `_particles`.
  std::vector<std::size_t> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (SortMode != UIParticlesSortMode::None) {
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
      return _particleElapsedLifetime[a] < _particleElapsedLifetime[b];
    });
    if (SortMode == UIParticlesSortMode::OldestInFront) std::reverse(order.begin(), order.end());
  }

  for (auto i : order) {
    const auto& p = _particles[i];
    auto uv = TileUV(i);
    auto at = LocalPosition(p);
    // Depth is dropped so that the quads are centred in the plane of the graphic.
    at.z = 0;
    auto particleColor = Multiply(p.GetCurrentColor(*_particleSystem), color);
    auto size = p.GetCurrentSize3D(*_particleSystem);
    engine::Quaternion rotation;
    if (RenderMode == UIParticleSystemRenderMode::StretchedBillboard) {
      auto velocity = p.totalVelocity();
      // LookRotation points the quad's y axis along the velocity, and the extra 90 degrees bring
      // its x axis there instead. That is why the stretch below applies to `size.x`: LengthScale
      // 1, SpeedScale 0.1 and a speed of 5 make it 1.5 times as long.
      rotation = engine::Quaternion::LookRotation({0, 0, 1}, velocity) * engine::Quaternion::Euler(0, 0, 90);
      size.x *= LengthScale + velocity.magnitude() * SpeedScale;
    } else {
      rotation = engine::Quaternion::Euler(0, 0, p.rotation);
    }
    std::array<engine::ui::UIVertex, 4> quad;
    for (std::size_t c = 0; c < 4; ++c) {
      // The pivot is added before scaling, so it is measured in particle sizes. A pivot x of 0.5
      // moves the corners from -0.5..0.5 to 0..1, and the particle then turns about its left edge.
      quad[c] = {at + rotation * Scale(_quadCorners[c] + Pivot, size), particleColor, uv[c]};
    }
    vh.AddUIVertexQuad(quad);
  }
}

}  // namespace game
