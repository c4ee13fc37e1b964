// The CPU's private state, shared by the files that make it up: engine set-up (engine.cpp),
// the cycle model and poll skip (cycle_model.cpp), the run-time part of the cycle model
// (run_time_costs.cpp), the peripheral windows (mmio.cpp), faults (faults.cpp) and the run
// loop (run_loop.cpp).
#pragma once

#include "sim/cpu/arm_timing.h"
#include "sim/cpu/cpu.h"
#include "sim/cpu/memory_map.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

namespace cpu_detail {

namespace mm = memory_map;

inline constexpr Cycles never = std::numeric_limits<Cycles>::max();
// An address no ARM code runs from: uc_emu_start's `until`, never reached.
inline constexpr uint64_t no_until = 0xFFFFFFFF;
// RAM holds no defined value at power-on; a fixed pattern rather than zeros shows reads of
// data that the start-up never initialised, and keeps runs identical.
inline constexpr uint8_t ram_power_on_byte = 0xA5;
// Erased flash.
inline constexpr uint8_t flash_erased_byte = 0xFF;
// Consecutive identical iterations of a poll before time skips to the next event.
inline constexpr int poll_iterations_before_skip = 3;
// A debug run's slices, in emulated time: the longest a Ctrl-C in the debugger waits, as long
// as the board runs faster than real time.
inline constexpr double debug_slice_seconds = 0.01;
inline constexpr uint32_t cpsr_thumb = 1u << 5, cpsr_mode_mask = 0x1F;
// Master-clock cycles of the peripheral bus for one access, on top of the instruction's own.
inline constexpr uint32_t peripheral_bus_cycles = 2;
// The fastest master clock the flash allows with each number of wait states (AT91SAM7X data
// sheet, Embedded Flash characteristics: 30 MHz with none, 55 MHz, the chip's limit, with one).
constexpr uint64_t flash_max_hz(unsigned wait_states) {
    return wait_states == 0 ? 30'000'000 : 55'000'000;
}

constexpr int uc_reg(Reg r) {
    constexpr std::array<int, 17> ids = {
        UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R4,  UC_ARM_REG_R5,
        UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
        UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_CPSR};
    return ids[static_cast<size_t>(r)];
}

// The registers a poll must leave unchanged: r0-r12, SP, LR, CPSR.
inline constexpr std::array<int, 16> poll_regs = {
    UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3,  UC_ARM_REG_R4,  UC_ARM_REG_R5,
    UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9,  UC_ARM_REG_R10, UC_ARM_REG_R11,
    UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_CPSR};

struct EngineCloser {
    void operator()(uc_engine* uc) const { uc_close(uc); }
};

inline void check(uc_err err, const char* what) {
    if (err != UC_ERR_OK) throw SimError(std::string(what) + ": " + uc_strerror(err));
}

} // namespace cpu_detail

// Private to the CPU's files, which all include this one.
using namespace cpu_detail;

struct Cpu::Impl {
    // A peripheral window: whole pages over one or more bus regions. It keeps its own regions
    // so that an access searches only the devices on its pages (the LCD's ports share one).
    struct Window {
        Impl* impl;
        uint32_t base;
        std::vector<Bus::Region> regions;

        const Bus::Region* find(uint32_t address) const { return Bus::find_in(regions, address); }
    };
    struct CachedBlock {
        uint32_t size = 0; // 0: no entry
        BlockCost cost;
    };
    struct PollRead {
        uint32_t address, value;
        bool operator==(const PollRead&) const = default;
    };

    const ElfImage& elf;
    Board& board;
    // The memories and windows the engine points into: declared before it, so they outlive it.
    std::vector<uint8_t> flash = std::vector<uint8_t>(mm::flash_size, flash_erased_byte);
    std::vector<uint8_t> ram = std::vector<uint8_t>(mm::ram_size, ram_power_on_byte);
    std::vector<Window> windows;
    // Flash and RAM as the DMA channels reach them, given to the board for the CPU's life.
    struct DmaView final : SystemMemory {
        Impl& impl;
        explicit DmaView(Impl& i) : impl(i) { impl.board.context().set_memory(this); }
        ~DmaView() { impl.board.context().set_memory(nullptr); }
        DmaView(const DmaView&) = delete;
        DmaView& operator=(const DmaView&) = delete;
        bool write8(uint32_t address, uint8_t value) override;
        std::optional<uint8_t> read8(uint32_t address) const override;
    };
    DmaView dma_view{*this};
    Cycles dma_cycles_taken = 0; // of the board's count, those already in `cycles`
    std::unique_ptr<uc_engine, EngineCloser> uc;
    std::optional<uint32_t> stack_limit; // Stack_Mem
    bool user_mode = false;              // as of the last MSR; reset leaves Supervisor mode

