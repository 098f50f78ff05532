#pragma once
// The entries objects add to a menu (TVornMenuItems) as Qt actions and submenus, and their removal
// before the menu is filled anew.
#include <QMenu>
#include <vector>

#include "model/object_menu.h"

namespace kyt {

// Adds the items to the menu, keeping its top-level entries in `added`; choosing one runs a copy
// of its item.
void AddObjectEntries(QMenu& parent, const TVornMenuItems& items, std::vector<QObject*>& added);
// Deletes the entries added last time.
void RemoveObjectEntries(std::vector<QObject*>& added);

}  // namespace kyt
