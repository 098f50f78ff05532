// A block's menu entry and what it makes of blocks dropped on it or on its source list.
#include "dmx/dmx_block.h"
#include "dmx/source_list.h"

namespace kyt {
namespace {

// The block that lies in an In area when exactly one of the two does.
TDmxBlock* InBlockOfPair(TDmxBlock& a, TDmxBlock& b) {
  if (a.InInArea() == b.InInArea()) return nullptr;
  return a.InInArea() ? &a : &b;
}

}  // namespace

void TDmxBlock::BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                          std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth) {
  if (depth == 0 && (kind == mkRow || kind == mkObject)) AddCommand(window, menu, mcShowBlockContent, "Show Block content");
  TVornnetObject::BuildMenu(window, kind, context, target, fieldId, fieldKind, menu, depth);
}

void TDmxBlock::HandleMenuCommand(TVornMenuItem& item) {
  // A block offers no classes to insert, so its command 1 is always "Show Block content".
  if (item.Command != mcShowBlockContent) {
    TVornnetObject::HandleMenuCommand(item);
    return;
  }
  if (item.Window && item.Window->Windows) item.Window->Windows->ShowContent(*this);
}

TVornObject* TDmxBlock::CanAcceptDrop(TVornObject* dragged, TDropMode& mode, TDragInfo& info) {
  auto* block = dynamic_cast<TDmxBlock*>(dragged);
  if (block && block != this && InBlockOfPair(*this, *block)) {
    mode.Mode = dmFetchReference;
    return this;
  }
  return TVornnetObject::CanAcceptDrop(dragged, mode, info);
}

TVornObject* TDmxBlock::PerformDrop(TVornObject* dragged, TVornObject* target, const TDragInfo& info,
                                    TDropAction action) {
  auto* block = dynamic_cast<TDmxBlock*>(dragged);
  TDmxBlock* inBlock = block && block != this ? InBlockOfPair(*this, *block) : nullptr;
  if (!inBlock) return TVornnetObject::PerformDrop(dragged, target, info, action);
  if (action != daFetchReference) return nullptr;
  TDmxBlock& source = inBlock == this ? *block : *this;
  const std::string reference = source.GetFieldText(FK_Special, FieldId_Caption);
  return EditField(inBlock, true, FK_Text, 0, 0, &reference, BlockField_Source) ? inBlock : nullptr;
}

}  // namespace kyt
