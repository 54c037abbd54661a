#pragma once

#include <string>

#include "engine/log.h"
#include "engine/resources.h"

namespace plix::modules::ui {

// The designer data of a template, read from its asset; the defaults, with an error line, when the asset
// is missing or broken.
template <class Data>
Data LoadDesignerData() {
  auto loaded = engine::Resources::Load<Data>(Data::AssetPath);
  if (loaded) return **loaded;
  engine::Log::Error("[UI] " + loaded.error());
  return Data{};
}

}  // namespace plix::modules::ui
