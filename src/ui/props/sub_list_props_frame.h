#pragma once
// Two browsers on two pages, "Output" and "Input", in list and column mode: the frame of an Ethernet
// output protocol, whose output area and input area they show. Whoever makes the frame decides what
// the browsers show when the frame's object changes (OnObjectChanged).
#include "ui/props/props_frame.h"

class QTabWidget;

namespace kyt {

class TVornBrowser;

class TSubListPropsFrame final : public TPropsFrame {
  Q_OBJECT

 public:
  explicit TSubListPropsFrame(const TFrameContext& context, QWidget* parent = nullptr);

  TVornBrowser& OutputBrowser() const { return *outputBrowser_; }
  TVornBrowser& InputBrowser() const { return *inputBrowser_; }
  QTabWidget* Pages() const { return sPageControl1_; }

 private:
  QTabWidget* sPageControl1_;
  TVornBrowser* outputBrowser_;
  TVornBrowser* inputBrowser_;
};

}  // namespace kyt
