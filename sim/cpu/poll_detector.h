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
        cut_ = false;
    }

    // The run's end came before the event the poll waits for, and its skip stopped there
    // (`events_run`: the board's count of events then). The poll's next iteration, on the
    // next run, would take iterations_before_skip more to be seen again, and the event could
    // fall inside them: it skips on before it instead, as a run not ended there would have.
    // `read` as for is_poll: the registers are kept whole, for the next run to compare.
    template <typename ReadRegisters>
    void cut_short(uint64_t events_run, ReadRegisters read) {
        cut_ = true;
        events_at_cut_ = events_run;
        read(every_register, poll_state_);
    }
    bool was_cut() const { return cut_; }
    // Whether the block at `address`, the first of a run, is the poll that was cut short,
    // with no event run since and the same registers (a debugger may have changed them).
    template <typename ReadRegisters>
    bool resumes(uint32_t address, uint64_t events_run, ReadRegisters read) {
        cut_ = false;
        if (address != poll_address_ || events_run != events_at_cut_) return false;
        Registers now{};
        read(every_register, now);
        return now == poll_state_;
    }

    // The registers of Registers, as a mask of its entries: bit k for entry k.
    static constexpr uint32_t every_register = 0xFFFF;
    // The entries of Registers for a mask of the cycle model's (bit n: rn, bit 16: the CPSR).
    static constexpr uint32_t entries(uint32_t registers) {
        return (registers & 0x7FFF) | ((registers >> 16 & 1u) << 15);
    }

    // The block at `address` that has read peripherals ran, and the engine enters `next`;
    // `stores`: the block writes memory; `may_change`: the entries of Registers that it may
    // write; `host_writes`: the count of the host's writes to the engine's registers (a
    // debugger's); `read(which, into)` puts the registers in `which` into `into`. True on the
    // iteration that makes the block a poll.
    //
    // Only the block ran since its last iteration, so a register it never writes still holds
    // what that iteration saw: each iteration reads and compares only those it may write. A
    // write of the host's (a debugger's), or a block there that may write others, makes the
    // iteration a first one.
    template <typename ReadRegisters>
    bool is_poll(uint32_t address, uint32_t next, bool stores, uint32_t may_change,
                 uint64_t host_writes, ReadRegisters read) {
        if (next != address || stores || reads_.empty() || event_between_reads_) {
            count_ = 0;
            return false;
        }
        if (count_ > 0 && address == poll_address_ && may_change == poll_may_change_ &&
            host_writes == host_writes_ && reads_ == poll_reads_) {
            Registers state = poll_state_;
            read(may_change, state);
            if (state == poll_state_) return ++count_ >= iterations_before_skip;
            poll_state_ = state;
            count_ = 1;
            return false;
        }
        poll_address_ = address;
        poll_may_change_ = may_change;
        poll_reads_ = reads_;
        read(may_change, poll_state_);
        host_writes_ = host_writes;
        count_ = 1;
        return false;
    }
    // The last peripheral register each iteration of the poll reads.
    uint32_t polled() const { return poll_reads_.back().address; }

  private:
    struct Read {
        uint32_t address, value;
        bool operator==(const Read&) const = default;
    };

    std::vector<Read> reads_; // since the current block began
    uint64_t events_at_first_read_ = 0;
    bool event_between_reads_ = false;
    std::vector<Read> poll_reads_; // of the candidate poll's last iteration
    Registers poll_state_{}; // those the candidate may write; all of them at a cut skip
    uint64_t host_writes_ = 0; // the host's register writes at the candidate's first iteration
    uint32_t poll_address_ = 0;
    uint32_t poll_may_change_ = 0; // the entries of Registers that the candidate may write
    int count_ = 0;
    bool cut_ = false; // a skip stopped at the run's end, to go on in the next run
    uint64_t events_at_cut_ = 0;
};

} // namespace sim
