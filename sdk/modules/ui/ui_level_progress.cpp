/*
 * Drives two kinds of level bar. The first takes its level numbers from the player record and its
 * fill from level progress events, two independent sources that may arrive in either order. The
 * second is driven by its callers, who set the segment count first, because the fill is computed
 * from it.
 */
#include "sdk/modules/ui/ui_level_progress.h"

#include <algorithm>

#include "engine/invariant.h"
#include "engine/resources.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/data/record_services.h"
#include "sdk/modules/ui/ui_event_items.h"

namespace plix::modules::ui {
namespace {

using Listener = data::GameData<data::PlayerData>::OnDataLoadedCallback;

}  // namespace

void UILevelProgress::Start() {
  auto dataManager = data::HubDataManager();
  player_ = dataManager ? dataManager->GetPlayerData() : nullptr;
  if (player_) {
    // Subscribing comes before the request, so a record delivered during the request is not
    // missed. The callback holds a reference it checks, so a call after the bar is gone does
    // nothing.
    player_->SubscribeDataLoadedListener(
        Listener(this, "OnPlayerDataLoaded",
                 [ref = engine::Ref<UILevelProgress>(this)](const std::shared_ptr<data::PlayerData>& record) {
                   if (auto* bar = ref.Get()) bar->OnPlayerDataLoaded(record);
                 }));
    player_->RequestData();
  }
  // A second start finds the subscription in place and adds no other.
  if (bus_.Empty())
    bus_.OnGameEvent(core::GameEventType::OnLevelProgress, this, "OnLevelProgress", &UILevelProgress::OnLevelProgress);
}

void UILevelProgress::OnDestroy() {
  // The owner and the name identify the listener, so the name must stay the one used at the
  // subscription.
  if (player_) player_->UnsubscribeDataLoadedListener(Listener(this, "OnPlayerDataLoaded"));
  player_ = nullptr;
  bus_.Clear();
}

void UILevelProgress::OnPlayerDataLoaded(const std::shared_ptr<data::PlayerData>& record) {
  if (!record) return;
  if (currentLevelText) currentLevelText->text = engine::invariant::ToString(record->currentLevel);
  if (nextLevelText) nextLevelText->text = engine::invariant::ToString(record->currentLevel + 1);
}

void UILevelProgress::OnLevelProgress(const core::EventData& eventData) {
  auto ratio = LevelProgressRatio(eventData, "Level Progress");
  if (ratio && levelProgressFG) levelProgressFG->fillAmount = *ratio;
}

void UILevelProgressSegmented::Setup(int segmentCount) {
  totalSegments = segmentCount;
  currentFGSegment = 0;
  currentBGSegment = 0;
  // Without a container the segment count and counters are still set, so the fills keep working.
  if (!seperatorContainer) return;
  float width = seperatorContainer->sizeDelta.x;
  core::PlixExtensions::DestroyAllChildren(seperatorContainer->transform());
  // Separators stand only between segments: a width of 400 with 4 segments puts them at 100, 200
  // and 300.
  for (int i = 1; i < totalSegments; ++i) {
    auto* separator = engine::Resources::Instantiate(seperatorTemplate, &seperatorContainer->gameObject());
    auto* rect = separator ? separator->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (rect) rect->anchoredPosition = {width / static_cast<float>(totalSegments) * static_cast<float>(i), 0};
  }
}

float UILevelProgressSegmented::FillOf(int segment) const {
  // The last segment fills the image completely, covering the end padding too.
  if (segment == totalSegments) return 1;
  // No segments at all: an empty bar rather than a division by zero.
  if (totalSegments <= 0) return padding;
  // With a padding of 0.1 and 4 segments each step is 0.8 / 4 = 0.2, so segment 0 shows 0.1 and
  // segment 2 shows 0.5.
  return padding + (1 - 2 * padding) / static_cast<float>(totalSegments) * static_cast<float>(segment);
}

void UILevelProgressSegmented::SetProgressFG(int segment) {
  currentFGSegment = segment;
  if (progressImage) progressImage->fillAmount = FillOf(segment);
}

void UILevelProgressSegmented::SetProgressBG(int segment) {
  currentBGSegment = segment;
  // The background may be counted past the last segment: with a padding of 0.1, segment 5 of 4
  // would give 1.1, so it is capped at 1. The counter itself is not capped.
  if (nextProgressImage) nextProgressImage->fillAmount = std::min(1.0f, FillOf(segment));
}

void UILevelProgressSegmented::FillAllSegments() {
  SetProgressFG(totalSegments);
  SetProgressBG(totalSegments);
}

}  // namespace plix::modules::ui
