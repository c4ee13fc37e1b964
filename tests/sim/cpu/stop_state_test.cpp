// Why the engine stopped: of several reasons the gravest is kept, of two faults the first, and
// only the processor's reset forgets a fault.
#include "sim/cpu/stop_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace sim {
namespace {

using Why = Stop::Why;

Stop fault(uint32_t pc) {
    return {Why::fault, 0, 0, Fault{Fault::Kind::device, pc}};
}

TEST(StopState, KeepsTheGravestReasonAndTheFirstFault) {
    struct Case {
        const char* what;
        std::vector<Stop> stops;
        Why kept;
        uint32_t pc; // of the reason kept (a fault's own PC)
    };
    const Case cases[] = {
        {"a poll found, then the clock changed",
         {{Why::waits_for_ever, 8}, {Why::look_again}},
         Why::waits_for_ever,
         8},
        {"the debugger, then a fault", {{Why::debugger}, fault(4)}, Why::fault, 4},
        {"two faults", {fault(4), fault(12), {Why::reached, 16}}, Why::fault, 4},
        {"reached, then a poll",
         {{Why::reached, 16}, {Why::waits_for_ever, 20}},
         Why::waits_for_ever,
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopState s;
        EXPECT_FALSE(s.stopped());
        for (const Stop& stop : c.stops)
            s.stop(stop);
        ASSERT_TRUE(s.stopped());
        EXPECT_EQ(s.stop()->why, c.kept);
        EXPECT_EQ(c.kept == Why::fault ? s.stop()->fault->pc : s.stop()->pc, c.pc);
        s.go_on();
        EXPECT_EQ(s.stopped(), c.kept == Why::fault) << "only a fault outlives its slice";
        s.reset();
        EXPECT_FALSE(s.stopped());
    }
}

TEST(StopState, ReachesItsTargetButNotWhereTheRunResumes) {
    StopState s;
    EXPECT_FALSE(s.reaches(0x100)) << "no target";
    s.target = 0x100;
    EXPECT_TRUE(s.reaches(0x100));
    EXPECT_FALSE(s.reaches(0x104));
    s.resume_from = 0x100;
    EXPECT_FALSE(s.reaches(0x100)) << "the run starts there";
    s.reset();
    EXPECT_TRUE(s.reaches(0x100)) << "the reset forgets the resume address, not the target";
}

TEST(StopState, ARestoredReasonReplacesOneThatArose) {
    StopState s;
    s.stop({Why::reached, 16});
    const auto saved = s.save();
    s.fail(Fault{Fault::Kind::device, 4});
    s.restore(saved);
    ASSERT_TRUE(s.stopped());
    EXPECT_EQ(s.stop()->why, Why::reached);
}

} // namespace
} // namespace sim
