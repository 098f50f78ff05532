#pragma once
// One console network, "Tamblo Net N", holding its consoles. A new network opens its kind 1
// channel (and, below network 10, its kind 5 one), which receive and ignore. Switched active, it
// opens its kind 2 channel (mail from its consoles), the ".BrMail" mailbox and the "BrReceive"
// worker that hands every mail record to OnMail; the kind 3 channel (broadcast mail and
// announcements) belongs to the networks' collection, which passes the network its mail.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "console/vcomm.h"
#include "consoles/network_mail.h"
#include "consoles/tamblo_conn.h"
#include "network_object/vornnet_object.h"

namespace kyt {

class TTambloNetwork : public TVornnetObject {
 public:
  static constexpr std::size_t kSlotSize = console::kQueuedDataSize;
  static constexpr std::uint16_t kSendSlots = 20;
  // Called on the "BrReceive" worker with each 534-byte mail record.
  using MailEvent = std::function<void(TTambloNetwork&, std::span<const std::uint8_t> record)>;

  // "Tamblo Net N": the name of network N.
  static std::string NameOf(std::uint8_t number);
  // The broadcast channel of this kind on network `number`, named "NETWORK.KIND"; none when the
  // network has no channel of that kind.
  static std::unique_ptr<console::TVComm> OpenChannel(console::ConsoleLink& link, const std::string& networkName,
                                                      std::uint8_t number, int kind);

  TTambloNetwork();
  ~TTambloNetwork() override;
  void BeforeDestruction() override;

  // Names the network and opens its kind 1 (and kind 5) channels on the link.
  void Setup(console::ConsoleLink& link, std::uint8_t number, std::uint8_t value);

  std::uint8_t NetworkNumber() const { return number_; }
  std::uint8_t Value() const { return value_; }
  bool Active() const { return active_; }
  void SetActive(bool active);
  void SetOnMail(MailEvent event) { onMail_ = std::move(event); }

  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  std::int32_t CanDo(std::int32_t operation, TVornObject* object = nullptr, std::int32_t a = 0,
                     std::int32_t depth = 0) override;

  TTambloConn* FindConn(const console::IpxNode& node) const;
  // Adds a console (announced as inserted) and makes its mail welcome.
  TTambloConn* AddConn(const console::IpxNode& node, std::uint8_t role);

 private:
  std::unique_ptr<console::TVComm> OpenOwnChannel(int kind, bool handled);
  void StopWorkers();
  bool ConnectionMail(std::span<const std::uint8_t> packet, const console::IpxAddress& sender);
  void MailPass();

  console::ConsoleLink* link_ = nullptr;
  std::uint8_t number_ = 0;
  std::uint8_t value_ = 0;
  bool active_ = false;
  MailEvent onMail_;
  std::shared_ptr<NetworkMail> mail_;
  std::unique_ptr<console::TVComm> kind1_;
  std::unique_ptr<console::TVComm> kind5_;
  std::unique_ptr<console::TVComm> kind2_;
  TStopSignal stop_;
  std::unique_ptr<TVThread> mailWorker_;
};

}  // namespace kyt
