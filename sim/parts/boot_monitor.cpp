// The boot monitor: its start-up on the board's registers, the poll of the DBGU, the command
// lines and the XMODEM transfers.
#include "boot_monitor.h"

#include "board/AT91SAM7X256.h"

#include <cstdio>

namespace sim {

namespace {

constexpr uint8_t soh = 0x01, eot = 0x04, ack = 0x06, nak = 0x15, crc_request = 'C';
constexpr uint8_t autobaud = 0x80; // what a programmer sends first, for a ROM that measures it
constexpr size_t block_size = 128, packet_size = 3 + block_size + 2;
constexpr size_t longest_line = 64;
constexpr uint32_t main_oscillator = 0x00000601; // on, 6 x 8 slow clocks to start
constexpr uint32_t pll = 0x00191C05;             // 18.432 MHz / 5 x 26 = 95846400 Hz
constexpr uint32_t pll_half = 0x00000007;        // the PLL's clock over 2: 47923200 Hz
constexpr uint32_t flash_mode = (48u << MC_FMR_FMCN_SHIFT) | MC_FMR_FWS_1WS;
constexpr uint32_t cd_115200 = 26; // 47923200 / (16 x 26) = 115200 exactly

uint16_t crc16(const uint8_t* bytes, size_t n) {
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= uint16_t(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

std::optional<uint32_t> hex(const std::string& field) {
    if (field.empty() || field.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (const char c : field) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return std::nullopt;
        v = (v << 4) | uint32_t(d);
    }
    return v;
}

std::string hex_text(uint32_t value, unsigned digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", int(digits), value);
    return buffer;
}

} // namespace

BootMonitor::BootMonitor(DeviceContext& context, Bus& bus, Dbgu& dbgu, BootRom& rom,
                         FlashController& flash)
    : context_(context), bus_(bus), dbgu_(dbgu), rom_(rom), flash_(flash) {
    rom_.on_returned([this] {
        calling_ = false;
        if (terminal_) prompt();
    });
}

void BootMonitor::reset() {
    context_.scheduler().cancel(tick_);
    phase_ = Phase::off;
    terminal_ = true;
    calling_ = false;
    line_.clear();
    out_.clear();
    in_.reset();
    out_transfer_.reset();
}

// The ROM's start-up: the watchdog off, the flash's timing set for the clock to come, the
// main oscillator and the PLL started; the rest once they are stable.
void BootMonitor::start() {
    reset();
    bus_.write32(WDTC_WDMR, WDTC_WDMR_WDDIS);
    bus_.write32(MC_FMR, flash_mode);
    bus_.write32(CKGR_MOR, main_oscillator);
    phase_ = Phase::clocks;
    tick();
}

void BootMonitor::start_serving() {
    bus_.write32(PIOA_BASE + PIO_PDR, PA_DRXD | PA_DTXD);
    bus_.write32(DBGU_CR, DBGU_CR_RSTRX | DBGU_CR_RSTTX);
    bus_.write32(DBGU_MR, DBGU_MR_PAR_NONE);
    bus_.write32(DBGU_BRGR, cd_115200);
    bus_.write32(DBGU_CR, DBGU_CR_RXEN | DBGU_CR_TXEN);
    phase_ = Phase::serving;
    context_.log("ROM", EventWhat::monitor_started, baud);
}

// One look of the ROM's loop: the clocks while they start, then a character in and one out.
// Half a character apart, so a character that arrives is taken before the next lands on it.
void BootMonitor::tick() {
    Cycles every = 8; // slow-clock cycles while the oscillator and the PLL start
    if (phase_ == Phase::clocks) {
        // As a start-up does it: the oscillator, then the PLL on it, then the switch.
        const uint32_t sr = bus_.read32(PMC_SR);
        if ((sr & PMC_SR_MOSCS) && bus_.read32(CKGR_PLLR) != pll)
            bus_.write32(CKGR_PLLR, pll);
        else if ((sr & PMC_SR_LOCK) && bus_.read32(PMC_MCKR) != pll_half)
            bus_.write32(PMC_MCKR, pll_half);
        else if (bus_.read32(PMC_MCKR) == pll_half && (sr & PMC_SR_MCKRDY))
            start_serving();
    }
    if (phase_ == Phase::serving) {
        every = dbgu_.uart().char_cycles() / 2;
        // While a routine runs the processor is away from the ROM's loop.
        if (!calling_) {
            if (bus_.read32(DBGU_SR) & DBGU_SR_RXRDY)
                take(static_cast<uint8_t>(bus_.read32(DBGU_RHR)));
            if (!out_.empty() && (bus_.read32(DBGU_SR) & DBGU_SR_TXRDY)) {
                bus_.write32(DBGU_THR, out_.front());
                out_.pop_front();
            }
        }
    }
    tick_ = context_.scheduler().after(every, {"ROM", "monitor poll"}, [this] { tick(); });
}

void BootMonitor::take(uint8_t byte) {
    if (in_) return receive(byte);
    if (out_transfer_) return send(byte);
    if (byte == autobaud) return;
    if (byte != '#') {
        if (line_.size() < longest_line) line_ += char(byte);
        return;
    }
    const std::string line = std::move(line_);
    line_.clear();
    execute(line);
}

void BootMonitor::prompt() {
    answer("\n\r>");
}

void BootMonitor::refuse(const std::string& what) {
    context_.log("ROM", EventWhat::monitor_refused, 0, what);
}

void BootMonitor::execute(const std::string& line) {
    if (line.empty()) {
        if (terminal_) prompt();
        return;
    }
    const char command = line[0];
    std::vector<std::optional<uint32_t>> fields;
    for (size_t at = 1; at <= line.size();) {
        const size_t comma = std::min(line.find(',', at), line.size());
        if (comma > at) fields.push_back(hex(line.substr(at, comma - at)));
        at = comma + 1;
    }
    auto field = [&](size_t i) -> std::optional<uint32_t> {
        return i < fields.size() ? fields[i] : std::nullopt;
    };
    const auto a = field(0), b = field(1);
    const unsigned size = (command == 'w' || command == 'W')   ? 4
                          : (command == 'h' || command == 'H') ? 2
                                                               : 1;
    switch (command) {
    case 'N':
        terminal_ = false;
        return answer("\n\r");
    case 'T':
        terminal_ = true;
        return prompt();
    case 'V':
        answer(std::string(version) + "\n\r");
        if (terminal_) answer(">");
        return;
    case 'w':
    case 'h':
    case 'o':
        if (!a) break;
        if (const uint32_t v = read(*a, size); terminal_) {
            answer("\n\r" + hex_text(v, 2 * size));
            prompt();
        } else {
            for (unsigned i = 0; i < size; ++i)
                out_.push_back(uint8_t(v >> (8 * i)));
        }
        return;
    case 'W':
    case 'H':
    case 'O':
        if (!a || !b) break;
        write(*a, *b, size);
        if (terminal_) prompt();
        return;
    case 'S':
    case 'R':
        if (!a || !b) break;
        if (command == 'S') {
            in_ = Transfer{*a, *b, 0, 1, false, {}};
            out_.push_back(crc_request);
        } else {
            out_transfer_ = Transfer{*a, *b, 0, 1, false, {}};
        }
        return;
    case 'G':
        if (!a) break;
        calling_ = true;
        rom_.call(*a);
        return;
    default:
        break;
    }
    refuse("\"" + line + "#\" is no command it knows; ignored");
    if (terminal_) prompt();
}

// S: XMODEM packets into memory, each acknowledged, until the sender's EOT.
void BootMonitor::receive(uint8_t byte) {
    Transfer& t = *in_;
    if (t.packet.empty() && byte == eot) {
        out_.push_back(ack);
        const bool was_code = t.done > 0;
        if (was_code && context_.memory()) context_.memory()->code_written(t.address, t.done);
        in_.reset();
        if (terminal_) prompt();
        return;
    }
    if (t.packet.empty() && byte != soh) return; // noise between packets
    t.packet.push_back(byte);
    if (t.packet.size() < packet_size) return;
    const uint8_t* p = t.packet.data();
    const bool numbered = p[1] == t.block && uint8_t(p[1] + p[2]) == 0xFF;
    const bool repeated = uint8_t(p[1] + 1) == t.block; // our ACK was lost: take it again
    const bool intact = crc16(p + 3, block_size) == ((p[3 + block_size] << 8) | p[4 + block_size]);
    if (intact && numbered) {
        for (size_t i = 0; i < block_size && t.done < t.length; ++i, ++t.done)
            write(t.address + t.done, p[3 + i], 1);
        ++t.block;
    }
    out_.push_back(intact && (numbered || repeated) ? ack : nak);
    t.packet.clear();
}

// R: memory out in XMODEM packets once the receiver asks, each sent again until acknowledged.
void BootMonitor::send(uint8_t byte) {
    Transfer& t = *out_transfer_;
    if (!t.started) {
        if (byte != crc_request) return;
        t.started = true;
        return send_block();
    }
    if (byte == nak) return send_block();
    if (byte != ack) return;
    if (t.done >= t.length) { // the EOT is acknowledged
        out_transfer_.reset();
        if (terminal_) prompt();
        return;
    }
    t.done = std::min<uint32_t>(t.length, t.done + block_size);
    ++t.block;
    if (t.done >= t.length)
        out_.push_back(eot);
    else
        send_block();
}

void BootMonitor::send_block() {
    const Transfer& t = *out_transfer_;
    uint8_t block[block_size];
    for (size_t i = 0; i < block_size; ++i)
        block[i] = t.done + i < t.length ? uint8_t(read(t.address + t.done + uint32_t(i), 1))
                                         : 0x1A; // the padding XMODEM uses
    out_.push_back(soh);
    out_.push_back(t.block);
    out_.push_back(uint8_t(0xFF - t.block));
    out_.insert(out_.end(), block, block + block_size);
    const uint16_t crc = crc16(block, block_size);
    out_.push_back(uint8_t(crc >> 8));
    out_.push_back(uint8_t(crc));
}

uint32_t BootMonitor::read(uint32_t address, unsigned size) {
    if (const SystemMemory* memory = context_.memory()) {
        uint32_t v = 0;
        unsigned i = 0;
        for (; i < size; ++i) {
            const auto byte = memory->read8(address + i);
            if (!byte) break;
            v |= uint32_t(*byte) << (8 * i);
        }
        if (i == size) return v;
    }
    if (bus_.find(address)) {
        try {
            const uint32_t word = bus_.read32(address & ~3u);
            const uint32_t shifted = word >> (8 * (address & 3u));
            return size == 4 ? shifted : shifted & ((1u << (8 * size)) - 1);
        } catch (const SimError& e) {
            refuse(std::string("read: ") + e.what() + "; answers 0");
            return 0;
        }
    }
    refuse("read of " + hex32(address) + ": nothing answers there (the bus aborts); answers 0");
    return 0;
}

void BootMonitor::write(uint32_t address, uint32_t value, unsigned size) {
    if (address - FLASH_BASE < FlashController::size) {
        flash_.latch_write(address - FLASH_BASE, value, 8 * size);
        return;
    }
    if (SystemMemory* memory = context_.memory()) {
        unsigned i = 0;
        while (i < size && memory->write8(address + i, uint8_t(value >> (8 * i))))
            ++i;
        if (i == size) return;
    }
    if (bus_.find(address) && size == 4) {
        try {
            bus_.write32(address, value);
        } catch (const SimError& e) {
            refuse(std::string("write: ") + e.what() + "; ignored");
        }
        return;
    }
    refuse(std::to_string(8 * size) + "-bit write of " + hex32(address) +
           ": nothing takes it there (the bus aborts); ignored");
}

} // namespace sim
