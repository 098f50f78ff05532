/*
 * Builds the node list's Export and Import actions and runs them. Export gathers the selected
 * nodes that have reported (all such nodes when none is selected), asks the chooser for a path and
 * writes one document. Import reads a document, plans it against the collection and hands the plan
 * to a new import dialog. Both actions are created once and are added again by AddToMenu each time
 * the menu is built. Every outcome the operator sees goes through showMessage, with refused set to
 * true when something was refused.
 */
#include "ui/main_window/node_config_actions.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

#include <optional>
#include <system_error>

#include "kyt/kyt_boxes.h"
#include "kyt/node_config_file.h"
#include "kyt/node_config_plan.h"
#include "platform/file_io.h"
#include "ui/browser/vorn_browser.h"
#include "ui/dialogs/import_dialog.h"

namespace kyt {
namespace {

constexpr const char* DocumentFilter = "Node settings (*.json);;All files (*)";

// The selected nodes that have reported their settings.
std::vector<TKytBox*> SelectedNodes(TVornBrowser& browser, TKytBoxes& boxes) {
  std::vector<TKytBox*> nodes;
  for (TVornObject* object : browser.GetSelectedObjects()) {
    const auto* node = dynamic_cast<TCustomKytBox*>(object);
    // Rows that are not nodes, and nodes of another collection, are skipped; a node for which
    // ReportingNode gives null is left out.
    if (!node || node->Owner() != &boxes) continue;
    if (TKytBox* reporting = ReportingNode(boxes, node->Mac())) nodes.push_back(reporting);
  }
  return nodes;
}

std::vector<TKytBox*> AllNodes(TKytBoxes& boxes) {
  std::vector<TKytBox*> nodes;
  // Walks the collection's direct sub-objects by index; those that are not nodes give null and add
  // nothing.
  for (std::int32_t i = 0; i < boxes.SubCount(); ++i) {
    const auto* node = dynamic_cast<TCustomKytBox*>(boxes.SubAt(i));
    if (TKytBox* reporting = node ? ReportingNode(boxes, node->Mac()) : nullptr) nodes.push_back(reporting);
  }
  return nodes;
}

}  // namespace

TDocumentFileChooser FileDialogChooser() {
  return {[](QWidget* parent) {
            // Export and Import both take an empty string from either dialog as a cancel.
            return QFileDialog::getSaveFileName(parent, "Export node settings", "show.json", DocumentFilter);
          },
          [](QWidget* parent) { return QFileDialog::getOpenFileName(parent, "Import node settings", {}, DocumentFilter); }};
}

TNodeConfigActions::TNodeConfigActions(QWidget& window, TVornBrowser& browser, TKytBoxes& boxes,
                                       TListenerRegistry& listeners, platform::TimerFactory& timers,
                                       std::function<void(const QString&, bool)> showMessage)
    : window_(window),
      browser_(browser),
      boxes_(boxes),
      listeners_(listeners),
      timers_(timers),
      showMessage_(std::move(showMessage)) {
  exportAction_ = new QAction("Export...", this);
  exportAction_->setObjectName("ExportNodesItem");
  importAction_ = new QAction("Import...", this);
  importAction_->setObjectName("ImportNodesItem");
  connect(exportAction_, &QAction::triggered, this, [this] { Export(); });
  connect(importAction_, &QAction::triggered, this, [this] { Import(); });
}

// dialog_ is a QPointer, so a dialog the operator already closed, which WA_DeleteOnClose deleted,
// reads as null here and is not deleted twice.
TNodeConfigActions::~TNodeConfigActions() { delete dialog_; }

TImportDialog* TNodeConfigActions::ImportDialog() const { return dialog_; }

void TNodeConfigActions::AddToMenu(QMenu& menu) {
  // Removed first, so that a menu built again does not list them twice and a menu opened on
  // another row does not keep them.
  menu.removeAction(exportAction_);
  menu.removeAction(importAction_);
  TVornObject* focused = browser_.FocusedObject();
  // Only the collection row itself, or a node row owned by this collection, gets the entries.
  if (focused != &boxes_ && !(dynamic_cast<TCustomKytBox*>(focused) && focused->Owner() == &boxes_)) return;
  menu.addSeparator();
  menu.addAction(exportAction_);
  menu.addAction(importAction_);
}

void TNodeConfigActions::Export() {
  std::vector<TKytBox*> nodes = SelectedNodes(browser_, boxes_);
  if (nodes.empty()) nodes = AllNodes(boxes_);
  // When nothing is selected and no node has reported either, the operator is told and no file
  // dialog opens.
  if (nodes.empty()) return showMessage_("No node has reported its settings yet: nothing to export.", true);
  const QString path = chooser_.Save(&window_);
  if (path.isEmpty()) return;
  std::vector<TNodeConfig> configs;
  for (const TKytBox* node : nodes) configs.push_back(NodeConfigOf(*node));
  try {
    // A std::system_error from writing becomes a refused message naming the path, and the success
    // message is not shown.
    platform::ReplaceFileAtomically(path.toStdString(), WriteNodeConfigDocument(configs));
  } catch (const std::system_error& e) {
    return showMessage_(QString("%1 is not written: %2").arg(path, QString::fromStdString(e.what())), true);
  }
  // Three nodes give "Exported 3 node(s) to" followed by the path.
  showMessage_(QString("Exported %1 node(s) to %2").arg(configs.size()).arg(path), false);
}

void TNodeConfigActions::Import() {
  const QString path = chooser_.Open(&window_);
  if (path.isEmpty()) return;
  const TNodeConfigReadResult read = ReadNodeConfigFile(path.toStdString());
  // An empty Nodes means the file could not be used; Error holds why, and no dialog opens.
  if (!read.Nodes) {
    return showMessage_(QString("%1: %2; nothing was sent").arg(path, QString::fromStdString(read.Error)), true);
  }
  // A document of one node goes to the one node selected, whatever its MAC: the settings of a node
  // move to its replacement.
  std::optional<MacAddress> target;
  const std::vector<TKytBox*> selected = SelectedNodes(browser_, boxes_);
  // A one-node document with one selected reporting node is aimed at that node's MAC; two selected
  // nodes, or a document of two, leave target empty.
  if (read.Nodes->size() == 1 && selected.size() == 1) target = selected.front()->Mac();
  // Only one import dialog at a time: the earlier one is closed before the new one opens.
  if (dialog_) dialog_->close();
  dialog_ = new TImportDialog(boxes_, listeners_, timers_, MakeImportPlan(boxes_, *read.Nodes, target), &window_);
  dialog_->setAttribute(Qt::WA_DeleteOnClose);
  dialog_->show();
}

}  // namespace kyt
