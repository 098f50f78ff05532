/*
 * Builds the distribute-mode dialog from a "Unicast" box, one address field, a red message line
 * and Ok/Cancel buttons, and reads the field only when Ok is pressed with unicast on. SetUnicast
 * and SetAddress fill the widgets before exec, and Unicast and Address read the outcome after it.
 * Address keeps the value from SetAddress until an accepted Ok replaces it with the parsed field,
 * so a cancelled dialog leaves it as it was set.
 */
#include "ui/dialogs/distribute_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kyt/distribute_address.h"
#include "platform/text_reading.h"

namespace kyt {

TUniMultiForm::TUniMultiForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Caption);
  unicastCheck_ = new QCheckBox("Unicast", this);
  unicastCheck_->setObjectName("UnicastCheck");
  edit1_ = new QLineEdit(this);
  edit1_->setObjectName("Edit1");
  message_ = new QLabel(this);
  message_->setObjectName("Message");
  message_->setStyleSheet("color: #b00000");
  message_->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("Ok", QDialogButtonBox::AcceptRole);
  ok->setObjectName("Button1");
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  cancel->setObjectName("Button2");
  connect(buttons, &QDialogButtonBox::accepted, this, &TUniMultiForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TUniMultiForm::reject);

  auto* form = new QFormLayout;
  form->addRow(unicastCheck_);
  auto* label = new QLabel("Unicast address:", this);
  label->setObjectName("Label1");
  label->setBuddy(edit1_);
  form->addRow(label, edit1_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(message_);
  layout->addWidget(buttons);
}

void TUniMultiForm::SetUnicast(bool on) { unicastCheck_->setChecked(on); }

bool TUniMultiForm::Unicast() const { return unicastCheck_->isChecked(); }

void TUniMultiForm::SetAddress(platform::Ipv4Address address) {
  address_ = address;
  edit1_->setText(QString::fromStdString(address.ToString()));
}

void TUniMultiForm::accept() {
  // With unicast off the field is never read, so even unparsable text closes with OK and Address
  // stays as set.
  if (!Unicast()) return QDialog::accept();
  const std::string text(platform::TrimBlanks(edit1_->text().toStdString()));
  const std::optional<platform::Ipv4Address> address = platform::Ipv4Address::Parse(text);
  std::string refusal = address ? UnicastTargetRefusal(*address) : "\"" + text + "\" is not an IP address.";
  // An empty refusal means the address is taken; any reason, including an unparsable field, keeps
  // the dialog open with the reason shown and the field selected for retyping.
  if (!refusal.empty()) {
    message_->setText(QString::fromStdString(refusal));
    edit1_->setFocus();
    edit1_->selectAll();
    return;
  }
  address_ = *address;
  QDialog::accept();
}

}  // namespace kyt
