// The host's whole path of one port store, for callgrind to count: the floor program
// (port_stores.S, nothing but stores to a port) run from its loop's first pass to its end inside
// `counted_stores`, which callgrind alone collects. Prints the stores made. Run it as
//     valgrind --tool=callgrind --toggle-collect='*counted_stores*' port_store_path PROGRAM
// so that the instructions counted over the stores printed are a store's whole cost: the
// engine's store path, the board's, and the loop's share of a block (one in 16 stores).
// Without valgrind it only runs.
#include "sim/machine/machine.h"

#include <cinttypes>
#include <cstdio>
#include <exception>

namespace {

[[gnu::noinline]] sim::RunResult counted_stores(sim::Machine& machine) {
    return machine.run_to("done", 1000);
}

} // namespace

int main(int argc, char** argv) try {
    if (argc != 2) {
        std::fprintf(stderr, "usage: port_store_path PROGRAM\n");
        return 2;
    }
    sim::Machine machine(argv[1]);
    // Start-up (the watchdog off, the loop's registers set) stays out of the count.
    if (machine.run_to("loop", 10).end != sim::RunResult::End::reached) {
        std::fprintf(stderr, "port_store_path: %s never reaches its loop\n", argv[1]);
        return 1;
    }
    const uint64_t writes = machine.peripheral_writes();
    const sim::RunResult r = counted_stores(machine);
    if (r.end != sim::RunResult::End::reached) {
        std::fprintf(stderr, "port_store_path: the loop did not end: %s\n", r.reason.c_str());
        return 1;
    }
    std::printf("%" PRIu64 "\n", machine.peripheral_writes() - writes);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "port_store_path: %s\n", e.what());
    return 1;
}
