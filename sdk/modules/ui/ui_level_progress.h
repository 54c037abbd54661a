#pragma once

#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/core/module_types.h"
#include "sdk/data/game_data.h"
#include "sdk/data/player_data.h"
#include "sdk/modules/ui/ui_bus_subscriptions.h"

namespace plix::modules::ui {

// The level bar: the current and the next level from the player record, filled by the level progress
// events.
class UILevelProgress : public engine::Component {
 public:
  // Designer data.
  engine::ui::Image* levelProgressFG = nullptr;
  engine::ui::Text* currentLevelText = nullptr;
  engine::ui::Text* nextLevelText = nullptr;

  void OnPlayerDataLoaded(const std::shared_ptr<data::PlayerData>& data);
  // A progress that cannot be read is logged and the fill kept.
  void OnLevelProgress(const core::EventData& eventData);

 protected:
  // Listens to the player record (and asks for it) and to the level progress, once.
  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<data::GameData<data::PlayerData>> player_;
  BusSubscriptions bus_;
};

// A bar of equal segments: separators laid out across its container, a foreground bar and a background
// bar that runs ahead, each filled up to a segment with `padding` left empty at both ends.
class UILevelProgressSegmented : public engine::Component {
 public:
  // Designer data. The separator template is a resource path.
  std::string seperatorTemplate;
  engine::ui::RectTransform* seperatorContainer = nullptr;
  engine::ui::Image* nextProgressImage = nullptr;
  engine::ui::Image* progressImage = nullptr;
  float padding = 0.166f;
  int totalSegments = 1;

  // Lays out the separators and resets both bars' segment counters.
  void Setup(int segmentCount);
  void SetProgressBG(int segment);
  void SetProgressFG(int segment);
  void IncrementSegmentBG() { SetProgressBG(currentBGSegment + 1); }
  void IncrementSegmentFG() { SetProgressFG(currentFGSegment + 1); }
  // Both bars full, the foreground first.
  void FillAllSegments();

  int CurrentFGSegment() const { return currentFGSegment; }
  int CurrentBGSegment() const { return currentBGSegment; }

 private:
  float FillOf(int segment) const;

  int currentFGSegment = 0;
  int currentBGSegment = 0;
};

}  // namespace plix::modules::ui
