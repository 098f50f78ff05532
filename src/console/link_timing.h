#pragma once
// The waits of the console link's channels. The defaults are the protocol's; tests shorten them so
// that retries and time-outs run in milliseconds.
#include <cstdint>

namespace kyt::console {

struct LinkTiming {
  int Attempts = 5;             // connect requests per connect, sends per acknowledged packet
  int ReplyWaitMs = 2000;       // how long one attempt waits for its reply
  int ConnectRetryMs = 1000;    // pause after a connect that got no reply
  int ConnectedSettleMs = 200;  // pause after connecting before queued packets go out
  int NegativeAckDelayMs = 5;   // pause before refusing a data packet
  int QueueRetryMs = 10;        // pause between tries to queue into a full send-ahead mailbox
  // The longest a worker blocked in a wait takes to notice that its channel is going away.
  int StopCheckMs = 50;
  // How long a receive worker waits for a packet in one go. Stopping the channel wakes it at once,
  // so an idle channel costs a wake-up a second, not one every StopCheckMs.
  int ReceiveWaitMs = 1000;
};

}  // namespace kyt::console
