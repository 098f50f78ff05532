#pragma once
// The message boxes the browser windows ask and warn with, behind one replaceable service: the
// program shows real boxes, tests install an answering double so that nothing waits for a click.
#include <QMessageBox>
#include <QString>

class QWidget;

namespace kyt {

class TVornObject;

class TUiMessages {
 public:
  virtual ~TUiMessages() = default;

  // A yes/no question; true for yes.
  virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
  virtual void ShowError(QWidget* parent, const QString& text, const QString& caption,
                         QMessageBox::StandardButtons buttons) = 0;

  // "Confirm delete" and the object's caption; false without an object.
  bool ConfirmDelete(QWidget* parent, TVornObject* object);
};

// Beeps, then asks or warns in a message box centred on the screen.
class TMessageBoxes final : public TUiMessages {
 public:
  bool AskYesNo(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text, const QString& caption,
                 QMessageBox::StandardButtons buttons) override;
};

// The service in use: the message boxes unless another was installed.
TUiMessages& UiMessages();
// Installs a service (none: back to the message boxes); the caller keeps it alive while installed.
void SetUiMessages(TUiMessages* messages);

}  // namespace kyt
