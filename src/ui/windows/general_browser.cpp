/*
 * Implements a top-level browser window: a splitter with an optional object panel on the left,
 * which shows the focused object's property frame, and a header strip above an object tree on the
 * right. SetRoot points the tree, the header and the window title at one root. The header's
 * OnObjectChanged leads back into SetRoot, so when the root is deleted or exchanged the window
 * empties or follows. Focus changes in the tree refresh the object panel through ShowPropsFrame.
 * OpenBrowserWindow makes and sets up a window and either shows it or runs it modally until it is
 * destroyed.
 */
#include "ui/windows/general_browser.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "model/announce.h"
#include "model/vorn_object.h"
#include "ui/browser/parameter_filter.h"
#include "ui/dialogs/ui_messages.h"
#include "ui/images/image_data.h"
#include "ui/images/image_list.h"
#include "ui/props/object_browser_header.h"
#include "ui/windows/offered_blocks.h"
#include "ui/windows/window_geometry.h"

namespace kyt {
namespace {

constexpr int IconSize = 16;

QWidget* MakePane(QWidget* parent, const char* name) {
  auto* pane = new QWidget(parent);
  pane->setObjectName(name);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return pane;
}

}  // namespace

TGeneralBrowser::TGeneralBrowser(const TFrameRegistry& frames, QWidget* parent)
    : QWidget(parent, Qt::Window),
      frames_(frames),
      splitter_(new QSplitter(Qt::Horizontal, this)),
      objectPanel_(MakePane(splitter_, "ObjectPanel")),
      panel3_(MakePane(objectPanel_, "panel3")),
      header_(new TObjectBrowserHeader(frames.Context())),
      browser_(new TVornBrowser(frames.Context().Listeners, frames.Context().StatusList, frames.Context().Timers)),
      stayOnTop_(new QAction("Stay On Top", this)) {
  setObjectName("GeneralBrowser");
  setAttribute(Qt::WA_DeleteOnClose);
  resize(603, 630);
  splitter_->setObjectName("LMDSplitterPanel1");
  objectPanel_->layout()->addWidget(panel3_);
  objectPanel_->hide();
  QWidget* browserPane = MakePane(splitter_, "LMDSplitterPane2");
  header_->setObjectName("ObjectBrowserHeader");
  header_->setFixedHeight(TObjectBrowserHeader::Height);
  browser_->setObjectName("VornBrowser1");
  browserPane->layout()->addWidget(header_);
  browserPane->layout()->addWidget(browser_);
  splitter_->addWidget(objectPanel_);
  splitter_->addWidget(browserPane);
  // 326+277 = 603, the window's starting width.
  splitter_->setSizes({326, 277});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);

  // The pictures of this program's objects, as in the main window's tree.
  if (const TImagedata* images = frames.Context().Images) {
    browser_->SetImageCatalogue(images);
    browser_->SetImages(&images->VornNetImages(), &images->StateImages());
  }
  browser_->ExtraChildren = OfferedBlocks;
  browser_->ParameterFilter()->FilterBar()->hide();
  browser_->ParameterFilter()->ParamsBar()->hide();
  // Every change the tree reports goes to FocusChanged, which does nothing while the object panel
  // is hidden.
  browser_->OnChange = [this](TVornObject*, int, const TColumnDef*, TBrowserNode*) { FocusChanged(); };
  browser_->OnError = [this](const std::string& message) {
    UiMessages().ShowError(this, QString::fromStdString(message), "Error", QMessageBox::Ok);
  };
  browser_->SetNodeFilter([this](TVornObject* object, bool& visible, std::uint8_t& checkType) {
    return IncludeObject(object, visible, checkType);
  });
  header_->OnObjectChanged = [this](TPropsFrame&) { FollowHeader(); };

  stayOnTop_->setObjectName("StayOnTopItem");
  stayOnTop_->setCheckable(true);
  connect(stayOnTop_, &QAction::toggled, this, &TGeneralBrowser::SetStayOnTop);
  // The whole strip offers it: its caption box hands the right mouse button on to the strip.
  header_->addAction(stayOnTop_);
  header_->setContextMenuPolicy(Qt::ActionsContextMenu);
  header_->CaptionBox()->setContextMenuPolicy(Qt::NoContextMenu);

  // Starting with no root gives the empty caption and leaves hadRoot_ false, so the node filter
  // does not close the window yet.
  SetRoot(nullptr);
  RememberGeometry(*this);
}

