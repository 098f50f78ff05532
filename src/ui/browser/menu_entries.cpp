#include "ui/browser/menu_entries.h"

namespace kyt {

void AddObjectEntries(QMenu& parent, const TVornMenuItems& items, std::vector<QObject*>& added) {
  for (const TVornMenuItem& item : items) {
    const QString caption = QString::fromStdString(item.Caption);
    if (!item.Items.empty()) {
      QMenu* submenu = parent.addMenu(caption);
      added.push_back(submenu);
      std::vector<QObject*> inside;  // freed with the submenu
      AddObjectEntries(*submenu, item.Items, inside);
      continue;
    }
    // The entry is copied: the menu list is gone by the time the user chooses.
    QAction* action = parent.addAction(caption, &parent, [entry = item]() mutable { RunMenuItem(entry); });
    action->setEnabled(item.Enabled);
    added.push_back(action);
  }
}

void RemoveObjectEntries(std::vector<QObject*>& added) {
  for (QObject* entry : added) delete entry;
  added.clear();
}

}  // namespace kyt
