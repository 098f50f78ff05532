#pragma once
// Every property of an object, one row (TOnePropFrm) per descriptor, stacked in a scroll box. Rows
// are reused in order when the object or its descriptors change, so a frame over a similar object
// keeps its controls.
#include <vector>

#include "model/param_defs.h"
#include "ui/props/props_frame.h"

class QScrollArea;

namespace kyt {

class TOnePropFrm;

class TallPropsFrm final : public TPropsFrame {
  Q_OBJECT

 public:
  explicit TallPropsFrm(const TFrameContext& context, QWidget* parent = nullptr);

  const std::vector<TOnePropFrm*>& Rows() const { return rows_; }
  QScrollArea* ScrollBox() const { return panel1_; }

 protected:
  void RefreshFromObject(TVornObject* object, bool dataOnly) override;

 private:
  void RebuildRows(const TLParamDef& descriptors);

  QScrollArea* panel1_;
  QWidget* rowsHost_;
  std::vector<TOnePropFrm*> rows_;
};

}  // namespace kyt
