// The breakpoint and watchpoint table as a run loop consults it.
#include "sim/gdb/stop_points.h"

#include <gtest/gtest.h>

namespace sim::gdb {
namespace {

struct WatchCase {
    const char* name;
    Watch watch;
    uint32_t address;
    uint32_t length;
    bool is_write;
    bool hits;
};

void PrintTo(const WatchCase& row, std::ostream* out) {
    *out << row.name;
}

class Watch : public testing::TestWithParam<WatchCase> {};

TEST_P(Watch, HitsOverlapsOfItsKind) {
    const WatchCase& c = GetParam();
    StopPoints points;
    ASSERT_TRUE(points.add_watch(c.watch));
    EXPECT_EQ(points.watch_hit(c.address, c.length, c.is_write).has_value(), c.hits);
}

INSTANTIATE_TEST_SUITE_P(
    Access, Watch,
    testing::Values(
        WatchCase{"store_write", {0x200000, 4, Access::write}, 0x200000, 4, true, true},
        WatchCase{"load_write", {0x200000, 4, Access::write}, 0x200000, 4, false, false},
        WatchCase{"load_read", {0x200000, 4, Access::read}, 0x200000, 4, false, true},
        WatchCase{"store_read", {0x200000, 4, Access::read}, 0x200000, 4, true, false},
        WatchCase{"any_access", {0x200000, 4, Access::access}, 0x200000, 1, false, true},
        WatchCase{"byte_in_word", {0x200000, 4, Access::write}, 0x200003, 1, true, true},
        WatchCase{"word_below", {0x200004, 4, Access::write}, 0x200000, 4, true, false},
        WatchCase{"word_above", {0x200000, 4, Access::write}, 0x200004, 4, true, false},
        WatchCase{"top_of_memory", {0xFFFFFFFC, 4, Access::write}, 0xFFFFFFFE, 2, true, true}),
    [](const auto& info) { return info.param.name; });

TEST(StopPoints, FindTheFirstInABlockNotRemoved) {
    StopPoints points;
    ASSERT_TRUE(points.add_breakpoint(0x100010));
    ASSERT_TRUE(points.add_breakpoint(0x100008));
    ASSERT_TRUE(points.add_breakpoint(0x100020));
    EXPECT_EQ(points.first_breakpoint_in(0x100004, 0x100014), 0x100008u);
    EXPECT_EQ(points.first_breakpoint_in(0x100014, 0x100020), std::nullopt);
    EXPECT_TRUE(points.remove_breakpoint(0x100008));
    EXPECT_FALSE(points.remove_breakpoint(0x100008));
    EXPECT_EQ(points.first_breakpoint_in(0x100004, 0x100014), 0x100010u);
    EXPECT_FALSE(points.has_watches());
    EXPECT_TRUE(points.remove_breakpoint(0x100010));
    EXPECT_TRUE(points.remove_breakpoint(0x100020));
    EXPECT_TRUE(points.empty());
}

TEST(StopPoints, RefusesMoreThanItsCapacity) {
    StopPoints points;
    for (uint32_t i = 0; i < StopPoints::capacity; ++i)
        ASSERT_TRUE(points.add_breakpoint(4 * i));
    EXPECT_FALSE(points.add_breakpoint(0x100000));
    EXPECT_TRUE(points.add_breakpoint(0)); // one already there is no new entry
}

} // namespace
} // namespace sim::gdb
