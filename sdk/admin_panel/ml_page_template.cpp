/*
 * Builds the player-model page as a tree of game objects and registers each builder under a
 * template key. BuildPage creates the three tabs, the record buttons and the four model views,
 * then fills the designer fields through which these components find each other. Rows, lines,
 * feature backgrounds and wedges are separate templates; components hold their keys as strings, so
 * the keys stored while building must match the ones registered at the end. Clicks reach the tabs
 * through engine::Ref handles that are checked on each call.
 */
#include "sdk/admin_panel/ml_page_template.h"

#include <array>

#include "engine/resources.h"
#include "engine/ui/builder.h"
#include "engine/world.h"
#include "sdk/admin_panel/admin_panel_template.h"
#include "sdk/admin_panel/ml_page.h"
#include "sdk/admin_panel/panel_widgets.h"

namespace plix::admin_panel {
namespace {

using engine::GameObject;
using namespace engine::ui;

RectTransform* RectOf(GameObject* object) { return object->GetComponent<RectTransform>(); }

RectTransform* MakeList(GameObject& parent, std::string name) {
  auto* list = MakeRect(parent, std::move(name));
  list->AddComponent<VerticalLayoutGroup>()->spacing = 4;
  return RectOf(list);
}

// A tab toggle with the image its colour shows on.
Toggle* MakeTabToggle(GameObject& parent, std::string name, std::string caption) {
  auto* toggle = MakeToggle(parent, std::move(name), std::move(caption));
  toggle->gameObject().AddComponent<Image>();
  // The image is made here, so it gets the off colour at once rather than showing its default
  // until the toggle first changes.
  ColorByState(toggle->gameObject().GetComponent<Image>(), false);
  return toggle;
}

// Turning off is ignored, so switching tabs sends one click, from the tab that was turned on. The
// handle is resolved on each change and a tab that is gone is skipped.
void ClickWhenOn(Toggle* toggle, MLTab* tab) {
  toggle->onValueChanged().AddListener([ref = engine::Ref<MLTab>(tab)](bool on) {
    if (auto* t = ref.Get(); t && on) t->SendClickEvent();
  });
}

// Takes the colour texts from the panel's data asset, or from a default AdminPanelData when the
// asset does not load. A text that ParseHtmlColor rejects is dropped, so later colours move up one
// index and the list can be shorter than its source, or empty.
std::vector<engine::Color> WedgeColors() {
  std::vector<engine::Color> colors;
  auto data = engine::Resources::Load<AdminPanelData>(AdminPanelData::AssetPath);
  for (const auto& text : data ? (*data)->wedgeColors : AdminPanelData{}.wedgeColors) {
    if (auto color = ParseHtmlColor(text)) colors.push_back(*color);
  }
  return colors;
}

template <class View>
void MakeView(GameObject& parent, std::string name, std::string caption, const std::vector<engine::Color>& colors) {
  // The name is copied, not moved, because the toggle's name is derived from it below:
  // "HardcoreModel" gives "HardcoreModelToggle".
  auto* object = MakeRect(parent, name);
  auto* view = object->AddComponent<View>();
  auto* toggle = MakeToggle(*object, name + "Toggle", std::move(caption));
  toggle->gameObject().AddComponent<Image>();
  toggle->gameObject().AddComponent<ToggleColorChanger>()->_toggle = toggle;
  view->_toggle = toggle;
  view->_titleText = MakeText(*object, "Title", "");
  view->_probabilityText = MakeText(*object, "Probability", "");
  view->_container = RectOf(MakeRect(*object, "Wedges"));
  view->_wedgeTemplate = std::string(templates::MLWedge);
  view->_wedgeColors = colors;
}

GameObject* BuildLine(engine::World&, GameObject* parent) { return &MakeText(*parent, "MLLine", "")->gameObject(); }

GameObject* BuildFeatureBackground(engine::World&, GameObject* parent) {
  auto* background = MakePanel(*parent, "MLFeatureBackground", engine::Color{0.12f, 0.12f, 0.12f, 1});
  // The height of 60 equals TrackRequestEntryUI::kLineHeight, but nothing ties the two numbers
  // together.
  RectOf(background)->sizeDelta = {1000, 60};
  return background;
}

// A radially filled image can show any fraction of a circle, which is what lets wedges form a pie.
// For a probability of 0.25 one wedge covers 90 degrees and the other the remaining 270, turned on
// to start where the first ends.
GameObject* BuildWedge(engine::World&, GameObject* parent) {
  auto* wedge = MakePanel(*parent, "MLWedge");
  auto* image = wedge->GetComponent<Image>();
  image->type = Image::Type::Filled;
  image->fillMethod = Image::FillMethod::Radial360;
  return wedge;
}

GameObject* BuildRecordRow(engine::World&, GameObject* parent) {
  auto* row = MakeRect(*parent, "MLRecordRow");
  auto* ui = row->AddComponent<TrackRequestEntryUI>();
  ui->_lineTitle = MakeText(*row, "RowTitle", "");
  ui->_container = MakeList(*row, "RowLines");
  // Lines added to the row later use the same MLLine template as the feature list, so a change to
  // BuildLine affects both.
  ui->_debugLineEntryTemplate = std::string(templates::MLLine);
  return row;
}

GameObject* BuildPage(engine::World& world, GameObject* parent) {
  auto* root = parent ? MakeRect(*parent, "MLPage") : world.CreateGameObject("MLPage");
  // A root created directly in the world may lack the RectTransform that the layout needs; the
  // check keeps a second one from being added when MakeRect already supplied it.
  if (!root->GetComponent<RectTransform>()) root->AddComponent<RectTransform>();
  root->AddComponent<VerticalLayoutGroup>()->spacing = 12;
  auto* page = root->AddComponent<MLPageElement>();

  auto* tabRow = MakeRect(*root, "MLTabs");
  tabRow->AddComponent<HorizontalLayoutGroup>()->spacing = 8;
  tabRow->AddComponent<ToggleGroup>();
  auto* dataToggle = MakeTabToggle(*tabRow, "MLDataTab", "Data");
  auto* featuresToggle = MakeTabToggle(*tabRow, "MLFeaturesTab", "Features");
  auto* modelsToggle = MakeTabToggle(*tabRow, "MLModelsTab", "Models");
  auto* group = tabRow->GetComponent<ToggleGroup>();
  // Sharing one group makes the three toggles exclusive, so turning one on turns the previous one
  // off.
  for (auto* toggle : {dataToggle, featuresToggle, modelsToggle}) toggle->group(group);
  page->_initialToggle = dataToggle;

  // The record buttons sit beside the scroll view, not inside it, so they stay in place while the
  // rows scroll.
  auto* dataSubTabs = MakeRect(*root, "MLDataSubTabs");
  dataSubTabs->AddComponent<HorizontalLayoutGroup>()->spacing = 8;

  auto* scroll = MakeRect(*root, "MLScroll");
  page->_scrollRect = scroll->AddComponent<ScrollRect>();

  auto* data = MakeRect(*scroll, "MLData")->AddComponent<MLData>();
  data->_mlPageElement = page;
  data->_toggle = dataToggle;
  data->_dataTabsParent = dataSubTabs;
  data->_trackRequestContainer = MakeList(data->gameObject(), "MLDataRows");
  data->_trackRequestEntryTemplate = std::string(templates::MLRecordRow);
  // The index is both the caption's position and the argument of LogMLData, so the order of
  // kCaptions must match that method's numbering. For i = 3 the button is named
  // "InterstitialRecords" and calls LogMLData(3).
  for (std::size_t i = 0; i < MLData::kCaptions.size(); ++i) {
    auto* button = MakeButton(*dataSubTabs, std::string(MLData::kCaptions[i]) + "Records", MLData::kCaptions[i]);
    button->onClick().AddListener([ref = engine::Ref<MLData>(data), i] {
      if (auto* d = ref.Get()) d->LogMLData(static_cast<int>(i));
    });
  }
  ClickWhenOn(dataToggle, data);

  auto* features = MakeRect(*scroll, "MLFeatures")->AddComponent<MLFeatures>();
  features->_mlPageElement = page;
  features->_toggle = featuresToggle;
  features->_container = MakeList(features->gameObject(), "MLFeatureLines");
  features->_debugEntryLineTemplate = std::string(templates::MLLine);
  features->_entryBackgroundTemplate = std::string(templates::MLFeatureBackground);
  // Only the content is switched off; the object carrying the tab component stays active. The data
  // tab's rows are left on because its toggle is the page's initial one.
  features->_container->gameObject().SetActive(false);
  ClickWhenOn(featuresToggle, features);

  auto* models = MakeRect(*scroll, "MLModel")->AddComponent<MLModel>();
  models->_mlPageElement = page;
  models->_toggle = modelsToggle;
  models->_container = RectOf(MakeRect(models->gameObject(), "MLModelContent"));
  models->_container->gameObject().SetActive(false);
  // The views are created under content that is already inactive. Unlike the data tab's buttons,
  // this parent lies inside the tab's container, so it is shown and hidden along with it.
  auto* views = MakeRect(models->_container->gameObject(), "MLModelViews");
  views->AddComponent<VerticalLayoutGroup>()->spacing = 16;
  models->_modelTabsParent = views;
  // The colours are loaded and parsed once, and each view keeps its own copy.
  auto colors = WedgeColors();
  MakeView<APHardcoreModel>(*views, "HardcoreModel", "Hardcore", colors);
  MakeView<APHighValueModel>(*views, "HighValueModel", "High value", colors);
  MakeView<APAdToleratorModel>(*views, "AdToleratorModel", "Ad tolerator", colors);
  MakeView<APSerialChurnerModel>(*views, "SerialChurnerModel", "Serial churner", colors);
  ClickWhenOn(modelsToggle, models);
  return root;
}

}  // namespace

// Stores the builders without running them. It has to come before the page is created from its
// template, and the row, line, background and wedge keys must be the ones written into the
// components' template fields above.
void RegisterMLPageTemplates() {
  using engine::Resources;
  Resources::RegisterTemplate(std::string(templates::MLPage), BuildPage);
  Resources::RegisterTemplate(std::string(templates::MLRecordRow), BuildRecordRow);
  Resources::RegisterTemplate(std::string(templates::MLLine), BuildLine);
  Resources::RegisterTemplate(std::string(templates::MLFeatureBackground), BuildFeatureBackground);
  Resources::RegisterTemplate(std::string(templates::MLWedge), BuildWedge);
}

}  // namespace plix::admin_panel
