#pragma once
// The in-place edit of one browser cell: the link chooses the editor by the cell's field kind,
// binds it to the field's object, lays it over the cell by the row's own column layout, and ends or
// cancels the edit when the editor or the browser says so. The link never writes a value: the
// editor does, through the object's checked edit entry or the browser's write hook.
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>

#include "model/param_defs.h"
#include "ui/controls/field_hooks.h"

namespace kyt {

class TBrowserNode;
class TInlineEditor;
class TListenerRegistry;
class TStatuslist;
class TVornBrowser;

inline constexpr const char* UnknownEditorKindText = "Unknown Fieldkind for editor in Browser";
inline constexpr int MinEditorWidth = 30;

// Descriptor option bits the editors read.
inline constexpr std::uint32_t PO_Editable = 0x0001;
inline constexpr std::uint32_t PO_WheelInc = 0x0002;
inline constexpr std::uint32_t PO_DivBy10 = 0x0010;
inline constexpr std::uint32_t PO_Percent = 0x0020;
inline constexpr std::uint32_t PO_DrawnChoice = 0x0100;  // the choice list in its tall, drawn style
inline constexpr std::uint32_t PO_WriteSelection = 0x1000;
inline constexpr std::uint32_t PO_DmxStyle = 0x4000;

class TCustomVornEditLink {
 public:
  // Makes the editor for the descriptor's field kind; a kind without an editor throws
  // EVornException with UnknownEditorKindText.
  TCustomVornEditLink(TVornBrowser& browser, TListenerRegistry& listeners, TStatuslist& statusList,
                      const TLParam& descriptor, const TsaSetField& onSetField, const TsaIncField& onIncField,
                      std::uint8_t startKey);
  // Frees the editor (once its events have run).
  ~TCustomVornEditLink();
  TCustomVornEditLink(const TCustomVornEditLink&) = delete;
  TCustomVornEditLink& operator=(const TCustomVornEditLink&) = delete;

  // The edit's steps, in the order the browser takes them; each answers false once stopped.
  bool PrepareEdit(TBrowserNode* node, int column, const QString& cellText);
  bool BeginEdit();
  bool EndEdit();
  bool CancelEdit();
  QRect GetBounds() const;
  // Lays the editor over the focused cell (the rectangle given is recomputed from the row's layout).
  void SetBounds(QRect rect);

  // From the editor: the operator ended or cancelled the edit.
  void RequestEnd();
  void RequestCancel();

  QWidget* Editor() const { return editor_; }
  const TLParam& Descriptor() const { return descriptor_; }
  int Column() const { return column_; }
  bool Stopped() const { return stopped_; }
  std::uint8_t StartKey() const { return startKey_; }

 private:
  TInlineEditor* InlineEditor() const;

  TVornBrowser& browser_;
  TLParam descriptor_;
  QPointer<QWidget> editor_;
  int column_ = -1;
  bool stopped_ = false;
  std::uint8_t startKey_ = 0;
};

}  // namespace kyt
