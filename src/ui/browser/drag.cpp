/*
 * Builds the drag record for one object or a selection, tells whether a drag touches a given
 * object, and draws the drag picture. A one-object drag keeps the field only when the object owns
 * it. A selection is wrapped in a collection that the drag owns, and dragged_ points at it.
 * TSDragMime carries the shared record inside Qt mime data, and DragOf finds it again only in that
 * class.
 */
#include "ui/browser/drag.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "model/vorn_object.h"

namespace kyt {
namespace {
constexpr int ImageTextLeft = 16;
constexpr int ImageFontPixels = 16;
}  // namespace

std::shared_ptr<TSDrag> TSDrag::OfObject(TVornObject& object, std::uint8_t fieldKind, std::uint32_t fieldId) {
  TVornObject* owner = object.FindFieldOwner(static_cast<TSFieldKind>(fieldKind), static_cast<std::int32_t>(fieldId));
  TVornObject& dragged = owner ? *owner : object;
  auto drag = std::make_shared<TSDrag>();
  drag->dragged_ = &dragged;
  // When the field's owner is dragged instead, kind and id stay 0, so the owner is dragged by
  // itself.
  if (&dragged == &object) {
    drag->fieldKind_ = fieldKind;
    drag->fieldId_ = fieldId;
  }
  drag->imageIndex_ = dragged.GetImageIndex(0, 0);
  // The caption call gets fieldId split into its low and high 16 bits: 0x00030002 gives 2 and 3.
  drag->caption_ = dragged.GetFieldText(FK_Special, FieldId_Caption, static_cast<std::int32_t>(fieldId & 0xFFFF),
                                        static_cast<std::int32_t>(fieldId >> 16));
  return drag;
}

std::shared_ptr<TSDrag> TSDrag::OfSelection(std::vector<TVornObject*> objects) {
  if (objects.empty()) return nullptr;
  auto drag = std::make_shared<TSDrag>();
  drag->collection_ = std::make_unique<TSDdragCollection>(std::move(objects));
  drag->dragged_ = drag->collection_.get();
  drag->caption_ = drag->collection_->GetCaption();
  return drag;
}

bool TSDrag::Involves(const TVornObject* object) const {
  if (!dragged_ || !object) return false;
  if (collection_) return collection_->Holds(object);
  return TVornObject::IsInChain(dragged_, object);
}

void TSDrag::Forget() { dragged_ = nullptr; }

QPixmap DragImage(const std::string& caption) {
  QFont font;
  font.setPixelSize(ImageFontPixels);
  font.setBold(true);
  const QString text = QString::fromStdString(caption);
  const QFontMetrics metrics(font);
  // The width is the text's advance plus the left inset, and the height is one line of the font.
  QPixmap image(metrics.horizontalAdvance(text) + ImageTextLeft, metrics.height());
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(font);
  painter.drawText(QRect(ImageTextLeft, 0, image.width() - ImageTextLeft, image.height()), Qt::AlignVCenter, text);
  return image;
}

TSDragMime::TSDragMime(std::shared_ptr<TSDrag> drag) : drag_(std::move(drag)) {
  // An empty payload under Format makes the mime data report the format; the drag itself travels
  // in drag_.
  setData(Format, QByteArray());
}

std::shared_ptr<TSDrag> DragOf(const QMimeData* mime) {
  const auto* ours = qobject_cast<const TSDragMime*>(mime);
  return ours ? ours->Drag() : nullptr;
}

}  // namespace kyt
