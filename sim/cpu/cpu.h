// The virtual board's ARM7TDMI: the Unicorn engine on the board's memory map (flash and RAM
// here, the peripheral regions as MMIO windows onto the board's bus), the cycle model, faults
// and the run loop in master-clock time. It knows nothing of the parts on the board; the
// machine (sim/machine) puts CPU, board and parts together.
//
// Runs are deterministic: the same ELF, input and calls give the same cycle counts.
#pragma once

#include "sim/board/board.h"
#include "sim/cpu/cpu_debugger.h"
#include "sim/cpu/cpu_types.h"
#include "sim/cpu/elf_image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// How the chip comes out of its power-on reset: with the image's segments put into flash and
// RAM (or the flash as it stands), and from the boot ROM or from the flash.
struct CpuBoot {
    bool load_image = true;
    bool from_rom = false;
};

class Cpu {
  public:
    // The CPU at the reset vector with the image's segments in flash (the board's) and RAM;
    // board and image must outlive it. Throws SimError on a segment outside flash and RAM.
    Cpu(Board& board, const ElfImage& image, CpuBoot boot = {});
    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    // Run for `seconds` more of emulated time. Ends early on a fault, on a watchdog reset, or
    // when the firmware waits for ever (polls a register with no event pending).
    RunResult run_for(double seconds);
    // Run until execution arrives at the address's first instruction, at most max_seconds.
    // The address must begin a basic block: a function entry or branch target. Run again
    // from there to go on (the instruction is executed first, then the search goes on).
    RunResult run_to_address(uint32_t address, double max_seconds);

    // Called between slices of the run, about every `every_seconds` of emulated time (for a
    // live view); nullptr: none.
    void set_progress(std::function<void()> report, double every_seconds = 0.05);

    // Whether a poll with an event pending jumps time to that event (on by default). Off, the
    // poll runs instruction by instruction until the event is due: slower, same outcome.
    void set_poll_skip(bool on);

    // Master-clock cycles so far; stopped inside a block by the debugger, up to the next
    // instruction's start in the block's own time.
    uint64_t cycles() const;
    double seconds() const;
    // Whether the User stack is checked against the ELF's Stack_Mem (a stripped ELF has none).
    bool checks_stack() const;
    // Blocks executed and peripheral writes so far (for benchmarks and engine tests).
    uint64_t blocks() const;
    uint64_t peripheral_writes() const;

    uint32_t reg(Reg r) const;
    // The stack pointer of a mode (User and System share one).
    uint32_t banked_sp(Mode mode);
    Mode mode() const;

    // Flash (either view) and RAM only; throws SimError for any other address.
    std::vector<uint8_t> read(uint32_t address, size_t size) const;
    uint32_t read32(uint32_t address) const;

    // "0x00100234 (main+0x10)"
    std::string describe(uint32_t address) const;

    // What the run did that the chip would not survive unharmed but the board ran on with:
    // the master clock faster than the flash's wait states allow.
    const std::vector<std::string>& warnings() const;

    // Debugging (sim/cpu/debug_support.cpp). Emulated time passes only inside debug_run and
    // step, and a run stopped and resumed by them costs the same cycles as one without.
    // Attach before the first run: from then on the run loop asks the debugger for its
    // breakpoints and watchpoints (it must outlive the CPU's runs).
    void attach_debugger(CpuDebugger& debugger);
    // As run_for, in slices of about a millisecond, and also ending at a breakpoint
    // (End::reached; one at the PC the run starts from does not stop it), after an access that
    // hit a watchpoint (End::watched, just after the instruction that made it, or at the end of
    // its block when that block touched a peripheral), or when stop_requested(),
    // asked between slices, says so (End::interrupted).
    RunResult debug_run(double seconds, const std::function<bool()>& stop_requested);
    // Exactly one instruction with its peripheral accesses and the device models for its time:
    // End::stepped, End::watched or End::fault.
    RunResult step();
    // Throws SimError for a value cpsr_refusal() refuses: it never reaches the engine.
    void set_reg(Reg r, uint32_t value);
    // Into flash (either view) or RAM; false, and nothing written, for any other address.
    bool write(uint32_t address, std::span<const uint8_t> bytes);
    // The processor's reset: Supervisor mode, interrupts masked, at the reset vector, any
    // fault of the processor forgotten. The peripherals, the memories and the cycle count
    // keep their state.
    void reset_core();
    // The reset controller's reset (DeviceContext's reset bits): the peripherals', the
    // processor's, or both; after the processor's, address 0 shows the ROM or the flash as the
    // flash's boot bit says, and the monitor starts when it is the ROM.
    void reset(uint32_t what);
    // Whether address 0 shows the boot ROM (until the next reset the reset controller gives).
    bool boots_from_rom() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Why a debugger may not write `value` into the CPSR, or empty when it may: a mode field that
// names none of the core's modes (the chip's behaviour is then unpredictable, and the engine
// has no registers to bank for it).
std::string cpsr_refusal(uint32_t value);

} // namespace sim
