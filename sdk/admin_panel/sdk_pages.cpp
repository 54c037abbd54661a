/*
 * Fills four admin panel pages: start-up steps, ad networks, remote values and profile. The three
 * list pages create their entries with MakeEntry and then write text or colour into them. Init
 * does the first reading on each page. After that, step events recolour entries, impression
 * callbacks queue new networks onto the main thread, toggles show or hide groups of remote
 * entries, and the profile's Update rewrites the frame and memory text. Callbacks hold an
 * engine::Ref to their page or entry and check it before use, since they may run later than Init.
 */
#include "sdk/admin_panel/sdk_pages.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/profiler.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "platform/app_analytics/remote_config.h"
#include "sdk/admin_panel/panel_widgets.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::admin_panel {
namespace {

// Returns null when the parent, the created object or its component is missing, so callers must
// test the result before filling the entry. Only the missing component is logged here.
template <class Element>
Element* MakeEntry(const std::string& templatePath, engine::ui::RectTransform* parent) {
  if (!parent) return nullptr;
  auto* object = engine::Resources::Instantiate(templatePath, &parent->gameObject());
  if (!object) return nullptr;
  auto* element = object->GetComponent<Element>();
  if (!element) engine::Log::Error("[AdminPanel] The entry template " + templatePath + " lacks its element.");
  return element;
}

}  // namespace

// --- start-up steps

void InitStepEntryElement::FillEntry(const std::shared_ptr<core::SDKInitializationStep>& step) {
  if (!step) return;
  // Kept so that OnDestroy can reach the step's event. The shared pointer also keeps the step
  // alive while the entry holds it.
  step_ = step;
  if (_initStepNameText) _initStepNameText->text = step->AssetName();
  bool done = step->IsInitialized();
  if (_initStepInitializedImage) _initStepInitializedImage->color = done ? kStepDoneColor : kStepPendingColor;
  // A finished step already has its final colour and needs no listener. A pending one turns green
  // through the event.
  if (!done) {
    engine::Ref<InitStepEntryElement> self(this);
    // Passing `this` as the owner is what lets OnDestroy remove the subscription with
    // UnsubscribeAll.
    step->Initialized().Subscribe(this, "OnInitStepInitialized", [self] {
      if (auto* entry = self.Get()) entry->OnInitStepInitialized();
    });
  }
}

void InitStepEntryElement::OnInitStepInitialized() {
  if (_initStepInitializedImage) _initStepInitializedImage->color = kStepDoneColor;
}

void InitStepEntryElement::OnDestroy() {
  // The step is shared and can outlive the entry, so the entry takes its listener off here. step_
  // is null if FillEntry never received a step.
  if (step_) step_->Initialized().UnsubscribeAll(this);
}

void InitStepsPageElement::Init() {
  // Entries follow the order of the designer's list. A null step still gets an entry, which
  // FillEntry leaves as the template made it.
  for (const auto& step : _initializationSteps) {
    if (auto* entry = MakeEntry<InitStepEntryElement>(_initStepEntryElement, _content)) entry->FillEntry(step);
  }
}

// --- ad networks

void AdNetworkEntryElement::SetAdNetworkName(const std::string& name) {
  if (_text) _text->text = name;
}

void AdNetworkEntryElement::SetAdType(const std::string& type) {
  // Appends to the text already there, so SetAdNetworkName has to run first: "Foo" followed by the
  // type "Banner" reads "Foo Banner".
  if (_text) _text->text += " " + type;
}

void AdNetworksPageElement::Init() {
  auto* hub = core::PlixGameManager::Instance();
  auto ads = hub ? hub->AdManager() : nullptr;
  if (!ads) {
    engine::Log::Warning("[AdminPanel] There is no ad module; the ad networks page stays empty.");
    return;
  }
  engine::Ref<AdNetworksPageElement> self(this);
  // The three impression events have different signatures. Each lambda below picks out the network
  // and adds a fixed kind, so the rest of the path is shared.
  auto track = [self](const std::string& network, const char* kind) {
    // Impressions may come from any thread; only the page's own queueing touches the page.
    if (auto* page = self.Get()) page->CreateUniqueNetwork(network, kind);
  };
  // Banner impressions carry the network as their first argument. The interstitial and rewarded
  // ones below have it second, after another string.
  ads->SubscribeBannerImpression({this, "TrackBannerImpression",
                                  [track](const std::string& network, const std::string&, double, const std::string&,
                                          int) { track(network, "Banner"); }});
  ads->SubscribeInterstitialAdImpression(
      {this, "TrackInterstitialAdImpression",
       [track](const std::string&, const std::string& network, const std::string&, double, const std::string&, int) {
         track(network, "Interstitial");
       }});
  ads->SubscribeRewardedAdImpression({this, "TrackRewardedAdImpression",
                                      [track](const std::string&, const std::string& network, const std::string&,
                                              double, const std::string&, int) { track(network, "Rewarded"); }});
}

