/*
 * Keeps the editor, browser and monitor windows that object menus open over one owner window.
 * Editors are kept per object in a map of guarded pointers: a window closed and freed elsewhere
 * reads as null and is dropped before the next lookup, and browser windows sit in a list pruned
 * the same way. An editor is a dialog holding the object's property frame, placed by remembered
 * geometry and closed later through a posted call once the frame loses its object. The destructor
 * drops the monitors first, then deletes every window still open.
 */
#include "ui/windows/object_windows.h"

#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>

#include "dmx/dmx_block.h"
#include "model/vorn_object.h"
#include "ui/props/frame_registry.h"
#include "ui/monitor/universe_monitors.h"
#include "ui/props/props_frame.h"
#include "ui/windows/general_browser.h"
#include "ui/windows/window_geometry.h"

namespace kyt {
namespace {

// "TKytFramePanel" of "kyt::TKytFramePanel".
QString ShortClassName(const QObject& object) {
  const QString name = object.metaObject()->className();
  // lastIndexOf gives -1 when there is no colon, so mid(0) keeps the whole name; for
  // "kyt::TKytFramePanel" it gives 4 and mid(5) yields "TKytFramePanel".
  return name.mid(name.lastIndexOf(':') + 1);
}

}  // namespace

TObjectWindows::TObjectWindows(QWidget& owner, const TFrameRegistry& frames)
    : owner_(owner), frames_(frames), monitors_(std::make_unique<TUniverseMonitors>(owner, frames.Context())) {}

TObjectWindows::~TObjectWindows() {
  monitors_.reset();
  // A window already closed and freed leaves a null guarded pointer, and deleting null does
  // nothing.
  for (auto& [object, window] : editors_) delete window.data();
  for (QPointer<QWidget>& window : browsers_) delete window.data();
}

bool TObjectWindows::HasEditor(TVornObject& object) { return frames_.HasFrameFor(object); }

QWidget* TObjectWindows::EditorOf(const TVornObject& object) const {
  const auto found = editors_.find(&object);
  return found == editors_.end() ? nullptr : found->second.data();
}

void TObjectWindows::OpenEditor(TVornObject& object, int) {
  // Pruning dead entries first keeps the map from growing with closed editors and lets the lookup
  // below see only live windows.
  std::erase_if(editors_, [](const auto& entry) { return entry.second.isNull(); });
  // operator[] inserts a null entry for a new object; if no editor can be made, the erase below
  // removes it again so no empty entry stays.
  QPointer<QWidget>& window = editors_[&object];
  if (!window) window = MakeEditor(object);
  if (!window) {
    editors_.erase(&object);
    return;
  }
  window->show();
  window->raise();
  window->activateWindow();
}

QWidget* TObjectWindows::MakeEditor(TVornObject& object) {
  auto* window = new QDialog(&owner_);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // The frame sits in a panel, so that it leaves the title alone: a name does not go stale, a
  // caption carrying a state would.
  auto* panel = new QWidget(window);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel);
  // Without a frame the dialog is deleted, and the panel and layout go with it as its children.
  TPropsFrame* frame = ShowPropsFrame(&object, frames_, *panel);
  if (!frame) {
    delete window;
    return nullptr;
  }
  const std::string name = object.GetName();
  // The name is preferred; the caption is used only when the name is empty.
  window->setWindowTitle(QString::fromStdString(name.empty() ? object.GetCaption() : name));
  // This name becomes the settings key in RememberGeometry, e.g.
  // "Windows/TKytFramePanelWindow/Geometry", so all editors of one frame class share one
  // remembered geometry.
  window->setObjectName(ShortClassName(*frame) + "Window");
  // Closed once the frame has let go of its deleted object, outside the notification.
  frame->OnObjectChanged = [chained = std::move(frame->OnObjectChanged), window](TPropsFrame& changed) {
    if (chained) chained(changed);
    // Only a frame that lost its object while still alive closes the window; the zero-delay timer
    // runs after the notification returns, and with the window as context it is dropped if the
    // window is already gone.
    if (!changed.Object() && !changed.IsBeingDestroyed()) QTimer::singleShot(0, window, &QWidget::close);
  };
  window->adjustSize();
  // Runs after setObjectName, because the key is built from that name, and after adjustSize, so a
  // saved geometry overrides the fitted size.
  RememberGeometry(*window);
  return window;
}

void TObjectWindows::ShowContent(TVornObject& object) {
  if (auto* block = dynamic_cast<TDmxBlock*>(&object)) monitors_->Show(*block);
}

void TObjectWindows::Explore(TVornObject& object) {
  std::erase_if(browsers_, [](const QPointer<QWidget>& window) { return window.isNull(); });
  // Flags 0: the window neither owns the root nor shows its object panel; a null answer (the modal
  // case) leaves nothing to keep.
  if (TGeneralBrowser* window = OpenBrowserWindow(frames_, &owner_, &object, 0)) browsers_.emplace_back(window);
}

}  // namespace kyt
