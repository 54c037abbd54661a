#pragma once

#include <string>
#include <vector>

namespace game_test {

// What is wrong with the game's content in the assets folder of engine::Resources: every JSON file
// under Game/ must read, and the cases, rooms, bonus levels, templates, items and the case scene's
// pictures must keep the rules the game relies on, the lines' typing pace among them. One "<path>: <rule it breaks>"
// per fault, in a stable order; none for sound content.
std::vector<std::string> GameContentFaults();

}  // namespace game_test
