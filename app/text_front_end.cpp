/*
 * Shows the game's screen as numbered text and turns typed lines into taps, text and scrolling.
 * Each frame reads input first, judging it by the controls last drawn, and then snapshots, lays
 * out, numbers and renders the screen. Drawing waits until the text has been still for a while,
 * except for changes such as new controls or a finished line, which are drawn at once. `numbered_`
 * holds the numbers of the current screen and `drawnControls_` those the player has in front of
 * them; Draw copies the first to the second.
 */
#include "app/text_front_end.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/invariant.h"
#include "engine/ui/screen_state.h"
#include "engine/world.h"

namespace app {
namespace {

std::string LabelOf(const engine::ui::Control& control) {
  // A control without a caption goes by its object's name. A caption "Hat" with the details "Red"
  // and "New" reads "Hat (Red, New)", and a toggle adds its state after that.
  std::string label = control.caption.empty() ? control.object->name() : control.caption;
  for (std::size_t i = 0; i < control.details.size(); ++i) label += (i == 0 ? " (" : ", ") + control.details[i];
  if (!control.details.empty()) label += ")";
  switch (control.kind) {
    case engine::ui::Control::Kind::Toggle: {
      auto* toggle = control.object->GetComponent<engine::ui::Toggle>();
      label += toggle && toggle->isOn() ? " [on]" : " [off]";
      break;
    }
    case engine::ui::Control::Kind::InputField: label += " [text]"; break;
    default: break;
  }
  return label;
}

// Columns the text takes in the terminal: one for each UTF-8 character.
std::size_t Columns(std::string_view text) {
  // Counts the bytes that aren't UTF-8 continuation bytes (10xxxxxx), so an "é" of two bytes
  // counts once.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The bytes of the first `columns` characters of the text.
std::size_t BytesOf(std::string_view text, std::size_t columns) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    // Stops at the first byte of the next character, so a cut never splits one: two columns of
    // "aéb" are three bytes.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == columns) break;
  }
  return at;
}

// Appends the text as lines of at most `width` columns, broken between words: the first line starts
// with `start`, the lines after it are indented as far. A word too long for a line of its own is cut.
void AppendWrapped(std::string& out, const std::string& start, std::string_view text, int width) {
  auto indent = Columns(start);
  // With a start of 6 columns and a width of 20, 14 columns are left for words. A width no larger
  // than the indent still leaves 1, so that the loop that cuts long words makes progress.
  auto room = static_cast<std::size_t>(std::max(width, 1)) > indent ? static_cast<std::size_t>(width) - indent : 1;
  std::string line = start;
  std::size_t used = 0;  // columns of the line after its indent
  auto endLine = [&] {
    out += line + "\n";
    line.assign(indent, ' ');
    used = 0;
  };
  std::size_t at = 0;
  while (true) {
    auto lineEnd = text.find('\n', at);
    auto paragraph = text.substr(at, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - at);
    std::size_t w = 0;
    while (w < paragraph.size()) {
      if (paragraph[w] == ' ') {
        ++w;
        continue;
      }
      auto wordEnd = std::min(paragraph.find(' ', w), paragraph.size());
      auto word = paragraph.substr(w, wordEnd - w);
      w = wordEnd;
      auto columns = Columns(word);
      // The 1 is the blank before the word. A word longer than the room always arrives here on a
      // fresh line, since any used columns end the line first.
      if (used > 0 && used + 1 + columns > room) endLine();
      // With room for 10 columns, a word of 25 is cut into 10, 10 and 5.
      while (columns > room) {
        auto cut = BytesOf(word, room);
        line.append(word.substr(0, cut));
        endLine();
        word.remove_prefix(cut);
        columns -= room;
      }
      if (used > 0) {
        line += ' ';
        ++used;
      }
      line.append(word);
      used += columns;
    }
    // Ends the line after each paragraph, so even an empty text makes one row. Layout's row counts
    // depend on that.
    endLine();
    if (lineEnd == std::string_view::npos) break;
    at = lineEnd + 1;
  }
}

// Of the text's rows, `keep` from the one after the first `skip` (all of them with `keep` below 0).
std::string RowsOf(const std::string& rows, int skip, int keep) {
  if (skip == 0 && keep < 0) return rows;
  std::size_t from = 0;
  // Each row ends in a line break, so stepping over `skip` breaks lands on the first wanted row:
  // skipping 1 and keeping 2 of four rows gives the second and third.
  for (int i = 0; i < skip && from != std::string::npos; ++i) from = rows.find('\n', from) + 1;
  std::size_t to = from;
  for (int i = 0; i < keep && to < rows.size(); ++i) to = rows.find('\n', to) + 1;
  return rows.substr(from, to - from);
}

}  // namespace

