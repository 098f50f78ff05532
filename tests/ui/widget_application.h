#pragma once
// The one application object every widget test needs, made by the first test that asks for it.
#include <QApplication>

namespace kyt::test {

inline void EnsureWidgetApplication() {
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

}  // namespace kyt::test
