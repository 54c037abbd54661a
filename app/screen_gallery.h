#pragma once

namespace engine {
class World;
}

namespace app {

// The development canvas "ScreenGallery" of `court --gallery`, drawn just below the economy's canvas:
// one control for each of the SDK's screens and widgets, to try them by hand or from a script. It is kept
// across scene loads.
void BuildScreenGallery(engine::World& world);

}  // namespace app
