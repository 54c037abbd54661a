#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/kelto/dere_razuredu_client.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/result.h"
#include "engine/ui/elements.h"
#include "sdk/admin_panel/tab_page.h"
#include "sdk/core/module_types.h"

// The player-model page: the stored records of one container at a time, the player features, and the
// four user models drawn as two-wedge pie charts.
namespace plix::admin_panel {

inline constexpr const char* kTabOnColor = "#292929";
inline constexpr const char* kTabOffColor = "#151515";

class MLPageElement;

// One tab of the player-model page.
class IMLTab {
 public:
  virtual ~IMLTab() = default;
  virtual engine::Event<IMLTab*>& TabClicked() = 0;
  virtual MLPageElement* MlPageElement() = 0;
  virtual engine::ui::RectTransform* ContentContainer() = 0;
  virtual void SendClickEvent() = 0;
  virtual void AddToMLPage() = 0;
  virtual void Run() = 0;
  virtual void Dismiss() = 0;
};

// Colours a toggle's image by its state: "#292929" on, "#151515" off.
void ColorByState(engine::ui::Image* image, bool on);

// What every tab does when its object is created: it registers with the page and colours its toggle.
class MLTab : public engine::Component, public IMLTab {
 public:
  engine::Event<IMLTab*>& TabClicked() override { return tabClicked_; }
  MLPageElement* MlPageElement() override { return _mlPageElement; }
  void SendClickEvent() override;
  void AddToMLPage() override;
  // What the tab shows when the page opens on it; the data tab lists the session records.
  virtual void ShowInitial() {}

  // Designer data.
  MLPageElement* _mlPageElement = nullptr;
  engine::ui::Toggle* _toggle = nullptr;

 protected:
  void Awake() override;

 private:
  engine::Event<IMLTab*> tabClicked_;
};

// One row of the data tab (a stored record) or of a backend analytics request.
class TrackRequestEntryUI : public engine::Component {
 public:
  static constexpr int kLineHeight = 60;

  TrackRequestEntryUI* GenerateMLDataEntry(const ml::CollectionEntry& entry);
  TrackRequestEntryUI* Generate(std::shared_ptr<backend::kelto::TrackAnalyticsEventsRequestHandler> handler);
  engine::ui::Text* AddLineContent(const std::string& text);
  engine::ui::Text* AddLineTitle(const std::string& text);
  void SetSize(int size);
  int Size() const;
  void AddNewItems();
  // The row's lines after its title, in order.
  std::vector<std::string> Lines() const;

  // Designer data.
  engine::ui::Text* _lineTitle = nullptr;
  std::string _debugLineEntryTemplate;
  engine::ui::RectTransform* _container = nullptr;

 protected:
  void Update() override;

 private:
  std::shared_ptr<backend::kelto::TrackAnalyticsEventsRequestHandler> _handler;
  std::vector<engine::ui::Text*> _entryLines;
  bool _ready = false;
  int _oldSize = 0;
  const ml::CollectionEntry* _entry = nullptr;
};

// Dates of the record rows: UTC "2026-01-31 14:05:09", "---" for -1.
std::string RecordDate(std::int64_t unixMilliseconds);

// The stored records of one container at a time, newest on top.
class MLData : public MLTab {
 public:
  static constexpr std::array<const char*, 5> kCaptions{"Session", "Level", "Banner", "Interstitial", "Rewarded"};

  engine::ui::RectTransform* ContentContainer() override { return _trackRequestContainer; }
  void Run() override;
  void Dismiss() override;
  void ShowInitial() override { LogMLData(0); }
  // Bound to the data sub-tabs: 0 sessions, 1 levels, 2 banners, 3 interstitials, 4 rewarded ads.
  void LogMLData(int value);
  void AddLog(const ml::CollectionEntry& entry);
  const std::vector<TrackRequestEntryUI*>& RequestHandlers() const { return _requestHandlers; }

  // Designer data.
  engine::GameObject* _dataTabsParent = nullptr;
  std::string _trackRequestEntryTemplate;
  engine::ui::RectTransform* _trackRequestContainer = nullptr;

 protected:
  void Awake() override;

 private:
  // The container's live record list of each caption, in caption order; none without the ML module.
  std::vector<std::pair<std::string, std::function<const std::vector<std::shared_ptr<ml::CollectionEntry>>*()>>>
      _collectionEntries;
  std::vector<TrackRequestEntryUI*> _requestHandlers;
};

// Every player feature with its value now.
class MLFeatures : public MLTab {
 public:
  engine::ui::RectTransform* ContentContainer() override { return _container; }
  void Run() override;
  void Dismiss() override;
  void GenerateFeatureEntryBackgrounds();
  void AddFeature(const std::string& featureName, float value, std::size_t index);
  const std::vector<engine::GameObject*>& FeatureEntryBackgrounds() const { return _featureEntryBackgrounds; }
  const std::vector<engine::ui::Text*>& FeatureEntries() const { return _featureEntries; }

