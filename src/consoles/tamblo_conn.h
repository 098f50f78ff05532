#pragma once
// One console on a console network: a connection with the console's role and when it last
// announced itself. Its row reads "<name> as <role>" with a picture by role and connected state,
// and its menu switches the connection on and off.
#include <cstdint>
#include <optional>
#include <string>

#include "consoles/wox_connection.h"

namespace kyt {

class TTambloConn : public TWOXConnection {
 public:
  // Picture of a server and of any other role; one more while not connected.
  static constexpr std::int32_t kServerImage = 4;
  static constexpr std::int32_t kOtherImage = 8;

  std::uint8_t Role() const { return role_; }
  void SetRole(std::uint8_t role) { role_ = role; }
  std::optional<std::int64_t> LastAnnounceMs() const { return lastAnnounceMs_; }
  void NoteAnnounced(std::int64_t ms) { lastAnnounceMs_ = ms; }

  // "Server", "Backup", "Client" or "----".
  static std::string RoleText(std::uint8_t role);

  std::string GetCaption() override;
  std::int32_t GetImageIndex(std::int32_t a, std::int32_t b) override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0,
                           std::int32_t number = 0) override;
  std::int32_t CanDo(std::int32_t operation, TVornObject* object = nullptr, std::int32_t a = 0,
                     std::int32_t depth = 0) override;
  // Menu kind 1: "Switch On" or "Switch Off".
  void BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                 std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth = 0) override;
  void HandleMenuCommand(TVornMenuItem& item) override;

 protected:
  void ActivateNetwork() override;
  void ConnectionChanged() override;

 private:
  std::uint8_t role_ = 0;
  std::optional<std::int64_t> lastAnnounceMs_;
};

}  // namespace kyt