TextFrontEnd::TextFrontEnd(int inputFd, std::FILE* output, std::optional<int> width, int height)
    : inputFd_(inputFd), output_(output), width_(width), height_(height) {
  // A given width turns the terminal queries off, for the height as well, so the output doesn't
  // depend on the window.
  terminal_ = !width_ && isatty(fileno(output_));
}

int TextFrontEnd::Height() const {
  winsize size{};
  if (terminal_ && ioctl(fileno(output_), TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  return height_;
}

int TextFrontEnd::Width() const {
  if (width_) return *width_;
  winsize size{};
  if (terminal_ && ioctl(fileno(output_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultWidth;
}

std::vector<TextFrontEnd::Shown> TextFrontEnd::Layout(const engine::ui::ScreenView& view, int width, int height) {
  std::vector<Shown> shown;
  auto rows = [&](const engine::ui::ScreenLine& line) {
    std::string out;
    if (line.control < 0) {
      AppendWrapped(out, "  ", line.typing ? line.text + "\u2026" : line.text, width);
    } else {
      // The numbers are given only after the layout, so rows are measured with two digits. A
      // one-digit number then has a column to spare.
      AppendWrapped(out, "  00) ", LabelOf(view.controls[static_cast<std::size_t>(line.control)]), width);
    }
    return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
  };
  // The rows outside scroll views, and the rule, the prompt and the scroll controls.
  int fixed = 4;
  // Counted over the whole screen beforehand, since lines below a scroll view take room from it
  // too.
  for (const auto& line : view.lines) {
    if (!line.covered && !line.scroll) fixed += rows(line);
  }
  for (std::size_t i = 0; i < view.lines.size();) {
    const auto& line = view.lines[i];
    // What a pop-up or an overlay covers is left out: the player answers what is on top.
    if (line.covered) {
      ++i;
      continue;
    }
    auto kind = line.control < 0 ? Shown::Kind::Text : Shown::Kind::Control;
    if (!line.scroll) {
      shown.push_back({kind, i, line.object});
      ++i;
      continue;
    }
    // A scroll view shows as many of its rows as the terminal leaves room for, from where it is scrolled.
    auto* scroll = line.scroll;
    std::vector<std::size_t> run;
    std::vector<int> top;  // each line's first row
    int total = 0;
    // Gathers the neighbouring lines of one scroll view. Lines of 1, 3 and 2 rows start at rows 0,
    // 1 and 4, with a total of 6.
    for (; i < view.lines.size() && view.lines[i].scroll == scroll; ++i) {
      if (view.lines[i].covered) continue;
      run.push_back(i);
      top.push_back(total);
      total += rows(view.lines[i]);
    }
    // A height of 0 or less means no limit: the page is the whole content and no scroll controls
    // appear.
    int page = height > 0 ? std::max(kLeastScrollRows, height - fixed) : total;
    auto* rect = scroll->GetComponent<engine::ui::ScrollRect>();
    if (total <= page || !rect) {
      for (auto index : run)
        shown.push_back({view.lines[index].control < 0 ? Shown::Kind::Text : Shown::Kind::Control, index,
                         view.lines[index].object});
      continue;
    }
    int range = total - page;
    // A position of 1 is the top and 0 the bottom. With 30 rows and a page of 10 the range is 20,
    // so a position of 0.5 starts at row 10. The range is above 0 here, as the total is larger
    // than the page.
    int first = static_cast<int>(
        std::lround((1 - std::clamp(rect->verticalNormalizedPosition(), 0.0f, 1.0f)) * static_cast<float>(range)));
    // The way back from a first row to a scroll position. Rows outside the range are clamped, so a
    // page up near the top lands exactly on 1.
    auto at = [range](int row) {
      return 1 - static_cast<float>(std::clamp(row, 0, range)) / static_cast<float>(range);
    };
    // In the example, 10 rows are hidden above, and choosing this control moves to row 0, a
    // position of 1.
    if (first > 0) shown.push_back({Shown::Kind::ScrollUp, 0, scroll, first, at(first - page)});
    for (std::size_t k = 0; k < run.size(); ++k) {
      const auto& inView = view.lines[run[k]];
      if (inView.control >= 0) {
        // A control isn't cut: it's shown whole if its first row is in view and is left out
        // otherwise.
        if (top[k] >= first && top[k] < first + page) shown.push_back({Shown::Kind::Control, run[k], inView.object});
        continue;
      }
      // Of a text of several rows, the rows in view.
      int end = top[k] + rows(inView);
      // A text on rows 4 to 8 in a page that starts at row 6 skips its first 2 rows and keeps the
      // other 3.
      int from = std::max(first, top[k]);
      int to = std::min(first + page, end);
      if (from < to) shown.push_back({Shown::Kind::Text, run[k], inView.object, 0, 0, from - top[k], to - from});
    }
    if (first + page < total)
      shown.push_back({Shown::Kind::ScrollDown, 0, scroll, total - first - page, at(first + page)});
  }
  return shown;
}

std::string TextFrontEnd::Render(const engine::ui::ScreenView& view, int width) {
  // Renders without a height limit and numbers the controls from 1 in reading order, with no
  // memory of earlier numbers.
  auto shown = Layout(view, width, 0);
  std::vector<int> numbers(shown.size());
  int n = 1;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].kind != Shown::Kind::Text) numbers[i] = n++;
  }
  return Render(view, shown, numbers, width);
}

std::string TextFrontEnd::Render(const engine::ui::ScreenView& view, const std::vector<Shown>& shown,
                                 const std::vector<int>& numbers, int width) {
  // The rule is the first line of every rendering; Draw relies on that to find where to put the
  // happenings.
  std::string out(static_cast<std::size_t>(std::clamp(width, 1, 60)), '-');
  out += "\n";
  bool tappable = false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto& item = shown[i];
    auto number = "  " + std::to_string(numbers[i]) + ") ";
    switch (item.kind) {
      case Shown::Kind::Text: {
        const auto& line = view.lines[item.line];
        // A line still being typed is marked as unfinished.
        std::string rows;
        AppendWrapped(rows, "  ", line.typing ? line.text + "\u2026" : line.text, width);
        // Wraps the whole text before taking the rows in view, so that they break just as Layout
        // measured them.
        out += RowsOf(rows, item.skip, item.keep);
        break;
      }
      case Shown::Kind::Control:
        AppendWrapped(out, number, LabelOf(view.controls[static_cast<std::size_t>(view.lines[item.line].control)]),
                      width);
        tappable = true;
        break;
      case Shown::Kind::ScrollUp:
        AppendWrapped(out, number, "[scroll up: " + std::to_string(item.hidden) + " more lines]", width);
        tappable = true;
        break;
      case Shown::Kind::ScrollDown:
        AppendWrapped(out, number, "[scroll down: " + std::to_string(item.hidden) + " more lines]", width);
        tappable = true;
        break;
    }
  }
  if (!tappable) out += "  (nothing to tap)\n";
  return out;
}

void TextFrontEnd::Frame(engine::World& world) {
  now_ = world.time().unscaledTime;
  // Input comes before the new layout, so a typed number is matched with the screen the player
  // saw.
  ReadInput(world);
  auto width = Width();
  auto height = Height();
  // While nothing on screen changes, only the clocks of the drawing rules and of the prompt run on.
  auto state = engine::ui::ScreenState(world);
  if (state == state_ && width == stateWidth_ && height == stateHeight_ && !drawNext_) {
    // The last full pass left `seen_` undrawn because it was too fresh. Its numbers are still in
    // `numbered_`, so it can be drawn now without a new snapshot.
    if (seen_ != drawn_ && now_ - seenSince_ >= kStillSeconds - 1e-6) {
      Draw(seen_);
    } else if (promptAt_ && now_ >= *promptAt_ - 1e-6) {
      Prompt();
    }
    return;
  }
  state_ = state;
  stateWidth_ = width;
  stateHeight_ = height;
  auto view = engine::ui::Snapshot(world);
  auto shown = Layout(view, width, height);
  auto numbers = Renumber(view, shown);
  auto text = Render(view, shown, numbers, width);
  // Each change of the text restarts the stillness clock, so a text that changes in every frame
  // doesn't count as still.
  if (text != seen_) {
    seen_ = text;
    seenSince_ = now_;
  }
  bool still = now_ - seenSince_ >= kStillSeconds - 1e-6;
  // A line that has just been typed out is drawn at once, so that no line stays half-typed on screen.
  bool typed = TypingEnded(view);
  // So is what the scene has started showing as a picture, told above the screen, unless a pop-up or an
  // overlay covers the scene.
  auto happened = happenings_.Since(world);
  bool covered = std::any_of(view.lines.begin(), view.lines.end(), [](const auto& line) { return line.covered; });
  // Since has already marked these as told, so what happens while the scene is covered is dropped
  // and not told later.
  if (!covered) happened_.insert(happened_.end(), happened.begin(), happened.end());
  if (drawNext_ || !happened_.empty() || ControlsChanged() || (text != drawn_ && (still || typed))) {
    Draw(std::move(text));
  } else if (promptAt_ && now_ >= *promptAt_ - 1e-6) {
    Prompt();
  }
}

// Compares the lines being typed now with those of the call before. It also replaces that list, so
// it has to run in each full pass, whether or not its answer is needed. A line that left the
// screen while being typed counts as ended too.
bool TextFrontEnd::TypingEnded(const engine::ui::ScreenView& view) {
  std::vector<engine::Ref<engine::GameObject>> typing;
  for (const auto& line : view.lines) {
    if (line.typing && line.object) typing.emplace_back(line.object);
  }
  bool ended = std::any_of(typing_.begin(), typing_.end(), [&](const engine::Ref<engine::GameObject>& was) {
    return std::find(typing.begin(), typing.end(), was) == typing.end();
  });
  typing_ = std::move(typing);
  return ended;
}

// Gives each control on screen a number that stays with it while it's shown. Controls seen in the
// last pass keep theirs, returning ones get their old number back if nobody has taken it, and new
// ones get the lowest free number. A text keeps 0.
std::vector<int> TextFrontEnd::Renumber(const engine::ui::ScreenView& view, const std::vector<Shown>& shown) {
  std::vector<int> numbers(shown.size(), 0);
  auto kindOf = [&](const Shown& item) {
    return item.kind == Shown::Kind::Control
               ? view.controls[static_cast<std::size_t>(view.lines[item.line].control)].kind
               : engine::ui::Control::Kind::Button;
  };
  // The part has to match as well, because one scroll view can appear twice, as its up and its
  // down control.
  auto same = [](const Shown& item, const engine::Ref<engine::GameObject>& object, Shown::Kind kind) {
    return object.Get() == item.object && kind == item.kind;
  };
  std::vector<Numbered> kept;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].kind == Shown::Kind::Text) continue;
    for (const auto& held : numbered_) {
      if (!same(shown[i], held.object, held.part)) continue;
      numbers[i] = held.number;
      kept.push_back({held.object, shown[i].kind, kindOf(shown[i]), held.number, held.since, shown[i].scrollTo});
      break;
    }
  }
  for (const auto& held : numbered_) {
    bool stays = std::any_of(kept.begin(), kept.end(), [&](const Numbered& k) { return k.number == held.number; });
    // The number and the time it was given up are remembered, both for the control's return and
    // for the rest period in FreeNumber.
    if (!stays) released_.push_back({held.number, held.object, held.part, now_});
  }
  numbered_ = std::move(kept);
  auto give = [&](std::size_t i, int number) {
    // A number given out again is no longer a released one, so an entry here can't hand it to a
    // second control.
    std::erase_if(released_, [number](const Released& gone) { return gone.number == number; });
    numbers[i] = number;
    // The time given starts now even for a returning control, so JustCameUp holds back a hasty
    // choice of it as well.
    numbered_.push_back({shown[i].object, shown[i].kind, kindOf(shown[i]), number, now_, shown[i].scrollTo});
  };
  // A control back on screen takes its old number first, as no other control has taken it since.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].kind == Shown::Kind::Text || numbers[i] != 0) continue;
    for (const auto& gone : released_) {
      if (same(shown[i], gone.object, gone.part)) {
        give(i, gone.number);
        break;
      }
    }
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].kind != Shown::Kind::Text && numbers[i] == 0) give(i, FreeNumber());
  }
  // Kept in reading order, so that a change of that order is drawn.
  std::vector<Numbered> inOrder;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (const auto& held : numbered_) {
      if (numbers[i] != 0 && held.number == numbers[i]) inOrder.push_back(held);
    }
  }
  numbered_ = std::move(inOrder);
  return numbers;
}

