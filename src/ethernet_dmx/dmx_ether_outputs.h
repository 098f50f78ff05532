#pragma once
// The container of the output wrappers, shown as "Ethernet Output/Input". Its menu adds a wrapper
// for a protocol of this system ("Add Protocol"); it hands its network to every wrapped protocol,
// opens them, and keeps the wrappers with their protocols, targets and blocks in a settings store.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ethernet_dmx/dmx_ether_protocol.h"
#include "model/vorn_object.h"

namespace kyt {

class TEtherOutputProtocol;

inline constexpr const char* DmxEtherOutputsName = "Ethernet Output/Input";
// The object message that opens the wrapped protocols, when it carries this code.
inline constexpr std::uint32_t vmOpenProtocols = 0x8457;
inline constexpr std::intptr_t vmOpenProtocolsCode = 7;
// Menu command of the "Add Protocol" entries; the entry's key is the protocol's type id.
inline constexpr std::uint16_t mcAddProtocol = 40;

// One entry of "Add Protocol".
struct TProtocolEntry {
  std::int32_t TypeId;
  std::string_view Caption;
  bool Available;  // this system has the protocol's class
};
const std::vector<TProtocolEntry>& ProtocolEntries();

class TDmxEtherOutputs : public TVornObject {
 public:
  TDmxEtherOutputs();

  // Given to every wrapped protocol, now and when added; takes effect when they open.
  void SetNetwork(const TEtherNetwork& network);
  // Told after a wrapper was added or removed.
  std::function<void()> OnWrappersChanged;
  // Opens every wrapped protocol; later additions open at once.
  void OpenProtocols();
  bool Opened() const { return opened_ != 0; }

  // A wrapper with a new protocol of the type id, appended; none for a type without a class here.
  TEtherOutputProtocol* AddProtocol(std::int32_t typeId);
  std::int32_t WrapperCount() const { return std::max(SubCount(), 0); }
  TEtherOutputProtocol* Wrapper(std::int32_t index) const;
  // The first wrapped protocol of the type id, or none.
  TDmxEtherProtocol* ProtocolOfType(std::int32_t typeId) const;

  std::string GetIdText() override { return "Ethernet Output"; }
  std::int32_t GetImageIndex(std::int32_t a, std::int32_t b) override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  // Menu kind 1: "Add Protocol" with one entry per protocol not wrapped yet; those without a class
  // here are disabled.
  void BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                 std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth = 0) override;
  void HandleMenuCommand(TVornMenuItem& item) override;
  // 0x8457 with code 7 opens the wrapped protocols; the owner's tick (0x844D) goes on to each of them.
  void Dispatch(TObjectMessage& message) override;
  void AfterInsertSub(TVornObject* object) override;
  void AfterRemoveSub(TVornObject* object) override;

  // "Count" and one subsection per wrapper, "<section>\Output<i>" from 1.
  void SaveToStore(TValueStore& store, const std::string& section) override;
  // Replaces the wrappers by those stored, each with a new protocol of its stored kind.
  void LoadFromStore(TValueStore& store, const std::string& section) override;

 private:
  TEtherOutputProtocol* NewWrapper(std::int32_t typeId);

  TEtherNetwork network_;
  std::uint8_t opened_ = 0;
};

}  // namespace kyt
