/*
 * Wraps the node setup frame and the predefined-node editor as property panels and registers a
 * factory for each. Each panel's RefreshFromObject casts the bound object to its own type, so an
 * object of another type arrives as null. The node panel keeps one setup frame for its whole life
 * and only rebinds it. The collection panel deletes and rebuilds its editor whenever the
 * collection changes. The save callback is moved into the collection factory and copied into every
 * panel it makes.
 */
#include "ui/frames/kyt_props_frames.h"

#include <QVBoxLayout>

#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "ui/frames/kyt_frame.h"
#include "ui/props/frame_registry.h"

namespace kyt {
namespace {

QVBoxLayout* MakeLayout(QWidget& frame) {
  auto* layout = new QVBoxLayout(&frame);
  // Zero margins let the single child fill the whole panel.
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

}  // namespace

TKytFramePanel::TKytFramePanel(const TFrameContext& context, QWidget* parent)
    : TPropsFrame(context, parent), setupFrame_(new TKytFrame(context.Listeners, context.StatusList)) {
  setObjectName("KytFramePanel");
  MakeLayout(*this)->addWidget(setupFrame_);
}

// The setup frame follows its node's changes itself; it only needs to know which node.
void TKytFramePanel::RefreshFromObject(TVornObject* object, bool) {
  auto* node = dynamic_cast<TKytBox*>(object);
  // Comparing first avoids rebinding on every refresh; a null node unbinds the setup frame.
  if (setupFrame_->Node() != node) setupFrame_->Bind(node);
}

TKytBoxesFramePanel::TKytBoxesFramePanel(const TFrameContext& context, TKytBoxesFrame::TSaveDefinitions save,
                                         QWidget* parent)
    : TPropsFrame(context, parent), save_(std::move(save)) {
  setObjectName("KytBoxesFramePanel");
  // The layout starts empty; RefreshFromObject adds the editor later and finds this layout again
  // through layout().
  MakeLayout(*this);
}

// The editor is made for one collection: it goes with it, and a new one comes for another.
void TKytBoxesFramePanel::RefreshFromObject(TVornObject* object, bool) {
  auto* boxes = dynamic_cast<TKytBoxes*>(object);
  // The same collection, or null twice in a row, keeps the current editor untouched.
  if (boxes == edited_) return;
  delete editor_;
  editor_ = boxes ? new TKytBoxesFrame(*boxes, save_) : nullptr;
  edited_ = boxes;
  if (editor_) layout()->addWidget(editor_);
}

void RegisterKytFrames(TFrameRegistry& registry, TKytBoxesFrame::TSaveDefinitions save) {
  registry.Register(TFrameClass::Node, [](const TFrameContext& context, TVornObject&, QWidget* parent) {
    return new TKytFramePanel(context, parent);
  });
  registry.Register(TFrameClass::NodeCollection,
                    [save = std::move(save)](const TFrameContext& context, TVornObject&, QWidget* parent) {
                      return new TKytBoxesFramePanel(context, save, parent);
                    });
}

}  // namespace kyt
