#pragma once

#include <string>
#include <tuple>

#include "engine/json.h"

namespace plix::admin_panel {

// A page of the admin panel: the root component of a page template. The tab host calls `Init` once;
// nothing calls `OnClosed` today.
class ITabPage {
 public:
  virtual ~ITabPage() = default;
  virtual void Init() = 0;
  virtual void OnClosed() = 0;
};

// One page of the panel, a designer-made settings asset: the page's template and the tab's caption,
// which is also the page's key (unique within a panel).
struct TabPageConfiguration {
  std::string TabPageTemplate;
  std::string TabName;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("TabPageTemplate", &TabPageConfiguration::TabPageTemplate),
                           Field("TabName", &TabPageConfiguration::TabName));
  }
};

}  // namespace plix::admin_panel
