#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/scene_happenings.h"
#include "engine/ui/query.h"

namespace engine {
class World;
}

namespace app {

// Draws the visible UI in the terminal (texts, then the interactable controls numbered) and reads the
// player's choice without stopping the frame loop: a number taps that control (for a text field, the
// next line is its text), "q" quits. Taps and texts reach the game as input of the next frame
// (`World::QueueInput`). A change of the controls is drawn at once; any other change once
// the screen has been still for `kStillSeconds` of the frame loop's time, or a line being typed out
// is done, so a typing label is drawn when it is done rather than once a letter (drawn meanwhile, it is
// marked unfinished). Lines wrap between words at the terminal's width. What the scene starts showing
// as a picture (an effect, a reaction) is told in a line of its own ("~ Win Confetti") above the next
// screen, which is drawn at once.
//
// A control keeps its number while it stays on screen, and a number is given to a new control only
// once no control has held it for `kNumberRestSeconds`, so a number the player is typing never
// reaches a control it was not meant for: a number whose control has gone is refused, and so is one
// typed within `kStillSeconds` after its control came up (it was meant for the screen before).
class TextFrontEnd {
 public:
  static constexpr double kStillSeconds = 0.3;
  static constexpr double kNumberRestSeconds = 1.0;
  // Columns when the output is not a terminal that tells its width.
  static constexpr int kDefaultWidth = 80;

  // Rows of a scroll view shown at the least, however small the terminal.
  static constexpr int kLeastScrollRows = 5;

  // `width`: the columns to wrap at, by default the terminal's; `height`: the rows when the output is
  // not a terminal (0: as many as the screen needs). A terminal's size is read at every frame.
  TextFrontEnd(int inputFd, std::FILE* output, std::optional<int> width = std::nullopt, int height = 0);

  // Called after each frame.
  void Frame(engine::World& world);
  // Handles one line the player typed (exposed for tests).
  void HandleLine(engine::World& world, const std::string& line);
  // The number the control was last drawn with, if it was.
  std::optional<int> NumberOf(const engine::GameObject& control) const;
  // The text drawn for the given view, its controls numbered in reading order from 1, every line shown.
  static std::string Render(const engine::ui::ScreenView& view, int width = kDefaultWidth);

 private:
  // One line as drawn: a text, a control, or a control that scrolls a scroll view by a page.
  struct Shown {
    enum class Kind { Text, Control, ScrollUp, ScrollDown };
    Kind kind;
    std::size_t line = 0;                  // in `view.lines`, for a text or a control
    engine::GameObject* object = nullptr;  // the text's, the control, or the scroll view
    int hidden = 0;                        // the rows a scroll control brings into view
    float scrollTo = 0;                    // the scroll view's position after it
    int skip = 0;                          // of a text, the rows above the scroll view's top
    int keep = -1;                         // and the rows shown (all below 0)
  };
  struct Numbered {
    engine::Ref<engine::GameObject> object;
    Shown::Kind part;
    engine::ui::Control::Kind kind;
    int number;
    double since;  // when it took the number
    float scrollTo;
  };
  struct Released {
    int number;
    engine::Ref<engine::GameObject> object;
    Shown::Kind part;
    double at;
  };

  // The lines shown: what no blocking layer covers, and of a scroll view what fits in `height` rows.
  static std::vector<Shown> Layout(const engine::ui::ScreenView& view, int width, int height);
  static std::string Render(const engine::ui::ScreenView& view, const std::vector<Shown>& shown,
                            const std::vector<int>& numbers, int width);
  void ReadInput(engine::World& world);
  // Gives every control shown its number; the result is indexed as `shown`.
  std::vector<int> Renumber(const engine::ui::ScreenView& view, const std::vector<Shown>& shown);
  int FreeNumber() const;
  bool JustCameUp(const std::string& line) const;
  bool ControlsChanged() const;
  // Whether a line that was being typed in the frame before is done (or gone).
  bool TypingEnded(const engine::ui::ScreenView& view);
  void Draw(std::string text);
  void Prompt();
  void Say(const char* line);
  int Width() const;
  int Height() const;

  int inputFd_;
  std::FILE* output_;
  std::optional<int> width_;
  int height_;
  bool terminal_ = false;
  double now_ = 0;
  // The screen's fingerprint and the terminal's size when the screen was last read.
  std::optional<std::uint64_t> state_;
  int stateWidth_ = 0;
  int stateHeight_ = 0;
  std::string drawn_;
  // The screen as last seen, and since when it has looked so.
  std::string seen_;
  double seenSince_ = 0;
  bool drawNext_ = false;
  // After a choice the prompt comes back if nothing is drawn in the meantime.
  std::optional<double> promptAt_;
  std::string pending_;
  // The controls on screen with their numbers, and those that went away.
  std::vector<Numbered> numbered_;
  std::vector<Released> released_;
  // The controls as last drawn.
  std::vector<Numbered> drawnControls_;
  SceneHappenings happenings_;
  // What the scene started showing since the last screen was drawn.
  std::vector<std::string> happened_;
  // The lines being typed in the frame before.
  std::vector<engine::Ref<engine::GameObject>> typing_;
  engine::Ref<engine::GameObject> awaitingText_;
  bool awaiting_ = false;
  bool inputClosed_ = false;
};

}  // namespace app
