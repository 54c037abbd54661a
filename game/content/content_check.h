#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"
#include "game/level/level_asset.h"

namespace game {

// What is wrong with the game's content in the assets folder of engine::Resources: every JSON file
// under Game/ must read, and the cases, rooms, bonus levels, templates, items, the scenes' settings and
// the case scene's pictures must keep the rules the game relies on. One "<path>: <rule it breaks>" per
// fault, in a stable order; none for sound content.
std::vector<std::string> GameContentFaults();

// Each fault of GameContentFaults as an error line. The game runs on: a case or room that breaks a rule
// is left out where it is loaded, and a scene's stray numbers are clamped where they are read.
void ReportGameContentFaults();

// The case at a resource path as the case scene plays it: read as LevelAsset::Load reads it, and keeping
// every rule of a case; otherwise an error naming the path and each rule it breaks.
engine::Result<std::shared_ptr<const LevelAsset>> LoadPlayableCase(std::string_view path);

}  // namespace game
