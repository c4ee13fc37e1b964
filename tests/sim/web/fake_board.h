// A stand-in for the run loop in the web tests: every few milliseconds it repaints a band of
// rows with a pattern of its step, updates text and figures, logs, and applies the page's
// requests (pausing stops the painting), all through the WebSession as the real loop will.
// The page's NMEA goes onto a line that carries 16 KB a step (none while paused), each line of
// it logged as it arrives; sentences of a GN talker are named, as the real loop names those the
// image leaves out.
#pragma once

#include "sim/web/web_session.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim::web::test {

class FakeBoard {
  public:
    explicit FakeBoard(WebSession& session) : session_(session) {
        session_.set_choices({"sample-1hz", "sample-5hz"}, {"receiver", "line"});
        step();
        loop_ = std::thread([this] { run(); });
    }
    ~FakeBoard() {
        stop_ = true;
        loop_.join();
    }

    std::vector<std::uint16_t> frame() const {
        std::lock_guard lock(mutex_);
        return frame_;
    }
    std::vector<Command> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    std::array<std::string, kTextRows> text() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    bool paused() const { return paused_; }

  private:
    void run() {
        while (!stop_) {
            for (Command& c : session_.take_commands(std::chrono::milliseconds(10)))
                apply(c);
            if (!paused_) {
                carry_line();
                step();
            }
        }
    }

    void apply(const Command& command) {
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(command);
        }
        if (std::holds_alternative<Pause>(command)) paused_ = true;
        if (std::holds_alternative<Resume>(command)) paused_ = false;
        if (const auto* pace = std::get_if<SetPace>(&command)) {
            std::lock_guard lock(mutex_);
            pace_ = pace->name;
        }
        if (const auto* speed = std::get_if<SetSpeed>(&command)) target_speed_ = speed->speed;
        if (const auto* nmea = std::get_if<SendNmea>(&command)) {
            std::lock_guard lock(mutex_);
            if (!nmea->continues) line_.clear();
            line_ += nmea->bytes;
            if (nmea->bytes.find("$GN") != std::string::npos)
                unseen_ = "$GNRMC read and not shown: this image shows talkers=GP";
        }
        publish_status();
    }

    // A step's worth of the line: its whole lines logged as the firmware would read them.
    void carry_line() {
        std::lock_guard lock(mutex_);
        const std::size_t cut = line_.rfind('\n', 16 * 1024);
        const std::size_t n =
            cut == std::string::npos ? std::min(line_.size(), std::size_t{16 * 1024}) : cut + 1;
        for (std::size_t pos = 0, end; pos < n; pos = end + 1) {
            end = std::min(line_.find('\n', pos), n);
            std::string text = line_.substr(pos, end - pos);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            if (!text.empty()) session_.append_log("USART0 RX " + text);
        }
        line_.erase(0, n);
        session_.nmea_waiting(line_.size());
    }

    void step() {
        ++steps_;
        {
            std::lock_guard lock(mutex_);
            const int first = static_cast<int>(steps_ * 7 % kScreenHeight);
            for (int row = first; row < first + 5 && row < kScreenHeight; ++row)
                for (int x = 0; x < kScreenWidth; ++x)
                    frame_[row * kScreenWidth + x] =
                        static_cast<std::uint16_t>(steps_ * 2654435761u + x * 40503u + row);
            text_[0] = "STEP " + std::to_string(steps_);
            text_[19] = "LAST ROW " + std::to_string(steps_ % 10);
            session_.publish_frame(Rgb565Frame(frame_.data(), kScreenPixels));
            session_.publish_text(text_);
        }
        if (steps_ % 25 == 0) session_.append_log("step " + std::to_string(steps_));
        publish_status();
    }

    void publish_status() {
        std::lock_guard lock(mutex_);
        session_.publish_status(
            {steps_ * 0.01, steps_ * 479232, 1.0, target_speed_, pace_, paused_, unseen_});
    }

    WebSession& session_;
    mutable std::mutex mutex_;
    std::vector<std::uint16_t> frame_ = std::vector<std::uint16_t>(kScreenPixels, 0);
    std::array<std::string, kTextRows> text_;
    std::vector<Command> commands_;
    std::string pace_ = "receiver";
    std::string line_; // the page's NMEA not yet on the line
    std::string unseen_;
    std::uint64_t steps_ = 0;
    std::atomic<double> target_speed_{1.0};
    std::atomic<bool> paused_{false};
    std::atomic<bool> stop_{false};
    std::thread loop_;
};

} // namespace sim::web::test
