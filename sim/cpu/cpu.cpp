// The CPU's public face over its parts (sim/cpu/cpu_impl.h), and their putting together.
#include "sim/cpu/cpu_impl.h"

namespace sim {

Cpu::Impl::Impl(Board& b, const ElfImage& image, CpuBoot boot)
    : elf(image), board(b), engine(image, b.mc().flash().bytes(), boot.load_image, boot.from_rom) {
    map_peripherals();
    // Every hook goes in before the first run: the engine does not add hooks to code it
    // has translated already.
    add_block_hook();
    add_fault_hooks();
    add_flash_read_hook();
    dma.on_code_written([this](uint32_t address, uint32_t size) { forget_code(address, size); });
    if (auto s = elf.symbol("Stack_Mem")) stack_limit = s->address;
}

Cpu::Cpu(Board& board, const ElfImage& image, CpuBoot boot)
    : impl_(std::make_unique<Impl>(board, image, boot)) {}

void Cpu::reset(uint32_t what) {
    impl_->reset_board(what);
}

bool Cpu::boots_from_rom() const {
    return impl_->engine.rom_at_zero();
}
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
    impl_->poll.skip = on;
}
uint64_t Cpu::blocks() const {
    return impl_->counts.blocks;
}
uint64_t Cpu::peripheral_writes() const {
    return impl_->counts.peripheral_writes;
}

uint64_t Cpu::cycles() const {
    return impl_->count();
}
double Cpu::seconds() const {
    return impl_->board.clock().seconds_at(impl_->count());
}

uint32_t Cpu::reg(Reg r) const {
    return impl_->reg(engine_reg_id(r));
}

Mode Cpu::mode() const {
    return static_cast<Mode>(impl_->reg(UC_ARM_REG_CPSR) & cpsr_mode_mask);
}

uint32_t Cpu::banked_sp(Mode m) {
    // The engine banks SP on a mode change: switch, read, switch back.
    Engine& engine = impl_->engine;
    const uint32_t cpsr = engine.reg(UC_ARM_REG_CPSR);
    engine.set_reg(UC_ARM_REG_CPSR, (cpsr & ~cpsr_mode_mask) | static_cast<uint32_t>(m));
    const uint32_t sp = engine.reg(UC_ARM_REG_SP);
    engine.set_reg(UC_ARM_REG_CPSR, cpsr);
    return sp;
}

bool Cpu::checks_stack() const {
    return impl_->stack_limit.has_value();
}

std::vector<uint8_t> Cpu::read(uint32_t address, size_t size) const {
    const uint8_t* p = impl_->engine.host_pointer(address, size);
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

const std::vector<std::string>& Cpu::warnings() const {
    return impl_->warnings;
}

} // namespace sim
