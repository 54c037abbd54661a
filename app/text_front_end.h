#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/ui/query.h"

namespace engine {
class World;
}

namespace app {

// Draws the visible UI in the terminal (texts, then the interactable controls numbered) whenever it
// changes, and reads the player's choice without stopping the frame loop: a number taps that control
// (for a text field, the next line is its text), "q" quits.
class TextFrontEnd {
 public:
  TextFrontEnd(int inputFd, std::FILE* output) : inputFd_(inputFd), output_(output) {}

  // Called once per frame.
  void Frame(engine::World& world);
  // Handles one line the player typed (exposed for tests).
  void HandleLine(engine::World& world, const std::string& line);
  // The text drawn for the given view.
  static std::string Render(const engine::ui::ScreenView& view);

 private:
  void ReadInput(engine::World& world);

  int inputFd_;
  std::FILE* output_;
  std::string drawn_;
  std::string pending_;
  struct Drawn {
    engine::Ref<engine::GameObject> object;
    engine::ui::Control::Kind kind;
  };
  std::vector<Drawn> controls_;
  engine::Ref<engine::GameObject> awaitingText_;
  bool awaiting_ = false;
  bool inputClosed_ = false;
};

}  // namespace app
