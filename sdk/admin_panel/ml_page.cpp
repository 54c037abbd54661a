/*
 * Runs the player-model page: its tabs, the feature list, the model pie charts and the rows for
 * requests and records. Tabs add themselves to the page when they wake and report clicks through
 * an event; the page then dismisses all tabs, shows the sender's container and runs it. Features
 * and models take their numbers from PlayerModelReadings when they are shown, so showing them
 * again reads them afresh. Rows for live requests keep their handler and are refreshed by Update,
 * while record rows are written once.
 */
#include "sdk/admin_panel/ml_page.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "sdk/admin_panel/ml_readings.h"
#include "sdk/admin_panel/panel_widgets.h"
#include "sdk/core/plix_extensions.h"

namespace plix::admin_panel {

void ColorByState(engine::ui::Image* image, bool on) {
  if (!image) return;
  // A colour text that does not parse leaves the image as it is.
  if (auto color = ParseHtmlColor(on ? kTabOnColor : kTabOffColor)) image->color = *color;
}

namespace {

engine::ui::Image* ImageOf(engine::ui::Toggle* toggle) {
  return toggle ? toggle->gameObject().GetComponent<engine::ui::Image>() : nullptr;
}

void ColorOnEveryChange(engine::ui::Toggle* toggle, engine::ui::Image* image) {
  if (!toggle || !image) return;
  // The listener holds a Ref and checks it on each change, since the toggle may outlive the image.
  toggle->onValueChanged().AddListener([ref = engine::Ref<engine::ui::Image>(image)](bool on) {
    if (auto* i = ref.Get()) ColorByState(i, on);
  });
}

}  // namespace

// --- tabs

void MLTab::Awake() {
  AddToMLPage();
  ColorOnEveryChange(_toggle, ImageOf(_toggle));
}

void MLTab::SendClickEvent() {
  // Before the page has subscribed there is nobody to tell, and the click is dropped.
  if (tabClicked_.HasSubscribers()) tabClicked_.Invoke(this);
}

void MLTab::AddToMLPage() {
  if (_mlPageElement) _mlPageElement->AddTab(this);
}

// --- page

void MLPageElement::Init() {
  // Tabs register when their objects are first made, which may come before this: they are kept.
}

void MLPageElement::OnClosed() { engine::Log::Info(gameObject().name() + " Closed"); }

void MLPageElement::AddTab(IMLTab* mlTab) {
  // Adding a tab twice would run OnTabClicked twice for each click. The order of adding matters
  // too: SetInitialMLTab opens the first one.
  if (!mlTab || std::find(_mlTabs.begin(), _mlTabs.end(), mlTab) != _mlTabs.end()) return;
  _mlTabs.push_back(mlTab);
  engine::Ref<MLPageElement> self(this);
  mlTab->TabClicked().Subscribe(this, "OnTabClicked", [self](IMLTab* sender) {
    if (auto* page = self.Get()) page->OnTabClicked(sender);
  });
}

void MLPageElement::SetInitialMLTab() {
  if (_mlTabs.empty()) {
    engine::Log::Error("[Admin Panel] The player-model page has no tabs.");
    return;
  }
  auto* data = _mlTabs.front();
  OnTabClicked(data);
  // OnTabClicked returns early if this tab is already active, so Run is called here as well.
  // Otherwise it runs twice in a row, which every tab's Run has to bear: MLFeatures, for one,
  // returns while its entries exist.
  data->Run();
  if (auto* tab = dynamic_cast<MLTab*>(data)) tab->ShowInitial();
  _activeMLTab = data;
  if (_initialToggle) _initialToggle->isOn(true);
}

void MLPageElement::OnTabClicked(IMLTab* sender) {
  // Comes before the early return, so a click inside the active tab, such as choosing another
  // record list, also resets the scroll bar.
  ResetScrollBar(1);
  if (!sender || sender == _activeMLTab) return;
  scrollViewTopOffset_ = dynamic_cast<MLFeatures*>(sender) ? 0.0f : -50.0f;
  _activeMLTab = sender;
  // Dismisses the sender along with the others, so it must come before the sender's container is
  // shown and Run is called.
  DisableContainers();
  if (auto* content = sender->ContentContainer()) {
    content->gameObject().SetActive(true);
    if (_scrollRect) _scrollRect->content = content;
  }
  sender->Run();
  // Repeated because the scroll rect may have new content by now.
  ResetScrollBar(1);
}

void MLPageElement::DisableContainers() {
  for (auto* tab : _mlTabs) {
    if (auto* content = tab->ContentContainer()) content->gameObject().SetActive(false);
    tab->Dismiss();
  }
}

void MLPageElement::ResetScrollBar(float value) {
  if (_scrollRect) _scrollRect->verticalNormalizedPosition(value);
}

// --- features

void MLFeatures::GenerateFeatureEntryBackgrounds() {
  // Backgrounds are made once and survive Dismiss, which removes only the text lines; the next Run
  // fills the same ones again.
  if (!_featureEntryBackgrounds.empty() || !_container) return;
  auto names = PlayerModelReadings::Get()->FeatureNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (auto* background = engine::Resources::Instantiate(_entryBackgroundTemplate, &_container->gameObject())) {
      _featureEntryBackgrounds.push_back(background);
    }
  }
}

