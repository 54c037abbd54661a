#include "engine/gizmos.h"

namespace engine {
namespace {

// Drawing runs on the main thread only, like everything else that touches objects.
Gizmos::Pass* currentPass = nullptr;

}  // namespace

Gizmos::Pass::Pass(Camera* camera) : camera_(camera), outer_(currentPass) { currentPass = this; }

Gizmos::Pass::~Pass() {
  if (currentPass == this) {
    currentPass = outer_;
    return;
  }
  // Ended before a pass opened inside it: take it out of the chain.
  for (auto* pass = currentPass; pass; pass = pass->outer_) {
    if (pass->outer_ == this) {
      pass->outer_ = outer_;
      return;
    }
  }
}

void Gizmos::DrawLine(Vector3 from, Vector3 to) {
  if (currentPass) currentPass->lines_.push_back({from, to});
}

Gizmos::Pass* Gizmos::current() { return currentPass; }

}  // namespace engine
