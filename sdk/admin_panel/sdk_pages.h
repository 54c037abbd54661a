#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/admin_panel/tab_page.h"
#include "sdk/core/sdk_initialization_step.h"

// The SDK pages beside the log and the events: start-up steps, ad networks, remote values, profile.
namespace plix::admin_panel {

inline constexpr engine::Color kStepDoneColor{0, 1, 0, 1};
inline constexpr engine::Color kStepPendingColor{1, 0, 0, 1};

class InitStepEntryElement : public engine::Component {
 public:
  void FillEntry(const std::shared_ptr<core::SDKInitializationStep>& step);
  void OnInitStepInitialized();

  // Designer data.
  engine::ui::Text* _initStepNameText = nullptr;
  engine::ui::Image* _initStepInitializedImage = nullptr;

 protected:
  void OnDestroy() override;

 private:
  std::shared_ptr<core::SDKInitializationStep> step_;
};

// The SDK's start-up steps, each green once it has finished and red until then.
class InitStepsPageElement : public engine::Component, public ITabPage {
 public:
  void Init() override;
  void OnClosed() override {}

  // Designer data.
  engine::ui::RectTransform* _content = nullptr;
  std::string _initStepEntryElement;
  std::vector<std::shared_ptr<core::SDKInitializationStep>> _initializationSteps;
};

class AdNetworkEntryElement : public engine::Component {
 public:
  void SetAdNetworkName(const std::string& name);
  void SetAdType(const std::string& type);

  // Designer data.
  engine::ui::Text* _text = nullptr;
};

// The ad networks seen in paid impressions, each once, with the kind of its first impression.
class AdNetworksPageElement : public engine::Component, public ITabPage {
 public:
  void Init() override;
  void OnClosed() override;

  // Safe from any thread: the entry is made on the main thread.
  void CreateUniqueNetwork(const std::string& adNetwork, const std::string& adType);
  const std::vector<std::string>& UniqueNetworks() const { return _uniqueNetworks; }

  // Designer data.
  std::string _adNetworkEntryElement;
  engine::ui::RectTransform* _contentParent = nullptr;

 private:
  void AddNetwork(const std::string& adNetwork, const std::string& adType);

  std::vector<std::string> _uniqueNetworks;
};

class RemoteConfigEntryElement : public engine::Component {
 public:
  void SetContent(const std::string& text);

  // Designer data.
  engine::ui::Text* _text = nullptr;
  engine::ui::RectTransform* _rectTransform = nullptr;
};

// The remote values at the SDK's start, by source: fetched (shown), default and unknown to the SDK
// (each shown by its toggle).
class RemotePageElement : public engine::Component, public ITabPage {
 public:
  void Init() override;
  void OnClosed() override;

  void InitializeToggleListeners();
  void OnFetchedToggleValueChanged(bool on);
  void OnDefaultToggleValueChanged(bool on);
  void OnNotExistToggleValueChanged(bool on);

  const std::vector<RemoteConfigEntryElement*>& FetchedEntries() const { return _fetchedEntries; }
  const std::vector<RemoteConfigEntryElement*>& DefaultEntries() const { return _defultEntries; }
  const std::vector<RemoteConfigEntryElement*>& NotExistEntries() const { return _notExistEntries; }

  // Designer data.
  std::string _remoteConfigEntry;
  engine::ui::RectTransform* _contentContainer = nullptr;
  engine::ui::Toggle* _fetchedToggle = nullptr;
  engine::ui::Toggle* _defaultToggle = nullptr;
  engine::ui::Toggle* _notEixstToggle = nullptr;

 private:
  RemoteConfigEntryElement* AddEntry(const std::string& text, bool visible,
                                     std::vector<RemoteConfigEntryElement*>& list);

  std::vector<RemoteConfigEntryElement*> _fetchedEntries;
  std::vector<RemoteConfigEntryElement*> _defultEntries;
  std::vector<RemoteConfigEntryElement*> _notExistEntries;
  bool listening_ = false;
};

// The advertising id and attribution tokens, and the frame time and memory figures.
class ProfilePageElement : public engine::Component, public ITabPage {
 public:
  void Init() override;
  void OnClosed() override {}

  // The memory text for a smoothed frame time.
  static std::string MemoryText(float deltaTime);
  // "{0:0.#}": at most one decimal, no trailing zero.
  static std::string AtMostOneDecimal(double value);

  // Designer data.
  engine::ui::Text* _memoryUsageText = nullptr;
  engine::ui::Text* _deviceInfoText = nullptr;

 protected:
  void Update() override;

 private:
  std::ostringstream _deviceInfoStringBuilder;
  std::string _profilingText;
  float _deltaTime = 0;
};

}  // namespace plix::admin_panel
