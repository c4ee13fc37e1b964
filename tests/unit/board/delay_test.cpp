// Busy-wait delays: per-unit counts from the crystal, at least one unit, y back to 0. The
// delays touch no register: no bus is attached, so any access would fail the test.
#include "board/delay.h"

#include "tests/unit/support/table_case.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DelayCase {
    const char* name;
    void (*delay)(unsigned long);
    unsigned long n;
    unsigned long per_unit; // x afterwards: passes per unit at 18432000 Hz
};

void PrintTo(const DelayCase& row, std::ostream* out) {
    *out << row.name;
}

using Delay = ::testing::TestWithParam<DelayCase>;

TEST_P(Delay, CountsUnitsEndingAtYZero) {
    const DelayCase& c = GetParam();
    ASSERT_EQ(crystal, 18432000u);
    x = 0xDEADBEEF; // a delay that passed no unit would leave this
    y = 0;
    c.delay(c.n);
    EXPECT_EQ(x, c.per_unit);
    EXPECT_EQ(y, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Units, Delay,
    ::testing::Values(DelayCase{"ms_0_is_one_unit", delay_ms, 0, 3686},
                      DelayCase{"ms_1", delay_ms, 1, 3686},
                      DelayCase{"ms_2000", delay_ms, 2000, 3686},
                      // 3 passes per microsecond, not 0: the delay really waits.
                      DelayCase{"us_0_is_one_unit", delay_us, 0, 3},
                      DelayCase{"us_10", delay_us, 10, 3}, DelayCase{"s_1", delay_s, 1, 3686400}),
    CaseName());

} // namespace
