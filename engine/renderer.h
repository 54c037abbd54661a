#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

// Ids of a shader's named properties.
class Shader {
 public:
  static int PropertyToID(std::string_view name);
};

// What a renderer draws with: here only its named float properties, which the game sets and tests read.
class Material {
 public:
  explicit Material(std::string name = {}) : name(std::move(name)) {}
  std::string name;

  void SetFloat(std::string_view property, float value) { SetFloat(Shader::PropertyToID(property), value); }
  void SetFloat(int id, float value) { floats_[id] = value; }
  // 0 for a property never set.
  float GetFloat(std::string_view property) const { return GetFloat(Shader::PropertyToID(property)); }
  float GetFloat(int id) const;
  bool HasProperty(int id) const { return floats_.contains(id); }

 private:
  std::map<int, float> floats_;
};

// Draws an object with its materials, in order. Nothing is drawn; the materials are state.
class Renderer : public Component {
 public:
  std::vector<std::shared_ptr<Material>> materials;
  // The first material, or null.
  Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
};

class MeshRenderer : public Renderer {};

// A mesh bent by a skeleton and by blend shapes: per shape a weight from 0 to 100.
class SkinnedMeshRenderer : public Renderer {
 public:
  int blendShapeCount() const { return static_cast<int>(weights_.size()); }
  // Designer setting: how many blend shapes the mesh has (every weight starts at 0).
  void blendShapeCount(int count);
  // A shape the mesh does not have is an error line and changes nothing.
  void SetBlendShapeWeight(int index, float weight);
  // 0 for a shape the mesh does not have.
  float GetBlendShapeWeight(int index) const;

 private:
  std::vector<float> weights_;
};

}  // namespace engine
