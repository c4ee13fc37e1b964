// The session between run loop and server: which rows a reader gets, the log's window, and the
// hand-over of requests to a waiting run loop.
#include "sim/web/web_session.h"

#include <gtest/gtest.h>

#include <thread>

namespace sim::web {
namespace {

struct Panel {
    std::vector<std::uint16_t> pixels = std::vector<std::uint16_t>(kScreenPixels, 0);
    void paint(int row, std::uint16_t colour) {
        std::fill_n(pixels.begin() + row * kScreenWidth, kScreenWidth, colour);
    }
    Rgb565Frame frame() const { return Rgb565Frame(pixels.data(), kScreenPixels); }
};

std::vector<std::pair<int, int>> spans(const FrameUpdate& update) {
    std::vector<std::pair<int, int>> out;
    for (const RowRun& run : update.runs) {
        EXPECT_EQ(run.pixels.size(), static_cast<std::size_t>(run.count * kScreenWidth));
        out.emplace_back(run.first, run.count);
    }
    return out;
}

TEST(WebSession, ReaderGetsTheFrameThenChanges) {
    WebSession session;
    Panel panel;
    EXPECT_EQ(spans(session.frame_since(0)), (std::vector<std::pair<int, int>>{{0, 320}}));
    const std::uint64_t start = session.frame_since(0).version;

    panel.paint(3, 0xF800);
    panel.paint(4, 0xF800);
    panel.paint(319, 0x001F);
    session.publish_frame(panel.frame());
    const FrameUpdate first = session.frame_since(start);
    EXPECT_EQ(spans(first), (std::vector<std::pair<int, int>>{{3, 2}, {319, 1}}));
    EXPECT_EQ(first.runs[1].pixels.front(), 0x001F);

    panel.paint(10, 0x07E0);
    session.publish_frame(panel.frame());
    // A reader one frame behind gets only the newest change; one two frames behind gets both.
    EXPECT_EQ(spans(session.frame_since(first.version)),
              (std::vector<std::pair<int, int>>{{10, 1}}));
    EXPECT_EQ(spans(session.frame_since(start)),
              (std::vector<std::pair<int, int>>{{3, 2}, {10, 1}, {319, 1}}));

    const std::uint64_t latest = session.frame_since(0).version;
    session.publish_frame(panel.frame()); // the same picture again: no new version
    EXPECT_EQ(session.frame_since(0).version, latest);
    EXPECT_TRUE(session.frame_since(latest).runs.empty());
}

// Readers share the session's one copy of a frame, and keep theirs while a newer one comes.
TEST(WebSession, ReadersShareOneCopyOfAFrame) {
    WebSession session;
    Panel panel;
    panel.paint(7, 0xF800);
    session.publish_frame(panel.frame());
    const FrameUpdate one = session.frame_since(0), other = session.frame_since(0);
    ASSERT_TRUE(one.frame);
    EXPECT_EQ(one.frame, other.frame) << "one copy for both readers";
    EXPECT_EQ(one.runs[0].pixels.data(), one.frame->data()) << "the runs are of that copy";
    session.publish_frame(panel.frame());
    EXPECT_EQ(session.frame_since(0).frame, one.frame) << "nothing changed: no new copy";

    panel.paint(7, 0x001F);
    session.publish_frame(panel.frame());
    EXPECT_NE(session.frame_since(0).frame, one.frame);
    EXPECT_EQ((*one.frame)[7 * kScreenWidth], 0xF800) << "a reader's frame stays as it was";
}

TEST(WebSession, LogKeepsTheNewestLines) {
    WebSession session;
    for (std::size_t i = 0; i < WebSession::kLogLinesKept + 10; ++i)
        session.append_log("line " + std::to_string(i));
    std::size_t first = 0;
    auto lines = session.log_since(0, first);
    EXPECT_EQ(first, 10u);
    ASSERT_EQ(lines.size(), WebSession::kLogLinesKept);
    EXPECT_EQ(lines.front(), "line 10");
    lines = session.log_since(WebSession::kLogLinesKept + 8, first);
    EXPECT_EQ(lines, (std::vector<std::string>{"line 5008", "line 5009"}));
    EXPECT_TRUE(session.log_since(WebSession::kLogLinesKept + 10, first).empty());
}

TEST(WebSession, WaitersWakeForTheirEvents) {
    WebSession session;
    const std::uint64_t seen = session.wait_for_change(0, WebSession::Clock::now());
    std::thread page([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        session.submit(Pause{});
    });
    const auto commands = session.take_commands(std::chrono::seconds(5));
    page.join();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Pause>(commands[0]));
    EXPECT_TRUE(session.take_commands().empty());

    std::thread loop([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        session.publish_status({1.5, 100, 1, 1, "line", true, ""});
    });
    const auto deadline = WebSession::Clock::now() + std::chrono::seconds(5);
    EXPECT_NE(session.wait_for_change(seen, deadline), seen);
    EXPECT_LT(WebSession::Clock::now(), deadline);
    loop.join();
    EXPECT_TRUE(session.status().paused);
}

} // namespace
} // namespace sim::web
