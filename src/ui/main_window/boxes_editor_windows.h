#pragma once
// The windows the object menus can open from the main window: the node collection's editor of
// predefined nodes, in a non-modal window over the main one (one at a time), and each node's setup
// window.
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "model/object_menu.h"
#include "ui/frames/kyt_boxes_frame.h"
#include "ui/main_window/node_setup_windows.h"


namespace kyt {

class TBoxesEditorWindows final : public TWindowFactory {
 public:
  // Windows open over `owner` and save through `save`.
  TBoxesEditorWindows(QWidget& owner, TKytBoxesFrame::TSaveDefinitions save, TNodeSetupWindows& nodeWindows);
  // Closes the open editor, which refers to the collection.
  ~TBoxesEditorWindows() override;

  bool HasEditor(TVornObject& object) override;
  void OpenEditor(TVornObject& object, int mode) override;
  // No browser windows of their own here.
  void Explore(TVornObject&) override {}
  void Track(TVornObject&) override {}

  QDialog* OpenWindow() const { return window_; }

 private:
  QWidget& owner_;
  TKytBoxesFrame::TSaveDefinitions save_;
  TNodeSetupWindows& nodeWindows_;
  QPointer<QDialog> window_;
};

}  // namespace kyt
