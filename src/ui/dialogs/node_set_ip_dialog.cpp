#include "ui/dialogs/node_set_ip_dialog.h"

#include <QPointer>

#include "kyt/kyt_box.h"
#include "ui/dialogs/set_ip_dialog.h"

namespace kyt {

void RunSetIpDialog(TKytBox& node, QWidget* parent) {
  // On the heap and watched: the nested event loop may destroy the parent, and the dialog with it.
  QPointer<TSetIpCheck> dialog = new TSetIpCheck(parent);
  dialog->SetIp(node.Ip());
  dialog->SetMask(node.Mask());
  dialog->SetDhcpMode(node.DhcpMode());
  const int result = dialog->exec();
  if (!dialog) return;
  if (result == QDialog::Accepted) node.SetNodeIp(dialog->Values().Ip, dialog->Values().Mask, dialog->DhcpMode());
  delete dialog;
}

}  // namespace kyt
