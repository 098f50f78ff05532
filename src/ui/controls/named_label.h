#pragma once
// Labels are made with an object name, by which the window's tests and the saved layouts find them.
class QLabel;
class QWidget;

namespace kyt {

QLabel* MakeNamedLabel(QWidget* parent, const char* name, const char* text = "");

}  // namespace kyt