void MLFeatures::Run() {
  // Entries still present mean the tab is already filled. Dismiss empties the list, so the values
  // are read anew after each switch away and back.
  if (!_featureEntries.empty()) return;
  GenerateFeatureEntryBackgrounds();
  auto readings = PlayerModelReadings::Get();
  auto names = readings->FeatureNames();
  for (std::size_t i = 0; i < names.size(); ++i) AddFeature(names[i], readings->FeatureValue(i), i);
}

void MLFeatures::AddFeature(const std::string& featureName, float value, std::size_t index) {
  // When fewer backgrounds than names could be made, the features at the end are left out.
  if (index >= _featureEntryBackgrounds.size()) return;
  auto* line = engine::Resources::Instantiate(_debugEntryLineTemplate, _featureEntryBackgrounds[index]);
  auto* text = line ? line->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
  if (!text) return;
  text->text = "    " + featureName + " = <color=#00ff00ff>" + engine::invariant::ToString(value) + "</color>";
  _featureEntries.push_back(text);
}

void MLFeatures::Dismiss() {
  for (auto* line : _featureEntries) world().Destroy(&line->gameObject());
  _featureEntries.clear();
}

// --- models

void MLModel::Run() {
  if (_modelTabsParent) _modelTabsParent->SetActive(true);
  // The value itself is not used here; the call only brings an evaluation error to the console.
  // Each chart asks for its own value in CreateModel.
  if (auto probability = PlayerModelReadings::Get()->HardcoreProbability(); !probability) {
    engine::Console::WriteLine("[Admin Panel] Error trying to get probability for Hardcore Model: " +
                               probability.error());
  }
}

void MLModel::Dismiss() {
  if (_modelTabsParent) _modelTabsParent->SetActive(false);
}

void MLModel::CreatePieChard(std::array<float, 2>& pieValues, float probability, const std::string& wedgeTemplate,
                             engine::ui::RectTransform* container, const std::vector<engine::Color>& colors,
                             std::vector<engine::GameObject*>& wedges) {
  // The two shares add up to 1. For 0.25 the first wedge fills 0.25 at angle 0, and the second
  // fills 0.75 starting at 0.25 * -360 = -90 degrees, so together they close the circle.
  pieValues[0] = probability;
  pieValues[1] = 1 - probability;
  float angle = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    auto* wedge = container ? engine::Resources::Instantiate(wedgeTemplate, &container->gameObject()) : nullptr;
    if (!wedge) return;
    // Stored before the image is looked up, so that a wedge without one is still destroyed when
    // the toggle goes off.
    wedges.push_back(wedge);
    if (auto* image = wedge->GetComponent<engine::ui::Image>()) {
      // With too few colours the wedge keeps the colour of its template.
      if (i < colors.size()) image->color = colors[i];
      image->fillAmount = pieValues[i];
      wedge->transform().localEulerAngles = {0, 0, angle};
      angle += image->fillAmount * -360.0f;
    }
  }
}

void APModelView::Listen() {
  // One listener is enough: a second would draw every chart twice.
  if (listening_ || !_toggle) return;
  listening_ = true;
  _toggle->onValueChanged().AddListener([ref = engine::Ref<APModelView>(this)](bool on) {
    if (auto* view = ref.Get()) view->OnToggleValueChanged(on);
  });
}

void APModelView::OnToggleValueChanged(bool toggle) {
  if (toggle) {
    // Locked while it is on, and unlocked below once it is turned off, even if the model gave no
    // value.
    if (_toggle) _toggle->interactable(false);
    CreateModel();
    return;
  }
  if (_toggle) _toggle->interactable(true);
  for (auto* wedge : _wedges) world().Destroy(wedge);
  // CreateModel only appends wedges, so the list must be empty before the toggle goes on again.
  _wedges.clear();
}

void APModelView::CreateModel() {
  auto value = Value();
  if (!value) {
    // Nothing is drawn for a model that cannot be evaluated.
    engine::Console::WriteLine(std::string(ErrorLine()) + value.error());
    return;
  }
  MLModel::CreatePieChard(_pieCharmValues, *value, _wedgeTemplate, _container, _wedgeColors, _wedges);
  if (_probabilityText) _probabilityText->text = core::PlixExtensions::ToInvariantFixedPointString(*value);
  if (_titleText) _titleText->text = Title();
}

namespace {

// Turns a yes or no into a full pie: yes gives 1 and the first wedge takes the whole circle, no
// gives 0 and the second does. An error is passed on unchanged.
engine::Result<float> AsValue(engine::Result<bool> decided) {
  if (!decided) return engine::Error{decided.error()};
  return *decided ? 1.0f : 0.0f;
}

}  // namespace

