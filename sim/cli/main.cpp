// gps-display-sim: runs a firmware ELF on the virtual board, optionally fed with NMEA, and shows
// what the LCD ends up showing (text, PNG), with an event log and a live view of the run.
#include "sim/cli/debugger.h"
#include "sim/cli/event_log.h"
#include "sim/cli/live_options.h"
#include "sim/cli/live_run.h"
#include "sim/cli/live_view.h"
#include "sim/cli/output_file.h"
#include "sim/cli/page_lines.h"
#include "sim/cli/run_checks.h"
#include "sim/cli/serial_options.h"
#include "sim/cli/summary_line.h"
#include "sim/cli/text_check.h"
#include "sim/expect/expected_text.h"
#include "sim/machine/machine.h"
#include "sim/machine/talker_tally.h"
#include "sim/screen/png_writer.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* program = "gps-display-sim";
constexpr size_t flash_size = 256 * 1024;

struct Options {
    std::string elf;
    std::optional<std::string> nmea;
    sim::Pace pace = sim::Pace::receiver;
    bool repeat = false;
    double max_gap = sim::NmeaFeed::default_longest_gap_s;
    double seconds = 0; // read only when given
    std::optional<std::string> png;
    bool text = false;
    std::optional<std::string> log;
    std::optional<std::string> pages;
    bool quiet = false;
    std::optional<std::string> flash_file;
    std::optional<std::string> boot;
    sim::cli::SerialOptions serial;
    sim::GdbOptions gdb;
    sim::LiveOptions live;
};

// A file of NMEA, or standard input redirected from one (the other live sources, a pipe among
// them, are read as the run goes).
std::vector<uint8_t> read_input(const std::string& path) {
    if (path == "-") {
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(std::cin), {}};
        if (std::cin.bad()) throw sim::SimError("standard input: cannot read the NMEA input");
        return bytes;
    }
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        throw sim::SimError(path + ": is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw sim::SimError(path + ": cannot open the NMEA file");
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) throw sim::SimError(path + ": cannot read the NMEA file");
    return bytes;
}

void print_screen_text(const sim::Machine& machine) {
    sim::OutputFile out = sim::OutputFile::standard_output("the screen text");
    for (const std::string& line : machine.screen_text())
        out.write(line + "\n");
    out.close();
}

int fail(const std::string& reason) {
    std::cerr << program << ": " << reason << "\n";
    return 1;
}

// What the board powers on with: the flash file's flash (none there yet: a blank one) and the
// boot choice; without --flash-file the ELF, programmed to boot.
sim::PowerOn power_on(const Options& o) {
    sim::PowerOn p;
    if (o.boot) p.from_rom = *o.boot == "rom";
    if (o.flash_file) {
        p.flash = sim::read_flash_file(*o.flash_file, flash_size);
        if (!p.flash) p.flash = sim::StoredFlash{std::vector<uint8_t>(flash_size, 0xFF)};
    }
    return p;
}

// A run with a flash file or --boot says what it boots: with a flash file the ELF is only where
// the symbols are.
std::string boot_note(const Options& o, const sim::Machine& machine, bool file_existed) {
    const std::string file = o.flash_file.value_or(o.elf);
    if (!machine.boots_from_rom())
        return o.flash_file ? "boots " + file + " from flash (" + o.elf + " gives the symbols only)"
                            : "boots " + file + " from flash";
    const std::string why =
        o.boot          ? "--boot rom"
        : !file_existed ? file + " does not exist yet: a blank flash"
                        : file + (machine.stored_flash().gpnvm & sim::StoredFlash::boot_from_flash
                                      ? " holds a blank flash"
                                      : ": its boot bit (GPNVM2) is clear");
    return "boots the boot ROM's monitor on the DBGU (" + why + ")";
}

// The files the run writes, "-" (standard output) aside.
std::vector<sim::NamedOutput> named_outputs(const Options& o) {
    std::vector<sim::NamedOutput> outputs;
    const auto add = [&](const char* option, const std::optional<std::string>& path) {
        if (path && *path != "-") outputs.push_back({option, *path});
    };
    add("--png", o.png);
    add("--log", o.log);
    add("--pages", o.pages);
    add("--vcd", o.serial.vcd);
    add("--flash-file", o.flash_file);
    return outputs;
}

