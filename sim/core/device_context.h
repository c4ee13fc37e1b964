// All that a device model is given of the board around it: the scheduler and the time base,
// the event log, the halt line, and for a bus master the system memory and the bus cycles it
// takes from the processor. The pins and signals a model is wired to come separately,
// through its constructor; nothing else of the board reaches a model.
#pragma once

#include "sim/core/event.h"
#include "sim/core/master_clock.h"
#include "sim/core/scheduler.h"
#include "sim/core/system_memory.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace sim {

class DeviceContext {
  public:
    DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Scheduler& scheduler() { return scheduler_; }
    const Scheduler& scheduler() const { return scheduler_; }
    Cycles now() const { return scheduler_.now(); }
    MasterClock& clock() { return clock_; }
    const MasterClock& clock() const { return clock_; }

    // Event log: models report notable events; the sink gets each stamped with the emulated
    // time. No sink: dropped.
    void set_log(std::function<void(const Event&)> sink) { log_ = std::move(sink); }
    void log(const char* source, EventWhat what, uint64_t value = 0,
             std::string detail = {}) const {
        if (log_) log_(Event{source, what, value, std::move(detail), clock_.seconds()});
    }

    // Set by a model outside a register access when the board must stop; the first reason
    // stays.
    void halt(std::string reason) {
        if (!halt_reason_) halt_reason_ = std::move(reason);
    }
    const std::optional<std::string>& halt_reason() const { return halt_reason_; }

    // A reset the reset controller asks for, carried out by whoever runs the processor between
    // two of its blocks: the bits of what it resets, gathered until taken.
    static constexpr uint32_t reset_processor = 1, reset_peripherals = 2;
    void request_reset(uint32_t what) { reset_request_ |= what; }
    uint32_t reset_requested() const { return reset_request_; }
    uint32_t take_reset_request() { return std::exchange(reset_request_, 0u); }

    // The memory a DMA channel reads and writes (nullptr: none, as in the host build of the
    // firmware, which has no emulated RAM); set by the CPU that holds it.
    void set_memory(SystemMemory* memory) { memory_ = memory; }
    SystemMemory* memory() const { return memory_; }
    // Bus cycles the DMA channels took from the processor; the CPU adds them to its count.
    void take_bus(Cycles cycles) { bus_taken_ += cycles; }
    Cycles bus_taken() const { return bus_taken_; }

  private:
    Scheduler scheduler_;
    MasterClock clock_{scheduler_};
    std::function<void(const Event&)> log_;
    std::optional<std::string> halt_reason_;
    SystemMemory* memory_ = nullptr;
    uint32_t reset_request_ = 0;
    Cycles bus_taken_ = 0;
};

} // namespace sim
