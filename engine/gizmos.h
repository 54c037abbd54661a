#pragma once

#include <vector>

#include "engine/camera.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

// The designer's drawing over the scene view. No front end here has a scene view, so drawing only
// records: while a `Gizmos::Pass` lives, the lines drawn go to it and `Camera::current()` is the camera
// it draws for (none when it draws for no camera); outside every pass nothing is drawn.
class Gizmos {
 public:
  struct Line {
    Vector3 from;
    Vector3 to;
  };

  // One drawing pass, from its construction to its end; a pass opened inside another hides it until it ends.
  class Pass {
   public:
    explicit Pass(Camera* camera = nullptr);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    Camera* camera() const { return camera_.Get(); }
    const std::vector<Line>& lines() const { return lines_; }

   private:
    friend class Gizmos;
    Ref<Camera> camera_;
    std::vector<Line> lines_;
    Pass* outer_ = nullptr;
  };

  static void DrawLine(Vector3 from, Vector3 to);
  // The pass being drawn, or null.
  static Pass* current();
};

}  // namespace engine