  // Designer data.
  std::string _debugEntryLineTemplate;
  std::string _entryBackgroundTemplate;
  engine::ui::RectTransform* _container = nullptr;

 private:
  std::vector<engine::GameObject*> _featureEntryBackgrounds;
  std::vector<engine::ui::Text*> _featureEntries;
};

// The four model views.
class MLModel : public MLTab {
 public:
  engine::ui::RectTransform* ContentContainer() override { return _container; }
  void Run() override;
  void Dismiss() override;

  // Two wedges: the probability and the rest, each turned on from where the one before ended.
  static void CreatePieChard(std::array<float, 2>& pieValues, float probability, const std::string& wedgeTemplate,
                             engine::ui::RectTransform* container, const std::vector<engine::Color>& colors,
                             std::vector<engine::GameObject*>& wedges);

  // Designer data.
  engine::ui::RectTransform* _container = nullptr;
  engine::GameObject* _modelTabsParent = nullptr;
};

// A model view: its toggle draws the model's result as a pie chart and takes it away again.
class APModelView : public engine::Component {
 public:
  void OnToggleValueChanged(bool toggle);
  void CreateModel();
  const std::vector<engine::GameObject*>& Wedges() const { return _wedges; }

  // Designer data.
  std::vector<engine::Color> _wedgeColors;
  std::string _wedgeTemplate;
  engine::ui::RectTransform* _container = nullptr;
  engine::ui::Text* _probabilityText = nullptr;
  engine::ui::Text* _titleText = nullptr;
  engine::ui::Toggle* _toggle = nullptr;

 protected:
  virtual engine::Result<float> Value() = 0;
  virtual const char* Title() const = 0;
  virtual const char* ErrorLine() const = 0;
  void Listen();
  void Start() override { Listen(); }

 private:
  std::array<float, 2> _pieCharmValues{};
  std::vector<engine::GameObject*> _wedges;
  bool listening_ = false;
};

class APHardcoreModel : public APModelView {
 protected:
  engine::Result<float> Value() override;
  const char* Title() const override { return "Hardcore Probability"; }
  const char* ErrorLine() const override {
    return "[Admin Panel] Error trying to get probability for Hardcore Model: ";
  }
  void Awake() override { Listen(); }
};

class APHighValueModel : public APModelView {
 protected:
  engine::Result<float> Value() override;
  const char* Title() const override { return "High Value Probability"; }
  const char* ErrorLine() const override {
    return "[Admin Panel] Error trying to get probability for High Value Model: ";
  }
};

class APAdToleratorModel : public APModelView {
 protected:
  engine::Result<float> Value() override;
  const char* Title() const override { return "Is Ad Tolerator ?"; }
  const char* ErrorLine() const override { return "[Admin Panel] Error trying to get result for Ad Tolerator Model: "; }
};

class APSerialChurnerModel : public APModelView {
 protected:
  engine::Result<float> Value() override;
  const char* Title() const override { return "Is Serial Churner ?"; }
  const char* ErrorLine() const override {
    return "[Admin Panel] Error trying to get result for Serial Churner Model: ";
  }
};

// The page: three tabs, the data tab first, in one vertical scroll view.
class MLPageElement : public engine::Component, public ITabPage {
 public:
  void Init() override;
  void OnClosed() override;
  void AddTab(IMLTab* mlTab);
  void SetInitialMLTab();
  void OnTabClicked(IMLTab* sender);
  void DisableContainers();
  void ResetScrollBar(float value);

  IMLTab* ActiveMLTab() const { return _activeMLTab; }
  const std::vector<IMLTab*>& MLTabs() const { return _mlTabs; }
  // The upper offset of the scroll view's rectangle: -50 under the data and models tabs' sub-tab rows.
  float ScrollViewTopOffset() const { return scrollViewTopOffset_; }

  // Designer data.
  engine::ui::ScrollRect* _scrollRect = nullptr;
  engine::ui::Toggle* _initialToggle = nullptr;

 protected:
  void Start() override { SetInitialMLTab(); }

 private:
  std::vector<IMLTab*> _mlTabs;
  IMLTab* _activeMLTab = nullptr;
  float scrollViewTopOffset_ = 0;
};

// Colours its toggle's image by the toggle's state, from its first frame on.
class ToggleColorChanger : public engine::Component {
 public:
  // Designer data.
  engine::ui::Image* _image = nullptr;
  bool _isOn = false;
  engine::ui::Toggle* _toggle = nullptr;

 protected:
  void Start() override;
};

// Keeps a drop-down's list drawn with its canvas, not above it.
class DropDownFixer : public engine::Component {
 public:
  void FixDropDown();

  // Designer data.
  engine::GameObject* _templateObject = nullptr;
};

}  // namespace plix::admin_panel
