// The GPS receiver on USART0's RX line: sends a byte stream (an NMEA log) as a waveform on the
// RXD pin at 9600 baud, paced as a real receiver would, as fast as the line goes, or one
// character per poll of the firmware.
#pragma once

#include "sim/core/device_context.h"
#include "sim/core/scheduler.h"
#include "sim/devices/pio.h"
#include "sim/devices/usart.h"
#include "sim/parts/uart_line.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

enum class Pace {
    // Epochs (the sentences up to the next change of UTC time in a GGA or RMC sentence)
    // start as far apart as their UTC times (at most the feed's longest gap, 10 s unless told;
    // a time going back waits that long too; never before the previous epoch went out), each
    // one's characters back to back at the programmed line rate.
    receiver,
    // Every character back to back at the line rate, no pauses.
    line,
    // The next character starts only when the firmware polls US_CSR and finds the receiver
    // empty, and is sent again while the receiver did not take it: nothing is lost.
    poll,
};

// The sender starts when the firmware first polls a listening USART0 receiver (before that
// the line rate is not set up). With `repeat` the stream starts over after its last byte.
// `rxd` is the receiver's RXD pin on `port`, the line the feed drives.
class NmeaFeed final : private RxSource {
  public:
    static constexpr uint32_t baud = 9600;

    // Longest pause between two epochs, unless told.
    static constexpr double default_longest_gap_s = 10.0;
    // Gap between epochs whose UTC times say nothing (no times, or back to the start).
    static constexpr double default_epoch_gap_s = 1.0;

    NmeaFeed(DeviceContext& context, Usart& usart, Pio& port, uint32_t rxd,
             std::vector<uint8_t> bytes, Pace pace, bool repeat, LineFaults faults = {},
             double longest_gap_s = default_longest_gap_s);
    ~NmeaFeed();
    NmeaFeed(const NmeaFeed&) = delete;
    NmeaFeed& operator=(const NmeaFeed&) = delete;

    // More of the stream, after what it holds (a log that arrives in parts): it plays on as
    // if it had been there from the start, and a sender that had run dry goes on, at the
    // time the new bytes' epoch is due in receiver pace. Lines are cut where each part ends.
    void append(std::span<const uint8_t> bytes);
    // Every byte sent and no repeat (or nothing to send).
    bool exhausted() const;
    // Bytes not yet put on the line (without repeat; with it, 0).
    size_t unsent() const { return repeat_ ? 0 : bytes_.size() - pos_; }
    // Bytes put on the line, and of those the ones the firmware never got as characters:
    // sent less what the receiver took in and kept (the receiver did not listen, or a later
    // character overwrote one in US_RHR).
    uint64_t sent() const { return sent_; }
    uint64_t lost() const;

  private:
    struct Epoch {
        size_t begin, end;         // byte range
        std::optional<double> utc; // seconds of the day, if the epoch has a time
    };
    // Cuts the lines from `begin` on into epochs, after those found before.
    void split_epochs(size_t begin);

    void rx_polled() override;
    void send_char();
    void char_done();
    void start_epoch();
    // The next epoch's start, as long after this one's as their UTC times say.
    void schedule_next_epoch();
    double gap_after(size_t epoch) const;

    DeviceContext& context_;
    Usart& usart_;
    UartLine line_;
    std::vector<uint8_t> bytes_;
    Pace pace_;
    bool repeat_;
    double longest_gap_s_;
    std::vector<Epoch> epochs_;
    std::string cycle_start_; // the address that began the log, before any time
    size_t pos_ = 0;          // next byte
    size_t epoch_ = 0;        // epoch of the next byte (receiver pace)
    double epoch_start_ = 0;  // emulated seconds when the current epoch began
    bool started_ = false;
    Scheduler::EventId event_ = 0;  // end of the frame on the line
    uint64_t received_at_send_ = 0; // the receiver's count when that frame began
    uint64_t sent_ = 0;
    uint64_t kept_before_ = 0; // characters the receiver had kept before the feed began
};

} // namespace sim
