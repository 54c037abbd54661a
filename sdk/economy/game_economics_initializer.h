#pragma once

#include "engine/object.h"

namespace plix::economy {

// Creates the economy controller when the economy's settings enable it; the hub calls `Init` when it
// wakes. The class itself is an empty scene-object type.
class GameEconomicsInitializer : public engine::Component {
 public:
  static void Init();
  // The controller's template: the controller on its own object.
  static void RegisterTemplate();
};

// Registers the controller's and the shop's templates and hands the hub the economy as its device service.
void UseGameEconomics();

}  // namespace plix::economy
