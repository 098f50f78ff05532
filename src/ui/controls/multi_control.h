#pragma once
// The multi-state controls: a painted field control bound through the status list. Bound to an
// object, it binds to the object's status object when it names one, follows that object's status
// and data bits in its masks, and refreshes its caption on binding and on every status report
// (data changes alone leave it as it is).
#include <cstdint>
#include <functional>

#include "ui/controls/vrn_control.h"

namespace kyt {

class TSMultiControl : public TVrnControl {
  Q_OBJECT

 public:
  using TVrnControl::TVrnControl;
  // Calls OnDestroy first.
  ~TSMultiControl() override;

  std::function<void(TSMultiControl* sender)> OnDestroy;

  void Bind(TVornObject* object) override;
  // The caption follows binding and status reports only.
  void ShowValue() override {}
  void RefreshCaption() { SetCaption(QString::fromStdString(FieldText())); }

  void HandleNotification(const TListenerMessage& message) override;

 protected:
  // Starts following the bound real-time object in the status list.
  virtual void WatchStatus() {}
  // Told of a binding (both bit sets 0) or a status report; answers whether the caption is to be
  // refreshed.
  virtual bool RealTimeChanged(TVornObject*, std::uint32_t /*dataBits*/, std::uint32_t /*statusBits*/) { return true; }
};

// A multi-state control with the status and data bits it follows.
class TSRtField : public TSMultiControl {
  Q_OBJECT

 public:
  using TSMultiControl::TSMultiControl;

  std::uint32_t StatusBits() const { return statusBits_; }
  std::uint32_t StatusDataBits() const { return statusDataBits_; }
  // A bound control follows the new masks at once; with both empty it follows nothing.
  void SetStatusBits(std::uint32_t bits);
  void SetStatusDataBits(std::uint32_t bits);

  // May clear update to keep the caption as it is.
  std::function<void(TSRtField* sender, TVornObject* object, bool& update, std::uint32_t dataBits,
                     std::uint32_t statusBits)>
      OnRealTimeChanged;

 protected:
  void WatchStatus() override;
  bool RealTimeChanged(TVornObject* object, std::uint32_t dataBits, std::uint32_t statusBits) override;

 private:
  std::uint32_t statusBits_ = 0;
  std::uint32_t statusDataBits_ = 0;
};

// The multi-state control frames and property pages place; a class of its own so that
// findChildren<TVornControl*> finds exactly these.
class TVornControl final : public TSRtField {
  Q_OBJECT

 public:
  using TSRtField::TSRtField;
};

}  // namespace kyt
