#pragma once

#include <vector>

#include "engine/object.h"
#include "engine/ui/control_event.h"

namespace engine::ui {

// A horizontally scrolling view that snaps to whole pages: one page is in view at a time (the others are
// switched off), and the toggles directly under its pagination object, one per page in page order, show
// which one. Before the view is first shown, going to a page makes it the starting page.
class HorizontalScrollSnap : public Component {
 public:
  // The page shown first, clamped to the pages there are.
  int StartingScreen = 0;
  Ref<GameObject> Pagination;

  // Adds a page after the last one.
  void AddChild(GameObject& page);
  int ChildCount() const { return static_cast<int>(pages_.size()); }
  GameObject* Page(int index) const;
  int CurrentPage() const;
  // Scrolls to the page, clamped to the pages there are.
  void GoToScreen(int page);
  // Raised with the new page when the current page changes.
  ControlEvent<int>& OnSelectionPageChangedEvent() { return pageChanged_; }

 protected:
  void Start() override;

 private:
  int Clamp(int page) const;
  void ShowCurrent();

  std::vector<Ref<GameObject>> pages_;
  int current_ = 0;
  bool started_ = false;
  ControlEvent<int> pageChanged_;
};

}  // namespace engine::ui
