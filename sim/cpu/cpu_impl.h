// The CPU as its parts put together: the engine (engine.h), the block costs (block_costs.h), the
// count and the running block's time line (block_timeline.h), the poll detector
// (poll_detector.h), why the engine stopped (stop_state.h), the DMA channels' port
// (dma_port.h) and, once a debugger attaches, its session (debug_session.h). What is left here
// is the hooks that the engine calls and that hand each event to the parts (block_hook.cpp,
// mmio.cpp, faults.cpp), the run loop (run_loop.cpp) and the debugger's calls
// (debug_support.cpp).
#pragma once

#include "sim/cpu/block_costs.h"
#include "sim/cpu/block_timeline.h"
#include "sim/cpu/cpu.h"
#include "sim/cpu/debug_session.h"
#include "sim/cpu/dma_port.h"
#include "sim/cpu/engine.h"
#include "sim/cpu/memory_map.h"
#include "sim/cpu/poll_detector.h"
#include "sim/cpu/stop_state.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sim {

namespace cpu_detail {

namespace mm = memory_map;

inline constexpr Cycles never = std::numeric_limits<Cycles>::max();
// A debug run's slices, in emulated time: the longest a Ctrl-C in the debugger waits, as long
// as the board runs faster than real time.
inline constexpr double debug_slice_seconds = 0.01;
// The fastest master clock the flash allows with each number of wait states (AT91SAM7X data
// sheet, Embedded Flash characteristics: 30 MHz with none, 55 MHz, the chip's limit, with one).
constexpr uint64_t flash_max_hz(unsigned wait_states) {
    return wait_states == 0 ? 30'000'000 : 55'000'000;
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

    const ElfImage& elf;
    Board& board;
    std::vector<Window> windows; // before the engine, which points to them
    Engine engine;
    DmaPort dma{board.context(), engine};
    BlockCosts costs;
    BlockTimeline time{engine};
    PollDetector poll;
    StopState stop;
    std::unique_ptr<DebugSession> debug; // while a debugger is attached

    // Thumb code runs only as a routine the boot ROM calls (a programmer's upload): entered by
    // the ROM's BX, costed a cycle an instruction and the refill of the pipeline at its end
    // (the cycle model's rules are for ARM code). A BX of the firmware into Thumb is a fault.
    bool thumb = false;
    std::unordered_map<uint32_t, CachedBlock> thumb_costs;
    [[gnu::cold, gnu::noinline]] void thumb_block(uint32_t address, uint32_t size, bool in_flash);
    bool in_rom_code(uint32_t address) const {
        return address - mm::rom_base < mm::rom_size ||
               (engine.rom_at_zero() && address < mm::rom_size);
    }

    std::optional<uint32_t> stack_limit; // Stack_Mem
    bool user_mode = false;              // as of the last MSR; reset leaves Supervisor mode

    // The slice running.
    Cycles limit_cycles = never; // the run's time limit, at today's clock
    Cycles slice_end = never;    // the earlier of the time limit and the next progress report
    uint64_t clock_hz = 0;       // master clock when the slice began

    RunCounts counts;
    std::vector<std::string> warnings; // of the run so far, for its end

    std::function<void()> progress;
    double progress_every = 0.05;

    // A store into the flash window goes to the flash controller's page latch; the engine
    // has put it into the flash's bytes as well, which get their word back before the next
    // block and before the next read of the flash.
    struct LatchedStore {
        uint32_t address;
        unsigned size;
        std::array<uint8_t, 8> old;
    };
    std::optional<LatchedStore> latched;
    bool latch_store(uint32_t address, unsigned size, uint32_t value);
    [[gnu::noinline]] void put_back_latched();
    // The reset controller's reset, between two blocks (run_loop.cpp).
    void reset_board(uint32_t what);
    // Supervisor mode, interrupts masked, at the reset vector (Cpu::reset_core).
    void reset_processor();

    Impl(Board& board, const ElfImage& image, CpuBoot boot);
    void map_peripherals();
    void add_block_hook();
    void add_fault_hooks();
    void add_flash_read_hook();

    RunResult run(double seconds, std::optional<uint32_t> stop_at);
    void catch_up();
    [[gnu::noinline]] bool run_due_events();
    // Stop before the first block at or after this. Asked afresh at every block: any access
    // may have scheduled or cancelled events, and the answer is a few loads.
    Cycles deadline() const { return std::min(board.scheduler().due(), slice_end); }
    // Once the engine has stopped with `err`: the result of a fault or a wait for ever.
    std::optional<RunResult> stop_result(uc_err err);

    // The engine's callbacks run for every block and peripheral access: their rare paths
    // (first sight of a block, faults, polls) are functions of their own, so that the common
    // path stays short.
    void on_block(uint32_t address, uint32_t size);
    // The entry of the block entered last (nullptr after a block outside the table).
    CachedBlock* last_block = nullptr;
    [[gnu::noinline]] void look_up_block(uint32_t address, uint32_t size);
    void enter_block(uint32_t address, const CachedBlock& block, bool in_flash);
    // cost: nullptr for a block outside the memories.
    [[gnu::cold, gnu::noinline]] void refuse_block(uint32_t address, const BlockCost* cost);
    void settle(uint32_t address); // inline: part of on_block's common path
    [[gnu::cold, gnu::noinline]] void stack_overflow(uint32_t sp);
    [[gnu::cold, gnu::noinline]] void thumb_entered(uint32_t address);
    [[gnu::cold, gnu::noinline]] void unaligned_block(uint32_t address);
    [[gnu::noinline]] void settle_reads(uint32_t address);
    void skip_poll(Cycles next);
    [[gnu::cold, gnu::noinline]] void resume_skip(uint32_t address);
    void poll_registers(uint32_t which, PollDetector::Registers& into);
    bool holds_block() const { return debug && debug->holds_block(); }
    // The count as the code run so far has it: stopped inside a block (for the debugger), the
    // block's time line at the next instruction, not the whole block charged on its entry.
    Cycles count() const {
        if (!debug || !debug->inside_charged()) return time.cycles;
        return time.at_instruction(*debug->inside_charged());
    }
    [[gnu::cold, gnu::noinline]] void check_flash_speed();
    uint64_t mmio_read(const Window& window, uint32_t offset, unsigned size);
    void mmio_write(const Window& window, uint32_t offset, unsigned size, uint32_t value);
    [[gnu::cold, gnu::noinline]] void fail_access(uint32_t address, unsigned size,
                                                  const char* access);
    void after_access();
    [[gnu::cold, gnu::noinline]] void fail(Fault f);
    // A model's report: a device fault at the block running.
    [[gnu::cold, gnu::noinline]] void fail_device(const char* what);
    // The debugger's part of the block hook: true when the block is dealt with there.
    [[gnu::cold, gnu::noinline]] bool debug_block(uint32_t address, uint32_t size);
    [[gnu::cold, gnu::noinline]] void stop_before_block(uint32_t address);
    RunResult step_one();
    // A watchpoint's block put back to its start, stepped up to the access.
    RunResult step_to_watch();
    void forget_code(uint32_t address, size_t size);
    void start_where_stopped();

    uint32_t reg(int id) const { return engine.reg(id); }
    std::string describe(uint32_t address) const {
        std::string name = elf.describe(address);
        return name.empty() ? hex32(address) : hex32(address) + " (" + name + ")";
    }
};

} // namespace sim
