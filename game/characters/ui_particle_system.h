#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/particle_system.h"
#include "engine/ui/elements.h"

namespace game {

enum class UIParticlesSortMode { None, OldestInFront, YoungestInFront };
enum class UIParticleSystemRenderMode { Billboard, StretchedBillboard };

// Draws the particles of the particle system on its own object as quads of a UI graphic, so they sit in
// a canvas among the other UI elements. The particle system's own renderer is switched off.
class UIParticleSystem : public engine::ui::Graphic, public engine::ui::IRectTransformDimensionsListener {
 public:
  // Designer settings.
  std::string ParticleImage;
  UIParticlesSortMode SortMode = UIParticlesSortMode::None;
  UIParticleSystemRenderMode RenderMode = UIParticleSystemRenderMode::Billboard;
  float SpeedScale = 0;
  float LengthScale = 1;
  engine::Vector3 Pivot;
  bool ScaleShapeByRectTransform = false;
  bool UpdateMaterialDirty = false;

  std::string mainTexture() const override { return ParticleImage; }
  void OnRectTransformDimensionsChange() override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnPopulateMesh(engine::ui::VertexHelper& vh) override;

 private:
  // Takes the rect, the particle system and its renderer; once.
  bool Initialize();
  void ScaleShape();
  std::array<engine::Vector2, 4> TileUV(std::size_t particle) const;
  engine::Vector3 LocalPosition(const engine::Particle& particle) const;

  bool _initialized = false;
  engine::ui::RectTransform* _rectTransform = nullptr;
  engine::ParticleSystem* _particleSystem = nullptr;
  engine::ParticleSystemRenderer* _particleSystemRenderer = nullptr;
  std::vector<engine::Particle> _particles;
  std::vector<float> _particlesLifeProgress;
  std::vector<float> _particleElapsedLifetime;

  static constexpr std::array<engine::Vector3, 4> _quadCorners{
      engine::Vector3{-0.5f, -0.5f, 0}, engine::Vector3{-0.5f, 0.5f, 0}, engine::Vector3{0.5f, 0.5f, 0},
      engine::Vector3{0.5f, -0.5f, 0}};
  static constexpr std::array<engine::Vector2, 4> _simpleUV{engine::Vector2{0, 0}, engine::Vector2{0, 1},
                                                            engine::Vector2{1, 1}, engine::Vector2{1, 0}};
};

}  // namespace game