engine::Result<float> APHardcoreModel::Value() { return PlayerModelReadings::Get()->HardcoreProbability(); }
engine::Result<float> APHighValueModel::Value() { return PlayerModelReadings::Get()->HighValueProbability(); }
engine::Result<float> APAdToleratorModel::Value() { return AsValue(PlayerModelReadings::Get()->IsAdTolerator()); }
engine::Result<float> APSerialChurnerModel::Value() { return AsValue(PlayerModelReadings::Get()->IsSerialChurner()); }

// --- request rows

std::string RecordDate(std::int64_t unixMilliseconds) {
  // The value -1 marks a moment that has not been recorded; 0 is formatted as an ordinary time.
  if (unixMilliseconds == -1) return "---";
  auto time = std::chrono::system_clock::to_time_t(core::PlixExtensions::ToDateTime(unixMilliseconds));
  std::tm utc{};
  if (!gmtime_r(&time, &utc)) return "---";
  // A date with a four-digit year takes 19 characters and the terminator, well within 32.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

engine::ui::Text* TrackRequestEntryUI::AddLineContent(const std::string& text) {
  auto* line =
      _container ? engine::Resources::Instantiate(_debugLineEntryTemplate, &_container->gameObject()) : nullptr;
  auto* shown = line ? line->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
  // Without a text element no line is recorded, so _entryLines never holds null and Lines can read
  // it unchecked.
  if (!shown) return nullptr;
  shown->text = text;
  _entryLines.push_back(shown);
  return shown;
}

engine::ui::Text* TrackRequestEntryUI::AddLineTitle(const std::string& text) {
  if (_lineTitle) _lineTitle->text = text;
  // The title is one fixed element, not a member of _entryLines; a later call replaces the earlier
  // text.
  return _lineTitle;
}

void TrackRequestEntryUI::SetSize(int size) {
  // For request rows this is the number of events already listed, which Update and AddNewItems
  // compare with the handler's current number.
  _oldSize = size;
  if (_container) {
    auto delta = _container->sizeDelta;
    delta.y = static_cast<float>(size * kLineHeight + 10);
    _container->SetSizeDelta(delta);
  }
}

int TrackRequestEntryUI::Size() const { return _oldSize * kLineHeight + 10; }

std::vector<std::string> TrackRequestEntryUI::Lines() const {
  std::vector<std::string> lines;
  for (auto* line : _entryLines) lines.push_back(line->text);
  return lines;
}

TrackRequestEntryUI* TrackRequestEntryUI::Generate(
    std::shared_ptr<backend::kelto::TrackAnalyticsEventsRequestHandler> handler) {
  _handler = std::move(handler);
  // From here on Update refreshes the row; with a null handler it still returns at once.
  _ready = true;
  _entryLines.clear();
  if (!_handler) return this;
  auto events = _handler->AnalyticsEvents();
  // The order of these four lines is fixed, as Update rewrites the status at index 2 and the count
  // at index 3.
  AddLineContent("Name: " + _handler->ToString());
  AddLineContent("GUID: " + _handler->RequestId());
  AddLineContent("Status: " + engine::EnumName(_handler->Status()));
  AddLineContent("Count: " + std::to_string(events.size()));
  for (const auto& event : events) AddLineContent("- " + event.name + " | " + event.replay_id);
  SetSize(static_cast<int>(events.size()));
  return this;
}

void TrackRequestEntryUI::AddNewItems() {
  if (!_handler) return;
  auto events = _handler->AnalyticsEvents();
  // Assumes that a batch only grows at its end: with 2 events listed and 5 now present, those at
  // 2, 3 and 4 are added. The max keeps a negative size from becoming a huge unsigned index.
  for (std::size_t i = static_cast<std::size_t>(std::max(_oldSize, 0)); i < events.size(); ++i) {
    AddLineContent("- " + events[i].name + " | " + events[i].replay_id);
  }
  // Taken from the same copy the lines came from, so the size agrees with them even if the batch
  // grew after Update counted it.
  SetSize(static_cast<int>(events.size()));
}

void TrackRequestEntryUI::Update() {
  // Fewer than 4 lines means that a header line could not be made, and the indices below would not
  // hold.
  if (!_ready || !_handler || _entryLines.size() < 4) return;
  auto count = static_cast<int>(_handler->AnalyticsEvents().size());
  _entryLines[2]->text = "Status: " + engine::EnumName(_handler->Status());
  _entryLines[3]->text = "Count: " + std::to_string(count);
  if (count != _oldSize) AddNewItems();
}

// --- small pieces

void ToggleColorChanger::Start() {
  // References set by the designer win; the toggle and image on this object are only a fallback.
  if (!_toggle) _toggle = gameObject().GetComponent<engine::ui::Toggle>();
  if (!_toggle) return;
  if (!_image) _image = ImageOf(_toggle);
  ColorOnEveryChange(_toggle, _image);
  _toggle->isOn(_isOn);
  // Coloured directly as well, so the image is right even if setting isOn changed nothing and
  // called no listener.
  ColorByState(_image, _toggle->isOn());
}

void DropDownFixer::FixDropDown() {
  if (!_templateObject) return;
  if (auto* canvas = _templateObject->GetComponent<engine::ui::Canvas>()) canvas->overrideSorting = false;
}

}  // namespace plix::admin_panel
