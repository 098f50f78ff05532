/*
 * Builds the header strip: a read-only caption box and a back arrow button in a horizontal row of
 * fixed height. Every refresh, data-only or not, writes the bound object's caption into the box,
 * and an empty frame clears it.
 */
#include "ui/props/object_browser_header.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "model/vorn_object.h"

namespace kyt {

TObjectBrowserHeader::TObjectBrowserHeader(const TFrameContext& context, QWidget* parent)
    : TPropsFrame(context, parent), sComboEdit1_(new QLineEdit(this)), backBtn_(new QToolButton(this)) {
  sComboEdit1_->setObjectName("sComboEdit1");
  sComboEdit1_->setReadOnly(true);
  backBtn_->setObjectName("BackBtn");
  backBtn_->setToolTip("Back");
  backBtn_->setArrowType(Qt::LeftArrow);
  backBtn_->setAutoRaise(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(sComboEdit1_, 1);
  layout->addWidget(backBtn_);
  setFixedHeight(Height);
}

void TObjectBrowserHeader::RefreshFromObject(TVornObject* object, bool) {
  sComboEdit1_->setText(object ? QString::fromStdString(object->GetCaption()) : QString());
}

}  // namespace kyt
