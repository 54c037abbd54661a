#pragma once

namespace plix::admin_panel {

// Registers the player-model page's template and the templates of its rows, lines and wedges.
void RegisterMLPageTemplates();

}  // namespace plix::admin_panel
