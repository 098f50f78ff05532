#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "connections/dmx_adapter.h"
#include "ui/images/image_list.h"
#include "ui/images/image_indexes.h"
#include "ui/images/picture_style.h"
#include "ui/images/pictures.h"

namespace kyt {
namespace {
using namespace picture;

// ---- general states: a lamp ----

void Lamp(QPainter& p, const QColor& fill, const QColor& line) {
  p.setPen(Stroke(line, 1.0));
  p.setBrush(fill);
  p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 150));
  p.drawEllipse(QPointF(6.6, 6.6), 1.4, 1.4);  // the glint that makes it read as a lamp
}

void Idle(QPainter& p) { Lamp(p, IdleFill, IdleLine); }
void Detected(QPainter& p) { Lamp(p, Amber, AmberLine); }
void Online(QPainter& p) { Lamp(p, Green, GreenLine); }

void Receiving(QPainter& p) {
  p.setPen(Stroke(GreenLine, 1.0));
  p.setBrush(BrightGreen);
  p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(Stroke(GreenLine, 1.2));
  p.drawArc(QRectF(1.5, 1.5, 13, 13), 135 * 16, 90 * 16);   // waves to the left
  p.drawArc(QRectF(1.5, 1.5, 13, 13), -45 * 16, 90 * 16);   // and to the right
}

void NotDetected(QPainter& p) {
  Lamp(p, Red, RedLine);
  p.setPen(Stroke(Qt::white, 1.4));
  p.drawLine(QPointF(6.2, 6.2), QPointF(9.8, 9.8));
  p.drawLine(QPointF(9.8, 6.2), QPointF(6.2, 9.8));
}

// ---- adapter pictures: an upper arrow to the right for the In area (what the adapter puts out),
// a lower one to the left for the Out area (what it receives), each coloured by its area's state ----

QPolygonF Arrow(bool upper) {
  // The upper arrow; the lower one is its mirror image, moved down.
  const QPolygonF right{{1, 2.2}, {9, 2.2}, {9, 0.6}, {15, 4}, {9, 7.4}, {9, 5.8}, {1, 5.8}};
  if (upper) return right;
  QPolygonF left;
  for (const QPointF& point : right) left << QPointF(16 - point.x(), point.y() + 8);
  return left;
}

void AreaArrow(QPainter& p, bool upper, int state) {
  if (state == 0) {  // no area: a faint line where the arrow would be
    const qreal y = upper ? 4 : 12;
    p.setPen(Stroke(Absent, 1.2));
    p.drawLine(QPointF(3, y), QPointF(13, y));
    return;
  }
  const QPolygonF arrow = Arrow(upper);
  switch (state) {
    case 1: p.setPen(Stroke(IdleLine, 0.9)); p.setBrush(IdleFill); break;
    case 2: p.setPen(Stroke(AmberLine, 0.9)); p.setBrush(Amber); break;
    case 3: p.setPen(Stroke(GreenLine, 0.9)); p.setBrush(Green); break;
    default: p.setPen(Stroke(GreenLine, 0.9)); p.setBrush(BrightGreen); break;
  }
  p.drawPolygon(arrow);
  if (state == 4) {  // the highest level carries a white chevron in its head
    const qreal y = upper ? 4 : 12;
    const qreal tip = upper ? 12.6 : 3.4;
    const qreal back = upper ? 10.6 : 5.4;
    p.setPen(Stroke(Qt::white, 1.1));
    p.drawPolyline(QPolygonF{{back, y - 1.6}, {tip, y}, {back, y + 1.6}});
  }
}
}  // namespace

void AddStatePictures(TImageList& list) {
  list.Set(StateImageIdle, Idle);
  list.Set(StateImageDetected, Detected);
  list.Set(StateImageOnline, Online);
  list.Set(StateImageReceiving, Receiving);
  list.Set(StateImageNotDetected, NotDetected);
  for (int in = 0; in < AreaStateCount; ++in)
    for (int out = 0; out < AreaStateCount; ++out)
      list.Set(AdapterStatePicture(out, in), [in, out](QPainter& p) {
        AreaArrow(p, true, in);
        AreaArrow(p, false, out);
      });
}

}  // namespace kyt
