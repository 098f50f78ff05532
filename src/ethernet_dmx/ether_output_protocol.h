#pragma once
// An output wrapper: puts one Ethernet DMX protocol to use as an output of the system. It holds the
// wrapped protocol, forwards block transmissions to it (when "Send std output" is on) and to each
// of its unicast targets, and offers the protocol's Out area as its data. The blocks to send are in
// its In area; its children are its targets.
#include <cstdint>
#include <string>

#include "connections/dmx_adapter.h"

namespace kyt {

class TDmxEtherProtocol;

// Field ids of a wrapper.
inline constexpr int WrapperField_TransmitStd = 1;  // FK_Bool
inline constexpr std::int32_t WrapperInBlocks = 16;
// The source filter of a wrapper's in area.
inline constexpr std::uint8_t WrapperInSourceFilter = 1;
inline constexpr const char* InputObjectSection = "Input Object";

class TEtherOutputProtocol : public TDmxAdapter {
 public:
  TEtherOutputProtocol();
  ~TEtherOutputProtocol() override;

  void Start() override {}

  TDmxEtherProtocol* InputObject() const { return inputObject_; }
  // Wraps the protocol (none unwraps); RefKind becomes its type id. With owns set the wrapper frees
  // it when destroyed or replaced.
  void SetInputObject(TDmxEtherProtocol* protocol, bool owns);
  bool OwnsInput() const { return ownsInput_; }
  std::uint16_t RefKind() const { return refKind_; }
  bool TransmitStd() const { return transmitStd_ != 0; }
  void SetTransmitStd(bool on);

  // To the wrapped protocol as it is when "Send std output" is on, then once more for every enabled
  // target with an address that sends this block, to that address.
  void SendBlock(TDmxArea& area, std::int32_t blockIndex, std::uint32_t targetAddress) override;
  TDmxArea* DataArea() override;
  bool UniverseRange(std::int32_t direction, std::int32_t value, std::int32_t& lowest, std::int32_t& highest,
                     std::int32_t& otherDirection) override;
  std::int32_t UniverseAddress(std::int32_t direction, std::int32_t universe) override;
  std::int32_t AddressBase() override;

  // Its own name, or while it has none the wrapped protocol's (which tells when its sockets failed).
  std::string GetName() override;
  std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0,
                           std::int32_t number = 0) override;
  std::int32_t GetImageIndex(std::int32_t a, std::int32_t b) override;
  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  TClassArr GetClassArr() override;
  // Edited in a frame that shows the wrapper's In area and the protocol's Out area.
  TFrameClass PropertyFrameClass() override { return TFrameClass::SubLists; }
  std::int32_t CanDo(std::int32_t operation, TVornObject* object = nullptr, std::int32_t a = 0,
                     std::int32_t depth = 0) override;
  // The wrapper's own tree, then the protocol it owns.
  TVornObject* Iterate(const IterateAction& action, bool stopOnTrue, int mode) override;
  void BeforeDestruction() override;

  // "TransmitStd", read when present.
  void LoadSettings(platform::RegistryKey& key) override;
  void SaveSettings(platform::RegistryKey& key) override;
  // After the connection's values: "RefKind"; the wrapped protocol's bind addresses, "TransmitStd"
  // and its own values in the subsection "Input Object"; "NumTargets" and one subsection per target.
  void SaveToStore(TValueStore& store, const std::string& section) override;
  void LoadFromStore(TValueStore& store, const std::string& section) override;
  void StoreFields(TSWriter& writer) override;
  void LoadFields(TSReader& reader) override;

 private:
  void ReleaseInput();

  TDmxEtherProtocol* inputObject_ = nullptr;
  bool ownsInput_ = false;
  std::uint16_t refKind_ = 0;
  std::uint8_t transmitStd_ = 1;  // field storage: 0 or 1
};

}  // namespace kyt
