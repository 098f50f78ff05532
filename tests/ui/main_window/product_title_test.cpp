// The build's product name becomes the application's title only when it is more than one character.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/main_window/product_title.h"
#include "../widget_application.h"

namespace kyt::test {
namespace {

TEST(ProductTitle, OnlyANameOfMoreThanOneCharacterBecomesTheTitle) {
  EnsureWidgetApplication();
  const QString before = QGuiApplication::applicationDisplayName();

  QGuiApplication::setApplicationDisplayName("untouched");
  ApplyProductTitle("");
  ApplyProductTitle("K");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "untouched");
  ApplyProductTitle("KYT2 Set IP utility");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "KYT2 Set IP utility");

  QGuiApplication::setApplicationDisplayName(before);
}

}  // namespace
}  // namespace kyt::test
