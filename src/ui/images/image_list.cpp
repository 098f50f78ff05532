/*
 * Holds the drawing function of each picture and renders it lazily into pixmaps cached by index
 * and size. Set replaces a picture and clears the whole cache, so no stale rendering remains. Draw
 * centres the result of Pixmap.
 */
#include "ui/images/image_list.h"

#include <QPainter>
#include <QRect>

namespace kyt {

TImageList::TImageList(int count) : pictures_(static_cast<std::size_t>(count)) {}

void TImageList::Set(int index, Picture picture) {
  // An out-of-range index is ignored silently.
  if (index < 0 || index >= Count()) return;
  pictures_[static_cast<std::size_t>(index)] = std::move(picture);
  rendered_.clear();
}

bool TImageList::Has(int index) const {
  return index >= 0 && index < Count() && pictures_[static_cast<std::size_t>(index)];
}

QPixmap TImageList::Pixmap(int index, int size) const {
  if (!Has(index) || size <= 0) return {};
  // The index fills the high 32 bits and the size the low, so index 2 at 16 pixels gives
  // 0x0000000200000010.
  const quint64 key = (static_cast<quint64>(index) << 32) | static_cast<quint32>(size);
  if (const auto found = rendered_.constFind(key); found != rendered_.constEnd()) return *found;
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Grid units map to pixels; at size 32 each unit becomes 2 pixels.
    painter.scale(static_cast<qreal>(size) / GridSize, static_cast<qreal>(size) / GridSize);
    pictures_[static_cast<std::size_t>(index)](painter);
  }
  rendered_.insert(key, pixmap);
  return pixmap;
}

bool TImageList::Draw(QPainter& painter, const QRect& rect, int index) const {
  const int size = std::min(rect.width(), rect.height());
  const QPixmap pixmap = Pixmap(index, size);
  if (pixmap.isNull()) return false;
  painter.drawPixmap(rect.x() + (rect.width() - size) / 2, rect.y() + (rect.height() - size) / 2, pixmap);
  return true;
}

}  // namespace kyt