int TextFrontEnd::FreeNumber() const {
  // A number given up a moment ago rests before another control may have it. If 2 has just gone
  // while 1 and 3 are held, a new control gets 4, so that a late "2" doesn't hit something else.
  for (int number = 1;; ++number) {
    bool held = std::any_of(numbered_.begin(), numbered_.end(), [&](const Numbered& k) { return k.number == number; });
    bool resting = std::any_of(released_.begin(), released_.end(), [&](const Released& gone) {
      return gone.number == number && now_ - gone.at < kNumberRestSeconds - 1e-6;
    });
    if (!held && !resting) return number;
  }
}

bool TextFrontEnd::ControlsChanged() const {
  // The lists are compared place by place, so a new order counts as a change. The `since` times
  // are left out, as they don't show on screen.
  if (numbered_.size() != drawnControls_.size()) return true;
  for (std::size_t i = 0; i < numbered_.size(); ++i) {
    const auto& now = numbered_[i];
    const auto& drawn = drawnControls_[i];
    if (now.object != drawn.object || now.part != drawn.part || now.kind != drawn.kind || now.number != drawn.number ||
        now.scrollTo != drawn.scrollTo) {
      return true;
    }
  }
  return false;
}

std::optional<int> TextFrontEnd::NumberOf(const engine::GameObject& control) const {
  // Looks at what was drawn, not at the newest numbering, so the answer is a number the player can
  // see.
  for (const auto& drawn : drawnControls_) {
    if (drawn.object.Get() == &control) return drawn.number;
  }
  return std::nullopt;
}

