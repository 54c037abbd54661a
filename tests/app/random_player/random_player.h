#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// A player who types at random into court's text front end: it reads the numbered choices from what the
// front end draws, as a person reads them, and types one of them now and then, or now and then a number
// that is not on screen, an empty line or a stray key. Seeded, so that a seed plays the same game again.
namespace random_player {

// The last screen the front end drew: its numbered choices, from 1, as labelled on screen, and whether
// the front end waits for a text field's text.
struct Screen {
  std::vector<std::string> choices;
  bool wantsText = false;
};

// Reads the front end's output as it comes.
class ScreenReader {
 public:
  // Takes more of the output; true when a new screen was drawn in it.
  bool Feed(std::string_view output);
  const Screen& screen() const { return screen_; }

 private:
  // The output from the start of the newest screen on.
  std::string current_;
  Screen screen_;
};

// One line the player typed: what it typed, and what it meant on the screen it saw.
struct Typed {
  std::string line;
  // The choice's label for a number on screen, else what kind of noise it was.
  std::string meaning;
  // Whether it was a number on screen.
  bool choice = false;
};

// The name or text a script's tap step finds a choice by: its label without the kind the front end
// marks ("[on]", "[text]") and the other texts shown beside it in parentheses.
std::string ScriptTarget(std::string_view label);

class RandomPlayer {
 public:
  explicit RandomPlayer(std::uint64_t seed) : random_(seed) {}

  // Called before each frame with its game time and the output drawn since the last call; what to type
  // now, if anything.
  std::optional<Typed> Next(double now, std::string_view output);

 private:
  std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : random_() % n; }
  double Between(double low, double high);
  // How long a person looks at a new screen before typing: mostly a second or so, now and then less
  // than the front end's pause for a changed screen, now and then a few seconds.
  double ThinkTime();
  Typed Choose();
  std::string RandomText();

  std::mt19937_64 random_;
  ScreenReader reader_;
  double nextAt_ = 0;
};

}  // namespace random_player
