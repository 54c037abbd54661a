/*
 * Builds the admin panel's tabs and decides when each page starts. Create makes one button and one
 * hidden page per usable configuration, shows the first page, starts the pages that must collect
 * early, and then subscribes to the SDK start, when OnSDKStarted starts the rest. Button and page
 * are linked only by the tab name: a toggle change goes through TabButtonElement to OnTabSelected
 * or OnTabExit, which look the page up in _pageMap.
 */
#include "sdk/admin_panel/tabs_controller.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "sdk/admin_panel/event_page.h"
#include "sdk/admin_panel/sdk_pages.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::admin_panel {
namespace {

ITabPage* PageOf(engine::GameObject* page) { return page ? page->GetComponent<ITabPage>() : nullptr; }

// The events and start-up steps pages collect from the panel's first frame.
bool StartsAtCreation(engine::GameObject* page) {
  // Create and OnSDKStarted use this test in opposite senses, so each page gets Init from exactly
  // one of them. The page must not be null.
  return page->GetComponent<EventPageElement>() || page->GetComponent<InitStepsPageElement>();
}

}  // namespace

void TabButtonElement::Init(const TabPageConfiguration& config, OnTabSelected tabSelectedAction,
                            OnTabExit tabExitAction, engine::ui::ToggleGroup* group) {
  // The name must be stored because OnValueChanged hands it back to identify the page.
  _tabName = config.TabName;
  if (_buttonNameText) _buttonNameText->text = _tabName;
  _tabSelectedAction = std::move(tabSelectedAction);
  _tabExitAction = std::move(tabExitAction);
  if (_toggle) _toggle->group(group);
}

void TabButtonElement::OnValueChanged(bool toggle) {
  if (toggle) {
    if (_tabSelectedAction) _tabSelectedAction(_tabName);
  } else if (_tabExitAction) {
    _tabExitAction(_tabName);
  }
}

void TabsController::Create() {
  if (created_) return;
  // Set before any work, since both Awake and the panel's controller may call Create and a second
  // run would duplicate the tabs.
  created_ = true;
  auto* group =
      _tabContainerTransform ? _tabContainerTransform->gameObject().GetComponent<engine::ui::ToggleGroup>() : nullptr;
  auto* tabParent = _tabContainerTransform ? &_tabContainerTransform->gameObject() : &gameObject();
  auto* pageParent = _pageContainerTransform ? &_pageContainerTransform->gameObject() : &gameObject();
  engine::ui::Toggle* firstToggle = nullptr;
  engine::Ref<TabsController> self(this);
  for (const auto& config : _tabPageConfigurations) {
    if (!config) continue;
    // Checked before the button is made, so a missing template leaves no tab without a page.
    if (!engine::Resources::HasTemplate(config->TabPageTemplate)) {
      engine::Log::Warning("[AdminPanel] There is no page template " + config->TabPageTemplate + "; the tab " +
                           config->TabName + " is left out.");
      continue;
    }
    auto* tab = engine::Resources::Instantiate(_tabButtonTemplate, tabParent);
    auto* button = tab ? tab->GetComponent<TabButtonElement>() : nullptr;
    if (tab) tab->name("Tab" + config->TabName);
    if (button) {
      if (!firstToggle) firstToggle = button->_toggle;
      // The callbacks find the page by name when they run, so the button can be set up before its
      // page exists.
      button->Init(
          *config,
          [self](const std::string& name) {
            if (auto* host = self.Get()) host->OnTabSelected(name);
          },
          [self](const std::string& name) {
            if (auto* host = self.Get()) host->OnTabExit(name);
          },
          group);
    } else {
      engine::Log::Error("[AdminPanel] The tab button template " + _tabButtonTemplate + " has no TabButtonElement.");
    }
    auto* page = engine::Resources::Instantiate(config->TabPageTemplate, pageParent);
    if (!page) continue;
    page->SetActive(false);
    _pageMap.emplace_back(config->TabName, page);
  }

  if (!_pageMap.empty()) {
    // Shows the page directly, so it appears even if no button supplied a toggle. The toggle is
    // set afterwards to match.
    OnTabSelected(_pageMap.front().first);
    if (firstToggle) firstToggle->isOn(true);
  }

  for (auto& [name, page] : _pageMap) {
    if (auto* tabPage = PageOf(page); tabPage && StartsAtCreation(page)) tabPage->Init();
  }

  auto* hub = core::PlixGameManager::Instance();
  if (!hub) {
    engine::Log::Warning("[AdminPanel] There is no SDK hub; the pages that wait for the SDK start stay empty.");
    return;
  }
  hub->SubscribeToPlixSDKStartedEvent({this, "OnSDKStarted", [self] {
                                         if (auto* host = self.Get()) host->OnSDKStarted();
                                       }});
}

void TabsController::OnDestroy() {
  // No callable is passed: the owner and the name identify the subscription made in Create.
  if (auto* hub = core::PlixGameManager::Instance()) hub->UnSubscribeToPlixSDKStartedEvent({this, "OnSDKStarted"});
}

void TabsController::OnSDKStarted() {
  // Keeps a repeated start event from running Init on the pages again.
  if (_initialized) return;
  for (auto& [name, page] : _pageMap) {
    if (auto* tabPage = PageOf(page); tabPage && !StartsAtCreation(page)) tabPage->Init();
  }
  _initialized = true;
}

// A linear search in tab order; with equal names the first page would win, hence the unique
// captions.
engine::GameObject* TabsController::Page(const std::string& tabName) const {
  for (const auto& [name, page] : _pageMap) {
    if (name == tabName) return page;
  }
  return nullptr;
}

void TabsController::OnTabSelected(const std::string& tabName) {
  if (auto* page = Page(tabName)) page->SetActive(true);
}

void TabsController::OnTabExit(const std::string& tabName) {
  if (auto* page = Page(tabName)) page->SetActive(false);
}

}  // namespace plix::admin_panel
