#pragma once
// A pair of small arrow buttons that step a whole-number position between a lowest and a highest
// value, beside the control it serves (its associate). Setting the position from code tells no one;
// a click that moves it tells OnStepped, whose handler may set the position again (to what the
// associate's object accepted).
#include <QWidget>
#include <cstdint>
#include <functional>

class QToolButton;

namespace kyt {

class TUpDown final : public QWidget {
  // Also lets findChildren<TUpDown*> tell an up-down from any other widget.
  Q_OBJECT

 public:
  explicit TUpDown(QWidget* parent = nullptr);

  std::int32_t Position() const { return position_; }
  void SetPosition(std::int32_t position);
  std::int32_t Min() const { return min_; }
  std::int32_t Max() const { return max_; }
  // The position is kept within the new range.
  void SetRange(std::int32_t min, std::int32_t max);
  QWidget* Associate() const { return associate_; }
  void SetAssociate(QWidget* control) { associate_ = control; }

  // Told of the new position after a click moved it.
  std::function<void(std::int32_t position)> OnStepped;

  // One click on the up (+1) or down (-1) arrow.
  void Step(std::int32_t direction);

 private:
  QToolButton* up_;
  QToolButton* down_;
  QWidget* associate_ = nullptr;
  std::int32_t position_ = 0;
  std::int32_t min_ = 0;
  std::int32_t max_ = 100;
};

}  // namespace kyt