    // Block costs by word offset: one table for flash (both views), one for RAM.
    std::vector<CachedBlock> flash_blocks = std::vector<CachedBlock>(mm::flash_size / 4);
    std::vector<CachedBlock> ram_blocks = std::vector<CachedBlock>(mm::ram_size / 4);

    // Time: the CPU's cycle count runs ahead of the scheduler within a slice.
    Cycles cycles = 0;
    Cycles limit_cycles = never; // the run's time limit, at today's clock
    Cycles slice_end = never;    // the earlier of the time limit and the next progress report
    uint64_t clock_hz = 0;       // master clock when the slice began

    // The block the engine entered last: running while its peripheral accesses happen (the PC
    // their faults name), just run when the next block settles it (corrections and checks).
    uint32_t last_block = 0;
    const CachedBlock* prev = nullptr; // its cost; set whenever `settled` is false
    uint32_t prev_untaken = 0; // cycles charged for the fall-through case of its last branch
    bool settled = true;

    // Inside the block running: its time line, so that each peripheral access happens at its
    // own cycle, and what the flags and registers have taken back of its charge.
    Cycles block_start = 0;         // cycles at its first instruction
    unsigned block_wait = 0;        // wait states of its fetches
    Cycles block_extra = 0;         // bus cycles and flash read wait states so far
    size_t decided = 0;             // its instructions before this one are costed for good
    size_t cursor = 0;              // the instruction of the last peripheral access
    unsigned cursor_accesses = 0;   // accesses of that instruction so far
    Cycles saved_before_cursor = 0; // cycles taken back from the instructions before it
    std::vector<uint8_t> saved;     // per instruction, cycles taken back
    uint32_t access_pc = 0;         // the instruction of the peripheral access in progress
    // The registers (bit n: rn, bit 16: the CPSR) as the engine holds them, each read from it
    // at most once while the engine stands still, and kept from one peripheral access to the
    // next of the block when no instruction from the last access's on may change it: most
    // accesses then ask the engine for nothing. Forgotten at every block hook, so that
    // nothing the engine or a debugger did between runs goes unseen.
    std::array<uint32_t, 17> held{};
    uint32_t held_now = 0;             // the values in `held` that are the engine's now
    uint32_t held_in_block = 0;        // those that stay the engine's to the end of the block
    std::vector<std::string> warnings; // of the run so far, for its end

    // Poll detection.
    std::vector<PollRead> reads;      // MMIO reads since the current block began
    std::vector<PollRead> poll_reads; // of the candidate poll's last iteration
    std::array<uint32_t, poll_regs.size()> poll_state{};
    uint32_t poll_address = 0;
    int poll_count = 0;
    bool poll_skip = true;

    uint64_t blocks = 0;
    uint64_t peripheral_writes = 0;

    // Why the engine stopped.
    bool stop = false;
    std::optional<Fault> fault;
    bool waits = false; // for ever: the poll at waits_pc reads poll_reads.back().address
    uint32_t waits_pc = 0;
    bool reached = false;
    std::optional<uint32_t> breakpoint;
    // Where the last run stopped at its breakpoint (or where a debug run starts): the first
    // block of the next run starts there and must run, not stop again.
    std::optional<uint32_t> resume_from_breakpoint;
    // The exact address of the last unmapped or protected access, from the memory hooks.
    std::optional<Fault> access_fault;

    std::function<void()> progress;
    double progress_every = 0.05;

    // Debugging (debug_support.cpp); all idle unless a debugger is attached.
    CpuDebugger* debugger = nullptr;
    bool debug_checks = false; // the block hook asks the debugger (breakpoints, steps)
    const std::function<bool()>* stop_requested = nullptr; // during debug_run
    uc_hook watch_hook = 0;                                // RAM accesses, while watching
    bool watched = false;                   // an access hit a watchpoint: stop at next block
    std::optional<uint32_t> debug_hit;      // the breakpoint the engine stopped for
    std::optional<uint32_t> inside_charged; // stopped inside the block charged last, here
    bool stepping = false, step_entered = false, step_crossed = false;
    uint64_t blocks_at_step = 0;

    Impl(Board& board, const ElfImage& image);
    void load(const ElfImage& image);
    void map_memory();
    void map_peripherals();
    void add_block_hook();
    void add_fault_hooks();

    RunResult run(double seconds, std::optional<uint32_t> stop_at);
    void catch_up();
    // Stop before the first block at or after this. Asked afresh at every block: any access
    // may have scheduled or cancelled events, and the answer is a few loads.
    Cycles deadline() const {
        return std::min(board.scheduler().next_due().value_or(never), slice_end);
    }
    std::optional<Fault> engine_error(uc_err err);

