#pragma once
// One property of an object as a row: the descriptor's caption on the left and, on the right, the
// field control its field kind needs (check box, choice box, bit list, date, or an edit that is
// read-only for kinds that cannot be typed), bound to the descriptor's object.
#include <QPointer>

#include "model/param_defs.h"
#include "ui/props/props_frame.h"

class QLabel;

namespace kyt {

class TOnePropFrm final : public TPropsFrame {
  Q_OBJECT

 public:
  static constexpr int RowWidth = 308;
  static constexpr int RowHeight = 23;

  explicit TOnePropFrm(const TFrameContext& context, QWidget* parent = nullptr);
  TOnePropFrm(const TFrameContext& context, const TLParam& param, QWidget* parent = nullptr);

  const TLParam& Param() const { return param_; }
  // Copies the descriptor and binds the row to its object.
  void SetParam(const TLParam& param);
  QWidget* ValueControl() const { return valueControl_; }
  QLabel* Label() const { return label1_; }

 protected:
  void RefreshFromObject(TVornObject* object, bool dataOnly) override;

 private:
  // Makes sure the value control is of the class the descriptor's kind needs, and sets it up.
  void PrepareValueControl();

  TLParam param_;
  QLabel* label1_;
  QPointer<QWidget> valueControl_;
};

}  // namespace kyt
