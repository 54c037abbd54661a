#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/ui/elements.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

// What is on screen and what a tap reaches, for the front ends, scripts and tests.
namespace engine::ui {

// The canvas the element is drawn by (the nearest one above it), or null.
Canvas* CanvasOf(const GameObject& object);
// Drawing order of the element's canvas: higher is on top.
int SortingOrderOf(const GameObject& object);
// Whether the element, or an element above it, has a width or height scale of zero.
bool IsScaledToZero(const GameObject& object);
// Active, under an enabled canvas, not scaled to zero and not faded out by a canvas group.
bool IsVisible(const GameObject& object);
// Whether the element takes every tap from what is drawn beneath it while it is shown: a blocking canvas,
// or a graphic that takes taps (a raycast target under no canvas group that lets taps through) and
// fills its canvas drawn over the screen, as the full-screen shade of a pop-up or an overlay does.
bool IsBlockingLayer(const GameObject& object);
// Visible, every canvas group above lets taps through, no blocking layer is drawn over it (on a canvas
// drawn above, or later on its own canvas), and its selectable (if any) is interactable.
bool IsInteractable(const GameObject& object);
// The text an element shows: its own text, else the first visible text below it.
std::string CaptionOf(const GameObject& object);

struct Control {
  enum class Kind { Button, Toggle, InputField, Pointer };
  GameObject* object = nullptr;
  Kind kind = Kind::Button;
  std::string caption;
  int sortingOrder = 0;
  // The other visible texts on the control, such as a price badge.
  std::vector<std::string> details;
};

// One line of the screen as a person reads it: a text (the texts of a row, under a horizontal layout
// group, side by side), or the control at that index of `controls`.
struct ScreenLine {
  std::string text;
  int control = -1;
  // A text under a blocking layer: shown, but what it belongs to cannot be tapped.
  bool covered = false;
  // A text still being typed out.
  bool typing = false;
  // The text's object (the first of a row's), or the control's.
  GameObject* object = nullptr;
  // The scroll view the line is in (the object of its scroll rect), or null.
  GameObject* scroll = nullptr;
};

struct ScreenView {
  std::vector<std::string> texts;  // visible texts, topmost canvas first
  // Interactable controls, topmost canvas first; a control whose caption is still being typed reads as
  // a text until it is done.
  std::vector<Control> controls;
  // Texts and controls in reading order: canvas by canvas from the one drawn first (the scene) to the
  // one drawn last (an overlay), each in the order of its elements.
  std::vector<ScreenLine> lines;
};

ScreenView Snapshot(World& world);

// The UI elements under a point in screen pixels, topmost canvas first, as a tap there would find them:
// each active graphic that is a raycast target, on a canvas drawn over the screen, under no canvas
// group that lets rays through, whose rectangle holds the point.
std::vector<GameObject*> RaycastAll(World& world, Vector2 screenPosition);

// The first visible, interactable control whose object name or caption is `nameOrText` (topmost
// canvas first), or null.
GameObject* FindTappable(World& world, std::string_view nameOrText);

// Pointer down, up and click on the object's handlers, as a finger would. False when the object
// cannot take a tap.
bool Tap(GameObject& object);
bool TapByNameOrText(World& world, std::string_view nameOrText);

// The same, as input of the world's next frame (`World::QueueInput`): found and made in its input phase,
// if the object still lives then and can take it; `done` hears whether it was.
void QueueTap(World& world, GameObject& object, std::function<void(bool)> done = {});

// Begin drag, drag steps and end drag from `from` to `to`, with pointer down and up around them.
bool Drag(GameObject& object, Vector2 from, Vector2 to, int steps = 4);

// Types the whole text into an input field and leaves it.
bool SubmitText(GameObject& object, std::string text);
// The same in the world's next input phase, as `QueueTap`.
void QueueSubmitText(World& world, GameObject& object, std::string text, std::function<void(bool)> done = {});

}  // namespace engine::ui