void AdNetworksPageElement::OnClosed() { engine::Log::Info(gameObject().name() + " Closed"); }

// The queued task owns copies of both strings, because the caller's references may be gone when it
// runs. It also looks the page up again, since the page can be destroyed in between.
void AdNetworksPageElement::CreateUniqueNetwork(const std::string& adNetwork, const std::string& adType) {
  engine::Ref<AdNetworksPageElement> self(this);
  platform::DereRazuredu::RunFromMainThread([self, adNetwork, adType] {
    if (auto* page = self.Get()) page->AddNetwork(adNetwork, adType);
  });
}

// Compares by network name alone: a network first seen with "Banner" and later with "Rewarded"
// keeps its single Banner entry. The search is linear and the list keeps the order of first sight.
void AdNetworksPageElement::AddNetwork(const std::string& adNetwork, const std::string& adType) {
  if (std::find(_uniqueNetworks.begin(), _uniqueNetworks.end(), adNetwork) != _uniqueNetworks.end()) return;
  // Recorded before the entry is made, so a network whose entry cannot be created is still listed
  // and is not tried again at its next impression.
  _uniqueNetworks.push_back(adNetwork);
  if (auto* entry = MakeEntry<AdNetworkEntryElement>(_adNetworkEntryElement, _contentParent)) {
    entry->SetAdNetworkName("    " + adNetwork);
    entry->SetAdType(adType);
  }
}

// --- remote values

void RemoteConfigEntryElement::SetContent(const std::string& text) {
  if (_text) _text->text = text;
}

void RemotePageElement::InitializeToggleListeners() {
  // The method is public and Init calls it too. Without this flag a second call would add each
  // listener again.
  if (listening_) return;
  listening_ = true;
  engine::Ref<RemotePageElement> self(this);
  // Skips a toggle the designer left unset, so its group simply keeps the visibility given by
  // AddEntry.
  auto bind = [&](engine::ui::Toggle* toggle, void (RemotePageElement::*handler)(bool)) {
    if (!toggle) return;
    toggle->onValueChanged().AddListener([self, handler](bool on) {
      if (auto* page = self.Get()) (page->*handler)(on);
    });
  };
  bind(_fetchedToggle, &RemotePageElement::OnFetchedToggleValueChanged);
  bind(_defaultToggle, &RemotePageElement::OnDefaultToggleValueChanged);
  bind(_notEixstToggle, &RemotePageElement::OnNotExistToggleValueChanged);
}

namespace {

// Entries are used without a null check, which relies on AddEntry putting only non-null pointers
// into the lists.
void ShowAll(const std::vector<RemoteConfigEntryElement*>& entries, bool on) {
  for (auto* entry : entries) entry->gameObject().SetActive(on);
}

}  // namespace

void RemotePageElement::OnFetchedToggleValueChanged(bool on) { ShowAll(_fetchedEntries, on); }
void RemotePageElement::OnDefaultToggleValueChanged(bool on) { ShowAll(_defultEntries, on); }
void RemotePageElement::OnNotExistToggleValueChanged(bool on) { ShowAll(_notExistEntries, on); }

// When no entry can be made, the list stays unchanged and null is returned. `visible` is only the
// starting state; later the toggle for that list decides.
RemoteConfigEntryElement* RemotePageElement::AddEntry(const std::string& text, bool visible,
                                                      std::vector<RemoteConfigEntryElement*>& list) {
  auto* entry = MakeEntry<RemoteConfigEntryElement>(_remoteConfigEntry, _contentContainer);
  if (!entry) return nullptr;
  entry->SetContent(text);
  entry->gameObject().SetActive(visible);
  list.push_back(entry);
  return entry;
}

