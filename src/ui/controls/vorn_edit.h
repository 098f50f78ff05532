#pragma once
// The field edit of frames and property pages (the node name box, for one): a field-bound line
// edit that frames bind to the object they show. It reads, writes and refreshes exactly as TsaEdit.
#include "ui/controls/field_edit.h"

namespace kyt {

class TVornEdit final : public TsaEdit {
  Q_OBJECT

 public:
  using TsaEdit::TsaEdit;
};

}  // namespace kyt
