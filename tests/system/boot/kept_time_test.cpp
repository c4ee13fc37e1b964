// The real firmware kept in time by short slices, as a live run keeps it while it waits for
// input: however its slices fall, from reset on, the run never ends as "waits for ever".
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

namespace {

// Slices as a paced run cuts them: a first one of any length (the wall clock decides), then
// slices of 2 to 20 ms, computed as "now + length - now".
TEST(KeptTime, SlicesOfAnyLengthNeverEndAsWaitingForEver) {
    SKIP_WITHOUT_FIRMWARE();
    for (int boot = 0; boot < 40; ++boot) {
        sim::Machine emu(system_test::firmware_elf());
        for (int slice = 0; slice < 300; ++slice) {
            const double now = emu.seconds();
            const double length =
                slice == 0 ? 0.0005 * boot + 0.00001 : (now + 0.002 * (1 + slice % 10)) - now;
            const sim::RunResult r = emu.run_keeping_time(length);
            ASSERT_EQ(r.end, sim::RunResult::End::time_limit)
                << "boot " << boot << ", slice " << slice << " at " << emu.seconds()
                << " s: " << r.reason;
        }
    }
}

} // namespace
