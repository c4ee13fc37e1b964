// The window on a real X server (Xvfb): a screenshot taken with ImageMagick's import equals
// the frame scaled, pixel for pixel; the title carries the emulated time; a close request
// from the X side is reported.
#include "sim/window/screen_window.h"
#include "x_client.h"
#include "xvfb_display.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace sim {
namespace {

using namespace std::chrono_literals;
using testing::XvfbDisplay;

constexpr int W = ScreenWindow::width, H = ScreenWindow::height;

// Every pixel different from its neighbours, and all channel values in use: a scale or
// colour-widening mistake anywhere shows.
std::vector<uint16_t> known_frame() {
    std::vector<uint16_t> f(W * H);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = static_cast<uint16_t>(i * 40503u);
    return f;
}

// The frame as 8-bit RGB bytes at scale, widened by bit replication as in the PNG screenshots.
std::vector<uint8_t> expected_rgb(const std::vector<uint16_t>& frame, int scale) {
    std::vector<uint8_t> out;
    for (int y = 0; y < H * scale; ++y)
        for (int x = 0; x < W * scale; ++x) {
            const uint16_t c = frame[(y / scale) * W + x / scale];
            const unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
            out.push_back(static_cast<uint8_t>(r << 3 | r >> 2));
            out.push_back(static_cast<uint8_t>(g << 2 | g >> 4));
            out.push_back(static_cast<uint8_t>(b << 3 | b >> 2));
        }
    return out;
}

std::vector<uint8_t> screenshot(unsigned long w) {
    const std::string command = "import -window " + std::to_string(w) + " -depth 8 rgb:-";
    std::vector<uint8_t> bytes;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return bytes;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    ::pclose(pipe);
    return bytes;
}

// Services the window for a while of wall time, as the run loop would between slices.
void run_for(ScreenWindow& window, double emulated_seconds, std::chrono::milliseconds wall) {
    for (const auto end = std::chrono::steady_clock::now() + wall;
         std::chrono::steady_clock::now() < end && !window.closed();) {
        window.service(emulated_seconds);
        std::this_thread::sleep_for(5ms);
    }
}

class WindowOnXvfb : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        if (!XvfbDisplay::installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(xvfb_.name().empty()) << "Xvfb did not start";
    }
    XvfbDisplay xvfb_;
};

// A black frame first, then the known one under a version of its own: the window shows the
// frame whose version changed.
TEST_P(WindowOnXvfb, ShowsTheScaledFrameAndTheTime) {
    const int scale = GetParam();
    const std::vector<uint16_t> frame = known_frame(), black(frame.size(), 0);
    int provided = 0;
    ScreenWindow window(scale, [&] {
        ++provided;
        const std::vector<uint16_t>& shown = provided < 3 ? black : frame;
        return Frame{provided < 3 ? 1u : 2u, FramePixels(shown.data(), shown.size())};
    });
    run_for(window, 12.5, 300ms);
    EXPECT_GE(provided, 5) << "frames were not refreshed from the provider";
    EXPECT_LE(provided, 0.3 * 60 + 2) << "more than 60 frames per second";

    std::string title;
    const unsigned long w = testing::find_window("gps-display-sim", &title);
    ASSERT_NE(w, 0u) << "no gps-display-sim window on " << xvfb_.name();
    EXPECT_NE(title.find("12.500 s emulated"), std::string::npos) << title;

    const std::vector<uint8_t> shot = screenshot(w);
    const std::vector<uint8_t> want = expected_rgb(frame, scale);
    ASSERT_EQ(shot.size(), want.size()) << "window is not " << W * scale << " x " << H * scale;
    size_t first_difference = 0;
    while (first_difference < shot.size() && shot[first_difference] == want[first_difference])
        ++first_difference;
    EXPECT_EQ(first_difference, shot.size())
        << "first wrong pixel at x " << first_difference / 3 % (W * scale) << ", y "
        << first_difference / 3 / (W * scale);
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowOnXvfb, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

class WindowClose : public WindowOnXvfb {};

TEST_F(WindowClose, AWindowManagersCloseRequestIsReported) {
    const std::vector<uint16_t> black(W * H, 0);
    ScreenWindow window(1, [&] { return Frame{0, FramePixels(black.data(), black.size())}; });
    run_for(window, 0, 100ms);
    EXPECT_FALSE(window.closed());

    std::string title;
    const unsigned long w = testing::find_window("gps-display-sim", &title);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(testing::request_close(w));

    run_for(window, 0, 3000ms);
    EXPECT_TRUE(window.closed());
}

TEST(WindowScale, OutsideOneToEightIsRefused) {
    static const std::vector<uint16_t> black(W * H, 0);
    for (int bad : {0, -1, 9}) {
        try {
            ScreenWindow(bad, [] { return Frame{0, FramePixels(black.data(), black.size())}; });
            ADD_FAILURE() << bad << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "--scale: " + std::to_string(bad) + " is not a whole number from 1 to 8");
        }
    }
}

} // namespace
} // namespace sim
