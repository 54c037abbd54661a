#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/admin_panel/tab_page.h"

namespace plix::admin_panel {

// One tab of the tab row: its toggle, caption and the page it stands for.
class TabButtonElement : public engine::Component {
 public:
  using OnTabSelected = std::function<void(const std::string& tabName)>;
  using OnTabExit = std::function<void(const std::string& tabName)>;

  void Init(const TabPageConfiguration& config, OnTabSelected tabSelectedAction, OnTabExit tabExitAction,
            engine::ui::ToggleGroup* group);
  // Bound to the toggle's value change.
  void OnValueChanged(bool toggle);
  const std::string& TabName() const { return _tabName; }

  // Designer data.
  engine::ui::Toggle* _toggle = nullptr;
  engine::ui::Text* _buttonNameText = nullptr;

 private:
  std::string _tabName;
  OnTabSelected _tabSelectedAction;
  OnTabExit _tabExitAction;
};

// The tab host: one tab button and one page per configuration, in order. The first page is shown;
// the events and start-up steps pages start at once, the others once the SDK has started.
class TabsController : public engine::Component {
 public:
  void OnTabSelected(const std::string& tabName);
  void OnTabExit(const std::string& tabName);
  void OnSDKStarted();
  bool Initialized() const { return _initialized; }

  // Builds the tabs and pages; runs once, when the object is created (the panel's controller runs it
  // before it hides the panel, so that a hidden panel has its pages too).
  void Create();

  // The page object of a tab, or null.
  engine::GameObject* Page(const std::string& tabName) const;
  const std::vector<std::pair<std::string, engine::GameObject*>>& Pages() const { return _pageMap; }

  // Designer data.
  engine::ui::RectTransform* _tabContainerTransform = nullptr;
  engine::ui::RectTransform* _pageContainerTransform = nullptr;
  std::vector<std::shared_ptr<const TabPageConfiguration>> _tabPageConfigurations;
  std::string _tabButtonTemplate;

 protected:
  void Awake() override { Create(); }
  void OnDestroy() override;

 private:
  std::vector<std::pair<std::string, engine::GameObject*>> _pageMap;
  bool _initialized = false;
  bool created_ = false;
};

}  // namespace plix::admin_panel
