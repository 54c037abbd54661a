/*
 * Turns the front end's printed output into a list of choices and answers it with random lines at
 * random moments. Next feeds new output to the ScreenReader, waits until nextAt_, and then lets
 * Choose pick a line from the screen last read. All randomness comes from the one generator
 * random_, so adding, dropping or reordering a draw changes the game that a seed plays.
 */
#include "tests/app/random_player/random_player.h"

#include "engine/invariant.h"

namespace random_player {
namespace {

constexpr std::string_view kScreenStart = "------------------------------------------------------------\n";
constexpr std::string_view kChoosePrompt = "choose> ";
constexpr std::string_view kTextPrompt = "text> ";

// The choices of a screen: its lines "  N) label", numbered from 1 in order.
std::vector<std::string> Choices(std::string_view screen) {
  std::vector<std::string> choices;
  std::size_t start = 0;
  while (start < screen.size()) {
    auto end = screen.find('\n', start);
    // A last line without a newline, such as the waiting prompt, is not a choice.
    if (end == std::string_view::npos) break;
    auto line = screen.substr(start, end - start);
    start = end + 1;
    // Only the next number in sequence counts: after "1)" a line "3)" is skipped, because "2)" is
    // expected.
    auto number = std::to_string(choices.size() + 1);
    auto mark = "  " + number + ") ";
    if (line.starts_with(mark)) choices.emplace_back(line.substr(mark.size()));
  }
  return choices;
}

}  // namespace

bool ScreenReader::Feed(std::string_view output) {
  bool drawn = false;
  // The separator is looked for in the new output alone, so it must arrive whole in one call. Of
  // several screens in one output, the last one wins.
  if (auto at = output.rfind(kScreenStart); at != std::string_view::npos) {
    current_.assign(output.substr(at));
    drawn = true;
  } else {
    current_.append(output);
  }
  // The prompt that came last says what the front end waits for.
  auto choose = current_.rfind(kChoosePrompt);
  auto text = current_.rfind(kTextPrompt);
  // With neither prompt in the text so far, wantsText keeps its earlier value.
  if (text != std::string::npos && (choose == std::string::npos || text > choose)) {
    screen_.wantsText = true;
  } else if (choose != std::string::npos) {
    screen_.wantsText = false;
  }
  if (drawn) screen_.choices = Choices(current_);
  return drawn;
}

double RandomPlayer::Between(double low, double high) {
  // The shift leaves 53 random bits, as many as a double holds exactly, and the factor 2^-53
  // scales them to a fraction from 0 up to but not including 1. A fraction of one half gives 1.75
  // for Between(0.5, 3).
  return low + (high - low) * static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

double RandomPlayer::ThinkTime() {
  auto kind = Below(100);
  if (kind < 10) return Between(0, 0.3);
  if (kind < 80) return Between(0.3, 1.5);
  return Between(1.5, 4);
}

std::string RandomPlayer::RandomText() {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789@. ";
  // The length is 0 to 11, so an empty text is possible too.
  std::string text;
  for (auto n = Below(12); n > 0; --n) text += kLetters[Below(kLetters.size())];
  return text;
}

Typed RandomPlayer::Choose() {
  const auto& screen = reader_.screen();
  if (screen.wantsText) return {RandomText(), "a text", false};
  auto count = screen.choices.size();
  auto kind = Below(100);
  // With no choices on screen, rolls below 84 fall through to the next branch, so a far number is
  // then typed 90 times in 100 instead of 6.
  if (kind < 84 && count > 0) {
    auto n = Below(count);
    return {std::to_string(n + 1), screen.choices[n], true};
  }
  if (kind < 90) {
    static const std::vector<std::string> kFar{"0", "-1", "-3", "123456789012345678901234567890"};
    // With 3 choices on screen the first form gives 4 to 8, just past the end.
    std::string line = Below(2) == 0 ? std::to_string(count + 1 + Below(5)) : kFar[Below(kFar.size())];
    return {line, "a number not on screen", false};
  }
  if (kind < 95) return {"", "an empty line", false};
  // Anything but "q", which quits.
  static constexpr std::string_view kStray = "abcdefghijklmnoprstuvwxyz?!*.,;:/1 ";
  std::string line(1, kStray[Below(kStray.size())]);
  if (Below(3) == 0) line += kStray[Below(kStray.size())];
  return {line, "a stray key", false};
}

std::optional<Typed> RandomPlayer::Next(double now, std::string_view output) {
  // Output is fed even while the player waits, so that no prompt or screen is missed. A new screen
  // replaces the time already set: drawn at 10.0 with a think time of 0.8, it gets its line at the
  // first call from 10.8 on.
  if (reader_.Feed(output)) nextAt_ = now + ThinkTime();
  if (now < nextAt_) return std::nullopt;
  // A screen that stays as it is gets another try a while later.
  nextAt_ = now + Between(0.5, 3);
  return Choose();
}

std::string ScriptTarget(std::string_view label) {
  // Marks come off before the parentheses, since a mark at the end would hide the closing one.
  for (std::string_view kind : {" [on]", " [off]", " [text]"}) {
    if (label.ends_with(kind)) label.remove_suffix(kind.size());
  }
  if (label.ends_with(')')) {
    // Only the last group goes, and only with a space before it: "A (1) (2)" becomes "A (1)",
    // while "A(1)" stays whole.
    if (auto open = label.rfind(" ("); open != std::string_view::npos) label = label.substr(0, open);
  }
  return std::string(engine::invariant::Trim(label));
}

}  // namespace random_player
