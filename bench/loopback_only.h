#pragma once
// Benchmarks that open real sockets run only where loopback is the sole network interface, that
// is inside a private network namespace, so nothing they send can reach a real network.
namespace kyt::bench {

bool OnlyLoopbackHere();

}  // namespace kyt::bench
