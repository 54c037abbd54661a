#pragma once

#include <string>

#include "engine/ui/elements.h"
#include "engine/world.h"

namespace game {

// Types a line into the text label on its own object, one character at a time.
class TextTypingSystem : public engine::Component {
 public:
  // Designer setting: seconds waited after each typed character (the scene sets the real value).
  float displayDelayTime = 50;

  // A routine for the caller to run: it retypes `dialogText` from its first character, which replaces
  // the label's text at once, then one more character after each wait, and ends one wait after the
  // last. Characters are whole UTF-8 characters, so the label never shows half of one. An empty text
  // ends at once and leaves the label as it is. A new typing does not stop one that still runs.
  engine::Routine StartTyping(std::string dialogText);

  engine::ui::Text* label() const { return label_.Get(); }

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Text> label_;
};

// A new label under `parent`, typed by a typing component of its own that waits `delay` after each
// character.
TextTypingSystem* MakeTypedLabel(engine::GameObject& parent, std::string name, float delay, engine::ui::Text*& label);

// The length in bytes of the UTF-8 character that starts at `at` (1 for a byte that starts none, and no
// more than what is left of the text).
std::size_t Utf8CharacterLength(const std::string& text, std::size_t at);

}  // namespace game
