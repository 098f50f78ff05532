/*
 * Keeps one maker function per frame class and uses them to put the right property frame into a
 * panel. CreatePropsFrame looks up the maker, builds the frame and stamps it with its class.
 * RegisterStandardFrames installs the all-properties and sub-list makers; the sub-list maker hooks
 * OnObjectChanged so the two browsers follow the bound object. ShowPropsFrame reuses the panel's
 * leading frame when its class matches, or else adds a new frame to the panel's layout and then
 * deletes the old children.
 */
#include "ui/props/frame_registry.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "dmx/dmx_area.h"
#include "ethernet_dmx/dmx_ether_protocol.h"
#include "ethernet_dmx/ether_output_protocol.h"
#include "model/vorn_object.h"
#include "ui/browser/vorn_browser.h"
#include "ui/props/all_props_frame.h"
#include "ui/props/sub_list_props_frame.h"

namespace kyt {
namespace {

QList<QWidget*> FramesIn(QWidget& panel) { return panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly); }

void EmptyPanel(QWidget& panel) {
  for (QWidget* control : FramesIn(panel)) delete control;
}

// The wrapper's In area on the Output page, the wrapped protocol's Out area on the Input page.
void ShowProtocolAreas(TSubListPropsFrame& frame) {
  // For an object that is not an Ethernet output protocol, and for an empty frame, both browsers
  // get no root.
  auto* wrapper = dynamic_cast<TEtherOutputProtocol*>(frame.Object());
  TDmxEtherProtocol* protocol = wrapper ? wrapper->InputObject() : nullptr;
  frame.OutputBrowser().SetRootObject(wrapper ? wrapper->InArea() : nullptr);
  frame.InputBrowser().SetRootObject(protocol ? protocol->OutArea() : nullptr);
}

}  // namespace

bool TFrameRegistry::HasFrameFor(TVornObject& object) const { return Has(object.PropertyFrameClass()); }

TPropsFrame* TFrameRegistry::CreatePropsFrame(TFrameClass frameClass, TVornObject& object, QWidget* parent) const {
  const auto maker = makers_.find(frameClass);
  if (maker == makers_.end()) return nullptr;
  TPropsFrame* frame = maker->second(context_, object, parent);
  // The class stamped here is what ShowPropsFrame later compares to decide whether a frame can be
  // reused.
  if (frame) frame->SetFrameClass(frameClass);
  return frame;
}

void RegisterStandardFrames(TFrameRegistry& registry) {
  registry.Register(TFrameClass::AllProperties, [](const TFrameContext& context, TVornObject&, QWidget* parent) {
    return new TallPropsFrm(context, parent);
  });
  registry.Register(TFrameClass::SubLists, [](const TFrameContext& context, TVornObject&, QWidget* parent) {
    auto* frame = new TSubListPropsFrame(context, parent);
    frame->OnObjectChanged = [frame](TPropsFrame&) { ShowProtocolAreas(*frame); };
    return frame;
  });
}

TPropsFrame* ShowPropsFrame(TVornObject* object, const TFrameRegistry& registry, QWidget& panel,
                            const TFrameTransform& transform) {
  if (!object) {
    EmptyPanel(panel);
    return nullptr;
  }
  const TFrameClass frameClass = object->PropertyFrameClass();
  if (!registry.Has(frameClass)) {
    EmptyPanel(panel);
    return nullptr;
  }
  // Frames of other classes ahead of the first one that can be reused go.
  QList<QWidget*> frames = FramesIn(panel);
  // Example: a panel holding [A of another class, B of the wanted class]: A is deleted, the loop
  // stops at B, and B is rebound below. The loop always leaves one child, which is then either
  // reused or deleted at the end after the new frame is in place.
  while (frames.size() > 1) {
    auto* first = qobject_cast<TPropsFrame*>(frames.front());
    if (first && first->FrameClass() == frameClass) break;
    delete frames.takeFirst();
  }
  // The transform changes only what the frame binds to; the frame class and the maker are still
  // chosen by the original object.
  TVornObject* shown = transform ? transform(object) : object;
  if (!frames.isEmpty()) {
    auto* first = qobject_cast<TPropsFrame*>(frames.front());
    if (first && first->FrameClass() == frameClass) {
      first->SetObject(shown);
      return first;
    }
  }
  TPropsFrame* frame = registry.CreatePropsFrame(frameClass, *object, &panel);
  // A zero-margin layout is made on first use so the frame fills the panel.
  if (!panel.layout()) {
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  panel.layout()->addWidget(frame);
  frame->SetObject(shown);
  frame->show();
  // Old frames are deleted only after the new frame has been added and bound.
  for (QWidget* old : frames) delete old;
  return frame;
}

}  // namespace kyt
