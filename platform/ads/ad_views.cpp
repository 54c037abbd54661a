/*
 * Builds the canvases for full-screen ads and banners and ties each one's lifetime to a view
 * object. The constructor makes the canvas and wires the caller's callbacks to its buttons; the
 * destructor removes it. The views decide nothing about ads: taps go out through the callbacks,
 * and the countdown, visibility and colour come in from the owner.
 */
#include "platform/ads/ad_views.h"

#include "engine/invariant.h"
#include "engine/ui/builder.h"
#include "engine/world.h"

namespace standin::ads {
namespace {

// Anchors on opposite corners with no extra size make the object follow its parent's full size.
void Fill(engine::GameObject& object) {
  auto* rect = object.GetComponent<engine::ui::RectTransform>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
}

// The world may already have destroyed the canvas, so it is looked up through the reference first.
void Destroy(engine::Ref<engine::GameObject>& root) {
  if (auto* object = root.Get()) object->world().Destroy(object);
  root.Reset();
}

}  // namespace

FullscreenAdView::FullscreenAdView(engine::World& world, const std::string& kind, const std::string& network,
                                   std::function<void()> onClose, std::function<void()> onClick) {
  auto* canvas = engine::ui::MakeCanvas(world, "AdOverlayCanvas", FullscreenAdSortingOrder);
  canvas->AddComponent<engine::ui::BlockingCanvas>();
  // The canvas outlives a scene change, so an ad on screen stays until its view is destroyed.
  world.DontDestroyOnLoad(canvas);
  auto* panel = engine::ui::MakePanel(*canvas, "AdOverlay", engine::Color{0.1f, 0.1f, 0.1f, 1});
  Fill(*panel);
  engine::ui::MakeText(*panel, "AdKind", kind);
  engine::ui::MakeText(*panel, "AdNetwork", "Network: " + network);
  // The label starts empty; the owner fills it through SecondsLeft.
  countdown_ = engine::ui::MakeText(*panel, "AdSecondsLeft", "");
  engine::ui::MakeButton(*panel, "AdClickButton", "Learn more")->onClick().AddListener(std::move(onClick));
  engine::ui::MakeButton(*panel, "AdCloseButton", "Close")->onClick().AddListener(std::move(onClose));
  root_ = canvas;
}

FullscreenAdView::~FullscreenAdView() { Destroy(root_); }

void FullscreenAdView::SecondsLeft(int seconds, bool rewarded) {
  auto* text = countdown_.Get();
  if (!text) return;
  text->text = (rewarded ? "Reward in " : "Closes in ") + engine::invariant::ToString(seconds) + " s";
}

BannerView::BannerView(engine::World& world, BannerPosition position, const std::string& network,
                       engine::Color background, std::function<void()> onClick) {
  auto* canvas = engine::ui::MakeCanvas(world, "AdBannerCanvas", BannerSortingOrder);
  world.DontDestroyOnLoad(canvas);
  auto* button = engine::ui::MakeButton(*canvas, "AdBannerButton", "Banner ad - " + network);
  auto& object = button->gameObject();
  auto* rect = object.GetComponent<engine::ui::RectTransform>();
  // The same value serves as anchor and pivot height, so the strip grows inwards from its edge: 1
  // hangs it from the top, 0 stands it on the bottom.
  float edge = position == BannerPosition::TopCenter ? 1.0f : 0.0f;
  rect->anchorMin = {0, edge};
  rect->anchorMax = {1, edge};
  rect->pivot = {0.5f, edge};
  // The anchors already span the full width, so 0 adds nothing to it, and 50 is the strip's
  // height.
  rect->sizeDelta = {0, 50};
  strip_ = object.GetComponent<engine::ui::Image>();
  // Must follow the assignment of strip_, through which the colour is set.
  Background(background);
  button->onClick().AddListener(std::move(onClick));
  root_ = canvas;
}

BannerView::~BannerView() { Destroy(root_); }

void BannerView::Shown(bool shown) {
  if (auto* root = root_.Get()) root->SetActive(shown);
}

void BannerView::Background(engine::Color color) {
  if (auto* strip = strip_.Get()) strip->color = color;
}

}  // namespace standin::ads
