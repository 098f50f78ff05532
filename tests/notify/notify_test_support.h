#pragma once
// Shared pieces of the notification tests: a listener that records what it hears, and a fixture
// with a notification center installed on the fake main-thread dispatcher.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "model/register_model.h"
#include "notify/listener.h"
#include "notify/notification_center.h"
#include "platform/fake/fake_dispatcher.h"

namespace kyt::test {

class RecordingListener : public TListener {
 public:
  void HandleNotification(const TListenerMessage& message) override {
    Heard.push_back(message);
    if (OnMessage) OnMessage(message);
  }

  std::size_t Count(std::uint32_t message) const {
    std::size_t n = 0;
    for (const auto& m : Heard) n += m.Msg == message ? 1 : 0;
    return n;
  }
  std::vector<std::uint32_t> Messages() const {
    std::vector<std::uint32_t> messages;
    for (const auto& m : Heard) messages.push_back(m.Msg);
    return messages;
  }

  std::vector<TListenerMessage> Heard;
  std::function<void(const TListenerMessage&)> OnMessage;
};

class NotifyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterModelTypes(); }
  NotifyTest() { center.InstallNotification(); }

  platform::FakeDispatcher dispatcher;
  TNotificationCenter center{dispatcher};
};

}  // namespace kyt::test
