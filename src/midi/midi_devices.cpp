/*
 * Builds the MIDI row that owns the input and output port lists as sub-objects and keeps the
 * platform handed over by Start. Start gives both lists the platform's clock and then fills them
 * through Refresh. The menu's Refresh command runs the same fill again, and each fill ends with
 * one change notice for the row. The caption adds the reason the backend gives when devices cannot
 * be reached.
 */
#include "midi/midi_devices.h"

#include "model/caption_column.h"
#include "midi/midi_port_lists.h"
#include "midi/midi_type_ids.h"
#include "platform/midi_backend.h"

namespace kyt {

TMidiDevices::TMidiDevices() : inputs_(Create<TMidiInPorts>()), outputs_(Create<TMidiOutPorts>()) {
  SetName(MidiDevicesName);
  // Without a sub-object list AddSub keeps nothing: the two lists would be neither shown nor freed.
  EnsureSubObjects();
  AddSub(inputs_, false);
  AddSub(outputs_, false);
}

void TMidiDevices::Start(const TMidiPlatform& platform) {
  platform_ = platform;
  inputs_->SetClock(platform.Clock);
  outputs_->SetClock(platform.Clock);
  Refresh();
}

void TMidiDevices::Refresh() {
  inputs_->Fill(platform_);
  outputs_->Fill(platform_);
  FieldChanged(FK_Undefined, 0, false);
}

std::string TMidiDevices::Unavailable() const {
  if (!platform_.Backend) return "no MIDI system";
  return platform_.Backend->Unavailable();
}

std::string TMidiDevices::GetCaption() {
  const std::string why = Unavailable();
  // An empty reason gives the bare name, "MIDI"; otherwise the reason follows a colon, e.g. "MIDI:
  // no MIDI system" when no backend is set.
  return why.empty() ? GetName() : GetName() + ": " + why;
}

int TMidiDevices::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  AddCaptionColumn(list, *this);
  return 1;
}

std::int32_t TMidiDevices::CanDo(std::int32_t operation, TVornObject* object, std::int32_t a, std::int32_t depth) {
  // Both operations are answered 1 here for any object, before the base class is asked.
  if (operation == cdDeleteSub || operation == cdNoCreate) return 1;
  return TVornObject::CanDo(operation, object, a, depth);
}

void TMidiDevices::BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                             std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth) {
  TVornObject::BuildMenu(window, kind, context, target, fieldId, fieldKind, menu, depth);
  // The Refresh command goes only into the row menu at depth 0, after the base class's items.
  if (depth == 0 && kind == mkRow) AddCommand(window, menu, mcRefreshMidiPorts, "Refresh");
}

void TMidiDevices::HandleMenuCommand(TVornMenuItem& item) {
  if (item.Command == mcRefreshMidiPorts) {
    Refresh();
    return;
  }
  TVornObject::HandleMenuCommand(item);
}

}  // namespace kyt
