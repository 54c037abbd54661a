/*
 * Fills the data tab of the player-model page with rows describing recorded sessions, levels and
 * ads. Awake builds a table of captions and list getters; LogMLData picks one by index, clears the
 * old rows and makes a row for each record, newest first. The row then asks the record for its
 * details one kind at a time and writes lines only for those it has, so a single method serves all
 * five lists.
 */
#include <fmt/format.h>

#include "engine/enum_names.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "sdk/admin_panel/ml_page.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/ml/ad_containers.h"
#include "sdk/ml/level_container.h"
#include "sdk/ml/record_details.h"
#include "sdk/ml/session_container.h"
#include "sdk/ml/time_detail.h"

namespace plix::admin_panel {
namespace {

using engine::invariant::ToString;
using Entries = std::vector<std::shared_ptr<ml::CollectionEntry>>;

// The live record list of one of the ML module's containers, or none.
template <class Container>
std::function<const Entries*()> ListOf(std::shared_ptr<Container> (core::IMachineLearningManager::*getter)()) {
  // The manager, module and container are looked up again on each call, so the module may appear
  // or go away after Awake. The shared pointers end with the call and the returned address does
  // not keep the list alive, so callers should use it at once and not store it.
  return [getter]() -> const Entries* {
    auto* hub = core::PlixGameManager::Instance();
    auto ml = hub ? hub->MLManager() : nullptr;
    auto container = ml ? ((*ml).*getter)() : nullptr;
    auto collection = container ? container->Collection() : nullptr;
    return collection ? &collection->Entries() : nullptr;
  };
}

const char* ColorOf(ml::LevelState state) {
  switch (state) {
    case ml::LevelState::NotStarted: return "#ffff00ff";
    case ml::LevelState::Running: return "#0000ffff";
    case ml::LevelState::Success: return "#008000ff";
    case ml::LevelState::Failed: return "#ff0000ff";
    case ml::LevelState::Churned: return "#808000ff";
    case ml::LevelState::Unknown: return "#c0c0c0ff";
  }
  // A value outside the enumeration gives null, which GenerateMLDataEntry reports as an error and
  // shows as a bare number.
  return nullptr;
}

// Whole seconds, with the rest cut off: 1999 gives "1 sec" and 999 gives "0 sec".
std::string Seconds(std::int64_t milliseconds) { return std::to_string(milliseconds / 1000) + " sec"; }

}  // namespace

void MLData::Awake() {
  // The order is the contract with LogMLData, whose argument is an index into this table: 0 is
  // sessions, 1 levels, 2 banners, 3 interstitials, 4 rewarded ads. It is filled before
  // MLTab::Awake makes the tab known to the page.
  _collectionEntries = {
      {kCaptions[0], ListOf(&core::IMachineLearningManager::SessionCollectionContainer)},
      {kCaptions[1], ListOf(&core::IMachineLearningManager::LevelCollectionContainer)},
      {kCaptions[2], ListOf(&core::IMachineLearningManager::BannerAdCollectionContainer)},
      {kCaptions[3], ListOf(&core::IMachineLearningManager::InterstitialAdCollectionContainer)},
      {kCaptions[4], ListOf(&core::IMachineLearningManager::RewardedAdCollectionContainer)},
  };
  MLTab::Awake();
}

void MLData::Run() {
  if (_dataTabsParent) _dataTabsParent->SetActive(true);
}

void MLData::Dismiss() {
  if (_dataTabsParent) _dataTabsParent->SetActive(false);
}

void MLData::LogMLData(int value) {
  // A bad index returns before anything is cleared, so the rows shown so far stay.
  if (value < 0 || value >= static_cast<int>(_collectionEntries.size())) {
    engine::Log::Error("[Admin Panel] There is no record list " + std::to_string(value) + ".");
    return;
  }
  if (_trackRequestContainer) core::PlixExtensions::DestroyAllChildren(_trackRequestContainer->transform());
  // The rows behind these pointers have just been destroyed with the container's children, so the
  // pointers must go too.
  _requestHandlers.clear();
  const auto* records = _collectionEntries[static_cast<std::size_t>(value)].second();
  // Null means that some link on the way to the list is absent; a list that exists but has no
  // records gives no warning.
  if (!records) {
    engine::Log::Warning("[Admin Panel] There is no player-model module; the " +
                         _collectionEntries[static_cast<std::size_t>(value)].first + " list is empty.");
  } else {
    // The newest record on top.
    for (auto it = records->rbegin(); it != records->rend(); ++it) {
      if (*it) AddLog(**it);
    }
  }
  // Sent after the rows are made. If this tab is already active the page only resets its scroll
  // bar; otherwise it switches to this tab.
  SendClickEvent();
}

void MLData::AddLog(const ml::CollectionEntry& entry) {
  if (!_trackRequestContainer) return;
  auto* row = engine::Resources::Instantiate(_trackRequestEntryTemplate, &_trackRequestContainer->gameObject());
  auto* ui = row ? row->GetComponent<TrackRequestEntryUI>() : nullptr;
  // A template without a TrackRequestEntryUI adds nothing to the row list.
  if (!ui) return;
  _requestHandlers.push_back(ui->GenerateMLDataEntry(entry));
}

TrackRequestEntryUI* TrackRequestEntryUI::GenerateMLDataEntry(const ml::CollectionEntry& entry) {
  // Keeps the record's address, not a copy, so the record has to outlive any later use of this
  // pointer.
  _entry = &entry;
  // Stops Update from treating the row as a request, whose third and fourth lines it rewrites with
  // status and count.
  _ready = false;
  _entryLines.clear();
  if (auto identifier = entry.GetDetail<ml::IdentifierDetail>()) {
    AddLineTitle("ID: " + std::to_string(identifier->_entryID));
  }
  // A detail the record lacks comes back null and its block is skipped, so the line count differs
  // between records.
  if (auto level = entry.GetDetail<ml::LevelDetail>()) {
    if (const char* color = ColorOf(level->_levelState)) {
      AddLineContent(fmt::format("LevelState: <color={}>{}</color>", color, engine::EnumName(level->_levelState)));
    } else {
      auto number = static_cast<int>(level->_levelState);
      engine::Log::Error("[Admin Panel] A level record has the state " + std::to_string(number) +
                         ", which is no level state.");
      AddLineContent("LevelState: " + std::to_string(number));
    }
    AddLineContent(fmt::format("Retried: {}", ToString(level->_retried)));
    AddLineContent(fmt::format("Skipped: {}", ToString(level->_skipped)));
  }
  if (auto time = entry.GetDetail<ml::TimeDetail>()) {
    AddLineContent("Started At: " + RecordDate(time->StartedAt()));
    AddLineContent("Finished At: " + RecordDate(time->FinishedAt()));
    AddLineContent(fmt::format("Running: {}", ToString(time->IsRunning())));
    AddLineContent("Total Duration: " + Seconds(time->GetTotalDuration()));
    AddLineContent("Inactive Duration: " + Seconds(time->GetInactiveDuration()));
    AddLineContent("Online Duration: " + Seconds(time->GetOnlineDuration()));
    AddLineContent("Offline Duration: " + Seconds(time->GetOfflineDuration()));
  }
  if (auto ad = entry.GetDetail<ml::AdvertisementDetail>()) {
    AddLineContent("Ad Type: " + engine::EnumName(ad->AdType()));
    AddLineContent("Ad State: " + engine::EnumName(ad->AdState()));
    AddLineTitle("Ad Unit ID: " + ad->AdUnitID());
    AddLineContent(fmt::format("Churned: {}", ToString(ad->Churned())));
    AddLineContent(fmt::format("Clicked: {}", ToString(ad->Clicked())));
    AddLineContent("Context: " + ad->Context());
    AddLineContent(fmt::format("Rewarded: {}", ToString(ad->Rewarded())));
    AddLineContent("NetworkName: " + ad->NetworkName());
    AddLineContent("PlacementID: " + ad->PlacementID());
    AddLineContent("Price: " + engine::invariant::ToString(ad->Price()));
    AddLineContent("Priority: " + std::to_string(ad->Priority()));
    // Each moment goes through RecordDate, so one that is -1 still gets its line and reads "---".
    auto timed = [this](const char* label, const char* color, std::int64_t at) {
      AddLineContent(std::string(label) + "<color=" + color + ">" + RecordDate(at) + "</color>");
    };
    timed("Requested At: ", "#ffff00ff", ad->RequestedAt());
    timed("Load Success At: ", "#008000ff", ad->LoadSuccessAt());
    timed("Load Fail At: ", "#ff0000ff", ad->LoadFailAt());
    timed("Trigger At At: ", "#00ffffff", ad->TriggeredAt());
    timed("Impression At: ", "#00ff00ff", ad->ImpressionAt());
    timed("Expired At: ", "#808080ff", ad->ExpiredAt());
    timed("Dismissed At: ", "#808000ff", ad->DismissedAt());
  }
  // Here the size is the number of lines, whereas request rows pass their number of events. A
  // level record with times has 3 + 7 = 10 lines, and 10 * kLineHeight + 10 is the height; the
  // title is not among the lines and does not count.
  SetSize(static_cast<int>(_entryLines.size()));
  return this;
}

}  // namespace plix::admin_panel
