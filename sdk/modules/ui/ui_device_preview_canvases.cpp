/*
 * Fits the preview canvases to a chosen phone. The editable canvas takes the phone's resolution as
 * its scaler's reference and passes the specs on to the frame canvas, which does the same and then
 * swaps its frame picture and resizes it to the picture's texture.
 */
#include "sdk/modules/ui/ui_device_preview_canvases.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/world.h"

namespace plix::modules::ui {
namespace {

void SetReferenceResolution(engine::Component& canvas, const MobileDeviceSpecs& specs) {
  if (auto* scaler = canvas.gameObject().GetComponent<engine::ui::CanvasScaler>()) {
    scaler->referenceResolution = {static_cast<float>(specs.resolution.x), static_cast<float>(specs.resolution.y)};
  }
}

}  // namespace

void UIPlixEditableCanvas::ChangeDeviceType(const MobileDeviceSpecs& mobileDeviceSpecs) {
  SetReferenceResolution(*this, mobileDeviceSpecs);
  // The frame canvas is optional; without one, this canvas still changes.
  if (auto* frame = world().FindObjectOfType<UIMobileDeviceFrameCanvas>()) frame->ChangeDeviceType(mobileDeviceSpecs);
}

void UIMobileDeviceFrameCanvas::ChangeDeviceType(const MobileDeviceSpecs& mobileDeviceSpecs) {
  SetReferenceResolution(*this, mobileDeviceSpecs);
  if (!frameImage) return;
  frameImage->sprite = mobileDeviceSpecs.deviceFrame;
  frameImage->SetVerticesDirty();
  // With no frame named, the sprite has been cleared above and the rectangle keeps its former
  // size, without a warning.
  if (mobileDeviceSpecs.deviceFrame.empty()) return;
  auto sprite = engine::Resources::LoadSprite(mobileDeviceSpecs.deviceFrame);
  if (!sprite) {
    engine::Log::Warning("[UI] The device frame keeps its size: " + sprite.error());
    return;
  }
  const auto& texture = (*sprite)->texture;
  if (auto* rect = frameImage->gameObject().GetComponent<engine::ui::RectTransform>(); rect && texture) {
    // One texture pixel becomes one unit of the rectangle, so the picture keeps its proportions.
    rect->SetSizeDelta({static_cast<float>(texture->width), static_cast<float>(texture->height)});
  }
}

}  // namespace plix::modules::ui
