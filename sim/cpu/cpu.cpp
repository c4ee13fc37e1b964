// The run loop of the virtual board. The Unicorn engine executes the firmware freely; a block
// hook charges each translated block's ARM7TDMI cycles (sim/cpu/arm_timing.h) to the master
// clock and stops the engine when the next device event is due, the run loop then lets the
// scheduler catch up and resumes at the PC. Peripheral pages are MMIO windows onto the board's
// bus. Device errors raised inside an engine callback are kept and end the run at the next
// block: the engine must not see C++ exceptions, and stopping it inside an MMIO callback makes
// it repeat the access for ever.
#include "sim/cpu/cpu.h"

#include "sim/cpu/arm_timing.h"
#include "sim/cpu/memory_map.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace sim {

namespace {

namespace mm = memory_map;

constexpr Cycles never = std::numeric_limits<Cycles>::max();
// An address no ARM code runs from: uc_emu_start's `until`, never reached.
constexpr uint64_t no_until = 0xFFFFFFFF;
// RAM holds no defined value at power-on; a fixed pattern rather than zeros shows reads of
// data that the start-up never initialised, and keeps runs identical.
constexpr uint8_t ram_power_on_byte = 0xA5;
// Erased flash.
constexpr uint8_t flash_erased_byte = 0xFF;
// Consecutive identical iterations of a poll before time skips to the next event.
constexpr int poll_iterations_before_skip = 3;
constexpr uint32_t cpsr_thumb = 1u << 5, cpsr_mode_mask = 0x1F;

constexpr int uc_reg(Reg r) {
    constexpr std::array<int, 17> ids = {
        UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R4,  UC_ARM_REG_R5,
        UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
        UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_CPSR};
    return ids[static_cast<size_t>(r)];
}

// The registers a poll must leave unchanged: r0-r12, SP, LR, CPSR.
constexpr std::array<int, 16> poll_regs = {
    UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3,  UC_ARM_REG_R4,  UC_ARM_REG_R5,
    UC_ARM_REG_R6,  UC_ARM_REG_R7, UC_ARM_REG_R8, UC_ARM_REG_R9,  UC_ARM_REG_R10, UC_ARM_REG_R11,
    UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_CPSR};

struct EngineCloser {
    void operator()(uc_engine* uc) const { uc_close(uc); }
};

void check(uc_err err, const char* what) {
    if (err != UC_ERR_OK) throw SimError(std::string(what) + ": " + uc_strerror(err));
}

} // namespace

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
    std::optional<std::string> fault;
    std::optional<std::string> waits;
    bool reached = false;
    std::optional<uint32_t> breakpoint;
    // Where the last run stopped at its breakpoint: the first block of the next run starts
    // there and must run, not stop again.
    std::optional<uint32_t> resume_from_breakpoint;
    // The exact address of the last unmapped or protected access, from the memory hooks.
    std::optional<std::string> access_fault;

    std::function<void()> progress;
    double progress_every = 0.05;

    Impl(Board& board, const ElfImage& image);
    void load(const ElfImage& image);
    void map_memory();
    void map_peripherals();
    void add_hooks();

    RunResult run(double seconds, std::optional<uint32_t> stop_at);
    // Stop before the first block at or after this. Asked afresh at every block: any access
    // may have scheduled or cancelled events, and the answer is a few loads.
    Cycles deadline() const {
        return std::min(board.scheduler().next_due().value_or(never), slice_end);
    }
    std::optional<std::string> engine_error(uc_err err);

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
    [[gnu::noinline]] void compute_cost(CachedBlock& entry, uint32_t address, uint32_t size);
    uint64_t mmio_read(const Window& window, uint32_t offset, unsigned size);
    void mmio_write(const Window& window, uint32_t offset, unsigned size, uint32_t value);
    [[gnu::cold, gnu::noinline]] void fail_access(uint32_t address, unsigned size,
                                                  const char* access);
    void after_access();
    [[gnu::cold, gnu::noinline]] void fail(const std::string& message);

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

