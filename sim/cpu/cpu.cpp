// The CPU's public face over its parts (sim/cpu/cpu_impl.h), and their putting together.
#include "sim/cpu/cpu_impl.h"

namespace sim {

namespace {
// The lowest address of the User stack, which the block hook checks SP against; a stripped
// ELF has none.
std::optional<uint32_t> stack_limit(const ElfImage& elf) {
    if (auto s = elf.symbol("Stack_Mem")) return s->address;
    return std::nullopt;
}
} // namespace

// The parts refer to one another in a circle: blocks is given sync and faults, while both of those
// are given what blocks.time() and blocks.stop() return. Members are constructed in the order the
// class declares them, whatever the order of this list, so check that order before adding a part
// or using an argument inside a constructor.
Cpu::Impl::Impl(Board& b, const ElfImage& image, CpuBoot boot)
    : elf(image), board(b), engine(image, b.mc().flash().bytes(), boot.load_image, boot.from_rom),
      dma(b.context(), engine), blocks(b, engine, sync, faults, stack_limit(image)),
      faults(engine, blocks.time(), blocks.stop(), blocks.latch()),
      flash_speed(b, image, blocks.time()),
      sync(b, blocks.time(), dma, blocks.stop(), faults, blocks.slice()),
      windows(b, engine, blocks.time(), blocks.stop(), blocks.poll(), blocks.counts(), sync, faults,
              flash_speed),
      loop(b, engine, blocks.time(), blocks.stop(), blocks.slice(), blocks.latch(), sync, blocks,
           flash_speed) {
    add_hooks();
    // The callback keeps `this`, which stays valid because the Impl lives on the heap and never
    // moves.
    dma.on_code_written(
        [this](uint32_t address, uint32_t size) { blocks.forget_code(address, size); });
}

Cpu::Cpu(Board& board, const ElfImage& image, CpuBoot boot)
    : impl_(std::make_unique<Impl>(board, image, boot)) {}

void Cpu::reset(uint32_t what) {
    impl_->loop.reset_board(what);
}

bool Cpu::boots_from_rom() const {
    return impl_->engine.rom_at_zero();
}
// Defaulted here, where Impl is a complete type, as unique_ptr needs to delete it.
Cpu::~Cpu() = default;

// No address is given, so only the time limit or an early end stops the loop.
RunResult Cpu::run_for(double seconds) {
    return impl_->loop.run(seconds, std::nullopt);
}

RunResult Cpu::run_to_address(uint32_t address, double max_seconds) {
    return impl_->loop.run(max_seconds, address);
}

void Cpu::set_progress(std::function<void()> report, double every_seconds) {
    impl_->loop.set_progress(std::move(report), every_seconds);
}

void Cpu::set_poll_skip(bool on) {
    impl_->blocks.poll().skip = on;
}
uint64_t Cpu::blocks() const {
    return impl_->blocks.counts().blocks;
}
uint64_t Cpu::peripheral_writes() const {
    return impl_->blocks.counts().peripheral_writes;
}

// Stopped inside a block for the debugger, the block's time line at the next instruction.
uint64_t Cpu::cycles() const {
    // Without a debugger this is the plain count, in which a block is charged whole on entry.
    return impl_->debug ? impl_->debug->session().count() : impl_->blocks.time().cycles;
}
double Cpu::seconds() const {
    return impl_->board.clock().seconds_at(cycles());
}

uint32_t Cpu::reg(Reg r) const {
    return impl_->engine.reg(engine_reg_id(r));
}

Mode Cpu::mode() const {
    return static_cast<Mode>(impl_->engine.reg(UC_ARM_REG_CPSR) & cpsr_mode_mask);
}

uint32_t Cpu::banked_sp(Mode m) {
    // The engine banks SP on a mode change: switch, read, switch back.
    Engine& engine = impl_->engine;
    const uint32_t cpsr = engine.reg(UC_ARM_REG_CPSR);
    // Only the mode field changes: from 0x60000010 (User), asking for Supervisor (0x13) writes
    // 0x60000013, flags kept.
    engine.set_reg(UC_ARM_REG_CPSR, (cpsr & ~cpsr_mode_mask) | static_cast<uint32_t>(m));
    const uint32_t sp = engine.reg(UC_ARM_REG_SP);
    // The whole saved CPSR goes back, or the firmware would go on in the mode asked about.
    engine.set_reg(UC_ARM_REG_CPSR, cpsr);
    return sp;
}

bool Cpu::checks_stack() const {
    return impl_->blocks.checks_stack();
}

std::vector<uint8_t> Cpu::read(uint32_t address, size_t size) const {
    const uint8_t* p = impl_->engine.host_pointer(address, size);
    if (p == nullptr)
        throw SimError("read of " + std::to_string(size) + " bytes at " + hex32(address) +
                       ": not in flash or RAM");
    // Two pointers select the vector's range constructor, so the caller gets a copy that later
    // writes don't alter.
    return {p, p + size};
}

uint32_t Cpu::read32(uint32_t address) const {
    const std::vector<uint8_t> b = read(address, 4);
    // Little-endian: bytes 78 56 34 12 give 0x12345678. The top byte is widened to unsigned first,
    // as 0x80 or more shifted by 24 doesn't fit an int.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

std::string Cpu::describe(uint32_t address) const {
    return impl_->elf.describe_address(address);
}

const std::vector<std::string>& Cpu::warnings() const {
    return impl_->flash_speed.warnings();
}

} // namespace sim
