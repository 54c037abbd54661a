#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/query.h"

namespace engine {
class World;
}

namespace app {

// Draws the visible UI in the terminal (texts, then the interactable controls numbered) and reads the
// player's choice without stopping the frame loop: a number taps that control (for a text field, the
// next line is its text), "q" quits. Taps and texts reach the game as input of the next frame
// (`World::QueueInput`). A change of the controls is drawn at once; any other change once
// the screen has been still for `kStillSeconds` of the frame loop's time, so a label typing itself
// out is drawn when it is done rather than once a letter. A number typed within `kStillSeconds` after
// the choices changed is not taken (it was meant for the screen before): the player chooses again.
class TextFrontEnd {
 public:
  static constexpr double kStillSeconds = 0.3;

  TextFrontEnd(int inputFd, std::FILE* output) : inputFd_(inputFd), output_(output) {}

  // Called after each frame.
  void Frame(engine::World& world);
  // Handles one line the player typed (exposed for tests).
  void HandleLine(engine::World& world, const std::string& line);
  // The text drawn for the given view.
  static std::string Render(const engine::ui::ScreenView& view);

 private:
  void ReadInput(engine::World& world);
  bool ControlsChanged(const engine::ui::ScreenView& view) const;
  void Draw(const engine::ui::ScreenView& view, std::string text);
  void Prompt();

  int inputFd_;
  std::FILE* output_;
  double now_ = 0;
  std::string drawn_;
  // The screen as last seen, and since when it has looked so.
  std::string seen_;
  double seenSince_ = 0;
  bool drawNext_ = false;
  // When the controls last changed.
  std::optional<double> controlsChangedAt_;
  // After a choice the prompt comes back if nothing is drawn in the meantime.
  std::optional<double> promptAt_;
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
