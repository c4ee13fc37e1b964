// The running block's time line: what only the running block can tell. Each peripheral access
// is placed at its own instruction's cycle (so the devices see the bus as the chip drives it)
// and charged its bus cycles; each flash data read pays the wait states; failed conditions
// and small multipliers take back what the block was charged for the slow case, wherever
// the flags and registers seen at the block's entry, at an access or at its end are the ones
// the instruction saw.
#include "sim/cpu/block_timeline.h"

#include <algorithm>

namespace sim {

namespace {

constexpr uint16_t reg_bit(uint32_t r) {
    return static_cast<uint16_t>(1u << r);
}

} // namespace

// A block with conditional instructions or multiplies: what its entry's flags and registers
// tell.
void BlockTimeline::enter_adjustable() {
    decided_ = 0;
    saved_.assign(count_, 0);
    decide_forward(0, 0);
}

// The flags and registers now are those at instruction `from`, but for the registers in
// `written`: cost the instructions from there on until one sets the flags or needs a
// register no longer known.
void BlockTimeline::decide_forward(size_t from, uint16_t written) {
    const std::vector<InsnTiming>& insns = block_->cost.insns;
    uint32_t cpsr = current(cpsr_index);
    Cycles taken = 0; // back from the charge, kept local while the loop runs
    size_t j = from;
    for (; j < count_; ++j) {
        const InsnTiming& t = insns[j];
        if (t.plain_run != 0) { // nothing to cost: only what they write counts
            written |= t.run_writes;
            j += t.plain_run - 1u;
            continue;
        }
        if (!condition_passes(t.cond, cpsr)) {
            saved_[j] = t.fail_saving;
            taken += t.fail_saving;
            continue;
        }
        if (t.multiply) {
            if (written & reg_bit(t.rs)) break;
            saved_[j] =
                static_cast<uint8_t>(4 - multiplier_cycles(current(t.rs), t.multiply_unsigned));
            taken += saved_[j];
        }
        if (t.sets_flags) {
            // A compare of registers still known: its flags are worked out here.
            const uint16_t reads =
                reg_bit(t.rn) | (t.rm == no_register ? uint16_t{0} : reg_bit(t.rm));
            if (t.compare == 0 || t.rn == 15 || t.rm == 15 || (written & reads)) {
                ++j;
                break;
            }
            const uint32_t b = t.rm == no_register ? t.immediate : current(t.rm);
            cpsr = compare_flags(t, cpsr, current(t.rn), b);
        }
        written |= t.writes;
    }
    cycles -= taken;
    decided_ = std::max(decided_, j);
}

// The flags and registers now are those at instruction `to` (the registers in `written`
// excepted), after `decided_`: cost the instructions before it that are still open, back to the
// nearest that sets the flags; what lies before that stays charged as executed.
void BlockTimeline::decide_backward(size_t to, uint16_t written) {
    const std::vector<InsnTiming>& insns = block_->cost.insns;
    const uint32_t cpsr = current(cpsr_index);
    for (size_t j = to; j-- > decided_;) {
        const InsnTiming& t = insns[j];
        const bool passes = condition_passes(t.cond, cpsr);
        if (!passes) {
            saved_[j] = t.fail_saving;
        } else {
            if (t.multiply && !((written | t.writes) & reg_bit(t.rs)))
                saved_[j] =
                    static_cast<uint8_t>(4 - multiplier_cycles(current(t.rs), t.multiply_unsigned));
            if (t.sets_flags) {
                cycles -= saved_[j];
                break;
            }
            written |= t.writes;
        }
        cycles -= saved_[j];
    }
    decided_ = to;
}

// The cursor moves on to the access's instruction `i`: the instructions from the last
// access's to it are costed as far as the flags and registers now tell.
void BlockTimeline::decide_up_to(size_t i) {
    const InsnTiming& t = block_->cost.insns[i];
    if (decided_ < i) decide_backward(i, t.writes);
    for (size_t j = cursor_; j < i; ++j)
        saved_before_cursor_ += saved_[j];
    if (decided_ <= i) decide_forward(i + 1, t.writes);
    decided_ = std::max(decided_, i + 1);
}

// The instruction of the block that makes this peripheral access: the next one after `first`
// that reads or writes as this access does and makes it (makes). None found (code the cycle
// model cannot follow), the access is placed at the count and named by the block's address.
Cycles BlockTimeline::search_from(size_t first, uint32_t address, bool write) {
    const std::vector<InsnTiming>& insns = block_->cost.insns;
    const size_t n = count_;
    const auto candidate_from = [&](size_t j) -> size_t {
        return j >= n ? n : write ? insns[j].next_write : insns[j].next_read;
    };
    for (size_t j = candidate_from(first + 1); j < n; j = candidate_from(j + 1))
        if (makes(j, address)) return placed(j);
    access_pc_ = address_;
    return charged(cycles);
}

// Where the running block's time line stands at its instruction `i`: that instruction's
// start, as far as the flags and registers have told what the instructions before it cost.
Cycles BlockTimeline::instruction_start(size_t i) const {
    Cycles taken_back = saved_before_cursor_;
    if (block_->cost.adjustable)
        for (size_t j = cursor_; j < i; ++j)
            taken_back += saved_[j];
    const InsnTiming& t = block_->cost.insns[i];
    return start_ + t.cycles_before + wait_ * t.fetches_before + extra_ - taken_back;
}

Cycles BlockTimeline::at_instruction(uint32_t pc) const {
    if (block_ == nullptr) return cycles;
    const size_t i = (pc - address_) / 4;
    return i < block_->cost.insns.size() ? instruction_start(i) : cycles;
}

} // namespace sim
