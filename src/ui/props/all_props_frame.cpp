/*
 * Lists an object's parameter descriptors as a column of one-row property frames inside a scroll
 * area. A full refresh asks the object for its descriptors and hands them to RebuildRows.
 * RebuildRows rebinds existing rows in order, deletes surplus ones, creates missing ones at fixed
 * offsets and sizes the host widget to the row count.
 */
#include "ui/props/all_props_frame.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "model/vorn_object.h"
#include "ui/props/one_prop_frame.h"

namespace kyt {
namespace {
constexpr int RowsTop = 2;
}  // namespace

TallPropsFrm::TallPropsFrm(const TFrameContext& context, QWidget* parent)
    : TPropsFrame(context, parent), panel1_(new QScrollArea(this)), rowsHost_(new QWidget) {
  panel1_->setObjectName("Panel1");
  panel1_->setWidget(rowsHost_);
  panel1_->setWidgetResizable(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel1_);
}

void TallPropsFrm::RefreshFromObject(TVornObject* object, bool dataOnly) {
  // Values follow by themselves: each row's control listens to its own field.
  if (dataOnly) return;
  TLParamDef descriptors;
  // The value GetParamDefs returns is taken as the descriptor count and cut to at least zero, so
  // no object or a negative answer leaves no rows.
  if (object) descriptors.resize(static_cast<std::size_t>(std::max(0, object->GetParamDefs(descriptors, {}))));
  RebuildRows(descriptors);
}

void TallPropsFrm::RebuildRows(const TLParamDef& descriptors) {
  const std::size_t count = descriptors.size();
  // The scroll area is hidden only when rows are added or removed, and shown again after the host
  // has its new size.
  const bool hide = rows_.size() != count;
  if (hide) panel1_->hide();
  while (rows_.size() > count) {
    delete rows_.back();
    rows_.pop_back();
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (i < rows_.size()) {
      rows_[i]->SetParam(descriptors[i]);
      continue;
    }
    auto* row = new TOnePropFrm(Context(), descriptors[i], rowsHost_);
    row->move(0, static_cast<int>(i) * TOnePropFrm::RowHeight + RowsTop);
    row->show();
    rows_.push_back(row);
  }
  // Example: three descriptors give a host 308 wide and 3*23+2 = 71 high.
  rowsHost_->resize(TOnePropFrm::RowWidth, static_cast<int>(count) * TOnePropFrm::RowHeight + RowsTop);
  if (hide) panel1_->show();
}

}  // namespace kyt
