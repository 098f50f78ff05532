#pragma once
// Stepping a field by dragging with the right button held: the press arms the drag, the first move
// grabs the mouse and hides the cursor, and every further move steps by its distance from the
// anchor and puts the cursor back there. Shared by the field edits and the multi-state controls.
#include <QPoint>
#include <cstdint>
#include <functional>

class QWidget;

namespace kyt {

class TRightDrag {
 public:
  // One step: upward movement as a positive step, with the sideways movement; answers whether the
  // field changed.
  using TStep = std::function<bool(std::int32_t step, std::int32_t sideways)>;

  explicit TRightDrag(QWidget& widget) : widget_(widget) {}
  ~TRightDrag() { End(); }
  TRightDrag(const TRightDrag&) = delete;
  TRightDrag& operator=(const TRightDrag&) = delete;

  // With a centred anchor the cursor jumps to the widget's centre when the drag starts; otherwise
  // the anchor is where the first move happened.
  void SetCentredAnchor(bool on) { centredAnchor_ = on; }
  bool Armed() const { return armed_; }
  void Arm();
  void Move(QPoint globalPosition, const TStep& step);
  // Lets go of the mouse and puts the cursor back where the drag began; answers whether any step
  // of the drag changed the field.
  bool End();

 private:
  QWidget& widget_;
  bool centredAnchor_ = false;
  bool armed_ = false;
  bool dragging_ = false;
  bool changed_ = false;
  QPoint start_;   // global position of the first move
  QPoint anchor_;  // global position the cursor returns to after each step
};

}  // namespace kyt