Cpu::Impl::Impl(Board& b, const ElfImage& image) : elf(image), board(b) {
    uc_engine* raw = nullptr;
    check(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &raw), "CPU engine");
    uc.reset(raw);
    // Must come first: the engine builds its CPU on the first call that needs it.
    check(uc_ctl_set_cpu_model(raw, UC_CPU_ARM_TI925T), "CPU model");
    load(image);
    map_memory();
    map_peripherals();
    add_hooks();
    if (auto s = elf.symbol("Stack_Mem")) stack_limit = s->address;
    const uint32_t reset_vector = 0;
    check(uc_reg_write(raw, UC_ARM_REG_PC, &reset_vector), "reset");
}

void Cpu::Impl::load(const ElfImage& image) {
    for (const ElfImage::Segment& s : image.segments()) {
        uint8_t* memory = host_pointer(s.load_address, s.bytes.size());
        if (memory == nullptr)
            throw SimError("segment at " + hex32(s.load_address) + " (" +
                           std::to_string(s.bytes.size()) + " bytes) lies outside flash and RAM");
        std::copy(s.bytes.begin(), s.bytes.end(), memory);
    }
}

void Cpu::Impl::map_memory() {
    // One buffer behind both flash views; read and execute only: a store is a fault.
    constexpr uint32_t flash_perms = UC_PROT_READ | UC_PROT_EXEC;
    check(uc_mem_map_ptr(uc.get(), mm::flash_alias_base, mm::flash_size, flash_perms, flash.data()),
          "flash alias");
    check(uc_mem_map_ptr(uc.get(), mm::flash_base, mm::flash_size, flash_perms, flash.data()),
          "flash");
    check(uc_mem_map_ptr(uc.get(), mm::ram_base, mm::ram_size, UC_PROT_ALL, ram.data()), "RAM");
}

