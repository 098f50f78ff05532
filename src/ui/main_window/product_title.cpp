/*
 * Sets the application display name from the product name, skipping names of zero or one
 * character.
 */
#include "ui/main_window/product_title.h"

#include <QGuiApplication>
#include <QString>

namespace kyt {

void ApplyProductTitle(std::string_view productName) {
  if (productName.size() <= 1) return;
  QGuiApplication::setApplicationDisplayName(
      QString::fromUtf8(productName.data(), static_cast<qsizetype>(productName.size())));
}

}  // namespace kyt
