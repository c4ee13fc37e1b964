// The default firmware image and the reference image, whose console draws every glyph pixel
// by pixel, run side by side on two virtual boards: at the end of every pass, for every NMEA
// sample in data/, both leave the same 76,800 pixels on the glass.
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Entry of usart0_init(): each pass ends there, with its page drawn.
constexpr const char* pass_end = "usart0_init()";
constexpr double pass_limit_s = 30;

class StreamedGlyphs : public ::testing::TestWithParam<std::string> {};

TEST_P(StreamedGlyphs, MatchPixelPath) {
    SKIP_WITHOUT_FIRMWARE();
    if (!std::filesystem::is_regular_file(GPS_PIXEL_GLYPHS_ELF))
        GTEST_SKIP() << "no reference image at " << GPS_PIXEL_GLYPHS_ELF;
    sim::Machine streamed(system_test::firmware_elf());
    sim::Machine reference(GPS_PIXEL_GLYPHS_ELF);
    for (sim::Machine* machine : {&streamed, &reference})
        machine->connect_nmea(system_test::sample(GetParam()), sim::Pace::poll);
    int passes = 0;
    for (;;) {
        const sim::RunResult a = streamed.run_to(pass_end, pass_limit_s);
        const sim::RunResult b = reference.run_to(pass_end, pass_limit_s);
        ASSERT_EQ(a.end, b.end) << a.reason << " / " << b.reason;
        ASSERT_FALSE(a.faulted()) << a.reason;
        const std::vector<uint16_t> got = streamed.frame(), want = reference.frame();
        const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin());
        ASSERT_TRUE(g == got.end())
            << "pass " << passes << ": pixel (" << (g - got.begin()) % sim::Machine::frame_width
            << ", " << (g - got.begin()) / sim::Machine::frame_width << ") is " << *g
            << ", the reference shows " << *w << "\n"
            << screen_dump(streamed);
        if (a.end != sim::RunResult::End::reached) break;
        ++passes;
    }
    EXPECT_GT(passes, 1);
}

INSTANTIATE_TEST_SUITE_P(Logs, StreamedGlyphs, ::testing::ValuesIn(system_test::sample_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
