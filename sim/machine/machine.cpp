// The machine: image, board with its parts and CPU put together, and what front ends read back.
#include "machine.h"

#include "board/AT91SAM7X256.h"

#include <algorithm>
#include <limits>

namespace sim {

// A watcher on one port's pins, off the port again when it goes.
class Machine::PinWatch final : public PinListener {
  public:
    PinWatch(Board& board, Pio& pio, uint32_t mask, std::function<void(uint32_t, uint64_t)> watcher)
        : board_(board), pio_(pio), watcher_(std::move(watcher)) {
        pio_.add_listener(*this, mask);
    }
    ~PinWatch() { pio_.remove_listener(*this); }
    PinWatch(const PinWatch&) = delete;
    PinWatch& operator=(const PinWatch&) = delete;
    void pins_changed(uint32_t, uint32_t levels) override {
        watcher_(levels, board_.scheduler().now());
    }

  private:
    Board& board_;
    Pio& pio_;
    std::function<void(uint32_t, uint64_t)> watcher_;
};

const char* SerialPort::name() const {
    return usart_->name();
}

std::string_view SerialPort::transmitted() const {
    return usart_->transmitted();
}

uint64_t SerialPort::transmitted_count() const {
    return usart_->transmitted_count();
}

std::string_view SerialPort::transmitted_since(uint64_t from) const {
    return usart_->transmitted_since(from);
}

uint64_t SerialPort::framing_errors() const {
    return usart_->framing_errors();
}

std::unique_ptr<LiveUart> SerialPort::live_line(LineFaults faults) const {
    return std::make_unique<LiveUart>(board_->context(), *usart_, board_->pioa(), rxd_, 0, faults);
}

Machine::Machine(const std::string& elf_path, PowerOn power_on)
    : Machine(ElfImage::load(elf_path), std::move(power_on)) {}

namespace {

// The flash as the machine powers on, and the CPU's reset as that makes it.
CpuBoot power_on_flash(Board& board, const PowerOn& power_on) {
    FlashController& flash = board.mc().flash();
    if (!power_on.flash) {
        // The ELF goes into the flash as a programmer leaves it: set to boot from there.
        flash.set_nvm({0, FlashController::gpnvm_boot_from_flash, false});
        return {true, power_on.from_rom.value_or(false)};
    }
    const StoredFlash& stored = *power_on.flash;
    if (stored.bytes.size() != FlashController::size)
        throw SimError("a flash file holds " + std::to_string(FlashController::size) + " bytes");
    flash.load(
        std::span<const uint8_t, FlashController::size>(stored.bytes.data(), FlashController::size),
        {uint16_t(stored.locks), uint8_t(stored.gpnvm), stored.security});
    return {false, power_on.from_rom.value_or(board.boots_from_rom())};
}

} // namespace

Machine::Machine(const ElfImage& image, PowerOn power_on)
    : elf_(image), cpu_(board_, elf_, power_on_flash(board_, power_on)) {
    // With a CPU the bus has cycle times: the LCD checks its write cycles against them.
    board_.lcd().check_bus_timing(true);
    if (cpu_.boots_from_rom()) board_.boot_monitor().start();
}

StoredFlash Machine::stored_flash() const {
    const FlashController& flash = board_.mc().flash();
    return {std::vector<uint8_t>(flash.bytes().begin(), flash.bytes().end()), flash.nvm().gpnvm,
            flash.nvm().locks, flash.nvm().security};
}

Machine::~Machine() = default;

void Machine::connect_nmea(std::vector<uint8_t> bytes, Pace pace, bool repeat, LineFaults faults,
                           double longest_gap_s) {
    feed_.reset();
    feed_ = std::make_unique<NmeaFeed>(board_.context(), board_.usart0(), board_.pioa(), PA_RXD0,
                                       std::move(bytes), pace, repeat, faults, longest_gap_s);
}

std::string Machine::next_event() const {
    const auto next = board_.scheduler().next();
    return next ? to_text(next->name) + " at cycle " + std::to_string(next->when) : "";
}

void Machine::keep_time_for(double seconds) {
    // One cycle past the end: the run's own limit comes first, so the mark is still pending
    // when a poll meets the limit (a mark at the limit's own cycle can fire a rounding early).
    const Cycles limit = board_.clock().cycles_after_seconds(seconds);
    board_.scheduler().at(limit == std::numeric_limits<Cycles>::max() ? limit : limit + 1,
                          {"live run", "wall-clock slice end"}, [] {});
}

RunResult Machine::run_keeping_time(double seconds, const std::function<RunResult(double)>& run) {
    const double end = board_.seconds() + seconds;
    for (;;) {
        const double left = end - board_.seconds();
        if (!(left > 0)) return explained({RunResult::End::time_limit});
        // A mark put in cycles before the clock changed comes early in time; a poll after it
        // ends the inner run, and the next mark is put at the new rate.
        keep_time_for(left);
        RunResult r = run(left);
        if (r.end != RunResult::End::waits_for_ever) return explained(std::move(r));
    }
}

// Each USART receives on its own pin of PIOA (PA0 for USART0, PA5 for USART1).
SerialPort Machine::serial(std::string_view name) {
    if (name == "USART0") return {board_, board_.usart0(), PA_RXD0};
    if (name == "USART1") return {board_, board_.usart1(), PA_RXD1};
    if (name == "DBGU") return {board_, board_.dbgu().uart(), PA_DRXD};
    throw SimError("the board has no serial port " + std::string(name));
}

Machine::Token Machine::subscribe_log(std::function<void(const Event&)> subscriber) {
    // Without subscribers the board drops its events unmade; with some, it hands each here.
    if (log_subscribers_.empty()) board_.set_log([this](const Event& e) { publish(e); });
    log_subscribers_.emplace_back(next_token_, std::move(subscriber));
    return next_token_++;
}

void Machine::unsubscribe_log(Token token) {
    std::erase_if(log_subscribers_, [token](const auto& s) { return s.first == token; });
    if (log_subscribers_.empty()) board_.set_log(nullptr);
}

void Machine::publish(const Event& e) const {
    for (const auto& [token, subscriber] : log_subscribers_)
        subscriber(e);
}

uint32_t Machine::pin_levels(PinPort port) {
    return pio(port).levels();
}

Machine::Token Machine::watch_pins(PinPort port, uint32_t mask,
                                   std::function<void(uint32_t levels, uint64_t cycle)> watcher) {
    pin_watches_.emplace(next_token_,
                         std::make_unique<PinWatch>(board_, pio(port), mask, std::move(watcher)));
    return next_token_++;
}

void Machine::unwatch_pins(Token token) {
    pin_watches_.erase(token);
}

std::unique_ptr<PinTrace> Machine::trace_pins(std::ostream& out, trace::TimeWindow window,
                                              trace::BusStyle buses, TracedPins pins) {
    return std::make_unique<PinTrace>(board_, out, window, buses, pins);
}

RunResult Machine::run_to(std::string_view name, double max_seconds) {
    return run_to_address(symbol(name), max_seconds);
}

std::string Machine::describe(const Fault& fault) const {
    return to_text(fault, {[this](uint32_t a) { return cpu_.describe(a); },
                           [this](uint32_t a) { return board_.bus().describe(a); }});
}

RunResult Machine::explained(RunResult r) const {
    switch (r.end) {
    case RunResult::End::time_limit:
        r.reason = "time limit";
        break;
    case RunResult::End::reached:
        r.reason = "reached " + describe(r.pc);
        break;
    case RunResult::End::waits_for_ever:
        r.reason = "the firmware waits for ever: it polls " + board_.bus().describe(r.polled) +
                   " at PC " + describe(r.pc) + " and no event is pending";
        break;
    case RunResult::End::fault:
        r.reason = describe(*r.fault);
        break;
    case RunResult::End::watched:
        r.reason = "a watchpoint hit, stopped at " + describe(r.pc);
        break;
    case RunResult::End::interrupted:
        r.reason = "stopped by the debugger";
        break;
    case RunResult::End::stepped:
        r.reason = "stepped to " + describe(r.pc);
        break;
    }
    return r;
}

uint32_t Machine::symbol(std::string_view name) const {
    auto s = elf_.symbol(name);
    if (!s) throw SimError("the firmware has no symbol " + std::string(name));
    return s->address;
}

// The ELF's own bytes at an address: the image the symbols describe, whatever the flash now
// holds (a flash file's image, or nothing yet); from memory where no segment has them.
std::vector<uint8_t> Machine::image_bytes(uint32_t address, size_t size) const {
    for (const ElfImage::Segment& s : elf_.segments())
        if (address >= s.load_address && address - s.load_address <= s.bytes.size() &&
            size <= s.bytes.size() - (address - s.load_address)) {
            const auto from = s.bytes.begin() + (address - s.load_address);
            return {from, from + static_cast<std::ptrdiff_t>(size)};
        }
    return read(address, size);
}

std::optional<std::string> Machine::build_options() const {
    const auto record = elf_.symbol("gps_build_options");
    if (!record || record->size == 0) return std::nullopt;
    const std::vector<uint8_t> bytes = image_bytes(record->address, record->size);
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
}

const Font& Machine::font() const {
    if (!font_) {
        const uint32_t table = symbol("font8x16");
        font_ = Font::from_bytes(image_bytes(table, Font::glyph_count * Font::height));
    }
    return *font_;
}

std::vector<std::string> Machine::screen_text() const {
    return sim::screen_text(board_.lcd().glass(), font());
}

std::vector<std::vector<Cell>> Machine::screen_cells() const {
    return sim::screen_cells(board_.lcd().glass(), font());
}

std::unique_ptr<PageRecord> Machine::record_pages(std::function<void(const PageDrawn&)> sink) {
    return std::make_unique<PageRecord>(
        board_, [this] { return screen_text(); }, std::move(sink));
}

uint16_t Machine::pixel(int x, int y) const {
    return board_.lcd().shown(x, y);
}

void Machine::frame(std::span<uint16_t> out) const {
    if (out.size() != static_cast<size_t>(screen::pixels))
        throw SimError("a frame of the screen is " + std::to_string(screen::pixels) + " pixels");
    const FramePixels glass = board_.lcd().glass();
    std::copy(glass.begin(), glass.end(), out.begin());
}

std::vector<uint16_t> Machine::frame() const {
    std::vector<uint16_t> pixels(screen::pixels);
    frame(pixels);
    return pixels;
}

} // namespace sim