void TextFrontEnd::Draw(std::string text) {
  drawNext_ = false;
  // From here on, typed numbers mean this screen. Both drawing paths in Frame come through here,
  // so the list and the printed text change together.
  drawnControls_ = numbered_;
  std::string told;
  for (const auto& happened : happened_) AppendWrapped(told, "  ~ ", happened, Width());
  happened_.clear();
  // The happenings go between the rule and the screen's own lines, and aren't part of `drawn_`.
  // They therefore don't make the next comparison differ.
  auto afterRule = text.find('\n') + 1;
  std::fwrite(text.data(), 1, afterRule, output_);
  std::fputs(told.c_str(), output_);
  std::fputs(text.c_str() + afterRule, output_);
  drawn_ = std::move(text);
  Prompt();
}

void TextFrontEnd::Prompt() {
  // A prompt on screen settles any prompt that was due later, which keeps it from being printed
  // twice.
  promptAt_.reset();
  std::fputs(awaiting_ ? "text> " : "choose> ", output_);
  std::fflush(output_);
}

void TextFrontEnd::Say(const char* line) {
  std::fputs(line, output_);
  std::fputs("\nchoose> ", output_);
  std::fflush(output_);
}

bool TextFrontEnd::JustCameUp(const std::string& line) const {
  auto choice = engine::invariant::ParseInt(engine::invariant::Trim(line));
  if (!choice) return false;
  return std::any_of(drawnControls_.begin(), drawnControls_.end(), [&](const Numbered& drawn) {
    // The age counts from when the number was given, not from when it was drawn. Lines that aren't
    // numbers, such as "q", are never held back.
    return drawn.number == *choice && now_ - drawn.since < kStillSeconds - 1e-6;
  });
}

