#pragma once
// How many nodes not heard before each sender address may still introduce: a token bucket per
// address on the collection's clock. A real node, or a router for a handful of nodes, never
// comes near the limits; a program that invents a new MAC in every datagram runs dry after a
// burst. The table of senders is bounded too, so spoofed source addresses cannot grow it.
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "platform/ipv4_address.h"

namespace kyt {

class SenderBudget {
 public:
  struct Limits {
    int Burst = 16;            // new nodes one sender may introduce at once
    int RefillPerMinute = 8;   // and then on average
    std::size_t Senders = 1024;  // addresses remembered; the one unheard longest is forgotten first
  };

  SenderBudget() : SenderBudget(Limits{}) {}
  explicit SenderBudget(Limits limits) : limits_(limits) {}

  // Spends one of the sender's tokens at nowMs; false when it has none left.
  bool TrySpend(platform::Ipv4Address sender, std::int64_t nowMs);

  std::size_t SenderCount() const { return buckets_.size(); }

 private:
  struct Bucket {
    platform::Ipv4Address Sender;
    double Tokens = 0;
    std::int64_t RefilledAtMs = 0;
  };

  // A forgotten sender starts again with a full bucket: against many spoofed addresses it is the
  // collection's cap on discovered nodes that holds, this table only has to stay small.
  Bucket& BucketOf(platform::Ipv4Address sender, std::int64_t nowMs);

  Limits limits_;
  std::list<Bucket> recentFirst_;
  std::unordered_map<platform::Ipv4Address, std::list<Bucket>::iterator> buckets_;
};

}  // namespace kyt
