/*
 * Holds the process-wide message service. UiMessages returns the installed TUiMessages or, when
 * none is set, a function-local TMessageBoxes made on first use. TMessageBoxes runs modal boxes
 * through RunBox, which beeps first. ConfirmDelete asks through whichever AskYesNo is in use.
 */
#include "ui/dialogs/ui_messages.h"

#include <QApplication>

#include "model/vorn_object.h"

namespace kyt {
namespace {

// Not owned; SetUiMessages(nullptr) returns to the message boxes.
TUiMessages* installed = nullptr;

// Without a parent the box is centred on the screen; with one, on its window.
int RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
           QMessageBox::StandardButtons buttons) {
  QApplication::beep();
  // The box is parented to the widget's top-level window, not to the widget itself.
  QMessageBox box(icon, caption, text, buttons, parent ? parent->window() : nullptr);
  return box.exec();
}

}  // namespace

bool TUiMessages::ConfirmDelete(QWidget* parent, TVornObject* object) {
  if (!object) return false;
  return AskYesNo(parent, "Confirm delete\n" + QString::fromStdString(object->GetCaption()));
}

bool TMessageBoxes::AskYesNo(QWidget* parent, const QString& text) {
  return RunBox(parent, QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void TMessageBoxes::ShowError(QWidget* parent, const QString& text, const QString& caption,
                              QMessageBox::StandardButtons buttons) {
  RunBox(parent, QMessageBox::Critical, caption, text, buttons);
}

TUiMessages& UiMessages() {
  static TMessageBoxes boxes;
  return installed ? *installed : boxes;
}

void SetUiMessages(TUiMessages* messages) { installed = messages; }

}  // namespace kyt