void RemotePageElement::Init() {
  InitializeToggleListeners();
  // Stays empty when there are no settings or their values cannot be read, and then each key below
  // counts as unknown.
  core::RemoteValueMap known;
  auto* hub = core::PlixGameManager::Instance();
  auto abTesting = hub ? hub->ABTestingManager() : nullptr;
  auto settings = abTesting ? abTesting->GetSettings() : nullptr;
  if (settings) {
    if (auto values = settings->GetAllValues()) {
      known = std::move(*values);
    } else {
      engine::Log::Error("[AdminPanel] The A/B settings' values cannot be read: " + values.error());
    }
  } else {
    engine::Log::Warning("[AdminPanel] There are no A/B settings; every remote key reads as unknown.");
  }

  using standin::app_analytics::RemoteConfig;
  using standin::app_analytics::ValueSource;
  auto remote = RemoteConfig::Get();
  for (const auto& key : remote->Keys()) {
    auto value = remote->GetValue(key);
    auto text = value.StringValue();
    std::string shown = text ? *text : std::string();
    bool isKnown = known.contains(key);
    // A remote value counts as fetched only if the SDK knows its key. A known key whose source is
    // neither remote nor default gets no entry at all.
    if (value.Source() == ValueSource::RemoteValue && isKnown) {
      AddEntry(key + " <color=green>FETCHED</color> with : " + shown, true, _fetchedEntries);
    } else if (value.Source() == ValueSource::DefaultValue) {
      AddEntry(key + " <color=yellow>DEFAULT</color> with : " + shown, false, _defultEntries);
    }
    // Independent of the branches above: an unknown key with a default value is listed twice,
    // under default and not exist, while an unknown remote one is listed only here.
    if (!isKnown) AddEntry(key + " <color=red>NOT EXIST</color> value : " + shown, false, _notExistEntries);
  }
  engine::Log::Info(gameObject().name() + " Opened");
}

void RemotePageElement::OnClosed() { engine::Log::Info(gameObject().name() + " Closed"); }

// --- profile

std::string ProfilePageElement::AtMostOneDecimal(double value) {
  // NaN and infinities would otherwise print as words.
  if (!std::isfinite(value)) return "0";
  // Scales, rounds and scales back: 16.66 becomes 166.6, then 167, then 16.7. Halves go away from
  // zero, so 0.25 gives 0.3.
  double rounded = std::round(value * 10.0) / 10.0;
  auto text = fmt::format("{:.1f}", rounded);
  // Drops the tail of whole numbers: 60.04 rounds to 60.0 and reads 60.
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  // A small negative such as -0.04 rounds to negative zero, which prints as "-0.0" and is "-0" by
  // now.
  if (text == "-0") text = "0";
  return text;
}

// The argument is in seconds: 0.02 gives "Time:20ms, fps:50".
std::string ProfilePageElement::MemoryText(float deltaTime) {
  constexpr std::int64_t kMegabyte = 1048576;
  // The guard avoids dividing by zero and shows 0 fps for a zero or negative frame time.
  double fps = deltaTime > 0 ? 1.0 / deltaTime : 0.0;
  auto figures = engine::Profiler::Figures();
  return fmt::format("Time:{}ms, fps:{}\nGPU memory:{}, System Memory:{}\n",
                     AtMostOneDecimal(static_cast<double>(deltaTime) * 1000.0), AtMostOneDecimal(fps),
                     engine::SystemInfo::graphicsMemorySize(), engine::SystemInfo::systemMemorySize()) +
         fmt::format("TotalAllocatedMemory : {}mb\nTotalReservedMemory : {}mb\nTotalUnusedReservedMemory : {}mb",
                     figures.totalAllocated / kMegabyte, figures.totalReserved / kMegabyte,
                     figures.totalUnusedReserved / kMegabyte);
}

void ProfilePageElement::Init() {
  auto info = platform::DereRazuredu::AdvertisingInfo();
  std::string tokenIap;
  std::string tokenSubscription;
  auto* hub = core::PlixGameManager::Instance();
  auto ads = hub ? hub->AdManager() : nullptr;
  auto adSettings = ads ? ads->GetSettings() : nullptr;
  // Settings are null if the hub, the ad module or the settings themselves are missing. Both
  // tokens then stay blank and the device text is still written.
  if (adSettings) {
    tokenIap = adSettings->GetAdjustIAPToken();
    tokenSubscription = adSettings->GetAdjustSubscriptionToken();
  } else {
    engine::Log::Warning("[AdminPanel] There is no ad module; the profile shows no attribution tokens.");
  }
  // Empties the builder, so a repeated Init replaces the text instead of extending it.
  _deviceInfoStringBuilder.str({});
  _deviceInfoStringBuilder << "IDFA:" << (info ? info->IDFA : std::string()) << "\n"
                           << "IsLimitAdTrackingEnabled:"
                           << engine::invariant::ToString(info ? info->IsLimitAdTrackingEnabled : false) << "\n"
                           << "Adjust IAP Token:" << tokenIap << "\n"
                           << "Adjust Subscription Token:" << tokenSubscription;
  if (_deviceInfoText) _deviceInfoText->text = _deviceInfoStringBuilder.str();
}

void ProfilePageElement::Update() {
  // The smoothed value is fed back as the previous one for the next frame, starting from 0.
  _deltaTime = SmoothFrameTime(_deltaTime, engine::Time::unscaledDeltaTime());
  _profilingText = MemoryText(_deltaTime);
  if (_memoryUsageText) _memoryUsageText->text = _profilingText;
}

}  // namespace plix::admin_panel
