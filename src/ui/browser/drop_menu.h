#pragma once
// Dropping a drag on an object, for every widget that takes drops: asks the object whether it takes
// the drag, carries the drop out at once when the object says so, or else offers the drop menu
// ("PopupMenu1": Move, Copy, the reference actions the receiver allows, then the receiver's own
// drop entries). The pending drop is kept only while every object it names exists.
#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>
#include <vector>

#include "model/object_menu.h"
#include "model/ui_hooks.h"
#include "ui/browser/drag.h"

class QMenu;
class QWidget;

namespace kyt {

struct TLParam;

class TDropMenu final : public QObject {
 public:
  // The menu is a child of `owner`; entries the objects add report to `window`, which outlives this.
  TDropMenu(QWidget& owner, TMenuWindow& window);

  // Whether the target takes the drag.
  static bool Accepts(TVornObject& target, const TSDrag& drag);
  // Drops the drag on the target; `cell` is the descriptor of the cell dropped on (none: the whole
  // object), whose field the receiver's own entries act on. The menu opens at globalPos.
  void Drop(const std::shared_ptr<TSDrag>& drag, TVornObject& target, const TLParam* cell, const QPoint& globalPos);
  // Makes the pending drop inert when it names the object or anything inside it.
  void Forget(const TVornObject* object);

  QMenu* Menu() const { return menu_; }
  // Told of the object a Copy (daCopy) or Move (daMove) has just made or moved.
  std::function<void(TVornObject* result, TDropAction action)> OnMoved;

 private:
  // What the last drop left for the menu to act on.
  struct TPending {
    std::shared_ptr<TSDrag> Drag;
    TVornObject* Target = nullptr;
    TVornObject* Receiver = nullptr;
    TDropMode Mode;
    TDragInfo Info;
  };
  void Perform(TDropAction action);

  TMenuWindow& window_;
  QMenu* menu_;
  std::vector<QObject*> entries_;  // what the objects added to the menu last time
  TPending pending_;
};

}  // namespace kyt
