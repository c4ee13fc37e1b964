// The real firmware kept in time by short slices, as a live run keeps it while it waits for
// input: however its slices fall, from reset on and while it idles, the run never ends as
// "waits for ever".
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

namespace {

// Slices as a paced run cuts them, computed as "now + length - now" from a wall clock: lengths
// of no round number of cycles, whose end in seconds and in cycles can round apart.
double slice_length(unsigned n) {
    return 0.0005 + 0.0497 * ((n * 2654435761u) % 1000u) / 1000.0 + 1e-9 * (n % 7);
}

TEST(KeptTime, SlicesOfAnyLengthNeverEndAsWaitingForEver) {
    SKIP_WITHOUT_FIRMWARE();
    for (unsigned boot = 0; boot < 4; ++boot) {
        sim::Machine machine(system_test::firmware_elf());
        // From reset through the clock switch and the splash to the wait for the first
        // character, then idle: most of a live run is spent so.
        for (unsigned slice = 0; machine.seconds() < 120; ++slice) {
            const double now = machine.seconds();
            const double length = (now + slice_length(boot * 100000 + slice)) - now;
            const sim::RunResult r = machine.run_keeping_time(length);
            ASSERT_EQ(r.end, sim::RunResult::End::time_limit)
                << "boot " << boot << ", slice " << slice << " at " << machine.seconds()
                << " s: " << r.reason;
        }
    }
}

// A slice marked in cycles at reset's slow clock would end a few milliseconds after the switch
// to the PLL; the firmware's first wait for a character comes long after that.
TEST(KeptTime, ASliceAcrossTheClockSwitchRunsToItsEnd) {
    SKIP_WITHOUT_FIRMWARE();
    sim::Machine machine(system_test::firmware_elf());
    const sim::RunResult r = machine.run_keeping_time(3.0);
    ASSERT_EQ(r.end, sim::RunResult::End::time_limit) << r.reason;
    EXPECT_GE(machine.seconds(), 3.0);
}

// Slices of a few cycles while the firmware polls: the block that crosses a slice's end can be
// the one in which the poll is recognised, after its read has passed the slice's mark.
TEST(KeptTime, SlicesOfAFewCyclesWhileItPollsRunToTheirEnds) {
    SKIP_WITHOUT_FIRMWARE();
    sim::Machine machine(system_test::firmware_elf());
    ASSERT_EQ(machine.run_for(5.0).end, sim::RunResult::End::waits_for_ever)
        << "the firmware waits for its first character";
    for (unsigned slice = 0; slice < 3000; ++slice) {
        const double now = machine.seconds();
        const double length = (now + (1 + slice % 50) * 1e-7) - now;
        const sim::RunResult r = machine.run_keeping_time(length);
        ASSERT_EQ(r.end, sim::RunResult::End::time_limit)
            << "slice " << slice << " at " << machine.seconds() << " s: " << r.reason;
        ASSERT_GE(machine.seconds(), now + length) << "slice " << slice;
    }
}

} // namespace
