// Pacing of the GPS feed: epochs found from the UTC times of GGA and RMC sentences, and the
// characters of the stream scheduled on the board's clock.
#include "nmea_feed.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace sim {

namespace {
constexpr double seconds_per_day = 86400;

// Characters the receiver took in and did not overwrite.
uint64_t kept(const Usart& usart) {
    return usart.received() - usart.overruns();
}

struct Sentence {
    std::string_view address; // "GPGGA"; empty when the line holds no sentence
    std::optional<double> utc;
};

// The UTC time field "hhmmss" or "hhmmss.ss" as seconds of the day.
std::optional<double> parse_utc(std::string_view field) {
    if (field.size() < 6) return std::nullopt;
    for (size_t i = 0; i < 6; ++i)
        if (!std::isdigit(static_cast<unsigned char>(field[i]))) return std::nullopt;
    auto two = [&](size_t i) { return (field[i] - '0') * 10 + (field[i + 1] - '0'); };
    int hh = two(0), mm = two(2), ss = two(4);
    if (hh > 23 || mm > 59 || ss > 60) return std::nullopt;
    double fraction = 0;
    if (field.size() > 7 && field[6] == '.') {
        double scale = 0.1;
        for (char c : field.substr(7)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) break;
            fraction += (c - '0') * scale;
            scale /= 10;
        }
    }
    return hh * 3600.0 + mm * 60.0 + ss + fraction;
}

Sentence parse_line(std::string_view line) {
    size_t dollar = line.find('$');
    if (dollar == std::string_view::npos) return {};
    std::string_view body = line.substr(dollar + 1);
    size_t comma = body.find(',');
    if (comma == std::string_view::npos) return {};
    Sentence s{body.substr(0, comma), std::nullopt};
    if (s.address.size() >= 3) {
        std::string_view type = s.address.substr(s.address.size() - 3);
        if (type == "GGA" || type == "RMC") {
            std::string_view rest = body.substr(comma + 1);
            s.utc = parse_utc(rest.substr(0, rest.find(',')));
        }
    }
    return s;
}
} // namespace

NmeaFeed::NmeaFeed(DeviceContext& context, Usart& usart, Pio& port, uint32_t rxd,
                   std::vector<uint8_t> bytes, Pace pace, bool repeat, LineFaults faults,
                   double longest_gap_s)
    : context_(context), usart_(usart), line_(context, port, rxd, baud, faults),
      bytes_(std::move(bytes)), pace_(pace), repeat_(repeat), longest_gap_s_(longest_gap_s),
      kept_before_(kept(usart)) {
    split_epochs(0);
    usart_.set_rx_source(this);
}

void NmeaFeed::append(std::span<const uint8_t> bytes) {
    const size_t end = bytes_.size();
    const bool ran_dry =
        started_ && !repeat_ && pos_ == end && !context_.scheduler().pending(event_);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    split_epochs(end);
    // In poll pace the next poll sends; a sender that has not started starts at its first.
    if (!ran_dry || pace_ == Pace::poll || bytes.empty()) return;
    if (pace_ == Pace::line || pos_ < epochs_[epoch_].end)
        send_char(); // the epoch goes on
    else
        schedule_next_epoch();
}

uint64_t NmeaFeed::lost() const {
    const uint64_t got = kept(usart_) - kept_before_;
    return sent_ > got ? sent_ - got : 0;
}

NmeaFeed::~NmeaFeed() {
    context_.scheduler().cancel(event_);
    usart_.set_rx_source(nullptr);
}

// Cuts the stream into lines and the lines into epochs. A sentence with a UTC time that
// differs from the current epoch's starts a new epoch; sentences without a time join the
// epoch they follow. Before the first time (or in a log without times) an epoch starts at
// each sentence of the type that began the log, as a receiver repeats its sentence cycle.
void NmeaFeed::split_epochs(size_t begin) {
    std::string_view text(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    while (begin < text.size()) {
        size_t newline = text.find('\n', begin);
        size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        Sentence s = parse_line(text.substr(begin, end - begin));
        bool starts_epoch = epochs_.empty();
        if (!starts_epoch) {
            const Epoch& current = epochs_.back();
            if (s.utc)
                starts_epoch = !current.utc || *current.utc != *s.utc;
            else
                starts_epoch = !current.utc && !s.address.empty() && s.address == cycle_start_;
        }
        if (epochs_.empty()) cycle_start_ = s.address;
        if (starts_epoch)
            epochs_.push_back({begin, end, s.utc});
        else
            epochs_.back().end = end;
        begin = end;
    }
}

bool NmeaFeed::exhausted() const {
    return bytes_.empty() || (!repeat_ && pos_ == bytes_.size());
}

void NmeaFeed::rx_polled() {
    if (exhausted()) return;
    if (pace_ == Pace::poll) {
        if (!context_.scheduler().pending(event_)) send_char();
        return;
    }
    if (started_) return;
    started_ = true;
    if (pace_ == Pace::receiver)
        start_epoch();
    else
        send_char();
}

// The next character goes on the line now; char_done runs when its stop bit ends.
void NmeaFeed::send_char() {
    received_at_send_ = usart_.received();
    event_ = context_.scheduler().at(line_.send(bytes_[pos_]), {"NMEA feed", "character sent"},
                                     [this] { char_done(); });
}

void NmeaFeed::start_epoch() {
    epoch_start_ = context_.clock().seconds();
    send_char();
}

double NmeaFeed::gap_after(size_t epoch) const {
    if (epoch + 1 == epochs_.size()) return default_epoch_gap_s;
    const std::optional<double>& a = epochs_[epoch].utc;
    const std::optional<double>& b = epochs_[epoch + 1].utc;
    if (!a || !b) return default_epoch_gap_s;
    // Times go forward, across midnight too; a jump back counts as the longest gap.
    double gap = std::fmod(*b - *a + seconds_per_day, seconds_per_day);
    return std::min(gap, longest_gap_s_);
}

void NmeaFeed::char_done() {
    // In poll pace a character the receiver did not take is sent again at the next poll.
    if (pace_ == Pace::poll && usart_.received() == received_at_send_) return;
    ++sent_;
    ++pos_;
    bool epoch_done = pace_ == Pace::receiver && pos_ == epochs_[epoch_].end;
    if (pos_ == bytes_.size()) {
        if (!repeat_) return;
        pos_ = 0;
    }
    if (pace_ == Pace::poll) return;
    if (!epoch_done) {
        send_char();
        return;
    }
    schedule_next_epoch();
}

void NmeaFeed::schedule_next_epoch() {
    double gap = gap_after(epoch_);
    epoch_ = (epoch_ + 1) % epochs_.size();
    double wait = std::max(0.0, epoch_start_ + gap - context_.clock().seconds());
    event_ = context_.scheduler().at(context_.clock().cycles_after_seconds(wait),
                                     {"NMEA feed", "next epoch"}, [this] { start_epoch(); });
}

} // namespace sim
