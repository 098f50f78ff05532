#pragma once
// "Export..." and "Import..." on the node list's menu: the selected nodes' settings (all nodes'
// when no node is selected) written to a node configuration document, and a document read back
// into the import dialog. A document that cannot be imported is refused with the message naming
// the place, and nothing is sent.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace kyt {

namespace platform {
class TimerFactory;
}

class TImportDialog;
class TKytBoxes;
class TListenerRegistry;
class TVornBrowser;

// Asks for the file to save to or open; an empty path means the operator cancelled. The window
// shows a file dialog; the tests answer themselves.
struct TDocumentFileChooser {
  std::function<QString(QWidget* parent)> Save;
  std::function<QString(QWidget* parent)> Open;
};
TDocumentFileChooser FileDialogChooser();

// Owned by the window ahead of the collection and the listeners, so that an import dialog still
// open goes before what it refers to.
class TNodeConfigActions final : public QObject {
 public:
  // showMessage tells the operator how an export or a refused import went (refused: true).
  TNodeConfigActions(QWidget& window, TVornBrowser& browser, TKytBoxes& boxes, TListenerRegistry& listeners,
                     platform::TimerFactory& timers, std::function<void(const QString&, bool refused)> showMessage);
  ~TNodeConfigActions() override;

  void SetFileChooser(TDocumentFileChooser chooser) { chooser_ = std::move(chooser); }
  // Adds both entries to the menu when the clicked row is the collection or one of its nodes.
  void AddToMenu(QMenu& menu);

  void Export();
  void Import();
  // The import dialog last opened, while it is open.
  TImportDialog* ImportDialog() const;

 private:
  QWidget& window_;
  TVornBrowser& browser_;
  TKytBoxes& boxes_;
  TListenerRegistry& listeners_;
  platform::TimerFactory& timers_;
  std::function<void(const QString&, bool)> showMessage_;
  TDocumentFileChooser chooser_ = FileDialogChooser();
  QAction* exportAction_ = nullptr;
  QAction* importAction_ = nullptr;
  QPointer<TImportDialog> dialog_;
};

}  // namespace kyt
