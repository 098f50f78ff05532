#pragma once
// The connection that moves DMX: node collections and nodes, Ethernet DMX protocols and their output
// wrappers, USB DMX interfaces. On top of a connection it shows whether its device was detected,
// computes a state picture from the activity of its two areas, switches each universe between the In
// and Out areas, and on every owner tick runs the test pattern of its Out blocks.
#include <cstdint>

#include "connections/connection.h"

namespace kyt {

// The state picture for (Out area state, In area state); a state is 0 without the area, otherwise
// the area's activity level plus 1. Out-of-range states answer the picture of (0, 0).
std::uint8_t AdapterStatePicture(int outState, int inState);

// Block directions.
enum TBlockDirection : std::int32_t {
  bdNone = 0,
  bdIn = 1,
  bdOut = 2,
};

class TDmxAdapter : public TConnection {
 public:
  TDmxAdapter();
  ~TDmxAdapter() override;

  // Creates the areas, installs the block handlers and starts the adapter's workers.
  virtual void Start() = 0;
  // The area a wrapper offers as its data; none here.
  virtual TDmxArea* DataArea() { return nullptr; }

  // 1 when the In area has an enabled block at the index, else 2 when the Out area has, else 0.
  virtual std::int32_t BlockDirection(std::int32_t index);
  // 0 disables the block at the index in both areas; 1 enables it in the In area only, 2 in the Out
  // area only. Missing areas or blocks are skipped.
  virtual void SetBlockDirection(std::int32_t index, std::int32_t direction);

  bool ServiceOff() const { return serviceOff_; }
  // When set, ticks still check the time-out but skip the service step.
  void SetServiceOff(bool on) { serviceOff_ = on; }
  // The test pattern step of every Out block, then the state picture.
  void ServiceStep();

  // An object the adapter owns for its subclass; destroyed with the adapter.
  TVornObject* Attachment() const { return attachment_; }
  void SetAttachment(TVornObject* attachment);

  // The name followed by ", Detected!" or ", Not detected".
  std::string GetCaption() override;
  // 4 when not detected; otherwise StateImage if set, else 3 receiving, 2 online, 1 detected.
  std::int32_t GetStateIndex() override;
  // Adapters have no window of their own.
  std::int32_t ShowWindow(std::int32_t) override { return 0; }
  void Dispatch(TObjectMessage& message) override;
  void BeforeDestruction() override;

 private:
  bool serviceOff_ = false;
  TVornObject* attachment_ = nullptr;  // owned
};

}  // namespace kyt