void TextFrontEnd::ReadInput(engine::World& world) {
  if (inputClosed_) return;
  while (true) {
    pollfd fd{inputFd_, POLLIN, 0};
    // A timeout of 0 only asks whether input is waiting, so a frame doesn't stop for the player.
    // The loop goes on until nothing is left.
    if (poll(&fd, 1, 0) <= 0 || !(fd.revents & (POLLIN | POLLHUP))) return;
    char buffer[256];
    auto n = read(inputFd_, buffer, sizeof buffer);
    if (n <= 0) {
      // End of input and a read error both stop reading for good; the game itself runs on.
      inputClosed_ = true;
      return;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    std::size_t newline;
    // A read may end in the middle of a line, and that rest waits in `pending_`. One read may also
    // hold several lines: "3" and "hello" in one go choose text field 3 and then fill it in.
    while ((newline = pending_.find('\n')) != std::string::npos) {
      auto line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      // A number typed just after its control came up was typed for the screen before.
      if (!awaiting_ && JustCameUp(line)) {
        Say("the choices have just changed: choose again");
        continue;
      }
      HandleLine(world, line);
    }
  }
}

void TextFrontEnd::HandleLine(engine::World& world, const std::string& raw) {
  auto line = std::string(engine::invariant::Trim(raw));
  if (awaiting_) {
    // While a text is awaited, any line is taken as the text, even "q" or an empty one. If the
    // field has gone since, the text is dropped.
    awaiting_ = false;
    if (auto* field = awaitingText_.Get()) engine::ui::QueueSubmitText(world, *field, line);
    awaitingText_.Reset();
    // The prompt comes back after the still time unless a drawing has brought it sooner.
    promptAt_ = now_ + kStillSeconds;
    return;
  }
  if (line == "q" || line == "quit") {
    world.RequestQuit();
    return;
  }
  if (line.empty()) {
    Prompt();
    return;
  }
  auto choice = engine::invariant::ParseInt(line);
  auto drawn = std::find_if(drawnControls_.begin(), drawnControls_.end(),
                            [&](const Numbered& control) { return choice && control.number == *choice; });
  if (drawn == drawnControls_.end()) {
    // Tells a number that was valid a while ago from one that isn't known at all.
    bool gone = choice && std::any_of(released_.begin(), released_.end(),
                                      [&](const Released& control) { return control.number == *choice; });
    Say(gone ? "that choice has gone: choose again" : "no such choice");
    return;
  }
  auto* object = drawn->object.Get();  // it may have gone since it was drawn
  if (object && drawn->part != Shown::Kind::Control) {
    if (auto* scroll = object->GetComponent<engine::ui::ScrollRect>())
      scroll->verticalNormalizedPosition(drawn->scrollTo);
    // Scrolling was asked for by the player, so the new rows are drawn without waiting for
    // stillness.
    drawNext_ = true;
    return;
  }
  // The control may have been destroyed or disabled since the drawing; the redraw then shows what
  // can still be chosen.
  if (!object || !engine::ui::IsInteractable(*object)) {
    Say("that choice has gone: choose again");
    drawNext_ = true;
    return;
  }
  if (drawn->kind == engine::ui::Control::Kind::InputField) {
    awaitingText_ = object;
    awaiting_ = true;
    std::fputs("text> ", output_);
    std::fflush(output_);
    return;
  }
  // A control that cannot take the tap when its frame comes has changed since it was drawn.
  engine::ui::QueueTap(world, *object, [this](bool made) { drawNext_ = drawNext_ || !made; });
  promptAt_ = now_ + kStillSeconds;
}

}  // namespace app
