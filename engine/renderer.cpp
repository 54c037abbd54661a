/*
 * Stores material and blend shape values for callers to read back, with 0 standing in for a
 * missing entry.
 */
#include "engine/renderer.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/name_id.h"

namespace engine {

int Shader::PropertyToID(std::string_view name) { return NameToId(name); }

float Material::GetFloat(int id) const {
  auto it = floats_.find(id);
  return it == floats_.end() ? 0.0f : it->second;
}

// A negative count becomes 0. Resizing keeps the weights that still fit: {10, 20, 30} cut to 1
// leaves {10}, and growing that to 2 gives {10, 0}.
void SkinnedMeshRenderer::blendShapeCount(int count) { weights_.resize(static_cast<std::size_t>(std::max(0, count))); }

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0 || index >= blendShapeCount()) {
    Log::Error("SkinnedMeshRenderer: the mesh of " + gameObject().name() + " has no blend shape " +
               std::to_string(index));
    return;
  }
  weights_[static_cast<std::size_t>(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || index >= blendShapeCount()) return 0;
  return weights_[static_cast<std::size_t>(index)];
}

}  // namespace engine