TGeneralBrowser::~TGeneralBrowser() {
  destroying_ = true;
  // Only an owned root is announced and freed; its vnToBeDeleted announcement reaches listeners
  // before Free runs.
  TVornObject* root = ownsRoot_ ? Root() : nullptr;
  // The frames and the browser let go of the root before it is freed.
  ShowPropsFrame(nullptr, frames_, *panel3_);
  header_->SetObject(nullptr);
  browser_->SetRootObject(nullptr);
  if (root) {
    root->AnnounceSelf(vnToBeDeleted);
    TSobject::Free(root);
  }
}

void TGeneralBrowser::SetRoot(TVornObject* root) {
  // hadRoot_ stays set once any root was shown, so IncludeObject can treat a later empty tree as a
  // lost root.
  if (root) hadRoot_ = true;
  browser_->SetRootObject(root);
  header_->SetObject(root);
  setWindowTitle(root ? QString::fromStdString(root->GetCaption()) : EmptyCaption);
  const TImageList* images = browser_->Images();
  // The icon changes only when the image list has the root's picture; otherwise the previous icon
  // stays.
  if (root && images && images->Has(root->GetImageIndex(0, 0)))
    setWindowIcon(QIcon(images->Pixmap(root->GetImageIndex(0, 0), IconSize)));
  browser_->ShowObject(root);
}

bool TGeneralBrowser::ObjectPanelShown() const { return !objectPanel_->isHidden(); }

void TGeneralBrowser::ShowObjectPanel(bool on) {
  objectPanel_->setVisible(on);
  // Clearing lastShown_ makes the next FocusChanged rebuild the frame even for the same object.
  lastShown_ = nullptr;
  if (on) {
    FocusChanged();
  } else {
    ShowPropsFrame(nullptr, frames_, *panel3_);
  }
}

// An emptied header always empties the window: the browser may have let go of the deleted root
// on its own already.
void TGeneralBrowser::FollowHeader() {
  TVornObject* shown = header_->Object();
  // Example: when the root X is exchanged for Y, the header follows to Y, Y differs from the
  // tree's root, and SetRoot(Y) rebinds the tree and title. An emptied header runs
  // SetRoot(nullptr) even when the tree is already empty.
  if (!destroying_ && (shown != browser_->RootObject() || !shown)) SetRoot(shown);
}

void TGeneralBrowser::FocusChanged() {
  if (!ObjectPanelShown()) return;
  TVornObject* object = browser_->FocusedCellObject();
  // A null focus is never skipped, so it always passes through ShowPropsFrame, which then empties
  // the panel.
  if (object == lastShown_ && object) return;
  ShowPropsFrame(object, frames_, *panel3_, transform_);
  lastShown_ = object;
}

bool TGeneralBrowser::IncludeObject(TVornObject* object, bool& visible, std::uint8_t& checkType) {
  visible = true;
  checkType = 0;
  if (object) return true;
  // Closing now would free the window inside the notification that emptied it.
  if (hadRoot_ && !destroying_) QTimer::singleShot(0, this, &QWidget::close);
  return false;
}

void TGeneralBrowser::SetStayOnTop(bool on) {
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  // Changing the flags hides the window.
  if (shown) show();
}

void TGeneralBrowser::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!browser_->Tree()->hasFocus()) browser_->Tree()->setFocus();
}

TGeneralBrowser* OpenBrowserWindow(const TFrameRegistry& frames, QWidget* owner, TVornObject* root, int flags,
                                   TGetPdef getPDef, TVornBrowser::TAddBrowserProc addProc) {
  auto* window = new TGeneralBrowser(frames, owner);
  // With obOwnsRoot the window frees the root in its destructor.
  window->SetOwnsRoot((flags & obOwnsRoot) != 0);
  TVornBrowser& browser = window->Browser();
  browser.SetOnGetPDef(std::move(getPDef));
  browser.SetWithColumns(true);
  browser.AddProc = std::move(addProc);
  window->SetRoot(root);
  if (flags & obShowObjectPanel) window->ShowObjectPanel(true);
  // The window is shown without modality when the caller asks for that or no modal widget is
  // active; otherwise it becomes an application-modal tool window.
  if ((flags & obNeverModal) || !QApplication::activeModalWidget()) {
    window->show();
    return window;
  }
  window->setWindowFlag(Qt::Tool);
  window->setWindowModality(Qt::ApplicationModal);
  // The local loop runs until the window is destroyed, and WA_DeleteOnClose makes closing it do
  // so. By then watched reads null, so the delete does nothing unless the loop ended another way.
  QPointer<TGeneralBrowser> watched(window);
  QEventLoop modalLoop;
  QObject::connect(window, &QObject::destroyed, &modalLoop, &QEventLoop::quit);
  window->show();
  modalLoop.exec();
  delete watched.data();
  // A modal window is already gone when this returns, so no window is handed back.
  return nullptr;
}

}  // namespace kyt
