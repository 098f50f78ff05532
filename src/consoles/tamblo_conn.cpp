/*
 * Gives a console's connection its look in the tree and its on/off switch. The caption and picture
 * come from the role bits and the connected state. The text fields come from the peer node, the
 * network number and the data and command counters added together. The row menu offers one command
 * that sets whether the connection is wanted. A change of connection state raises a field change
 * on the row, and activating the connection activates the owning network.
 */
#include "consoles/tamblo_conn.h"

#include "console/announcement.h"
#include "consoles/console_type_ids.h"
#include "consoles/tamblo_network.h"
#include "model/caption_column.h"
#include "model/field_kind.h"

namespace kyt {

std::string TTambloConn::RoleText(std::uint8_t role) {
  // The bits are tested in this order, so a role with both the server and backup bits reads
  // "Server".
  if (role & console::kRoleServer) return "Server";
  if (role & console::kRoleBackup) return "Backup";
  if (role & console::kRoleClient) return "Client";
  return "----";
}

std::string TTambloConn::GetCaption() { return GetName() + " as " + RoleText(role_); }

std::int32_t TTambloConn::GetImageIndex(std::int32_t, std::int32_t) {
  const std::int32_t image = (role_ & console::kRoleServer) ? kServerImage : kOtherImage;
  // Pictures come in pairs. A connected server shows 4 and a disconnected one 5; any other role
  // shows 8 or 9.
  return IsConnected() ? image : image + 1;
}

int TTambloConn::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  AddCaptionColumn(list, *this);
  // Index 0 is the caption column. Six columns follow, so the call returns 7.
  int index = 1;
  AddParamDef(list, index++, FK_Text, ConsoleField_Node, "Node", 100);
  // Connected is refreshed by the status bit, while the four counter columns are refreshed by the
  // data bit.
  AddParamDef(list, index++, FK_Text, ConsoleField_Connected, "Connected", 70, 0, ConsoleConnectedBit);
  AddParamDef(list, index++, FK_Text, ConsoleField_Accepted, "Accepted", 70, 0, 0, ConsoleCountersBit);
  AddParamDef(list, index++, FK_Text, ConsoleField_Duplicates, "Duplicates", 70, 0, 0, ConsoleCountersBit);
  AddParamDef(list, index++, FK_Text, ConsoleField_Failed, "Failed", 60, 0, 0, ConsoleCountersBit);
  AddParamDef(list, index++, FK_Text, ConsoleField_Streams, "Streams", 60, 0, 0, ConsoleCountersBit);
  return index;
}

std::string TTambloConn::GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a, std::int32_t number) {
  if (kind != FK_Text) return TWOXConnection::GetFieldText(kind, fieldId, a, number);
  // The counters are read once per call, even when the field asked for is not a counter.
  const Counters counters = GetCounters();
  switch (fieldId) {
    case ConsoleField_Node:
      return console::NodeText(PeerNode());
    case ConsoleField_Network:
      return std::to_string(NetworkNumber());
    case ConsoleField_Role:
      return RoleText(role_);
    case ConsoleField_Connected:
      // A connection that is not wanted reads "Off" whatever its link state; otherwise it reads
      // "Yes" or "No".
      return !Wanted() ? "Off" : IsConnected() ? "Yes" : "No";
    case ConsoleField_Accepted:
      return std::to_string(counters.Data.Accepted + counters.Commands.Accepted);
    case ConsoleField_Duplicates:
      return std::to_string(counters.Data.Duplicates + counters.Commands.Duplicates);
    case ConsoleField_Failed:
      return std::to_string(counters.Data.Failed + counters.Commands.Failed);
    case ConsoleField_Streams:
      return std::to_string(counters.StreamsCompleted);
    default:
      return TWOXConnection::GetFieldText(kind, fieldId, a, number);
  }
}

std::int32_t TTambloConn::CanDo(std::int32_t operation, TVornObject* object, std::int32_t a, std::int32_t depth) {
  if (operation == cdNoCreate) return 1;
  return TWOXConnection::CanDo(operation, object, a, depth);
}

void TTambloConn::BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                            std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth) {
  TWOXConnection::BuildMenu(window, kind, context, target, fieldId, fieldKind, menu, depth);
  // Only the object's own row menu (depth 0, row kind) gets the switch. Nested or other menus keep
  // only the base items.
  if (depth != 0 || kind != mkRow) return;
  if (Wanted()) {
    AddCommand(window, menu, mcConsoleOff, "Switch Off");
  } else {
    AddCommand(window, menu, mcConsoleOn, "Switch On");
  }
}

void TTambloConn::HandleMenuCommand(TVornMenuItem& item) {
  if (item.Command == mcConsoleOn || item.Command == mcConsoleOff) {
    // Both commands go to SetWanted. Since the menu shows only the command opposite to the current
    // state, choosing it flips that state.
    SetWanted(item.Command == mcConsoleOn);
    return;
  }
  TWOXConnection::HandleMenuCommand(item);
}

void TTambloConn::ActivateNetwork() {
  // Nothing happens when the owner is not a console network.
  if (auto* network = dynamic_cast<TTambloNetwork*>(Owner())) network->SetActive(true);
}

// Raises a field change on the row, so that watchers read its caption, picture and Connected text
// again.
void TTambloConn::ConnectionChanged() { FieldChanged(FK_Undefined, 0, false); }

}  // namespace kyt
