/*
 * Turns panel content items into hidden panels under one parent. For each item it instantiates the
 * template of the item's position, applies the layout, spans the anchors along one axis and
 * derives the hidden anchors from the result, so these steps depend on their order. An item that
 * fails a check is skipped and the rest are still built, so the returned list can be shorter than
 * the input.
 */
#include "sdk/modules/ui/ui_panel_builder.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/elements.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/modules/ui/global_ui_configurations.h"
#include "sdk/modules/ui/ui_panel_info.h"

namespace plix::modules::ui {
namespace {

using content::UIPanelDetail;
using engine::Vector2;

// Reuses a component the template already brings, with its designer data, and adds one only when
// it is absent, so callers get a usable component either way.
template <class T>
T* Ensure(engine::GameObject& object) {
  auto* found = object.GetComponent<T>();
  return found ? found : object.AddComponent<T>();
}

void ApplyLayout(engine::GameObject& panel, const UIPanelDetail& detail) {
  auto* layout = panel.GetComponent<engine::ui::LayoutGroup>();
  // A template without a layout group places its children itself, so the detail's padding,
  // alignment and spacing don't apply.
  if (!layout) return;
  const auto& padding = detail.Padding();
  layout->padding = {padding.left, padding.right, padding.top, padding.bottom};
  layout->childAlignment = detail.ChildAlignment();
  // A single spacing value fits only the linear groups; another kind of layout group keeps the
  // spacing of its template.
  if (auto* linear = dynamic_cast<engine::ui::HorizontalOrVerticalLayoutGroup*>(layout))
    linear->spacing = detail.Spacing();
}

// The panel spans its axis from the start to the end fraction of the screen.
void SpanAxis(engine::ui::RectTransform& rect, const UIPanelDetail& detail, bool horizontal) {
  // Only one axis is written and the other keeps the template's anchors. A horizontal panel from
  // 0.25 to 0.75 covers the middle half of the width at the height its template gives it.
  if (horizontal) {
    rect.anchorMin.x = detail.StartPercentage();
    rect.anchorMax.x = detail.EndPercentage();
  } else {
    rect.anchorMin.y = detail.StartPercentage();
    rect.anchorMax.y = detail.EndPercentage();
  }
}

// Shown, a panel keeps its anchors; hidden, it sits just past the screen edge of its position. Fade
// and zoom panels stay where they are.
void SetNavigation(UINavigationTarget& target, const engine::ui::RectTransform& rect, UIPanelType position) {
  Vector2 away;
  switch (position) {
    case UIPanelType::Top: away = {0, 1}; break;
    case UIPanelType::Bottom: away = {0, -1}; break;
    case UIPanelType::Left: away = {-1, 0}; break;
    case UIPanelType::Right: away = {1, 0}; break;
    case UIPanelType::Fade:
      // The navigation target does nothing for a fading panel without a canvas group, so the panel
      // would stay visible; adding the group here prevents that.
      Ensure<engine::ui::CanvasGroup>(target.gameObject());
      target.fadeInOut = true;
      return;
    case UIPanelType::Zoom: target.zoomInOut = true; return;
  }
  target.anchoredMinVisible = rect.anchorMin;
  target.anchoredMaxVisible = rect.anchorMax;
  // Anchors are fractions of the parent, so adding 1 moves the panel by a whole parent size. A top
  // panel with y anchors 0.9 and 1 hides at 1.9 and 2, just above the edge.
  target.anchoredMinHidden = rect.anchorMin + away;
  target.anchoredMaxHidden = rect.anchorMax + away;
}

void AddTemplates(engine::GameObject& panel, const UIPanelDetail& detail, core::IGameModManager& modManager) {
  for (int id : detail.ContentTemplateItemIds()) {
    auto item = modManager.GetContentItemById(id);
    auto templateDetail = item ? item->GetDetail<content::TemplateDetail>() : nullptr;
    if (!templateDetail) {
      engine::Log::Error("[UI] The UI template item " + engine::invariant::ToString(id) + " of the panel " +
                         panel.name() + " has no template.");
      continue;
    }
    engine::Resources::Instantiate(templateDetail->Template(), &panel);
  }
}

}  // namespace

std::vector<UINavigationTarget*> UIPanelBuilder::BuildUIPanels(core::IUISettings& settings,
                                                               core::IGameModManager& modManager,
                                                               engine::GameObject& parent,
                                                               const core::ContentItemList& filteredPanels) {
  std::vector<UINavigationTarget*> targets;
  auto global = settings.GetGlobalConfig();
  if (!global) {
    engine::Log::Error("[UI] The UI settings have no global configuration; no panel is built.");
    return targets;
  }
  // An empty filter means no filter, so passing an empty list builds all the panels of the
  // settings rather than none.
  auto panels = filteredPanels.empty() ? modManager.GetContentItemsById(settings.GetUIPanelItemIds()) : filteredPanels;
  for (const auto& item : panels) {
    auto detail = item ? item->GetDetail<UIPanelDetail>() : nullptr;
    if (!detail) {
      engine::Log::Error("[UI] The content item " + (item ? item->ToString() : std::string("(none)")) +
                         " is not a UI panel; no panel is built for it.");
      continue;
    }
    auto position = detail->PanelPosition();
    auto templatePath = global->GetTemplateForPanel(position);
    if (templatePath.empty()) {
      engine::Log::Error("[UI] No panel template for the position " + engine::EnumName(position) + "; " +
                         item->ToString() + " is not built.");
      continue;
    }
    auto* panel = engine::Resources::Instantiate(templatePath, &parent);
    if (!panel) continue;
    panel->name(item->ItemName());
    ApplyLayout(*panel, *detail);

    auto* rect = Ensure<engine::ui::RectTransform>(*panel);
    // The span has to be final before SetNavigation runs, because that copies the current anchors
    // as the visible ones and offsets them for the hidden ones.
    SpanAxis(*rect, *detail, global->IsPanelHorizontal(position));
    auto* target = Ensure<UINavigationTarget>(*panel);
    target->visibleStates = detail->VisibleStates();
    SetNavigation(*target, *rect, position);
    // Hiding comes after SetNavigation: earlier, the mode flags and hidden anchors would not be
    // set yet.
    target->HideImmidieate();

    AddTemplates(*panel, *detail, modManager);
    Ensure<UIPanelInfo>(*panel)->contentItem = item;
    targets.push_back(target);
  }
  return targets;
}

}  // namespace plix::modules::ui
