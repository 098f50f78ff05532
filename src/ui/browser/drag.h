#pragma once
// What a browser drag carries: one object (with the field it was dragged by) or several selected
// objects in a TSDdragCollection, its caption and picture. Browsers of this process hand it to
// each other inside the drag's mime data.
#include <QMimeData>
#include <QPixmap>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/drag_collection.h"

namespace kyt {

class TSDrag {
 public:
  // A drag of one object by the field (kind, id), or by itself with 0, 0. The field's owner is
  // dragged when it is not the object itself, and then by itself.
  static std::shared_ptr<TSDrag> OfObject(TVornObject& object, std::uint8_t fieldKind, std::uint32_t fieldId);
  // A drag of several objects (at least one).
  static std::shared_ptr<TSDrag> OfSelection(std::vector<TVornObject*> objects);

  // The dragged object or collection; none once what it named was deleted.
  TVornObject* Dragged() const { return dragged_; }
  std::uint8_t FieldKind() const { return fieldKind_; }
  std::uint32_t FieldId() const { return fieldId_; }
  int ImageIndex() const { return imageIndex_; }
  const std::string& Caption() const { return caption_; }
  // Whether the drag names the object or something inside it.
  bool Involves(const TVornObject* object) const;
  // Forgets the dragged objects: the drag is inert from now on.
  void Forget();

 private:
  TVornObject* dragged_ = nullptr;
  std::unique_ptr<TSDdragCollection> collection_;
  std::uint8_t fieldKind_ = 0;
  std::uint32_t fieldId_ = 0;
  int imageIndex_ = -1;
  std::string caption_;
};

// The drag picture: the caption in a bold 16-pixel font, 16 pixels in from the left.
QPixmap DragImage(const std::string& caption);

// The mime data of a browser drag.
class TSDragMime final : public QMimeData {
  Q_OBJECT

 public:
  static constexpr const char* Format = "application/x-kyt-object-drag";
  explicit TSDragMime(std::shared_ptr<TSDrag> drag);
  const std::shared_ptr<TSDrag>& Drag() const { return drag_; }

 private:
  std::shared_ptr<TSDrag> drag_;
};

// The drag a mime data carries, or none when it is not a browser drag.
std::shared_ptr<TSDrag> DragOf(const QMimeData* mime);

}  // namespace kyt
