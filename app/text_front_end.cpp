#include "app/text_front_end.h"

#include <poll.h>
#include <unistd.h>

#include "engine/invariant.h"
#include "engine/world.h"

namespace app {

std::string TextFrontEnd::Render(const engine::ui::ScreenView& view) {
  std::string out = "------------------------------------------------------------\n";
  // A text of several lines keeps each line indented.
  auto indented = [&out](const std::string& text) {
    for (char c : text) out += c == '\n' ? std::string("\n     ") : std::string(1, c);
  };
  int n = 1;
  for (const auto& line : view.lines) {
    if (line.control < 0) {
      out += "  ";
      for (char c : line.text) out += c == '\n' ? std::string("\n  ") : std::string(1, c);
      out += "\n";
      continue;
    }
    const auto& control = view.controls[static_cast<std::size_t>(line.control)];
    std::string label = control.caption.empty() ? control.object->name() : control.caption;
    for (std::size_t i = 0; i < control.details.size(); ++i) label += (i == 0 ? " (" : ", ") + control.details[i];
    if (!control.details.empty()) label += ")";
    const char* kind = "";
    switch (control.kind) {
      case engine::ui::Control::Kind::Toggle: {
        auto* toggle = control.object->GetComponent<engine::ui::Toggle>();
        kind = toggle && toggle->isOn() ? " [on]" : " [off]";
        break;
      }
      case engine::ui::Control::Kind::InputField: kind = " [text]"; break;
      default: break;
    }
    out += "  " + std::to_string(n++) + ") ";
    indented(label);
    out += std::string(kind) + "\n";
  }
  if (view.controls.empty()) out += "  (nothing to tap)\n";
  return out;
}

void TextFrontEnd::Frame(engine::World& world) {
  now_ = world.time().unscaledTime;
  ReadInput(world);
  auto view = engine::ui::Snapshot(world);
  auto text = Render(view);
  if (text != seen_) {
    seen_ = text;
    seenSince_ = now_;
  }
  bool still = now_ - seenSince_ >= kStillSeconds - 1e-6;
  bool controlsChanged = ControlsChanged(view);
  if (controlsChanged) controlsChangedAt_ = now_;
  if (drawNext_ || controlsChanged || (text != drawn_ && still)) {
    Draw(view, std::move(text));
  } else if (promptAt_ && now_ >= *promptAt_ - 1e-6) {
    Prompt();
  }
}

namespace {

// The controls in the order they are numbered.
std::vector<const engine::ui::Control*> Numbered(const engine::ui::ScreenView& view) {
  std::vector<const engine::ui::Control*> numbered;
  for (const auto& line : view.lines) {
    if (line.control >= 0) numbered.push_back(&view.controls[static_cast<std::size_t>(line.control)]);
  }
  return numbered;
}

}  // namespace

bool TextFrontEnd::ControlsChanged(const engine::ui::ScreenView& view) const {
  auto numbered = Numbered(view);
  if (numbered.size() != controls_.size()) return true;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].object.Get() != numbered[i]->object || controls_[i].kind != numbered[i]->kind) return true;
  }
  return false;
}

void TextFrontEnd::Draw(const engine::ui::ScreenView& view, std::string text) {
  drawNext_ = false;
  controls_.clear();
  for (auto* control : Numbered(view)) controls_.push_back({control->object, control->kind});
  std::fputs(text.c_str(), output_);
  drawn_ = std::move(text);
  Prompt();
}

void TextFrontEnd::Prompt() {
  promptAt_.reset();
  std::fputs(awaiting_ ? "text> " : "choose> ", output_);
  std::fflush(output_);
}

void TextFrontEnd::ReadInput(engine::World& world) {
  if (inputClosed_) return;
  while (true) {
    pollfd fd{inputFd_, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0 || !(fd.revents & (POLLIN | POLLHUP))) return;
    char buffer[256];
    auto n = read(inputFd_, buffer, sizeof buffer);
    if (n <= 0) {
      inputClosed_ = true;
      return;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    std::size_t newline;
    while ((newline = pending_.find('\n')) != std::string::npos) {
      auto line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      // A number typed just after the choices changed was typed for the screen before.
      bool number = engine::invariant::ParseInt(engine::invariant::Trim(line)).has_value();
      if (!awaiting_ && number && controlsChangedAt_ && now_ - *controlsChangedAt_ < kStillSeconds - 1e-6) {
        std::fputs("the choices have just changed: choose again\nchoose> ", output_);
        std::fflush(output_);
        continue;
      }
      HandleLine(world, line);
    }
  }
}

void TextFrontEnd::HandleLine(engine::World& world, const std::string& raw) {
  auto line = std::string(engine::invariant::Trim(raw));
  if (awaiting_) {
    awaiting_ = false;
    if (auto* field = awaitingText_.Get()) engine::ui::QueueSubmitText(world, *field, line);
    awaitingText_.Reset();
    promptAt_ = now_ + kStillSeconds;
    return;
  }
  if (line == "q" || line == "quit") {
    world.RequestQuit();
    return;
  }
  auto choice = engine::invariant::ParseInt(line);
  if (!choice || *choice < 1 || static_cast<std::size_t>(*choice) > controls_.size()) {
    std::fputs(line.empty() ? "choose> " : "no such choice\nchoose> ", output_);
    std::fflush(output_);
    return;
  }
  const auto& control = controls_[static_cast<std::size_t>(*choice) - 1];
  auto* object = control.object.Get();  // it may have gone since it was drawn
  if (!object || !engine::ui::IsInteractable(*object)) {
    // The screen has changed since that list was drawn.
    drawNext_ = true;
    return;
  }
  if (control.kind == engine::ui::Control::Kind::InputField) {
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
