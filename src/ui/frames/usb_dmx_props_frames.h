#pragma once
// The USB DMX box's frame as a property frame, so that "Edit" opens it like any other object's.
#include "ui/props/props_frame.h"

namespace kyt {

class TFrameRegistry;
class TVornBox2Frame;

// Shows the bound box in its frame.
class TVornBox2FramePanel final : public TPropsFrame {
  Q_OBJECT

 public:
  explicit TVornBox2FramePanel(const TFrameContext& context, QWidget* parent = nullptr);
  TVornBox2Frame& BoxFrame() const { return *boxFrame_; }

 protected:
  void RefreshFromObject(TVornObject* object, bool dataOnly) override;

 private:
  TVornBox2Frame* boxFrame_;
};

// Registers the frame under the key USB DMX boxes answer.
void RegisterUsbDmxFrames(TFrameRegistry& registry);

}  // namespace kyt
