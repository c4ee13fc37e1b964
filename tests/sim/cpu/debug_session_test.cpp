// The debugging session: the breakpoint at the address a run resumes from does not stop it,
// and the stops it noted are reported once each, a breakpoint first.
#include "sim/cpu/debug_session.h"
#include "sim/cpu/memory_map.h"

#include <gtest/gtest.h>

#include <set>

namespace sim {
namespace {

// Breakpoints at the given addresses; every RAM access hits a watch.
class Breakpoints final : public CpuDebugger {
  public:
    explicit Breakpoints(std::set<uint32_t> at) : at_(std::move(at)) {}
    bool has_breakpoints() const override { return !at_.empty(); }
    std::optional<uint32_t> first_breakpoint_in(uint32_t begin, uint32_t end) const override {
        const auto it = at_.lower_bound(begin);
        if (it == at_.end() || *it >= end) return std::nullopt;
        return *it;
    }
    bool has_watches() const override { return false; }
    bool watch_hit(uint32_t, uint32_t, bool) override { return true; }

  private:
    std::set<uint32_t> at_;
};

// The CPU's parts a session acts on.
struct Parts {
    ElfImage image;
    Engine engine{image};
    BlockTimeline time{engine};
    StopState stop;
};

TEST(DebugSession, ABreakpointWhereItResumesDoesNotStopIt) {
    struct Case {
        const char* what;
        std::set<uint32_t> breakpoints;
        std::optional<uint32_t> resume_from;
        std::optional<uint32_t> found; // in the block [0x100, 0x110)
    };
    const Case cases[] = {
        {"none", {}, std::nullopt, std::nullopt},
        {"one inside", {0x108}, std::nullopt, 0x108},
        {"one past the block", {0x110}, std::nullopt, std::nullopt},
        {"at the resume address", {0x100}, 0x100, std::nullopt},
        {"at the resume address and after it", {0x100, 0x10C}, 0x100, 0x10C},
        {"before the resume address", {0x104}, 0x108, 0x104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Breakpoints debugger(c.breakpoints);
        Parts parts;
        const DebugSession session(debugger, parts.engine, parts.time, parts.stop);
        EXPECT_EQ(session.breakpoint_in(0x100, 0x110, c.resume_from), c.found);
    }
}

TEST(DebugSession, ReportsEachNotedStopOnceABreakpointFirst) {
    Breakpoints debugger({0x120});
    Parts parts;
    DebugSession session(debugger, parts.engine, parts.time, parts.stop);
    bool asked_to_stop = false;
    const std::function<bool()> stop_requested = [&] { return asked_to_stop; };
    session.begin_run(stop_requested);
    EXPECT_FALSE(session.take_stop(0x200));
    EXPECT_EQ(session.at_block(0x110, 0x20, {}, true), DebugSession::AtBlock::stop_before)
        << "the breakpoint at 0x120, in the block";
    session.ram_access(memory_map::ram_base, 4, false); // a watched access
    asked_to_stop = true;
    const auto first = session.take_stop(0x200), second = session.take_stop(0x204),
               third = session.take_stop(0x208);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->end, RunResult::End::reached);
    EXPECT_EQ(first->pc, 0x120u);
    EXPECT_EQ(second->end, RunResult::End::watched);
    EXPECT_EQ(second->pc, 0x204u);
    EXPECT_EQ(third->end, RunResult::End::interrupted);
    asked_to_stop = false;
    EXPECT_FALSE(session.take_stop(0x20C));
}

} // namespace
} // namespace sim
