#include "app/text_front_end.h"

#include <poll.h>
#include <unistd.h>

#include "engine/invariant.h"
#include "engine/world.h"

namespace app {

std::string TextFrontEnd::Render(const engine::ui::ScreenView& view) {
  std::string out = "------------------------------------------------------------\n";
  // A text of several lines keeps each line indented.
  for (const auto& text : view.texts) {
    out += "  ";
    for (char c : text) out += c == '\n' ? std::string("\n  ") : std::string(1, c);
    out += "\n";
  }
  int n = 1;
  for (const auto& control : view.controls) {
    std::string label = control.caption.empty() ? control.object->name() : control.caption;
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
    out += "  " + std::to_string(n++) + ") " + label + kind + "\n";
  }
  if (view.controls.empty()) out += "  (nothing to tap)\n";
  return out;
}

void TextFrontEnd::Frame(engine::World& world) {
  ReadInput(world);
  auto view = engine::ui::Snapshot(world);
  auto text = Render(view);
  if (text != drawn_) {
    drawn_ = text;
    controls_.clear();
    for (auto& control : view.controls) controls_.push_back({control.object, control.kind});
    std::fputs(text.c_str(), output_);
    std::fputs(awaiting_ ? "text> " : "choose> ", output_);
    std::fflush(output_);
  }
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
      HandleLine(world, line);
    }
  }
}

void TextFrontEnd::HandleLine(engine::World& world, const std::string& raw) {
  auto line = std::string(engine::invariant::Trim(raw));
  if (awaiting_) {
    awaiting_ = false;
    if (auto* field = awaitingText_.Get()) engine::ui::SubmitText(*field, line);
    awaitingText_.Reset();
    drawn_.clear();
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
    drawn_.clear();
    return;
  }
  if (control.kind == engine::ui::Control::Kind::InputField) {
    awaitingText_ = object;
    awaiting_ = true;
    std::fputs("text> ", output_);
    std::fflush(output_);
    return;
  }
  engine::ui::Tap(*object);
  drawn_.clear();
}

}  // namespace app
