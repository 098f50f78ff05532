#pragma once
// The node frames as property frames, so that "Edit" opens them like any other object's frame: a
// node shows its setup frame, the node collection its editor of predefined nodes.
#include "ui/frames/kyt_boxes_frame.h"
#include "ui/props/props_frame.h"

namespace kyt {

class TFrameRegistry;
class TKytFrame;

// Shows the bound node in a node setup frame.
class TKytFramePanel final : public TPropsFrame {
  Q_OBJECT

 public:
  explicit TKytFramePanel(const TFrameContext& context, QWidget* parent = nullptr);
  TKytFrame& SetupFrame() const { return *setupFrame_; }

 protected:
  void RefreshFromObject(TVornObject* object, bool dataOnly) override;

 private:
  TKytFrame* setupFrame_;
};

// Shows the bound node collection in the editor of predefined nodes.
class TKytBoxesFramePanel final : public TPropsFrame {
  Q_OBJECT

 public:
  TKytBoxesFramePanel(const TFrameContext& context, TKytBoxesFrame::TSaveDefinitions save, QWidget* parent = nullptr);

 protected:
  void RefreshFromObject(TVornObject* object, bool dataOnly) override;

 private:
  TKytBoxesFrame::TSaveDefinitions save_;
  TKytBoxesFrame* editor_ = nullptr;
  const TKytBoxes* edited_ = nullptr;  // compared with, never followed
};

// Registers both frames under the keys nodes and the collection name; the collection's editor
// saves through `save`.
void RegisterKytFrames(TFrameRegistry& registry, TKytBoxesFrame::TSaveDefinitions save);

}  // namespace kyt
