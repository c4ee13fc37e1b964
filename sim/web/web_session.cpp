// The shared state between the run loop and the web server: one mutex, readers woken on change.
#include "sim/web/web_session.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sim::web {

WebSession::WebSession() {
    row_version_.fill(frame_version_);
}

void WebSession::set_choices(std::vector<std::string> samples, std::vector<std::string> paces) {
    std::lock_guard lock(mutex_);
    samples_ = std::move(samples);
    paces_ = std::move(paces);
    changed();
}

void WebSession::publish_frame(Rgb565Frame frame) {
    std::lock_guard lock(mutex_);
    const std::uint64_t next = frame_version_ + 1;
    bool any = false;
    for (int row = 0; row < kScreenHeight; ++row) {
        const auto* src = frame.data() + row * kScreenWidth;
        const auto* kept = frame_->data() + row * kScreenWidth;
        if (std::memcmp(src, kept, kScreenWidth * sizeof(std::uint16_t)) != 0) {
            row_version_[row] = next;
            any = true;
        }
    }
    if (!any) return;
    // Readers may still hold the frame before: this one is a frame of its own.
    frame_ = std::make_shared<const std::vector<std::uint16_t>>(frame.begin(), frame.end());
    frame_version_ = next;
    frame_published_ = Clock::now();
    changed();
}

void WebSession::publish_status(const RunStatus& status) {
    std::lock_guard lock(mutex_);
    if (status == status_) return;
    status_ = status;
    changed();
}

void WebSession::publish_text(const std::array<std::string, kTextRows>& rows) {
    std::lock_guard lock(mutex_);
    if (rows == text_) return;
    text_ = rows;
    changed();
}

void WebSession::append_log(std::string line) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
    if (log_.size() > kLogLinesKept) {
        const std::size_t drop = log_.size() - kLogLinesKept;
        log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(drop));
        log_dropped_ += drop;
    }
    changed();
}

std::vector<Command> WebSession::take_commands(Clock::duration timeout) {
    std::unique_lock lock(mutex_);
    if (commands_.empty() && timeout > Clock::duration::zero())
        commands_ready_.wait_for(lock, timeout, [this] { return !commands_.empty(); });
    // What the run loop takes waits with it until it says otherwise.
    for (const Command& c : commands_)
        if (const auto* send = std::get_if<SendNmea>(&c)) nmea_waiting_ += send->bytes.size();
    nmea_untaken_ = 0;
    return std::exchange(commands_, {});
}

std::uint64_t WebSession::wait_for_change(std::uint64_t since, Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    readers_.wait_until(lock, deadline, [&] { return change_counter_ != since; });
    return change_counter_;
}

FrameUpdate WebSession::frame_since(std::uint64_t since) const {
    std::lock_guard lock(mutex_);
    FrameUpdate update{frame_version_, frame_published_, frame_, {}};
    for (int row = 0; row < kScreenHeight;) {
        if (row_version_[row] <= since) {
            ++row;
            continue;
        }
        RowRun run{row, 0, {}};
        for (; row < kScreenHeight && row_version_[row] > since; ++row)
            ++run.count;
        run.pixels = std::span<const std::uint16_t>(*frame_).subspan(
            static_cast<std::size_t>(run.first) * kScreenWidth,
            static_cast<std::size_t>(run.count) * kScreenWidth);
        update.runs.push_back(std::move(run));
    }
    return update;
}

RunStatus WebSession::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::array<std::string, kTextRows> WebSession::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

std::vector<std::string> WebSession::log_since(std::size_t from, std::size_t& first_index) const {
    std::lock_guard lock(mutex_);
    first_index = std::max(from, log_dropped_);
    const std::size_t end = log_dropped_ + log_.size();
    if (first_index >= end) {
        first_index = end;
        return {};
    }
    const auto begin = log_.begin() + static_cast<std::ptrdiff_t>(first_index - log_dropped_);
    return {begin, log_.end()};
}

std::vector<std::string> WebSession::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

std::vector<std::string> WebSession::paces() const {
    std::lock_guard lock(mutex_);
    return paces_;
}

void WebSession::submit(Command command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
    }
    commands_ready_.notify_all();
}

std::optional<std::size_t> WebSession::submit_nmea(SendNmea send, std::size_t limit) {
    {
        std::lock_guard lock(mutex_);
        const std::size_t waiting = nmea_untaken_ + nmea_waiting_;
        if (waiting + send.bytes.size() > limit) return waiting;
        nmea_untaken_ += send.bytes.size();
        commands_.push_back(std::move(send));
    }
    commands_ready_.notify_all();
    return std::nullopt;
}

void WebSession::nmea_waiting(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    nmea_waiting_ = bytes;
}

void WebSession::wake_readers() {
    std::lock_guard lock(mutex_);
    changed();
}

void WebSession::changed() {
    ++change_counter_;
    readers_.notify_all();
}

} // namespace sim::web
