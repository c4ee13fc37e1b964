// The poll detector: a block that jumps back to itself, stores nothing, and reads the same
// peripheral values with the same registers for a few iterations running, no board event
// between the reads of one, is a poll, waiting for an event; the CPU then jumps time to that
// event (or ends the run when none will come).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

class PollDetector {
  public:
    // Consecutive identical iterations of a poll before time skips to the next event.
    static constexpr int iterations_before_skip = 3;
    // The registers a poll must leave unchanged: r0-r12, SP, LR, CPSR.
    using Registers = std::array<uint32_t, 16>;

    // Whether a poll with an event pending jumps time to that event.
    bool skip = true;

    // A block begins: its peripheral reads are recorded from here on.
    void begin_block() {
        reads_.clear();
        event_between_reads_ = false;
    }
    // A read of the block, with the count of the board's events run before it (each access
    // first runs the events due by then). An event that runs between two reads of one
    // iteration, such as a character's stop bit ending after the receiver's status was read and
    // before the timer's, may change what the first read would see or set off: such an
    // iteration is no sign of waiting, however alike its values.
    void record(uint32_t address, uint32_t value, uint64_t events_run) {
        if (reads_.empty())
            events_at_first_read_ = events_run;
        else if (events_run != events_at_first_read_)
            event_between_reads_ = true;
        reads_.push_back({address, value});
    }
    bool block_read() const { return !reads_.empty(); }
    // Whatever ran since breaks any poll seen so far.
    void forget() { count_ = 0; }
    void reset() {
        count_ = 0;
        reads_.clear();
    }

    // The block at `address` that has read peripherals ran, and the engine enters `next`;
    // `stores`: the block writes memory; `registers()` gives the registers now. True on the
    // iteration that makes the block a poll.
    template <typename ReadRegisters>
    bool is_poll(uint32_t address, uint32_t next, bool stores, ReadRegisters registers) {
        if (next != address || stores || reads_.empty() || event_between_reads_) {
            count_ = 0;
            return false;
        }
        return same_again(address, registers());
    }
    // The last peripheral register each iteration of the poll reads.
    uint32_t polled() const { return poll_reads_.back().address; }

  private:
    struct Read {
        uint32_t address, value;
        bool operator==(const Read&) const = default;
    };
    bool same_again(uint32_t address, const Registers& state);

    std::vector<Read> reads_; // since the current block began
    uint64_t events_at_first_read_ = 0;
    bool event_between_reads_ = false;
    std::vector<Read> poll_reads_; // of the candidate poll's last iteration
    Registers poll_state_{};
    uint32_t poll_address_ = 0;
    int count_ = 0;
};

} // namespace sim
