/*
 * Builds a tab widget with an Output page and an Input page, each holding a list-mode browser with
 * columns, made from the frame context's listeners, status list, timers and images. The frame
 * itself never sets the browsers' roots; whatever hooks OnObjectChanged does that.
 */
#include "ui/props/sub_list_props_frame.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/browser/vorn_browser.h"
#include "ui/images/image_data.h"

namespace kyt {
namespace {

// The browser is made without a parent; addTab in the constructor puts it under the tab widget.
TVornBrowser* MakeListBrowser(const TFrameContext& context, const char* name) {
  auto* browser = new TVornBrowser(context.Listeners, context.StatusList, context.Timers);
  browser->setObjectName(name);
  browser->SetImageCatalogue(context.Images);
  browser->SetAsListView(true);
  browser->SetWithColumns(true);
  return browser;
}

}  // namespace

TSubListPropsFrame::TSubListPropsFrame(const TFrameContext& context, QWidget* parent)
    : TPropsFrame(context, parent),
      sPageControl1_(new QTabWidget(this)),
      outputBrowser_(MakeListBrowser(context, "OutputBrowser")),
      inputBrowser_(MakeListBrowser(context, "InputBrowser")) {
  sPageControl1_->setObjectName("sPageControl1");
  sPageControl1_->addTab(outputBrowser_, "Output");
  sPageControl1_->addTab(inputBrowser_, "Input");
  sPageControl1_->setCurrentIndex(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sPageControl1_);
  resize(576, 350);
}

}  // namespace kyt
