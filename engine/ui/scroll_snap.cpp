/*
 * Keeps one object of a page list active and copies its index onto the pagination toggles.
 * AddChild, GoToScreen and Start all go through ShowCurrent, which takes the index from
 * CurrentPage, so pages and toggles follow the same number.
 */
#include "engine/ui/scroll_snap.h"

#include <algorithm>

#include "engine/ui/elements.h"

namespace engine::ui {

void HorizontalScrollSnap::AddChild(GameObject& page) {
  pages_.emplace_back(&page);
  ShowCurrent();
}

GameObject* HorizontalScrollSnap::Page(int index) const {
  return index >= 0 && index < ChildCount() ? pages_[static_cast<std::size_t>(index)].Get() : nullptr;
}

int HorizontalScrollSnap::Clamp(int page) const { return std::clamp(page, 0, std::max(0, ChildCount() - 1)); }

// Before Start the answer follows the pages added: StartingScreen 5 gives 2 with three pages and 3
// with four.
int HorizontalScrollSnap::CurrentPage() const { return started_ ? current_ : Clamp(StartingScreen); }

void HorizontalScrollSnap::GoToScreen(int page) {
  int previous = CurrentPage();
  page = Clamp(page);
  if (!started_) StartingScreen = page;
  current_ = page;
  ShowCurrent();
  if (page != previous) pageChanged_.Invoke(page);
}

void HorizontalScrollSnap::Start() {
  current_ = Clamp(StartingScreen);
  started_ = true;
  ShowCurrent();
}

void HorizontalScrollSnap::ShowCurrent() {
  int current = CurrentPage();
  for (int i = 0; i < ChildCount(); ++i) {
    if (auto* page = Page(i)) page->SetActive(i == current);
  }
  auto* pagination = Pagination.Get();
  if (!pagination) return;
  int index = 0;
  for (std::size_t i = 0; i < pagination->transform().childCount(); ++i) {
    auto* toggle = pagination->transform().GetChild(i)->gameObject().GetComponent<Toggle>();
    // The index advances only on a Toggle, so other children of the pagination object shift
    // nothing.
    if (toggle) toggle->SetIsOnWithoutNotify(index++ == current);
  }
}

}  // namespace engine::ui
