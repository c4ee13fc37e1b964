// The poll detector: a block that loops on itself, storing nothing, reading the same peripheral
// values with the same registers, no event running between its reads, is a poll from its third
// identical iteration on (until the CPU forgets it, having skipped time); anything else starts
// the count again. A skip cut short by the run's end goes on only at the same poll, unchanged.
#include "sim/cpu/poll_detector.h"

#include <gtest/gtest.h>

#include <vector>

namespace sim {
namespace {

constexpr uint32_t block = 0x100040, status = 0xFFFC0014, timer_status = 0xFFFFFD34;
constexpr auto no_registers = [](uint32_t, PollDetector::Registers&) {};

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
        found.push_back(poll.is_poll(block, it.next, it.stores, PollDetector::every_register, 0,
                                     [&](uint32_t, PollDetector::Registers& r) { r[0] = it.r0; }));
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

// Each iteration reads and compares only the registers the block may write: the others hold
// what the first iteration left. A write of the host's (a debugger's), or another block at the
// address that may write other registers, makes the iteration a first one.
TEST(PollDetector, ReadsOnlyWhatTheBlockMayChange) {
    constexpr uint32_t r3_and_cpsr = (1u << 3) | (1u << 15), r4_too = r3_and_cpsr | (1u << 4);
    struct Case {
        const char* what;
        uint64_t host_writes_at_second; // the host's register writes by the second iteration
        uint32_t may_change_at_second;  // what the block run second may write
        bool found;                     // a poll at the third iteration
    };
    const Case cases[] = {
        {"the same block, nothing written by the host", 0, r3_and_cpsr, true},
        {"a register written by the host", 1, r3_and_cpsr, false},
        {"a block there that may write another register", 0, r4_too, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PollDetector poll;
        std::vector<uint32_t> asked, expected;
        bool found = false;
        for (int i = 0; i < 3; ++i) {
            poll.begin_block();
            poll.record(status, 0, 0);
            const uint64_t writes = i == 0 ? 0 : c.host_writes_at_second;
            const uint32_t may_change = i == 0 ? r3_and_cpsr : c.may_change_at_second;
            expected.push_back(may_change);
            found = poll.is_poll(block, block, false, may_change, writes,
                                 [&](uint32_t which, PollDetector::Registers&) {
                                     asked.push_back(which); // every register stays 0
                                 });
        }
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(found, c.found);
    }
}

TEST(PollDetector, NamesTheRegisterPolled) {
    PollDetector poll;
    for (int i = 0; i < PollDetector::iterations_before_skip; ++i) {
        poll.begin_block();
        poll.record(0xFFFFFC68, 0, 0);
        poll.record(status, 0, 0);
        poll.is_poll(block, block, false, PollDetector::every_register, 0, no_registers);
    }
    EXPECT_EQ(poll.polled(), status);
}

TEST(PollDetector, ACutSkipResumesAtTheSamePollUnchanged) {
    struct Case {
        const char* what;
        uint32_t address;
        uint64_t events_run;
        uint32_t r0;
        bool resumes;
    };
    constexpr uint64_t events_at_cut = 5;
    const Case cases[] = {
        {"the poll again, nothing changed", block, events_at_cut, 0, true},
        {"another block first", block + 8, events_at_cut, 0, false},
        {"an event ran since", block, events_at_cut + 1, 0, false},
        {"a register changed (a debugger)", block, events_at_cut, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PollDetector poll;
        for (int i = 0; i < PollDetector::iterations_before_skip; ++i) {
            poll.begin_block();
            poll.record(status, 0, events_at_cut);
            poll.is_poll(block, block, false, 0, 0, no_registers);
        }
        poll.forget();
        // The cut keeps every register: the iterations read none (they may write none), and r5
        // holds a value of its own.
        poll.cut_short(events_at_cut, [](uint32_t which, PollDetector::Registers& r) {
            ASSERT_EQ(which, PollDetector::every_register);
            r = {};
            r[5] = 7;
        });
        ASSERT_TRUE(poll.was_cut());
        PollDetector::Registers now{};
        now[0] = c.r0;
        now[5] = 7;
        EXPECT_EQ(poll.resumes(c.address, c.events_run,
                               [&](uint32_t, PollDetector::Registers& r) { r = now; }),
                  c.resumes);
        EXPECT_FALSE(poll.was_cut()) << "asked once, at the run's first block";
    }
}

} // namespace
} // namespace sim
