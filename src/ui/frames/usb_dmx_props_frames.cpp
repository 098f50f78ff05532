/*
 * Wraps the USB DMX box frame as a property panel and registers its factory. The panel owns one
 * box frame for its life and only tells it which box to show.
 */
#include "ui/frames/usb_dmx_props_frames.h"

#include <QVBoxLayout>

#include "ui/frames/vorn_box2_frame.h"
#include "ui/props/frame_registry.h"
#include "usb_dmx/vbox2.h"

namespace kyt {

TVornBox2FramePanel::TVornBox2FramePanel(const TFrameContext& context, QWidget* parent)
    : TPropsFrame(context, parent), boxFrame_(new TVornBox2Frame(context.Listeners)) {
  setObjectName("VornBox2FramePanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(boxFrame_);
}

// The box frame follows its box's changes itself; it only needs to know which box.
void TVornBox2FramePanel::RefreshFromObject(TVornObject* object, bool) {
  auto* box = dynamic_cast<TVbox2*>(object);
  // An object that is not a TVbox2 casts to null and empties the frame.
  if (boxFrame_->Box() != box) boxFrame_->Bind(box);
}

void RegisterUsbDmxFrames(TFrameRegistry& registry) {
  registry.Register(TFrameClass::UsbBox, [](const TFrameContext& context, TVornObject&, QWidget* parent) {
    return new TVornBox2FramePanel(context, parent);
  });
}

}  // namespace kyt
