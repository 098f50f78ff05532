#pragma once
// Benchmarks that open real sockets run only where loopback is the sole network interface, that
// is inside a private network namespace, so nothing they send can reach a real network.
namespace kyt::bench {

bool OnlyLoopbackHere();

// True (after saying why on stderr, naming the program) when this network has more than loopback
// and the benchmark must not run.
bool RefusedOutsidePrivateNetwork(const char* program);

}  // namespace kyt::bench
