/*
 * Creates a label owned by parent and names it for later lookup.
 */
#include "ui/controls/named_label.h"

#include <QLabel>

namespace kyt {

QLabel* MakeNamedLabel(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace kyt