    // The engine's callbacks run for every block and peripheral access: their rare paths
    // (first sight of a block, faults, polls) are functions of their own, so that the common
    // path stays short.
    void on_block(uint32_t address, uint32_t size);
    // cost: nullptr for a block outside the memories.
    [[gnu::cold, gnu::noinline]] void refuse_block(uint32_t address, const BlockCost* cost);
    void settle(uint32_t address); // inline: part of on_block's common path
    [[gnu::cold, gnu::noinline]] void stack_overflow(uint32_t sp);
    [[gnu::cold, gnu::noinline]] void thumb_entered(uint32_t address);
    [[gnu::noinline]] void settle_reads(uint32_t address);
    bool detect_poll(uint32_t address);
    const CachedBlock& cached(uint32_t address, uint32_t size);
    // The run-time part of the cycle model (run_time_costs.cpp).
    // The block `prev` begins at `start`; inline, as most blocks have nothing to correct.
    void enter_block(Cycles start, unsigned wait) {
        block_start = start;
        block_wait = wait;
        block_extra = 0;
        cursor = 0;
        cursor_accesses = 0;
        saved_before_cursor = 0;
        decided = prev->cost.insns.size();
        if (prev->cost.adjustable) enter_adjustable_block();
    }
    // The block has run: the flags and registers are those after its last instruction.
    void end_block() {
        if (decided < prev->cost.insns.size()) decide_backward(prev->cost.insns.size(), 0);
    }
    // A register's value now (inside the block `prev`, at or after instruction `cursor`).
    uint32_t current(uint32_t r) {
        const uint32_t bit = 1u << r;
        if (!(held_now & bit)) {
            held[r] = reg_value(r);
            held_now |= bit;
            if (!(prev->cost.insns[cursor].changes_from & bit)) held_in_block |= bit;
        }
        return held[r];
    }
    [[gnu::noinline]] void enter_adjustable_block();
    void decide_forward(size_t from, uint16_t written);
    [[gnu::noinline]] void decide_backward(size_t to, uint16_t written);
    Cycles access_time(uint32_t address, bool write);
    Cycles instruction_start(size_t i) const;
    // The count as the code run so far has it: stopped inside a block (for the debugger), the
    // block's time line at the next instruction, not the whole block charged on its entry.
    Cycles count() const {
        if (!inside_charged || prev == nullptr) return cycles;
        const size_t i = (*inside_charged - last_block) / 4;
        return i < prev->cost.insns.size() ? instruction_start(i) : cycles;
    }
    std::optional<size_t> find_access(uint32_t address, bool write);
    void add_flash_read_hook();
    [[gnu::cold, gnu::noinline]] void check_flash_speed();
    [[gnu::noinline]] void compute_cost(CachedBlock& entry, uint32_t address, uint32_t size);
    uint64_t mmio_read(const Window& window, uint32_t offset, unsigned size);
    void mmio_write(const Window& window, uint32_t offset, unsigned size, uint32_t value);
    [[gnu::cold, gnu::noinline]] void fail_access(uint32_t address, unsigned size,
                                                  const char* access);
    void after_access();
    // The bus cycles the DMA channels took since the last look, added to the count.
    Cycles take_dma_cycles();
    [[gnu::cold, gnu::noinline]] void fail(Fault f);
    // A model's report: a device fault at the block running.
    [[gnu::cold, gnu::noinline]] void fail_device(const char* what);
    // The debugger's part of the block hook: true when the block is dealt with there.
    [[gnu::cold, gnu::noinline]] bool debug_block(uint32_t address, uint32_t size);
    std::optional<uint32_t> breakpoint_in(uint32_t begin, uint32_t end) const;
    [[gnu::cold, gnu::noinline]] void stop_before_block(uint32_t address);
    // The run loop's question between slices of a debug run: a stop for the debugger?
    std::optional<RunResult> debug_stop();
    RunResult step_one();
    void set_watching(bool on);
    void forget_code(uint32_t address, size_t size);
    void forget_translation(uint32_t address); // the code at the address, in both flash views
    void clear_step_counter();
    void halt_at_fault(const RunResult& r);

    uint32_t reg_value(uint32_t r) const { return reg(uc_reg(static_cast<Reg>(r))); }
    uint32_t reg(int id) const {
        uint32_t value = 0;
        uc_reg_read(uc.get(), id, &value);
        return value;
    }
    std::string describe(uint32_t address) const {
        std::string name = elf.describe(address);
        return name.empty() ? hex32(address) : hex32(address) + " (" + name + ")";
    }
    // The bytes behind [address, address + size) in flash (either view) or RAM; nullptr when
    // the range is not inside one of them.
    uint8_t* host_pointer(uint32_t address, size_t size);
    const uint8_t* host_pointer(uint32_t address, size_t size) const {
        return const_cast<Impl*>(this)->host_pointer(address, size);
    }
};

} // namespace sim
