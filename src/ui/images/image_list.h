#pragma once
// A numbered list of small square pictures, each drawn by code on a 16 x 16 grid, so that it stays
// sharp at any zoom: a picture is rendered for the pixel size asked for and kept for later use.
#include <QHash>
#include <QPixmap>
#include <functional>
#include <vector>

class QPainter;
class QRect;

namespace kyt {

class TImageList {
 public:
  static constexpr int GridSize = 16;
  using Picture = std::function<void(QPainter&)>;  // draws in the square (0, 0)..(16, 16)

  explicit TImageList(int count);

  int Count() const { return static_cast<int>(pictures_.size()); }
  void Set(int index, Picture picture);
  bool Has(int index) const;

  // The picture rendered into a square of `size` pixels; a null pixmap when the index has none.
  QPixmap Pixmap(int index, int size) const;
  // Draws the picture centred in `rect`, as large as the rect's smaller side; false when the index
  // has no picture.
  bool Draw(QPainter& painter, const QRect& rect, int index) const;

 private:
  std::vector<Picture> pictures_;
  mutable QHash<quint64, QPixmap> rendered_;
};

}  // namespace kyt
