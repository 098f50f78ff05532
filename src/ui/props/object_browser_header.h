#pragma once
// The strip above a browser window's tree: the shown object's caption in a read-only box and a
// "Back" button, which has nothing to go back to yet.
#include "ui/props/props_frame.h"

class QLineEdit;
class QToolButton;

namespace kyt {

class TObjectBrowserHeader final : public TPropsFrame {
  Q_OBJECT

 public:
  static constexpr int Height = 28;

  explicit TObjectBrowserHeader(const TFrameContext& context, QWidget* parent = nullptr);

  QLineEdit* CaptionBox() const { return sComboEdit1_; }

 protected:
  void RefreshFromObject(TVornObject* object, bool dataOnly) override;

 private:
  QLineEdit* sComboEdit1_;
  QToolButton* backBtn_;
};

}  // namespace kyt
