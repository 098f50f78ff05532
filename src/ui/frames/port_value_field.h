#pragma once
// A number of a node port on the setup frame (subnet, universe, size): a caption, an edit and an
// up-down beside it. The field always shows what the node reported. A step of the up-down, the Up
// and Down keys in the edit, or a number typed and confirmed with Enter asks for a new value through
// OnRequest, and the field goes back to the reported value; the node's reply shows the new one.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;

namespace kyt {

class TUpDown;

class TPortValueField final : public QWidget {
 public:
  // The names let tests and the tab order find the parts.
  TPortValueField(const QString& panelName, const QString& labelName, const QString& editName,
                  const QString& upDownName, QWidget* parent);

  // Shows a reported position within its range, under the caption.
  void Show(const std::string& caption, std::int32_t min, std::int32_t max, std::int32_t position);
  std::int32_t Position() const;

  // Asked for a position other than the shown one, within the range.
  std::function<void(std::int32_t position)> OnRequest;

  QLineEdit* Edit() const { return edit_; }
  TUpDown* UpDown() const { return upDown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Request(std::int32_t position);
  void TypedValueConfirmed();
  void ShowPosition();

  QLabel* label_;
  QLineEdit* edit_;
  TUpDown* upDown_;
  std::int32_t shown_ = 0;  // the reported position
};

}  // namespace kyt
