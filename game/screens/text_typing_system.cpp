/*
 * Types a text into a label character by character. StartTyping hands the caller a routine that
 * holds counted references rather than raw pointers to the component and its label, and looks at
 * them again after each wait, since either may be gone by then. A mark object tells the label when
 * typing begins and ends.
 */
#include "game/screens/text_typing_system.h"

#include <algorithm>

#include "engine/ui/builder.h"

namespace game {
namespace {

// Marks the label as typing from its first character to its last, also when the routine is stopped.
class TypingMark {
 public:
  explicit TypingMark(engine::Ref<engine::ui::Text> label) : label_(std::move(label)) {
    if (auto* text = label_.Get()) text->BeginTyping();
  }
  ~TypingMark() { End(); }
  TypingMark(const TypingMark&) = delete;
  TypingMark& operator=(const TypingMark&) = delete;
  void End() {
    if (auto* text = label_.Get()) text->EndTyping();
    // Emptying the reference makes a second End, such as the destructor's after the last
    // character, do nothing.
    label_.Reset();
  }

 private:
  engine::Ref<engine::ui::Text> label_;
};

engine::Routine Type(engine::Ref<TextTypingSystem> typing, engine::Ref<engine::ui::Text> label, std::string text) {
  std::string typed;
  std::size_t index = 0;
  // An empty text gets a null mark, so the label is not told of a typing that has nothing to show.
  TypingMark mark(text.empty() ? nullptr : label);
  while (index < text.size()) {
    auto length = Utf8CharacterLength(text, index);
    typed.append(text, index, length);
    if (label) label->text = typed;
    index += length;
    // The mark ends with the last character, before the final wait, so the label does not count as
    // typing during that pause.
    if (index >= text.size()) mark.End();
    // The delay is read from the component before each wait, so a changed delay applies from the
    // next character.
    if (!typing) co_return;
    co_await engine::WaitForSeconds{typing->displayDelayTime};
  }
}

}  // namespace

// Needs `at` below the text's size. The lead byte gives the length: 0xC3 gives 2, 0xE2 gives 3,
// while a stray 0x82 or 0xFF gives 1.
std::size_t Utf8CharacterLength(const std::string& text, std::size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  length = std::min(length, text.size() - at);
  // A sequence cut short by a byte that does not continue it ends before that byte.
  for (std::size_t i = 1; i < length; ++i) {
    // Continuation bytes have the top bits 10. For E2 82 41 the loop stops at 0x41 and returns 2,
    // so the "A" is typed as a character of its own.
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return i;
  }
  return length;
}

void TextTypingSystem::Awake() { label_ = gameObject().GetComponent<engine::ui::Text>(); }

engine::Routine TextTypingSystem::StartTyping(std::string dialogText) {
  return Type(engine::Ref<TextTypingSystem>(this), label_, std::move(dialogText));
}

TextTypingSystem* MakeTypedLabel(engine::GameObject& parent, std::string name, float delay, engine::ui::Text*& label) {
  label = engine::ui::MakeText(parent, std::move(name), "");
  auto* typing = label->gameObject().AddComponent<TextTypingSystem>();
  typing->displayDelayTime = delay;
  return typing;
}

}  // namespace game
