// The CPU as its parts put together: the engine (engine.h), the DMA channels' port
// (dma_port.h), the block hook's work (block_hook.h, which holds the count and the running
// block's time line, why the engine stopped, the slice running and the flash window's latch),
// the fault reports (fault_reports.h), the flash speed check (flash_speed.h), the board's
// catching up (board_sync.h), the peripheral windows (mmio_windows.h), the run loop
// (run_loop.h) and, once a debugger attaches, its runs and steps (debug_runs.h). What is left
// here is the engine's hook trampolines (hooks.cpp), which hand each event to the part that
// serves it.
#pragma once

#include "sim/cpu/block_hook.h"
#include "sim/cpu/board_sync.h"
#include "sim/cpu/cpu.h"
#include "sim/cpu/debug_runs.h"
#include "sim/cpu/dma_port.h"
#include "sim/cpu/engine.h"
#include "sim/cpu/fault_reports.h"
#include "sim/cpu/flash_speed.h"
#include "sim/cpu/mmio_windows.h"
#include "sim/cpu/run_loop.h"

#include <memory>

namespace sim {

struct Cpu::Impl {
    const ElfImage& elf;
    Board& board;
    Engine engine;
    DmaPort dma;
    // The block hook holds the time line, the stop state, the slice and the flash latch, which
    // the parts after it are made on; it is given the two parts it asks only from inside a run.
    BlockHook blocks;
    FaultReports faults;
    FlashSpeedCheck flash_speed;
    BoardSync sync;
    MmioWindows windows; // maps itself into the engine
    RunLoop loop;
    std::unique_ptr<DebugRuns> debug; // while a debugger is attached

    Impl(Board& board, const ElfImage& image, CpuBoot boot);
    // Every hook goes in before the first run: the engine does not add hooks to code it has
    // translated already.
    void add_hooks();
};

} // namespace sim
