// A live run served to browsers: the page's requests applied between slices (sentences to
// USART0 at the line rate, a bundled sample, pace, speed, pause and resume) and the screen,
// figures, text and log handed to it.
#include "sim/cli/live_run.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace sim {

namespace {

using namespace std::chrono_literals;

struct PaceName {
    std::string_view name;
    Pace pace;
};
constexpr std::array<PaceName, 3> pace_names{
    {{"receiver", Pace::receiver}, {"line", Pace::line}, {"poll", Pace::poll}}};

std::string_view name_of(Pace pace) {
    for (const PaceName& p : pace_names)
        if (p.pace == pace) return p.name;
    return {};
}

// The names of the samples in data/ that the page may play.
std::vector<std::string> sample_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(GPS_SAMPLES_DIR))
        if (entry.path().extension() == ".nmea") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> sample_bytes(const std::string& name) {
    std::ifstream in(std::string(GPS_SAMPLES_DIR) + "/" + name + ".nmea", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// "[    1.234567] ": the emulated time at the head of a log line.
std::string stamp(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "[%12.6f] ", seconds);
    return text;
}

} // namespace

// The page among the run's views: a frame when one is due, the last at once at the end.
class LiveRun::PageView final : public View {
  public:
    explicit PageView(LiveRun& run) : run_(run) {}
    void on_frame(const Machine&) override { run_.publish_page(); }
    void on_end(const Machine&) override { run_.publish_page(true); }
    void set_halted(bool) override { run_.publish_page(true); }

  private:
    LiveRun& run_;
};

void LiveRun::serve() {
    std::vector<std::string> paces;
    for (const PaceName& p : pace_names)
        paces.emplace_back(p.name);
    web_ = std::make_unique<WebFront>(options_.serve_host, *options_.serve,
                                      options_.serve_host_given(), sample_names(), paces);
    page_log_ =
        machine_.subscribe_log([this](const Event& e) { web_->log(stamp(e.time) + to_text(e)); });
    views_.push_back(std::make_unique<PageView>(*this));
}

LiveUart& LiveRun::usart0_input() {
    const SerialPort usart0 = machine_.serial("USART0");
    for (Line& line : lines_)
        if (line.port == usart0) return *line.uart;
    if (!page_uart_) page_uart_ = usart0.live_line(faults_);
    return *page_uart_;
}

void LiveRun::take_page_commands() {
    for (const web::Command& c : web_->commands(paused_ ? 50ms : 0ms))
        apply(c);
    feed_page_input();
}

// Pasted sentences wait here (the server holds them to its limit) and go to USART0's queue as
// it has room, at the line's pace.
void LiveRun::feed_page_input() {
    if (page_pending_.empty()) return;
    LiveUart& input = usart0_input();
    const size_t n = std::min(input.room(), page_pending_.size());
    input.arrived({reinterpret_cast<const uint8_t*>(page_pending_.data()), n});
    page_pending_.erase(0, n);
    web_->nmea_sent(n);
}

void LiveRun::apply(const web::Command& command) {
    const std::string at = stamp(machine_.seconds());
    if (const auto* nmea = std::get_if<web::SendNmea>(&command)) {
        page_pending_ += nmea->bytes;
        for (size_t pos = 0, end; (end = nmea->bytes.find("\r\n", pos)) != std::string::npos;
             pos = end + 2)
            web_->log(at + "USART0 RX " + nmea->bytes.substr(pos, end - pos));
    } else if (const auto* sample = std::get_if<web::PlaySample>(&command)) {
        machine_.connect_nmea(sample_bytes(sample->name), page_pace_, false, faults_);
        web_->log(at + "page plays " + sample->name + " at " + std::string(name_of(page_pace_)) +
                  " pace");
    } else if (const auto* pace = std::get_if<web::SetPace>(&command)) {
        for (const PaceName& p : pace_names)
            if (p.name == pace->name) page_pace_ = p.pace;
    } else if (const auto* speed = std::get_if<web::SetSpeed>(&command)) {
        speed_ = speed->speed > 0 ? std::optional<double>(speed->speed) : std::nullopt;
        reset_pacer();
    } else if (std::holds_alternative<web::Pause>(command)) {
        paused_ = true;
    } else if (std::holds_alternative<web::Resume>(command)) {
        paused_ = false;
        reset_pacer();
    }
    publish_page(true);
}

void LiveRun::publish_page(bool force) {
    web::RunStatus status;
    status.emulated_seconds = machine_.seconds();
    status.cycles = machine_.cycles();
    const double wall = std::chrono::duration<double>(wall_clock_.now() - pace_wall_start_).count();
    status.speed = paused_ || halted_ || wall <= 0 ? 0 : (machine_.seconds() - pace_start_) / wall;
    status.target_speed = speed_.value_or(0);
    status.pace = std::string(name_of(page_pace_));
    status.paused = paused_;
    status.halted = halted_;
    web_->publish(machine_, status, force);
}

} // namespace sim