int run(const Options& o) {
    sim::refuse_shared_outputs(named_outputs(o));
    const bool file_existed = o.flash_file && std::filesystem::exists(*o.flash_file);
    sim::Machine machine(o.elf, power_on(o));
    if ((o.flash_file || o.boot) && !o.quiet)
        std::cerr << program << ": " << boot_note(o, machine, file_existed) << "\n";
    if (const std::string warning = sim::check_symbols(machine, o.elf, o.text); !warning.empty())
        std::cerr << program << ": " << warning << "\n";

    // Every input is read and checked before the run starts.
    std::optional<std::vector<std::string>> expected;
    if (o.live.expect_text) expected = sim::read_expected_text(*o.live.expect_text);
    sim::LiveRun live_run(machine, o.live, o.nmea, o.pace, o.quiet, o.gdb, o.serial.faults);
    std::optional<sim::EventLog> log;
    if (o.log) {
        log.emplace(*o.log, machine);
        live_run.at_each_boundary([&log] { log->take_transmitted(); });
    }
    sim::TalkerTally tally;
    machine.subscribe_log([&tally](const sim::Event& e) { tally.count(e); });
    std::optional<sim::PageLines> pages;
    if (o.log || o.pages) pages.emplace(machine, log ? &*log : nullptr, o.pages);
    if (o.nmea && !live_run.feeds_usart0())
        machine.connect_nmea(read_input(*o.nmea), o.pace, o.repeat, o.serial.faults, o.max_gap);
    std::optional<sim::cli::TraceFile> trace = sim::cli::open_trace(machine, o.serial);

    std::optional<sim::LiveView> live;
    if (!o.quiet && !o.live.terminal && ::isatty(STDERR_FILENO)) {
        live.emplace(std::cerr);
        machine.set_progress([&] { live->update(machine.seconds()); });
        live_run.set_progress([&](bool halted) { live->update(machine.seconds(), halted); });
    }
    const sim::RunResult result = live_run.run(o.seconds);
    live.reset();
    if (trace) trace->finish();

    if (pages) pages->finish();
    // A page left white for want of the talker it was sent under says why.
    const std::string unseen = tally.explanation(machine.build_options());
    if (log) {
        if (!unseen.empty()) log->note(unseen);
        log->finish(result);
    }
    if (o.text) print_screen_text(machine);
    if (o.png) sim::write_png(*o.png, machine.frame());
    if (pages) pages->close();
    // Written at a clean end only: a run killed on the way leaves the file as it was.
    if (o.flash_file) sim::write_flash_file(*o.flash_file, machine.stored_flash());
    for (const std::string& w : machine.warnings())
        std::cerr << program << ": warning: " << w << "\n";
    if (result.faulted()) return fail(result.reason);
    if (!o.quiet)
        std::cerr << program << ": " << sim::summary_line(machine, result)
                  << (unseen.empty() ? "" : "; " + unseen) << "\n";
    return expected ? sim::check_screen_text(*o.live.expect_text, *expected, machine.screen_text())
                    : 0;
}

} // namespace

int main(int argc, char** argv) {
    sim::hold_closed_standard_streams();
    Options o;
    CLI::App app{"Runs the GPS display firmware on the virtual AT91SAM7X256 board.", program};
    app.add_option("FIRMWARE.elf", o.elf, "firmware ELF to run")->required();
    app.add_option("--nmea", o.nmea,
                   "bytes for USART0's RX line: a file; live: - (standard input), "
                   "tcp:HOST:PORT or a serial device");
    std::string pace = "receiver";
    app.add_option("--pace", pace,
                   "receiver: epochs as far apart as their UTC times; line: back to back at the "
                   "line rate; poll: one character per poll of the empty receiver (exact)")
        ->check(CLI::IsMember({"receiver", "line", "poll"}))
        ->capture_default_str();
    app.add_option("--max-gap", o.max_gap,
                   "receiver pace: the longest wait between two epochs in seconds, taken for a "
                   "jump in UTC beyond it and for a time going back")
        ->check(sim::number_in(0, sim::LiveRun::ceiling_s, "of seconds"))
        ->capture_default_str();
    app.add_flag("--repeat", o.repeat, "start the NMEA input over at its end");
    app.add_option("--seconds", o.seconds,
                   "emulated time limit, from 0 to 1000000000; default: a file is played whole "
                   "(up to " +
                       std::to_string(static_cast<long>(sim::LiveRun::ceiling_s)) +
                       " s); a live line, the page or a debugger until stopped; no input " +
                       std::to_string(static_cast<long>(sim::LiveRun::without_input_s)) + " s")
        ->check(sim::number_in(0, sim::max_seconds, "of seconds"));
    app.add_option("--png", o.png, "write the screen at the end as a 240x320 PNG");
    app.add_flag("--text", o.text, "print the screen's 20 text rows at the end");
    app.add_option("--log", o.log,
                   "write the board's event log, a line per page drawn and the serial output "
                   "to FILE");
    app.add_option("--pages", o.pages, "write a line per page drawn to FILE (- standard output)");
    app.add_flag("--quiet", o.quiet, "no live view, no summary");
    app.add_option("--flash-file", o.flash_file,
                   "keep the flash in FILE across runs (and its GPNVM, lock and security bits in "
                   "FILE.nvm): boot what it holds instead of the ELF; written at the end");
    app.add_option("--boot", o.boot,
                   "boot the boot ROM's monitor or the flash; default: the flash, or the ROM when "
                   "the flash file's boot bit (GPNVM2) is clear or its flash blank")
        ->check(CLI::IsMember({"rom", "flash"}));
    sim::cli::add_serial_options(app, o.serial);
    sim::add_gdb_options(app, o.gdb);
    sim::add_live_options(app, o.live);
    app.failure_message(CLI::FailureMessage::simple);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        return fail(sim::parse_error_text(e));
    }
    o.pace = pace == "line"   ? sim::Pace::line
             : pace == "poll" ? sim::Pace::poll
                              : sim::Pace::receiver;
    try {
        return run(o);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