void Cpu::Impl::map_peripherals() {
    // Whole pages over the bus's regions, neighbouring pages merged into one window.
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    for (const Bus::Region& r : board.bus().regions()) {
        const uint64_t begin = r.base & ~uint64_t{mm::page_size - 1};
        const uint64_t end =
            (uint64_t{r.base} + r.size + mm::page_size - 1) & ~uint64_t{mm::page_size - 1};
        spans.emplace_back(begin, end);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& s : spans) {
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    windows.reserve(merged.size()); // the engine keeps pointers to the windows
    for (const auto& [begin, end] : merged) {
        Window& w = windows.emplace_back(Window{this, static_cast<uint32_t>(begin), {}});
        for (const Bus::Region& r : board.bus().regions())
            if (r.base >= begin && r.base < end) w.regions.push_back(r);
        check(uc_mmio_map(
                  uc.get(), begin, end - begin,
                  [](uc_engine*, uint64_t offset, unsigned size, void* user) -> uint64_t {
                      const auto* w = static_cast<const Window*>(user);
                      return w->impl->mmio_read(*w, static_cast<uint32_t>(offset), size);
                  },
                  &w,
                  [](uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* user) {
                      const auto* w = static_cast<const Window*>(user);
                      w->impl->mmio_write(*w, static_cast<uint32_t>(offset), size,
                                          static_cast<uint32_t>(value));
                  },
                  &w),
              "peripheral window");
    }
}

void Cpu::Impl::add_hooks() {
    // Every hook goes in before the first run: the engine does not add hooks to code it
    // has translated already.
    uc_hook h;
    check(uc_hook_add(
              uc.get(), &h, UC_HOOK_BLOCK,
              reinterpret_cast<void*>(+[](uc_engine*, uint64_t address, uint32_t size, void* user) {
                  static_cast<Impl*>(user)->on_block(static_cast<uint32_t>(address), size);
              }),
              this, 1, 0),
          "block hook");
    check(uc_hook_add(uc.get(), &h, UC_HOOK_MEM_UNMAPPED | UC_HOOK_MEM_PROT,
                      reinterpret_cast<void*>(+[](uc_engine*, uc_mem_type type, uint64_t address,
                                                  int size, int64_t, void* user) -> bool {
                          auto* impl = static_cast<Impl*>(user);
                          const auto a = static_cast<uint32_t>(address);
                          const std::string width = std::to_string(8 * size) + "-bit ";
                          switch (type) {
                          case UC_MEM_WRITE_PROT:
                              impl->access_fault = width + "write to flash at " + impl->describe(a);
                              break;
                          case UC_MEM_FETCH_UNMAPPED:
                          case UC_MEM_FETCH_PROT:
                              impl->access_fault =
                                  "prefetch abort: PC " + hex32(a) +
                                  " outside flash and RAM, reached from the block at " +
                                  impl->describe(impl->last_block);
                              break;
                          case UC_MEM_WRITE_UNMAPPED:
                              impl->access_fault =
                                  "data abort: " + width + "write of unmapped address " + hex32(a);
                              break;
                          default:
                              impl->access_fault =
                                  "data abort: " + width + "read of unmapped address " + hex32(a);
                              break;
                          }
                          return false;
                      }),
                      this, 1, 0),
          "memory fault hook");
    check(uc_hook_add(uc.get(), &h, UC_HOOK_INTR,
                      reinterpret_cast<void*>(+[](uc_engine* engine, uint32_t intno, void* user) {
                          auto* impl = static_cast<Impl*>(user);
                          uint32_t pc = impl->reg(UC_ARM_REG_PC);
                          std::string what;
                          switch (intno) {
                          case 1:
                              what = "undefined instruction";
                              break;
                          case 2: // the PC has moved past the SWI
                              what = "software interrupt (SWI)";
                              pc -= 4;
                              break;
                          case 3:
                              what = "prefetch abort";
                              break;
                          case 4:
                              what = "data abort";
                              break;
                          case 7:
                              what = "breakpoint instruction";
                              break;
                          default:
                              what = "exception " + std::to_string(intno);
                              break;
                          }
                          if (!impl->fault) impl->fault = what + " at PC " + impl->describe(pc);
                          uc_emu_stop(engine);
                      }),
                      this, 1, 0),
          "exception hook");
}

uint8_t* Cpu::Impl::host_pointer(uint32_t address, size_t size) {
    if (address - mm::flash_base < mm::flash_size &&
        size <= mm::flash_base + mm::flash_size - address)
        return flash.data() + (address - mm::flash_base);
    if (address < mm::flash_size && size <= mm::flash_size - address) return flash.data() + address;
    if (address - mm::ram_base < mm::ram_size && size <= mm::ram_base + mm::ram_size - address)
        return ram.data() + (address - mm::ram_base);
    return nullptr;
}

// ---- engine callbacks ------------------------------------------------------------------

const Cpu::Impl::CachedBlock& Cpu::Impl::cached(uint32_t address, uint32_t size) {
    CachedBlock& entry = mm::in_ram(address) ? ram_blocks[(address - mm::ram_base) / 4]
                                             : flash_blocks[(address % mm::flash_size) / 4];
    if (entry.size != size) compute_cost(entry, address, size);
    return entry;
}

// A block seen for the first time (or with another size): its costs from its instructions.
void Cpu::Impl::compute_cost(CachedBlock& entry, uint32_t address, uint32_t size) {
    std::vector<uint32_t> words(size / 4);
    const uint8_t* code = host_pointer(address, size);
    if (code != nullptr) std::memcpy(words.data(), code, words.size() * 4);
    entry.cost = block_cost(words);
    entry.size = size;
}

void Cpu::Impl::on_block(uint32_t address, uint32_t size) {
    if (!stop && !settled) {
        settled = true;
        settle(address);
    }
    if (!stop && breakpoint == address && resume_from_breakpoint != address) reached = stop = true;
    if (stop || cycles >= deadline()) {
        uc_emu_stop(uc.get());
        return;
    }
    const bool in_flash = mm::in_flash(address);
    if (!in_flash && !mm::in_ram(address)) return refuse_block(address, nullptr);
    resume_from_breakpoint.reset(); // the block runs now
    const CachedBlock& block = cached(address, size);
    if (block.cost.invalid_what != nullptr) return refuse_block(address, &block.cost);
    const unsigned wait = in_flash ? board.flash_wait_states() : 0;
    cycles += block.cost.cycles + wait * (block.cost.fetches + block.cost.literal_loads);
    prev_untaken = block.cost.untaken_cycles + wait * block.cost.untaken_fetches;
    ++blocks;
    prev = &block;
    last_block = address;
    settled = false;
    reads.clear();
}

// A block that cannot run: outside the memories (no cost), or with an instruction the
// ARM7TDMI does not have.
void Cpu::Impl::refuse_block(uint32_t address, const BlockCost* cost) {
    if (cost == nullptr) {
        fail("PC " + hex32(address) + " outside flash and RAM");
    } else {
        const uint32_t pc = address + cost->invalid_offset;
        uint32_t insn = 0;
        std::memcpy(&insn, host_pointer(pc, 4), 4);
        fail(std::string(cost->invalid_what) + " " + hex32(insn) + " at PC " + describe(pc));
    }
    uc_emu_stop(uc.get());
}

// The block before `address` has run: undo what a branch that fell through did not cost,
// check the stack and the instruction set, and look for a poll.
inline void Cpu::Impl::settle(uint32_t address) {
    if (prev_untaken != 0 && address == last_block + prev->size) cycles -= prev_untaken;
    // Only MSR changes the mode here: exceptions end the run rather than enter their modes.
    if (prev->cost.has_msr)
        user_mode = (reg(UC_ARM_REG_CPSR) & cpsr_mode_mask) == static_cast<uint32_t>(Mode::user);
    if (prev->cost.writes_sp && stack_limit && user_mode) {
        const uint32_t sp = reg(UC_ARM_REG_SP);
        if (sp < *stack_limit) return stack_overflow(sp);
    }
    if (prev->cost.ends_in_bx && (reg(UC_ARM_REG_CPSR) & cpsr_thumb)) return thumb_entered(address);
    if (reads.empty()) { // most blocks: no peripheral read, no poll
        poll_count = 0;
        return;
    }
    settle_reads(address);
}

void Cpu::Impl::stack_overflow(uint32_t sp) {
    fail("stack overflow: SP " + hex32(sp) + " below Stack_Mem " + hex32(*stack_limit) +
         " after the block at PC " + describe(last_block));
}

void Cpu::Impl::thumb_entered(uint32_t address) {
    fail("Thumb code (not supported by the virtual board) at PC " + describe(address) +
         ", entered by the BX in the block at " + describe(last_block));
}

// A block that read peripherals: a poll, once seen often enough, skips time to the next
// event, or ends the run when none will come.
void Cpu::Impl::settle_reads(uint32_t address) {
    if (!detect_poll(address)) return;
    if (auto next = board.scheduler().next_due()) {
        if (poll_skip) cycles = std::max(cycles, std::min(*next, limit_cycles));
        poll_count = 0;
    } else {
        waits = "the firmware waits for ever: it polls " +
                board.bus().describe(poll_reads.back().address) + " at PC " + describe(address) +
                " and no event is pending";
        stop = true;
    }
}

// True on the iteration that makes a block a poll: it jumps back to itself, stores nothing,
// reads peripherals, and its reads, their values and the registers are the same as in the
// iterations before.
bool Cpu::Impl::detect_poll(uint32_t address) {
    if (address != last_block || prev->cost.has_store || reads.empty()) {
        poll_count = 0;
        return false;
    }
    std::array<uint32_t, poll_regs.size()> state{};
    std::array<void*, poll_regs.size()> pointers;
    for (size_t i = 0; i < state.size(); ++i)
        pointers[i] = &state[i];
    // The engine takes the register list as non-const; it does not write it.
    uc_reg_read_batch(uc.get(), const_cast<int*>(poll_regs.data()), pointers.data(),
                      static_cast<int>(poll_regs.size()));
    if (poll_count > 0 && address == poll_address && reads == poll_reads && state == poll_state) {
        return ++poll_count >= poll_iterations_before_skip;
    }
    poll_address = address;
    poll_reads = reads;
    poll_state = state;
    poll_count = 1;
    return false;
}

uint64_t Cpu::Impl::mmio_read(const Window& window, uint32_t offset, unsigned size) {
    const uint32_t address = window.base + offset;
    if (fault) return 0;
    if (size != 4 || address % 4 != 0) {
        fail_access(address, size, "read");
        return 0;
    }
    try {
        board.scheduler().advance_to(cycles);
        const Bus::Region* r = window.find(address);
        // Between the window's devices the bus has nothing either: it reports the address.
        const uint32_t value = r ? r->device->read(address - r->base) : board.bus().read32(address);
        reads.push_back({address, value});
        after_access();
        return value;
    } catch (const std::exception& e) {
        fail(e.what());
        return 0;
    }
}

void Cpu::Impl::mmio_write(const Window& window, uint32_t offset, unsigned size, uint32_t value) {
    const uint32_t address = window.base + offset;
    if (fault) return;
    if (size != 4 || address % 4 != 0) return fail_access(address, size, "write");
    try {
        board.scheduler().advance_to(cycles);
        if (const Bus::Region* r = window.find(address))
            r->device->write(address - r->base, value);
        else
            board.bus().write32(address, value);
        ++peripheral_writes;
        after_access();
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

void Cpu::Impl::fail_access(uint32_t address, unsigned size, const char* access) {
    fail(std::to_string(8 * size) + "-bit " + access + " of " + board.bus().describe(address) +
         " (peripherals take 32-bit accesses only)");
}

// A device may have changed the clock or halted the board.
void Cpu::Impl::after_access() {
    if (board.halt_reason() || board.mck_hz() != clock_hz) stop = true;
}

void Cpu::Impl::fail(const std::string& message) {
    if (!fault)
        fault = message.find(" at PC ") == std::string::npos
                    ? message + " at PC " + describe(last_block)
                    : message;
    stop = true;
}

// ---- run loop --------------------------------------------------------------------------

std::optional<std::string> Cpu::Impl::engine_error(uc_err err) {
    const uint32_t pc = reg(UC_ARM_REG_PC);
    switch (err) {
    case UC_ERR_OK:
        return std::nullopt;
    case UC_ERR_INSN_INVALID: {
        uint32_t insn = 0;
        if (const uint8_t* p = host_pointer(pc, 4)) std::memcpy(&insn, p, 4);
        return "undefined instruction " + hex32(insn) + " at PC " + describe(pc);
    }
    case UC_ERR_READ_UNMAPPED:
    case UC_ERR_WRITE_UNMAPPED:
    case UC_ERR_WRITE_PROT:
        return access_fault.value_or(uc_strerror(err)) + " at PC " + describe(last_block);
    case UC_ERR_FETCH_UNMAPPED:
    case UC_ERR_FETCH_PROT:
        return access_fault.value_or(uc_strerror(err));
    default:
        return std::string("CPU engine: ") + uc_strerror(err) + " at PC " + describe(pc);
    }
}

RunResult Cpu::Impl::run(double seconds, std::optional<uint32_t> stop_at) {
    const double end = board.seconds() + seconds;
    breakpoint = stop_at;
    for (;;) {
        if (fault) return {RunResult::End::fault, *fault};
        if (const auto& halt = board.halt_reason())
            return {RunResult::End::fault, *halt + " at PC " + describe(reg(UC_ARM_REG_PC))};
        const double left = end - board.seconds();
        if (left <= 0) return {RunResult::End::time_limit, "time limit"};

        clock_hz = board.mck_hz();
        limit_cycles = board.clock().cycles_after_seconds(left);
        slice_end =
            progress ? std::min(limit_cycles,
                                board.clock().cycles_after_seconds(std::min(left, progress_every)))
                     : limit_cycles;
        stop = false;
        reached = false;

        uint32_t pc = reg(UC_ARM_REG_PC);
        if (reg(UC_ARM_REG_CPSR) & cpsr_thumb) pc |= 1;
        const uc_err err = uc_emu_start(uc.get(), pc, no_until, 0, 0);
        try {
            board.scheduler().advance_to(cycles);
        } catch (const std::exception& e) {
            fail(e.what());
        }
        if (!fault) fault = engine_error(err);
        if (fault) return {RunResult::End::fault, *fault};
        if (waits) {
            std::string why = *waits;
            waits.reset();
            return {RunResult::End::waits_for_ever, why};
        }
        if (reached) {
            resume_from_breakpoint = *breakpoint;
            return {RunResult::End::reached, "reached " + describe(*breakpoint)};
        }
        if (progress) progress();
    }
}

// ---- Cpu -----------------------------------------------------------------------------------

Cpu::Cpu(Board& board, const ElfImage& image) : impl_(std::make_unique<Impl>(board, image)) {}
Cpu::~Cpu() = default;

RunResult Cpu::run_for(double seconds) {
    return impl_->run(seconds, std::nullopt);
}

RunResult Cpu::run_to_address(uint32_t address, double max_seconds) {
    return impl_->run(max_seconds, address);
}

void Cpu::set_progress(std::function<void()> report, double every_seconds) {
    impl_->progress = std::move(report);
    impl_->progress_every = every_seconds;
}

void Cpu::set_poll_skip(bool on) {
    impl_->poll_skip = on;
}
uint64_t Cpu::blocks() const {
    return impl_->blocks;
}
uint64_t Cpu::peripheral_writes() const {
    return impl_->peripheral_writes;
}

uint64_t Cpu::cycles() const {
    return impl_->cycles;
}
double Cpu::seconds() const {
    return impl_->board.clock().seconds_at(impl_->cycles);
}

uint32_t Cpu::reg(Reg r) const {
    return impl_->reg(uc_reg(r));
}

Mode Cpu::mode() const {
    return static_cast<Mode>(impl_->reg(UC_ARM_REG_CPSR) & cpsr_mode_mask);
}

uint32_t Cpu::banked_sp(Mode m) {
    // The engine banks SP on a mode change: switch, read, switch back.
    uc_engine* uc = impl_->uc.get();
    const uint32_t cpsr = impl_->reg(UC_ARM_REG_CPSR);
    const uint32_t other = (cpsr & ~cpsr_mode_mask) | static_cast<uint32_t>(m);
    uc_reg_write(uc, UC_ARM_REG_CPSR, &other);
    const uint32_t sp = impl_->reg(UC_ARM_REG_SP);
    uc_reg_write(uc, UC_ARM_REG_CPSR, &cpsr);
    return sp;
}

std::vector<uint8_t> Cpu::read(uint32_t address, size_t size) const {
    const uint8_t* p = impl_->host_pointer(address, size);
    if (p == nullptr)
        throw SimError("read of " + std::to_string(size) + " bytes at " + hex32(address) +
                       ": not in flash or RAM");
    return {p, p + size};
}

uint32_t Cpu::read32(uint32_t address) const {
    const std::vector<uint8_t> b = read(address, 4);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

std::string Cpu::describe(uint32_t address) const {
    return impl_->describe(address);
}

} // namespace sim
