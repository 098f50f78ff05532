#pragma once
// The shared palette and pens of the pictures, so that every list looks like one family.
#include <QColor>
#include <QPen>

namespace kyt::picture {

inline const QColor Outline{0x2b, 0x34, 0x40};
inline const QColor Body{0x33, 0x57, 0x7f};
inline const QColor BodyLight{0x5a, 0x86, 0xb4};
inline const QColor Socket{0xe4, 0xe8, 0xec};
inline const QColor Paper{0xff, 0xff, 0xff};
inline const QColor Frame{0x6b, 0x76, 0x82};
inline const QColor Tick{0x1f, 0x6f, 0xd0};
inline const QColor IdleFill{0xd5, 0xda, 0xde};
inline const QColor IdleLine{0x80, 0x8a, 0x94};
inline const QColor Absent{0xb8, 0xc0, 0xc8};
inline const QColor Amber{0xe8, 0xb0, 0x30};
inline const QColor AmberLine{0x9a, 0x6b, 0x00};
inline const QColor Green{0x34, 0xb0, 0x50};
inline const QColor BrightGreen{0x52, 0xe0, 0x72};
inline const QColor GreenLine{0x1d, 0x6b, 0x30};
inline const QColor Red{0xd2, 0x3b, 0x3b};
inline const QColor RedLine{0x7a, 0x16, 0x16};

// A pen of `width` grid units, with round ends for strokes that stay soft when scaled.
inline QPen Stroke(const QColor& colour, qreal width) {
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace kyt::picture
