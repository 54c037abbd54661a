/*
 * Builds the admin panel's object trees in code and registers the builders under template names.
 * The canvas builder lays out the toggle button, the panel, the frame counter and the tab host,
 * and gives the host its page configurations. Page builders leave their lists empty and store the
 * name of an entry template, so rows can be made later from that name. Registration therefore has
 * to come before any of these names is used.
 */
#include "sdk/admin_panel/admin_panel_template.h"

#include <memory>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/admin_panel/admin_panel_controller.h"
#include "sdk/admin_panel/event_page.h"
#include "sdk/admin_panel/log_page.h"
#include "sdk/admin_panel/ml_page_template.h"
#include "sdk/admin_panel/panel_widgets.h"
#include "sdk/admin_panel/sdk_pages.h"
#include "sdk/admin_panel/tabs_controller.h"

namespace plix::admin_panel {
namespace {

using engine::GameObject;
using namespace engine::ui;

constexpr engine::Color kBackground{0.08f, 0.08f, 0.08f, 0.92f};

AdminPanelData LoadData() {
  auto loaded = engine::Resources::Load<AdminPanelData>(AdminPanelData::AssetPath);
  // Returns a copy of the asset. If loading fails, the error is logged and default-constructed
  // data is used, so the canvas and the steps page are still built.
  if (loaded) return **loaded;
  engine::Log::Error("[AdminPanel] " + loaded.error());
  return AdminPanelData{};
}

// Callers here dereference the result unchecked, so the object must already have a rectangle.
RectTransform* RectOf(GameObject* object) { return object->GetComponent<RectTransform>(); }

GameObject* MakeSized(GameObject& parent, std::string name, engine::Vector2 size) {
  auto* object = MakeRect(parent, std::move(name));
  RectOf(object)->sizeDelta = size;
  return object;
}

// A page root: a full rectangle with a vertical layout.
GameObject* MakePage(engine::World& world, GameObject* parent, std::string name) {
  auto* page = parent ? MakeRect(*parent, std::move(name)) : world.CreateGameObject(std::move(name));
  // An object created without a parent may lack a rectangle, which the next line needs; the check
  // avoids adding a second one to an object from MakeRect.
  if (!page->GetComponent<RectTransform>()) page->AddComponent<RectTransform>();
  RectOf(page)->sizeDelta = {1040, 1600};
  page->AddComponent<VerticalLayoutGroup>()->spacing = 12;
  return page;
}

// A list's container with a vertical layout, in a scroll view of its own: however long the list grows,
// the panel's tabs stay in view.
RectTransform* MakeList(GameObject& parent, std::string name) {
  // The name is copied for the viewport before it is moved into the list: "EventList" gives
  // "EventListViewport" holding "EventList". Rows belong in the returned inner rectangle, which is
  // the part that scrolls.
  auto* viewport = MakeRect(parent, name + "Viewport");
  auto* scroll = viewport->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  auto* list = MakeRect(*viewport, std::move(name));
  list->AddComponent<VerticalLayoutGroup>()->spacing = 8;
  scroll->content = RectOf(list);
  return RectOf(list);
}

GameObject* BuildTabButton(engine::World&, GameObject* parent) {
  auto* toggle = MakeToggle(*parent, "Tab", "");
  auto* element = toggle->gameObject().AddComponent<TabButtonElement>();
  element->_toggle = toggle;
  element->_buttonNameText = CaptionTextOf(toggle->gameObject());
  // The listener holds a Ref and checks it on each call, so a toggle event that arrives after the
  // element is gone does nothing.
  toggle->onValueChanged().AddListener([ref = engine::Ref<TabButtonElement>(element)](bool on) {
    if (auto* tab = ref.Get()) tab->OnValueChanged(on);
  });
  return &toggle->gameObject();
}

GameObject* BuildLogEntry(engine::World&, GameObject* parent) {
  auto* button = MakeButton(*parent, "LogEntry", "");
  RectOf(&button->gameObject())->sizeDelta = {1000, 120};
  button->gameObject().AddComponent<CanvasGroup>();
  // The element sits on the button's own object, so the whole entry is the click target and the
  // template's root carries all its parts.
  auto* entry = button->gameObject().AddComponent<LogPageEntryElement>();
  entry->_button = button;
  entry->_text = CaptionTextOf(button->gameObject());
  return &button->gameObject();
}

GameObject* BuildLogPage(engine::World& world, GameObject* parent) {
  auto* root = MakePage(world, parent, "LogPage");
  auto* page = root->AddComponent<LogPageElement>();
  auto* search = MakeInputField(*root, "LogSearchField", "Search");
  // Filtering is tied to the end of editing, not to each keystroke, and the Ref again guards
  // against a page that is gone.
  search->onEndEdit().AddListener([ref = engine::Ref<LogPageElement>(page)](std::string filter) {
    if (auto* p = ref.Get()) p->OnSearchFilterEditEnd(filter);
  });
  page->_stackTraceText = MakeText(*root, "StackTrace", "");
  // MakeList is not used here because the page needs the viewport as well as the content, and the
  // content has a layout group of its own kind.
  auto* viewport = MakeSized(*root, "LogViewport", {1000, 1200});
  viewport->AddComponent<ScrollRect>();
  page->_visibleContentContainer = RectOf(viewport);
  auto* content = MakeRect(*viewport, "LogContent");
  // The content starts with no height, since there are no entries yet.
  RectOf(content)->sizeDelta = {1000, 0};
  // 600 is half the viewport's height of 1200, the distance from its centre to its top edge;
  // change the two together.
  content->transform().localPosition.y = 600;
  content->AddComponent<CustomVerticalLayoutGroup>()->spacing = 4;
  page->_contentContainer = RectOf(content);
  page->_logPageEntryElement = std::string(templates::LogEntry);
  // Linked last, because the scroll view is added before its content exists.
  viewport->GetComponent<ScrollRect>()->content = RectOf(content);
  return root;
}

GameObject* BuildEventEntry(engine::World&, GameObject* parent) {
  auto* object = MakeRect(*parent, "EventEntry");
  auto* entry = object->AddComponent<EventEntryElement>();
  entry->_titleText = MakeText(*object, "Title", "");
  entry->_contentText = MakeText(*object, "Content", "");
  return object;
}

GameObject* BuildEventsPage(engine::World& world, GameObject* parent) {
  auto* root = MakePage(world, parent, "EventsPage");
  auto* page = root->AddComponent<EventPageElement>();
  auto* counters = MakeRect(*root, "EventCounters");
  counters->AddComponent<HorizontalLayoutGroup>()->spacing = 24;
  page->_totalRequestedEventText = MakeText(*counters, "RequestsCount", "");
  page->_totalSuccessfulEventText = MakeText(*counters, "SuccessfulCount", "");
  page->_totalFailedEventText = MakeText(*counters, "FailsCount", "");
  page->_content = MakeList(*root, "EventList");
  // Only the template's name is kept; it has to match the one BuildEventEntry is registered under.
  page->_eventEntryElement = std::string(templates::EventEntry);
  // Has to stay below the assignments above: the counter texts are created empty, and this gives
  // them their first values.
  page->UpdateEventStatistics();
  return root;
}

GameObject* BuildInitStepEntry(engine::World&, GameObject* parent) {
  auto* object = MakeRect(*parent, "InitStepEntry");
  object->AddComponent<HorizontalLayoutGroup>()->spacing = 16;
  auto* entry = object->AddComponent<InitStepEntryElement>();
  // The marker starts in the pending colour, and its Image is handed to the entry so that the
  // colour can change later.
  auto* image = MakePanel(*object, "Initialized", kStepPendingColor);
  RectOf(image)->sizeDelta = {40, 40};
  entry->_initStepInitializedImage = image->GetComponent<Image>();
  entry->_initStepNameText = MakeText(*object, "Name", "");
  return object;
}

GameObject* BuildInitStepsPage(engine::World& world, GameObject* parent) {
  auto* root = MakePage(world, parent, "InitStepsPage");
  auto* page = root->AddComponent<InitStepsPageElement>();
  page->_content = MakeList(*root, "InitStepList");
  page->_initStepEntryElement = std::string(templates::InitStepEntry);
  for (const auto& name : LoadData().initSteps) {
    // Steps keep the order of the names in the panel data. A name the graph does not know is left
    // out without a message, and the lookup happens once, while the page is built.
    if (auto step = core::SDKInitializationStepGraph::Find(name)) page->_initializationSteps.push_back(step);
  }
  return root;
}

GameObject* BuildAdNetworkEntry(engine::World&, GameObject* parent) {
  auto* text = MakeText(*parent, "AdNetworkEntry", "");
  // The text's own object is the template's root, so the row has no wrapper around it.
  text->gameObject().AddComponent<AdNetworkEntryElement>()->_text = text;
  return &text->gameObject();
}

GameObject* BuildAdNetworksPage(engine::World& world, GameObject* parent) {
  auto* root = MakePage(world, parent, "AdNetworksPage");
  auto* page = root->AddComponent<AdNetworksPageElement>();
  page->_contentParent = MakeList(*root, "AdNetworkList");
  page->_adNetworkEntryElement = std::string(templates::AdNetworkEntry);
  return root;
}

GameObject* BuildRemoteEntry(engine::World&, GameObject* parent) {
  auto* text = MakeText(*parent, "RemoteEntry", "");
  auto* entry = text->gameObject().AddComponent<RemoteConfigEntryElement>();
  entry->_text = text;
  // The entry also gets its own rectangle, which here is that of the text itself.
  entry->_rectTransform = RectOf(&text->gameObject());
  return &text->gameObject();
}

GameObject* BuildRemotePage(engine::World& world, GameObject* parent) {
  auto* root = MakePage(world, parent, "RemotePage");
  auto* page = root->AddComponent<RemotePageElement>();
  auto* toggles = MakeRect(*root, "RemoteToggles");
  toggles->AddComponent<HorizontalLayoutGroup>()->spacing = 24;
  // Just this one starts on, which agrees with the one-at-a-time group the three join below.
  page->_fetchedToggle = MakeToggle(*toggles, "FetchedToggle", "Fetched", true);
  page->_defaultToggle = MakeToggle(*toggles, "DefaultToggle", "Default", false);
  page->_notEixstToggle = MakeToggle(*toggles, "NotExistToggle", "Not exist", false);
  // The three lists are sub-tabs: like the panel's own tabs, one is shown at a time.
  auto* group = toggles->AddComponent<ToggleGroup>();
  for (auto* toggle : {page->_fetchedToggle, page->_defaultToggle, page->_notEixstToggle}) toggle->group(group);
  page->_contentContainer = MakeList(*root, "RemoteList");
  page->_remoteConfigEntry = std::string(templates::RemoteEntry);
  return root;
}

GameObject* BuildProfilePage(engine::World& world, GameObject* parent) {
  auto* root = MakePage(world, parent, "ProfilePage");
  auto* page = root->AddComponent<ProfilePageElement>();
  // Both texts start empty and are reached afterwards through the page's fields.
  page->_deviceInfoText = MakeText(*root, "DeviceInfo", "");
  page->_memoryUsageText = MakeText(*root, "MemoryUsage", "");
  return root;
}

GameObject* BuildCanvas(engine::World& world, GameObject* parent) {
  auto data = LoadData();
  // The sorting order comes from the panel data, so the data has to be loaded before the canvas is
  // made.
  auto* root = MakeCanvas(world, "AdminPanelCanvas", data.canvasSortingOrder);
  if (parent) root->transform().SetParent(&parent->transform(), false);
  // The controller's Awake reads _adminPanelParent and _startsVisible, so the fields set in this
  // builder must be filled before Awake runs; with no parent set it returns without creating tabs.
  auto* controller = root->AddComponent<AdminPanelController>();
  controller->_adminPanelAdminPanelCanvas = root->GetComponent<Canvas>();
  controller->_startsVisible = data.startsVisible;

  // Placed on the canvas root and not inside the panel: hiding the panel would otherwise hide the
  // only button here that brings it back.
  auto* toggle = MakeButton(*root, "AdminPanelToggleButton", "Admin");
  auto* toggleBehaviour = toggle->gameObject().AddComponent<AdminPanelToggleBehaviour>();
  toggleBehaviour->_toggleButtonRectTransform = RectOf(&toggle->gameObject());
  OnClick(toggle, toggleBehaviour, &AdminPanelToggleBehaviour::ToggleButton);

  auto* panel = MakePanel(*root, "AdminPanel", kBackground);
  RectOf(panel)->sizeDelta = {1080, 1900};
  // The panel, not the root, is what gets switched on and off, so the controller's own object
  // stays active while the panel is hidden.
  controller->_adminPanelParent = panel;

  // The counter lies inside the panel and is hidden with it. It gets the rectangle of this outer
  // object, while its text and click belong to the button within.
  auto* counterParent = MakeRect(*panel, "FPSCounterParent");
  auto* counterButton = MakeButton(*counterParent, "FPSCounter", "");
  auto* counter = counterButton->gameObject().AddComponent<FPSCounter>();
  counter->_fpsCounterParentRectTransform = RectOf(counterParent);
  counter->_fpsCounterText = CaptionTextOf(counterButton->gameObject());
  OnClick(counterButton, counter, &FPSCounter::OnFpsCounterClicked);

  // Must stay below the panel object, because the controller's Awake looks for TabsController only
  // among the children of _adminPanelParent.
  auto* tabsObject = MakeRect(*panel, "Tabs");
  auto* tabRow = MakeRect(*tabsObject, "TabRow");
  tabRow->AddComponent<HorizontalLayoutGroup>()->spacing = 8;
  // Prepared on the row because BuildTabButton does not put its toggle into any group.
  tabRow->AddComponent<ToggleGroup>();
  auto* pages = MakeRect(*tabsObject, "Pages");
  auto* tabs = tabsObject->AddComponent<TabsController>();
  tabs->_tabContainerTransform = RectOf(tabRow);
  tabs->_pageContainerTransform = RectOf(pages);
  tabs->_tabButtonTemplate = std::string(templates::TabButton);
  // Configurations keep the order of the data. A page that fails to load is logged and skipped, so
  // one bad path does not cost the other tabs: of three paths with a broken second, the first and
  // third remain.
  for (const auto& path : data.pages) {
    auto config = engine::Resources::Load<TabPageConfiguration>(path);
    if (!config) {
      engine::Log::Error("[AdminPanel] " + config.error());
      continue;
    }
    tabs->_tabPageConfigurations.push_back(*config);
  }
  return root;
}

}  // namespace

// The names are the same constants the page builders store in their elements, which ties the two
// sides together: BuildEventsPage stores templates::EventEntry, and that name leads to
// BuildEventEntry. A new entry type needs its builder registered here as well as its name stored
// in the page.
void RegisterAdminPanelTemplates() {
  using engine::Resources;
  Resources::RegisterTemplate(std::string(templates::Canvas), BuildCanvas);
  Resources::RegisterTemplate(std::string(templates::TabButton), BuildTabButton);
  Resources::RegisterTemplate(std::string(templates::LogPage), BuildLogPage);
  Resources::RegisterTemplate(std::string(templates::LogEntry), BuildLogEntry);
  Resources::RegisterTemplate(std::string(templates::EventsPage), BuildEventsPage);
  Resources::RegisterTemplate(std::string(templates::EventEntry), BuildEventEntry);
  Resources::RegisterTemplate(std::string(templates::InitStepsPage), BuildInitStepsPage);
  Resources::RegisterTemplate(std::string(templates::InitStepEntry), BuildInitStepEntry);
  Resources::RegisterTemplate(std::string(templates::AdNetworksPage), BuildAdNetworksPage);
  Resources::RegisterTemplate(std::string(templates::AdNetworkEntry), BuildAdNetworkEntry);
  Resources::RegisterTemplate(std::string(templates::RemotePage), BuildRemotePage);
  Resources::RegisterTemplate(std::string(templates::RemoteEntry), BuildRemoteEntry);
  Resources::RegisterTemplate(std::string(templates::ProfilePage), BuildProfilePage);
  RegisterMLPageTemplates();
}

}  // namespace plix::admin_panel
