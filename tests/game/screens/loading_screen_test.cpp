/*
 * Steps a loading screen in quarter-second frames and checks how the dots in its label follow game
 * time.
 */
#include "game/screens/loading_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/builder.h"
#include "tests/support/test_world.h"

namespace {

using testing_support::TestWorld;

TEST(LoadingScreen, TheDotsCycleWithGameTime) {
  TestWorld t(0.25);
  auto* canvas = engine::ui::MakeCanvas(t.world(), "Canvas", 0);
  auto* label = engine::ui::MakeText(*canvas, "Label", "");
  auto* screen = canvas->AddComponent<game::LoadingScreen>();
  screen->loadingTMP = label;
  std::vector<std::string> seen;
  for (int i = 0; i < 18; ++i) {
    t.Step();
    if (i % 2 == 1) seen.push_back(label->text);
  }
  // Every half second from 0.5 s to 4.5 s.
  EXPECT_EQ(seen, (std::vector<std::string>{"Loading", "Loading.", "Loading.", "Loading..", "Loading..", "Loading...",
                                            "Loading...", "Loading", "Loading"}));
  // The next step lands at 4.75 s, where the default pace of one dot a second would still show a
  // bare "Loading"; the single dot comes from the new speed.
  screen->dotsSpeed = 2;
  t.Step();
  EXPECT_EQ(label->text, "Loading.");
}

}  // namespace
