/*
 * Draws the two check-box pictures and the KYT node picture on the 16-unit grid, and puts them
 * into the network list at their fixed places. Both check marks share one framed square, and the
 * checked one adds a tick path on top of it. The node picture layers a body, a lit lid edge, two
 * round sockets and a jack.
 */
#include <QPainter>
#include <QPainterPath>

#include "ui/images/image_list.h"
#include "ui/images/image_indexes.h"
#include "ui/images/picture_style.h"
#include "ui/images/pictures.h"

namespace kyt {
namespace {
using namespace picture;

void CheckFrame(QPainter& p) {
  p.setPen(Stroke(Frame, 1.0));
  p.setBrush(Paper);
  // Half-unit coordinates centre the 1-unit stroke on the grid lines, so at 16 pixels the frame
  // covers whole pixels.
  p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
}

void Unchecked(QPainter& p) { CheckFrame(p); }

void Checked(QPainter& p) {
  CheckFrame(p);
  QPainterPath tick;
  tick.moveTo(4.8, 8.2);
  tick.lineTo(7.2, 10.6);
  tick.lineTo(11.4, 5.4);
  p.setPen(Stroke(Tick, 2.0));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
}

// A node box seen from the front: two DMX sockets and a network jack.
void KytNode(QPainter& p) {
  p.setPen(Stroke(Outline, 1.0));
  p.setBrush(Body);
  p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(BodyLight);
  p.drawRect(QRectF(1.5, 3.5, 13, 1.5));  // the lid's edge catching the light
  // Each socket is a light disc of radius 2.5 with a dark pin of radius 0.8 at its centre.
  for (const qreal x : {4.0, 8.6}) {
    p.setPen(Stroke(Outline, 0.8));
    p.setBrush(Socket);
    p.drawEllipse(QPointF(x, 9), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Outline);
    p.drawEllipse(QPointF(x, 9), 0.8, 0.8);
  }
  p.setPen(Stroke(Outline, 0.8));
  p.setBrush(Socket);
  // The jack sits right of the second socket, with a small dark contact at its lower edge.
  p.drawRect(QRectF(11.8, 7, 2.8, 3.6));
  p.setBrush(Outline);
  p.drawRect(QRectF(12.7, 9.6, 1.0, 1.0));
}
}  // namespace

void AddNetPictures(TImageList& list) {
  list.Set(NetImageUnchecked, Unchecked);
  list.Set(NetImageChecked, Checked);
  list.Set(NetImageKytNode, KytNode);
}

}  // namespace kyt
