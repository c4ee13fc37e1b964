// What the browser page shows of a run and what it asks of it, shared between the run loop
// (one thread, the only one that touches the machine) and the web server's threads.
#pragma once

#include "sim/screen/geometry.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace sim::web {

inline constexpr int kScreenWidth = screen::width;
inline constexpr int kScreenHeight = screen::height;
inline constexpr int kScreenPixels = screen::pixels;
inline constexpr int kTextRows = 20;

using Rgb565Frame = std::span<const std::uint16_t, kScreenPixels>;

// The figures of the run beside the screen.
struct RunStatus {
    double emulated_seconds = 0;
    std::uint64_t cycles = 0;
    double speed = 0;        // emulated seconds per wall second over the last slices
    double target_speed = 0; // what pacing holds it to; 0 = as fast as it can
    std::string pace;        // one of the names given to set_choices()
    bool paused = false;
    // Why a page may stay white: sentences read from talkers the image does not show, as the
    // CLI's summary says it; empty when there is nothing to say.
    std::string unseen;
    bool halted = false; // the debugger holds the board
    friend bool operator==(const RunStatus&, const RunStatus&) = default;
};

// Requests from the driving page, applied by the run loop between slices.
struct SendNmea {
    std::string bytes; // as the page sent them
    // A later part of the log whose first part came before; otherwise it plays in place of
    // whatever USART0 was fed.
    bool continues = false;
};
struct PlaySample {
    std::string name;
};
struct SetPace {
    std::string name;
};
struct SetSpeed {
    double speed; // 0 = as fast as it can
};
struct Pause {};
struct Resume {};
using Command = std::variant<SendNmea, PlaySample, SetPace, SetSpeed, Pause, Resume>;

// Rows [first, first + count) of the frame, RGB565, row after row, in the frame they came from.
struct RowRun {
    int first;
    int count;
    std::span<const std::uint16_t> pixels;
};

// The rows that changed after a version the reader had, up to `version`: runs of the frame
// published, which every reader shares (no reader copies it).
struct FrameUpdate {
    std::uint64_t version;
    std::chrono::steady_clock::time_point published; // when the run loop handed the frame over
    std::shared_ptr<const std::vector<std::uint16_t>> frame;
    std::vector<RowRun> runs; // empty when nothing changed
};

// The run loop owns the machine and is the only thread that touches it. Between slices it
// hands over what changed and applies what the driving page asked for:
//
//     for (const Command& c : session.take_commands(paused ? 50ms : 0ms)) apply(c);
//     if (!paused) run_slice();
//     session.publish_frame(gram);  session.publish_status(figures);
//     session.publish_text(rows);   session.append_log(line) for each new event;
//
// The server's threads only read the copies kept here and queue commands; every call locks.
class WebSession {
  public:
    using Clock = std::chrono::steady_clock;

    WebSession();

    // --- run loop side ---

    // The bundled samples that PlaySample may name and the pacing modes SetPace may name.
    void set_choices(std::vector<std::string> samples, std::vector<std::string> paces);
    // The panel as it is now; rows that differ from the last frame get a new version, and a
    // frame with any such row is the one copy the readers share from now on.
    void publish_frame(Rgb565Frame frame);
    void publish_status(const RunStatus& status);
    void publish_text(const std::array<std::string, kTextRows>& rows);
    void append_log(std::string line);
    // Requests since the last call, oldest first; waits up to `timeout` for one when there is
    // none (a paused run loop sleeps here instead of spinning).
    std::vector<Command> take_commands(Clock::duration timeout = Clock::duration::zero());
    // Bytes of SendNmea the run loop holds that are not yet on the line.
    void nmea_waiting(std::size_t bytes);

    // --- server side ---

    // Changes since the reader's `since` counter, or when `deadline` passes; returns the counter
    // to pass next time. Counter 0 means "nothing seen yet".
    std::uint64_t wait_for_change(std::uint64_t since, Clock::time_point deadline);
    // Rows changed after frame version `since` (0: the whole frame).
    FrameUpdate frame_since(std::uint64_t since) const;
    RunStatus status() const;
    std::array<std::string, kTextRows> text() const;
    // Log lines from absolute index `from` on; `first_index` receives the index of the first
    // line returned (later than `from` when older lines were already dropped).
    std::vector<std::string> log_since(std::size_t from, std::size_t& first_index) const;
    std::vector<std::string> samples() const;
    std::vector<std::string> paces() const;
    void submit(Command command);
    // Queues a SendNmea unless the bytes already waiting (in commands not yet taken and in the
    // run loop) and these would pass limit; then nothing is queued and the bytes waiting are
    // returned.
    std::optional<std::size_t> submit_nmea(SendNmea send, std::size_t limit);
    // Wakes every waiting reader, for a server that is shutting down.
    void wake_readers();

    static constexpr std::size_t kLogLinesKept = 5000;

  private:
    void changed(); // with mutex_ held: a reader has something new

    mutable std::mutex mutex_;
    std::condition_variable readers_;
    std::condition_variable commands_ready_;
    std::uint64_t change_counter_ = 0;

    std::shared_ptr<const std::vector<std::uint16_t>> frame_ =
        std::make_shared<const std::vector<std::uint16_t>>(kScreenPixels, 0);
    // Versions start at 1 so that a reader's 0 means "has seen nothing"; the black panel
    // before the first frame is version 1.
    std::uint64_t frame_version_ = 1;
    std::array<std::uint64_t, kScreenHeight> row_version_{};
    Clock::time_point frame_published_ = Clock::now();

    RunStatus status_;
    std::array<std::string, kTextRows> text_;
    std::vector<std::string> log_;
    std::size_t log_dropped_ = 0;
    std::vector<std::string> samples_;
    std::vector<std::string> paces_;
    std::vector<Command> commands_;
    std::size_t nmea_untaken_ = 0; // in commands_
    std::size_t nmea_waiting_ = 0; // taken by the run loop, not yet on the line
};

} // namespace sim::web
