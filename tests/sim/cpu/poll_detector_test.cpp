// The poll detector: a block that loops on itself, storing nothing, reading the same peripheral
// values with the same registers, no event running between its reads, is a poll from its third
// identical iteration on (until the CPU forgets it, having skipped time); anything else starts
// the count again.
#include "sim/cpu/poll_detector.h"

#include <gtest/gtest.h>

#include <vector>

namespace sim {
namespace {

constexpr uint32_t block = 0x100040, status = 0xFFFC0014, timer_status = 0xFFFFFD34;

struct Iteration {
    uint32_t next = block; // where the engine goes after the block
    bool stores = false;
    uint32_t value = 0; // the status register's value read
    uint32_t r0 = 0;    // a register's value at the block's end
    bool reads = true;
    bool event_between_reads = false; // an event runs before the timer's read
};

// True for each iteration that the detector calls a poll.
std::vector<bool> detect(const std::vector<Iteration>& iterations) {
    PollDetector poll;
    std::vector<bool> found;
    uint64_t events = 0;
    for (const Iteration& it : iterations) {
        poll.begin_block();
        if (it.reads) {
            poll.record(status, it.value, events);
            events += it.event_between_reads;
            poll.record(timer_status, 0, events);
        }
        found.push_back(poll.is_poll(block, it.next, it.stores, [&] {
            PollDetector::Registers r{};
            r[0] = it.r0;
            return r;
        }));
    }
    return found;
}

TEST(PollDetector, FindsAPollOnlyWhenLoopsRepeatExactly) {
    struct Case {
        const char* what;
        std::vector<Iteration> iterations;
        std::vector<bool> found;
    };
    const Iteration same{};
    const Case cases[] = {
        {"the same iteration again and again",
         {same, same, same, same},
         {false, false, true, true}},
        {"a value read changes",
         {same, same, {.value = 1}, {.value = 1}, {.value = 1}},
         {false, false, false, false, true}},
        {"a register changes", {same, same, {.r0 = 1}, {.r0 = 1}}, {false, false, false, false}},
        {"a store in the block",
         {same, {.stores = true}, same, same},
         {false, false, false, false}},
        {"the block goes elsewhere once",
         {same, same, {.next = block + 8}, same, same, same},
         {false, false, false, false, false, true}},
        {"an event between the reads of an iteration",
         {same, same, {.event_between_reads = true}, same, same, same},
         {false, false, false, false, false, true}},
        {"no peripheral read",
         {{.reads = false}, {.reads = false}, {.reads = false}},
         {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(detect(c.iterations), c.found);
    }
}

TEST(PollDetector, NamesTheRegisterPolled) {
    PollDetector poll;
    for (int i = 0; i < PollDetector::iterations_before_skip; ++i) {
        poll.begin_block();
        poll.record(0xFFFFFC68, 0, 0);
        poll.record(status, 0, 0);
        poll.is_poll(block, block, false, [] { return PollDetector::Registers{}; });
    }
    EXPECT_EQ(poll.polled(), status);
}

} // namespace
} // namespace sim
