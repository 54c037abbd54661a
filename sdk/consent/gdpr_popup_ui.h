#pragma once

#include "engine/object.h"
#include "engine/ui/elements.h"

namespace plix::consent {

// A toggle over the public account record's data-collection flag.
class GDPRPopupUI : public engine::Component {
 public:
  engine::ui::Toggle* dataCollectionToggle = nullptr;

  // Stores the flag, then shows it as stored.
  void OnToggle(bool toggled);

 protected:
  void Start() override;
};

}  // namespace plix::consent
