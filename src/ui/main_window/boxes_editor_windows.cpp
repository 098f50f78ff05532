/*
 * Routes the object menus' edit requests. A node goes to the node setup windows. The node
 * collection gets one shared non-modal dialog holding a TKytBoxesFrame, which is built on the
 * first open and only raised on later opens. Because the dialog deletes itself on close and
 * QPointer then reads null, the next open builds a fresh one.
 */
#include "ui/main_window/boxes_editor_windows.h"

#include <QDialog>
#include <QVBoxLayout>
#include <utility>

#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"

namespace kyt {

TBoxesEditorWindows::TBoxesEditorWindows(QWidget& owner, TKytBoxesFrame::TSaveDefinitions save,
                                         TNodeSetupWindows& nodeWindows)
    : owner_(owner), save_(std::move(save)), nodeWindows_(nodeWindows) {}

// window_.data() is null once the dialog has closed itself, and deleting null does nothing, so
// this is fine whether or not the editor is open.
TBoxesEditorWindows::~TBoxesEditorWindows() { delete window_.data(); }

bool TBoxesEditorWindows::HasEditor(TVornObject& object) {
  return dynamic_cast<TKytBoxes*>(&object) != nullptr || dynamic_cast<TKytBox*>(&object) != nullptr;
}

void TBoxesEditorWindows::OpenEditor(TVornObject& object, int) {
  if (auto* node = dynamic_cast<TKytBox*>(&object)) return nodeWindows_.Open(*node);
  auto* boxes = dynamic_cast<TKytBoxes*>(&object);
  if (!boxes) return;
  if (!window_) {
    window_ = new QDialog(&owner_);
    window_->setObjectName("KytBoxesWindow");
    window_->setAttribute(Qt::WA_DeleteOnClose);
    // The name, not the caption: the caption's detection state would go stale in a title.
    window_->setWindowTitle(QString::fromStdString(boxes->GetName()));
    auto* layout = new QVBoxLayout(window_);
    layout->addWidget(new TKytBoxesFrame(*boxes, save_, window_));
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace kyt
