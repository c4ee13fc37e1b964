// A live run served to browsers: the page's requests applied between slices (a paste or a log
// sent in parts, or a bundled sample, played on USART0 at the page's pace; pace, speed, pause
// and resume) and the screen, figures, text, log and why a screen stays white handed to it.
#include "sim/cli/live_run.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

std::vector<uint8_t> sample_bytes(const std::string& name) {
    std::ifstream in(std::string(GPS_SAMPLES_DIR) + "/" + name + ".nmea", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Whether the image shows every sentence of a sample (none from a talker it leaves out).
bool shows_all_of(const std::string& name, const std::optional<std::string>& build_options) {
    const std::vector<uint8_t> bytes = sample_bytes(name);
    TalkerTally tally;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        tally.count_line(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return tally.explanation(build_options).empty();
}

// The names of the samples in data/ that the page may play: those the image shows whole
// first, so that the sample the page offers first draws a page.
std::vector<std::string> sample_names(const std::optional<std::string>& build_options) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(GPS_SAMPLES_DIR))
        if (entry.path().extension() == ".nmea") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    std::stable_partition(names.begin(), names.end(), [&](const std::string& name) {
        return shows_all_of(name, build_options);
    });
    return names;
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
                                      options_.serve_host_given(),
                                      sample_names(machine_.build_options()), paces);
    page_log_ = machine_.subscribe_log([this](const Event& e) {
        page_tally_.count(e);
        web_->log(stamp(e.time) + to_text(e));
    });
    views_.push_back(std::make_unique<PageView>(*this));
}

void LiveRun::take_page_commands() {
    for (const web::Command& c : web_->commands(paused_ ? 50ms : 0ms))
        apply(c);
    const NmeaFeed* feed = machine_.nmea();
    web_->nmea_waiting(page_stream_ && feed ? feed->unsent() : 0);
}

// A paste or a log's first part plays in place of what USART0 was fed, as a sample does; the
// log's later parts follow it on the same feed, as if it had been there whole.
void LiveRun::send_page_nmea(const web::SendNmea& send) {
    const std::string at = stamp(machine_.seconds());
    const std::vector<uint8_t> bytes(send.bytes.begin(), send.bytes.end());
    if (!send.continues) {
        machine_.connect_nmea(bytes, page_pace_, false, faults_);
        page_stream_ = true;
        page_stream_bytes_ = bytes.size();
        page_tally_ = {};
        web_->log(at + "page sends " + std::to_string(bytes.size()) + " bytes at " +
                  std::string(name_of(page_pace_)) + " pace");
    } else if (page_stream_ && page_stream_bytes_ + bytes.size() <= web::kMaxLogBytes) {
        machine_.append_nmea(bytes);
        page_stream_bytes_ += bytes.size();
    } else {
        web_->log(at + "page: " + std::to_string(bytes.size()) +
                  " bytes of a log dropped (another send or a sample took USART0)");
    }
}

void LiveRun::apply(const web::Command& command) {
    const std::string at = stamp(machine_.seconds());
    if (const auto* nmea = std::get_if<web::SendNmea>(&command)) {
        send_page_nmea(*nmea);
    } else if (const auto* sample = std::get_if<web::PlaySample>(&command)) {
        machine_.connect_nmea(sample_bytes(sample->name), page_pace_, false, faults_);
        page_stream_ = false;
        page_tally_ = {};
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
    status.unseen = page_tally_.explanation(machine_.build_options());
    web_->publish(machine_, status, force);
}

} // namespace sim
