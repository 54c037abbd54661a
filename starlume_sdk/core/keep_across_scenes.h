#pragma once

#include "engine/object.h"

namespace starlume::core {

// Placed on the objects of the SDK's templates: the first one made is the one instance and later ones
// remove their own object; either way the object is kept across scene loads.
class KeepAcrossScenes : public engine::Component {
 public:
  static KeepAcrossScenes* Instance();

 protected:
  void Awake() override;
};

}  // namespace starlume::core
