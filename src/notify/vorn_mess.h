#pragma once
// The event relay: a listener that a window or frame keeps to hear about configuration objects
// without a message handler of its own. Each notification record becomes a call of one of its
// event slots; it registers as a listener once a handler other than OnSetNewObject is assigned.
#include <cstdint>
#include <functional>
#include <utility>

#include "notify/listener.h"
#include "notify/listener_registry.h"

namespace kyt {

class TVornObject;

// (message number, object of the record)
using TSM_DataChanged = std::function<void(std::uint32_t Amess, TVornObject* RefPtr)>;
using TSM_ObjExchanged = std::function<void(TVornObject* aNew, TVornObject* aOld)>;

class TCustomVornMess : public TListener {
 public:
  // One event slot. Assigning a handler to it registers the relay, unless the slot is OnSetNewObject.
  template <class Handler>
  class Event {
   public:
    Event(TCustomVornMess& relay, bool registers) : relay_(relay), registers_(registers) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Event& operator=(Handler handler) {
      handler_ = std::move(handler);
      if (handler_ && registers_) relay_.SetRegistered(true);
      return *this;
    }
    explicit operator bool() const { return static_cast<bool>(handler_); }
    // Calls the handler, if there is one.
    template <class... Args>
    void operator()(Args&&... args) const {
      if (handler_) handler_(std::forward<Args>(args)...);
    }

   private:
    TCustomVornMess& relay_;
    const bool registers_;
    Handler handler_;
  };

  // Registers nothing yet.
  explicit TCustomVornMess(TListenerRegistry& listeners) : listeners_(listeners) {}
  ~TCustomVornMess() override;
  TCustomVornMess(const TCustomVornMess&) = delete;
  TCustomVornMess& operator=(const TCustomVornMess&) = delete;

  TVornObject* Watched() const { return watched_; }
  virtual void SetObject(TVornObject* object) { watched_ = object; }
  bool Registered() const { return registered_; }
  void SetRegistered(bool on);

  void HandleNotification(const TListenerMessage& message) override;

  Event<TSM_ObjExchanged> OnExchangeObject{*this, true};
  Event<TSM_DataChanged> OnSobjStatusChanged{*this, true};

 protected:
  Event<TSM_DataChanged> OnIamInserted{*this, true};
  Event<TSM_DataChanged> OnSobjDeleted{*this, true};
  Event<TSM_DataChanged> OnDataChanged{*this, true};
  Event<TSM_DataChanged> OnDataInc{*this, true};
  Event<TSM_DataChanged> OnSobjToBeDeleted{*this, true};
  Event<TSM_DataChanged> OnSObjNameChanged{*this, true};
  Event<TSM_DataChanged> OnSobjSubsdirty{*this, true};
  Event<TSM_DataChanged> OnSObjExchanged{*this, true};
  Event<TSM_DataChanged> OnSetNewObject{*this, false};
  Event<TSM_DataChanged> OnGeneralMessage{*this, true};

 private:
  void Exchanged(const TListenerMessage& message);

  TListenerRegistry& listeners_;
  TVornObject* watched_ = nullptr;
  bool registered_ = false;
};

// The relay with all twelve events available.
class TVornMess : public TCustomVornMess {
 public:
  using TCustomVornMess::TCustomVornMess;

  using TCustomVornMess::OnIamInserted;
  using TCustomVornMess::OnSobjDeleted;
  using TCustomVornMess::OnDataChanged;
  using TCustomVornMess::OnDataInc;
  using TCustomVornMess::OnSobjToBeDeleted;
  using TCustomVornMess::OnSObjNameChanged;
  using TCustomVornMess::OnSobjSubsdirty;
  using TCustomVornMess::OnSObjExchanged;
  using TCustomVornMess::OnSetNewObject;
  using TCustomVornMess::OnGeneralMessage;
};

}  // namespace kyt
