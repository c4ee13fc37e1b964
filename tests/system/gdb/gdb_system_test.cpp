// gdb-multiarch debugging the real firmware on the virtual board, through gps-display-sim's
// --gdb server or the machine's GDB target: every answer checked against the same run without
// the debugger, which must end with the same screen and the same cycle count.
#include "cli_process.h"
#include "tests/sim/gdb/gdb_client.h"
#include "tests/sim/gdb/served_target.h"
#include "tests/system/support/system_test.h"

#include "board/AT91SAM7X256.h"
#include "sim/gdb/forwarding_target.h"
#include "sim/machine/gdb_target.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <map>

namespace {

using sim::gdb::has;
using sim::gdb::run_gdb;
using system_test::CliProcess;

const std::string sample_path = GPS_DATA_DIR "/sample-1hz.nmea";

std::vector<std::string> cli(std::vector<std::string> extra) {
    std::vector<std::string> args = {GPS_SIM_CLI, system_test::firmware_elf(), "--nmea",
                                     sample_path, "--text"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// The first "N cycles, S s emulated" of `monitor cycles` after `from`.
std::optional<uint64_t> monitor_cycles(const std::string& out, size_t from = 0) {
    std::smatch m;
    const std::string rest = out.substr(from);
    if (!std::regex_search(rest, m, std::regex("\n([0-9]+) cycles, [0-9.]+ s emulated\n")))
        return std::nullopt;
    return std::stoull(m[1]);
}

// `info registers` lines: name -> value.
std::map<std::string, uint32_t> registers(const std::string& out) {
    std::map<std::string, uint32_t> found;
    static const std::regex line("\n(r[0-9]+|sp|lr|pc|cpsr) +0x([0-9a-f]+) ");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
         ++it)
        found.emplace((*it)[1], static_cast<uint32_t>(std::stoul((*it)[2], nullptr, 16)));
    return found;
}

TEST(GdbOnTheBoard, ASessionAnswersAsTheRunChangingNothing) {
    SKIP_WITHOUT_FIRMWARE();
    CliProcess plain(cli({"--seconds", "10"}));
    CliProcess debugged(cli({"--seconds", "10", "--gdb", "0"}));
    const auto port = debugged.gdb_port();
    ASSERT_TRUE(port) << debugged.err();

    // The same run without the debugger, stopped where the session stops first.
    sim::Machine reference(system_test::firmware_elf());
    reference.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    ASSERT_EQ(reference.run_to("show_time()", 10).end, sim::RunResult::End::reached);
    const uint32_t show_time = reference.symbol("show_time()");

    const std::string out = run_gdb(*port, R"(break *show_time
continue
monitor cycles
print (int)UTC_hh
info registers
x/8xw 0x100000
delete
watch *(int *)&x_text
continue
print (int)x_text
delete
break *lcd_open_window
continue
stepi 8
monitor cycles
detach
)",
                                    "", system_test::firmware_elf());

    // The image's DWARF names the line; the address is the function's own.
    char at_show_time[16];
    std::snprintf(at_show_time, sizeof at_show_time, "0x%x", show_time);
    EXPECT_TRUE(has(out, std::string("Breakpoint 1 at ") + at_show_time +
                             ": file app/status_page\\.cpp, line [0-9]+\\.\n\nBreakpoint 1, "
                             "show_time \\(\\) at app/status_page\\.cpp:[0-9]+\n"))
        << out;
    const auto at_break = monitor_cycles(out);
    EXPECT_EQ(at_break, reference.cycles()) << out;
    EXPECT_TRUE(has(out, "\\$1 = " +
                             std::to_string(static_cast<int32_t>(
                                 reference.read32(reference.symbol("UTC_hh")))) +
                             "\n"))
        << out;

    const auto regs = registers(out);
    const char* names[] = {"r0", "r1",  "r2",  "r3",  "r4", "r5", "r6", "r7",  "r8",
                           "r9", "r10", "r11", "r12", "sp", "lr", "pc", "cpsr"};
    for (int n = 0; n < 17; ++n) {
        ASSERT_TRUE(regs.count(names[n])) << names[n] << " missing in\n" << out;
        EXPECT_EQ(regs.at(names[n]), reference.reg(static_cast<sim::Reg>(n))) << names[n];
    }

    std::string words = "0x100000[^:\n]*:";
    for (int i = 0; i < 8; ++i) {
        if (i == 4) words += "\n0x100010[^:\n]*:";
        words += "\t" + hex32(reference.read32(0x100000 + 4 * i));
    }
    EXPECT_TRUE(has(out, words + "\n")) << out;

    std::smatch watch;
    ASSERT_TRUE(std::regex_search(out, watch,
                                  std::regex("watchpoint 2: \\*\\(int \\*\\)&x_text\n\nOld value = "
                                             "(-?[0-9]+)\nNew value = (-?[0-9]+)\n")))
        << out;
    EXPECT_NE(watch[1], watch[2]);
    EXPECT_TRUE(has(out, "\\$2 = " + watch[2].str() + "\n")) << out;

    // lcd_open_window's first line is that of the register write inlined into it.
    EXPECT_TRUE(has(out, "Breakpoint 3, [^\n]+ at lcd/tftlcd_controller\\.cpp:[0-9]+\n")) << out;
    const auto after_steps = monitor_cycles(out, out.find("Breakpoint 3, "));
    ASSERT_TRUE(at_break && after_steps) << out;
    EXPECT_GT(*after_steps, *at_break);

    EXPECT_EQ(debugged.wait(), 0) << debugged.err();
    EXPECT_TRUE(has(debugged.err(), "gdb: debugger detached\ngdb: the run goes on"))
        << debugged.err();
    EXPECT_EQ(plain.wait(), 0) << plain.err();
    EXPECT_EQ(debugged.out(), plain.out());
    ASSERT_TRUE(plain.cycles()) << plain.err();
    EXPECT_EQ(debugged.cycles(), plain.cycles()) << debugged.err();
}

// A long run (several seconds of host time, so that a debugger comes while it runs), started
// plainly and under the GDB server with `options`: the debugged one must end as the other.
struct RunTwice {
    static std::vector<std::string> with_gdb(std::vector<std::string> options) {
        std::vector<std::string> args = {"--repeat", "--seconds", "900", "--gdb", "0"};
        args.insert(args.end(), options.begin(), options.end());
        return cli(args);
    }
    explicit RunTwice(const std::vector<std::string>& options)
        : plain(cli({"--repeat", "--seconds", "900"})), debugged(with_gdb(options)) {}
    void expect_the_same_end() {
        EXPECT_EQ(debugged.wait(), 0) << debugged.err();
        EXPECT_EQ(plain.wait(), 0) << plain.err();
        EXPECT_EQ(debugged.out(), plain.out());
        EXPECT_EQ(debugged.cycles(), plain.cycles()) << debugged.err();
    }
    CliProcess plain, debugged;
};

// A debugger halting the running board, then detaching.
struct Halt {
    const char* name;
    std::vector<std::string> options;
    const char* launcher; // in front of gdb-multiarch's command line
    const char* commands;
    const char* shows;
};

const Halt halts[] = {
    // One SIGINT to GDB a second into the continue, as Ctrl-C at its prompt. Without
    // --foreground, timeout signals its whole process group and GDB disconnects.
    {"CtrlC",
     {},
     "timeout --foreground -s INT 1 ",
     "continue\nmonitor cycles\ndetach\n",
     "received signal SIGINT"},
    // A debugger that connects a second into a run that did not wait for it.
    {"Connecting",
     {"--no-gdb-wait"},
     "sleep 1; ",
     "monitor cycles\ndetach\n",
     "\\[Inferior 1 \\(Remote target\\) detached\\]"},
};

void PrintTo(const Halt& halt, std::ostream* os) {
    *os << halt.name;
}

class ADebuggerHalt : public ::testing::TestWithParam<Halt> {};

TEST_P(ADebuggerHalt, ChangesNothing) {
    SKIP_WITHOUT_FIRMWARE();
    RunTwice runs(GetParam().options);
    const auto port = runs.debugged.gdb_port();
    ASSERT_TRUE(port) << runs.debugged.err();

    const std::string out =
        run_gdb(*port, GetParam().commands, GetParam().launcher, system_test::firmware_elf());
    EXPECT_TRUE(has(out, GetParam().shows)) << out;
    const auto halted_at = monitor_cycles(out);
    runs.expect_the_same_end();
    ASSERT_TRUE(halted_at && runs.plain.cycles()) << out << runs.plain.err();
    EXPECT_GT(*halted_at, 0u);
    EXPECT_LT(*halted_at, *runs.plain.cycles());
}

INSTANTIATE_TEST_SUITE_P(GdbOnTheBoard, ADebuggerHalt, ::testing::ValuesIn(halts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GdbOnTheBoard, ALostConnectionEndsARunServingOnce) {
    SKIP_WITHOUT_FIRMWARE();
    CliProcess debugged(cli({"--gdb", "0", "--gdb-once"}));
    const auto port = debugged.gdb_port();
    ASSERT_TRUE(port) << debugged.err();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(*port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    EXPECT_EQ(debugged.wait(), 0) << debugged.err();
    EXPECT_TRUE(has(debugged.err(), "gdb: connection to the debugger lost\ngdb: the run ends\n"))
        << debugged.err();
    EXPECT_TRUE(has(debugged.err(), "0\\.000 s emulated, 0 cycles \\(the connection to the "
                                    "debugger was lost\\)"))
        << debugged.err();
    // The screen as it is then: the 20 rows of a glass the firmware has not drawn yet.
    const std::string screen = debugged.out();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 20) << screen;
}

// As with a probe: the first debugger leaves (a detach, or GDB killed while the board runs),
// the run goes on, and the next debugger halts the board where it has got to. Neither changes
// the run.
struct Leave {
    const char* name;
    const char* launcher;
    const char* commands;
    const char* logged;
};

const Leave leaves[] = {
    {"Detach", "", "monitor cycles\ndetach\n", "gdb: debugger detached\n"},
    {"Drop", "timeout -s KILL 2 ", "monitor cycles\ncontinue\n",
     "gdb: connection to the debugger lost\n"},
};

void PrintTo(const Leave& leave, std::ostream* os) {
    *os << leave.name;
}

class AProbe : public ::testing::TestWithParam<Leave> {};

TEST_P(AProbe, HaltsForTheNextDebugger) {
    SKIP_WITHOUT_FIRMWARE();
    RunTwice runs({});
    const auto port = runs.debugged.gdb_port();
    ASSERT_TRUE(port) << runs.debugged.err();

    const std::string first =
        run_gdb(*port, GetParam().commands, GetParam().launcher, system_test::firmware_elf());
    const auto first_cycles = monitor_cycles(first);
    sleep(1); // the board runs on its own meanwhile
    const std::string second =
        run_gdb(*port, "monitor cycles\ndetach\n", "", system_test::firmware_elf());
    const auto second_cycles = monitor_cycles(second);
    ASSERT_TRUE(first_cycles && second_cycles) << first << second << runs.debugged.err();
    EXPECT_GT(*second_cycles, *first_cycles);
    EXPECT_TRUE(has(second, "\\[Inferior 1 \\(Remote target\\) detached\\]")) << second;

    runs.expect_the_same_end();
    // The next debugger is simply connected: no word of waiting for it.
    const std::string err = runs.debugged.err();
    EXPECT_EQ(err.find("gdb: waiting"), err.rfind("gdb: waiting")) << err;
    EXPECT_TRUE(
        has(runs.debugged.err(), std::string(GetParam().logged) +
                                     "gdb: the run goes on; the next debugger on 127\\.0\\.0\\.1:" +
                                     std::to_string(*port) + " halts it where it is\n"))
        << runs.debugged.err();
}

INSTANTIATE_TEST_SUITE_P(GdbOnTheBoard, AProbe, ::testing::ValuesIn(leaves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GdbOnTheBoard, ASecondDebuggerIsRefusedWhileOneStays) {
    SKIP_WITHOUT_FIRMWARE();
    CliProcess debugged(cli({"--repeat", "--seconds", "900", "--gdb", "0"}));
    const auto port = debugged.gdb_port();
    ASSERT_TRUE(port) << debugged.err();
    // The first debugger lets the board run for a few seconds, then stops it and ends the run.
    auto first = std::async(std::launch::async, [&] {
        return run_gdb(*port, "continue\nmonitor cycles\nkill\n", "timeout --foreground -s INT 4 ",
                       system_test::firmware_elf());
    });
    sleep(1);
    const std::string second = run_gdb(*port, "monitor cycles\n", "", system_test::firmware_elf());
    EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the second debugger's answer waited for the first to leave";
    EXPECT_TRUE(has(second, "Remote failure reply: E\\.the board has a debugger already; detach "
                            "it first\n"))
        << second;
    EXPECT_FALSE(monitor_cycles(second)) << second;
    const std::string first_out = first.get();
    EXPECT_TRUE(monitor_cycles(first_out)) << first_out;
    EXPECT_TRUE(has(first_out, "received signal SIGINT")) << first_out;
    EXPECT_TRUE(has(debugged.err(), "gdb: refused a second debugger: the board has a debugger "
                                    "already; detach it first\n"))
        << debugged.err();
    debugged.wait();
    EXPECT_TRUE(has(debugged.err(), "gdb: the debugger ended the run\n")) << debugged.err();
}

// What would leave the board no way on is refused at once with the reason: a breakpoint two
// bytes into an instruction (a run would never stop there, nor look at Ctrl-C), and a CPSR
// whose mode field names no mode, written while the firmware runs in User mode. The session
// and the run go on.
TEST(GdbOnTheBoard, BadBreakpointsAndCpsrsAreRefused) {
    SKIP_WITHOUT_FIRMWARE();
    CliProcess debugged(cli({"--seconds", "10", "--gdb", "0"}));
    const auto port = debugged.gdb_port();
    ASSERT_TRUE(port) << debugged.err();
    sim::Machine image(system_test::firmware_elf());
    const uint32_t show_time = image.symbol("show_time()");
    const auto hex_of = [](uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%#x", value);
        return std::string(text);
    };
    const std::string inside = hex_of(show_time + 2);
    // A command that fails would end GDB's command file: each goes through Python, which
    // prints the error and goes on.
    const auto go_on = [](const std::string& command) {
        return "python\ntry:\n    gdb.execute('" + command +
               "')\nexcept gdb.error as e:\n    print(e)\nend\n";
    };
    const std::string out = run_gdb(*port,
                                    "break *show_time\ncontinue\nprint/x $cpsr & 0x1f\n" +
                                        go_on("set $cpsr = 0") + "print/x $cpsr & 0x1f\n" +
                                        "delete\nbreak *" + inside + "\n" + go_on("continue") +
                                        "delete\nbreak *show_time\ncontinue\nprint/x $pc\n"
                                        "detach\n",
                                    "timeout 20 ", system_test::firmware_elf());
    EXPECT_TRUE(has(out, "\\$1 = 0x10\n")) << out; // User mode
    EXPECT_TRUE(has(out, "Could not write register \"cpsr\"; remote failure reply 'E\\.CPSR "
                         "0x00000000: mode field 0x00 names no mode of the core'\n\\$2 = 0x10\n"))
        << out;
    EXPECT_TRUE(
        has(out, "Cannot insert breakpoint 2\\.\nCannot access memory at address " + inside + "\n"))
        << out;
    EXPECT_TRUE(has(out, "Breakpoint 3, show_time")) << out;
    EXPECT_TRUE(has(out, "\\$3 = " + hex_of(show_time) + "\n")) << out;
    EXPECT_EQ(debugged.wait(), 0) << debugged.err();
    EXPECT_TRUE(has(debugged.err(), "gdb: breakpoint refused: no instruction starts at " + inside +
                                        " \\(ARM instructions are whole words\\)\n"))
        << debugged.err();
}

TEST(GdbOnTheBoard, AResumedBreakpointStopsOnlyAtItsNextHit) {
    SKIP_WITHOUT_FIRMWARE();
    sim::Machine reference(system_test::firmware_elf());
    reference.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    sim::Machine machine(system_test::firmware_elf());
    machine.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    sim::GdbTarget target(machine, 10);
    sim::gdb::StopPoints points;
    points.add_breakpoint(machine.symbol("show_time()"));
    for (int hit = 0; hit < 3; ++hit) {
        ASSERT_EQ(reference.run_to("show_time()", 10).end, sim::RunResult::End::reached);
        const auto stop = target.resume(points, [] { return false; });
        ASSERT_EQ(stop.kind, sim::gdb::StopKind::breakpoint) << stop.message;
        EXPECT_EQ(target.read_register(15), reference.reg(sim::Reg::pc));
        EXPECT_EQ(target.cycles(), reference.cycles()) << "hit " << hit;
    }
}

// A data watchpoint on a global stops right after the instruction that stored to it, as the
// core's watchpoint unit reports it: the instruction before the stop is a store, and a word
// store has put its register's value there. The run then ends as it does without one.
class AWatchpoint : public ::testing::TestWithParam<const char*> {};

TEST_P(AWatchpoint, StopsAfterTheStore) {
    SKIP_WITHOUT_FIRMWARE();
    constexpr double seconds = 4;
    sim::Machine plain(system_test::firmware_elf());
    plain.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    plain.run_for(seconds);

    sim::Machine machine(system_test::firmware_elf());
    machine.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    sim::GdbTarget target(machine, seconds);
    const uint32_t address = machine.symbol(GetParam());
    sim::gdb::StopPoints points;
    points.add_watch({address, 4, sim::gdb::Access::write});
    for (int hit = 0; hit < 3; ++hit) {
        const auto stop = target.resume(points, [] { return false; });
        ASSERT_EQ(stop.kind, sim::gdb::StopKind::watchpoint) << stop.message;
        const uint32_t pc = target.read_register(15);
        const uint32_t insn = machine.read32(pc - 4);
        const bool single = (insn & 0x0C100000) == 0x04000000;   // STR, STRB
        const bool halfword = (insn & 0x0E1000F0) == 0x000000B0; // STRH
        const bool multiple = (insn & 0x0E100000) == 0x08000000; // STM
        EXPECT_TRUE(single || halfword || multiple)
            << "hit " << hit << ": " << std::hex << insn << " before the stop at " << pc;
        if (single && !(insn & 0x00400000)) {
            EXPECT_EQ(machine.read32(address), target.read_register((insn >> 12) & 15))
                << "hit " << hit;
        }
    }
    const sim::gdb::StopPoints none;
    ASSERT_EQ(target.resume(none, [] { return false; }).kind, sim::gdb::StopKind::exited);
    EXPECT_EQ(machine.cycles(), plain.cycles());
    EXPECT_EQ(machine.screen_text(), plain.screen_text());
}

INSTANTIATE_TEST_SUITE_P(Gdb, AWatchpoint,
                         ::testing::Values("x_text", "y_text", "UTC_hh", "lcd_buffer"),
                         [](const auto& info) { return std::string(info.param); });

// `monitor reset halt` resets the whole board as the reset controller's processor-and-
// peripheral reset does: the slow clock, the ports and the USART at their reset state. The LCD
// keeps its GRAM (the screen still shows the page) until the firmware, started again, drives
// its RST line and draws the splash line.
TEST(GdbOnTheBoard, AResetHaltKeepsOnlyTheGram) {
    SKIP_WITHOUT_FIRMWARE();
    sim::Machine machine(system_test::firmware_elf());
    machine.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    sim::GdbTarget target(machine, 10);
    sim::gdb::StopPoints points;
    points.add_breakpoint(machine.symbol("show_time()"));
    ASSERT_EQ(target.resume(points, [] { return false; }).kind, sim::gdb::StopKind::breakpoint);
    const auto page = machine.screen_text(); // the first page's rows so far: the mode letter
    ASSERT_EQ(page[6].substr(0, 2), "A ") << screen_dump(machine);

    target.reset_halt();
    EXPECT_EQ(target.read_register(15), 0u);
    EXPECT_EQ(machine.master_clock_hz(), 32768u); // the slow clock
    EXPECT_TRUE(machine.watchdog_enabled());
    // The LCD's control lines (PA26-30) are the PIO's inputs again, pulled up.
    EXPECT_EQ((machine.pin_levels(sim::PinPort::a) >> 26) & 0x1F, 0x1Fu);
    EXPECT_EQ(machine.screen_text(), page);

    points.remove_breakpoint(machine.symbol("show_time()"));
    points.add_breakpoint(machine.symbol("tftlcd_fill(int)"));
    const auto again = target.resume(points, [] { return false; });
    ASSERT_EQ(again.kind, sim::gdb::StopKind::breakpoint) << again.message;
    EXPECT_EQ(machine.screen_text()[1].substr(0, 18), "In the name of GOD") << screen_dump(machine);
    EXPECT_EQ(machine.screen_text()[6].substr(0, 2), "  ") << screen_dump(machine);
}

// A target that notes the pins and peripheral writes around each step it passes on.
class PinRecordingTarget final : public sim::gdb::ForwardingTarget {
  public:
    struct Step {
        uint32_t insn;
        std::array<uint32_t, 16> regs;
        uint64_t writes_before, writes_after;
        uint32_t pioa_before, pioa_after, piob_before, piob_after;
    };

    PinRecordingTarget(sim::Machine& machine, sim::GdbTarget& target)
        : ForwardingTarget(target), machine_(machine) {}

    sim::gdb::StopReason step(const sim::gdb::StopPoints& points) override {
        Step s{};
        s.insn = machine_.read32(machine_.reg(sim::Reg::pc));
        for (int n = 0; n < 16; ++n)
            s.regs[n] = machine_.reg(static_cast<sim::Reg>(n));
        s.writes_before = machine_.peripheral_writes();
        s.pioa_before = machine_.pin_levels(sim::PinPort::a);
        s.piob_before = machine_.pin_levels(sim::PinPort::b);
        const sim::gdb::StopReason stop = ForwardingTarget::step(points);
        s.writes_after = machine_.peripheral_writes();
        s.pioa_after = machine_.pin_levels(sim::PinPort::a);
        s.piob_after = machine_.pin_levels(sim::PinPort::b);
        steps.push_back(s);
        return stop;
    }
    std::vector<Step> steps;

  private:
    sim::Machine& machine_;
};

// STR Rd, [Rn, #+-imm12] (always executed, no write-back): the address and the value stored.
std::optional<std::pair<uint32_t, uint32_t>> word_store(const PinRecordingTarget::Step& s) {
    if ((s.insn & 0xFF500000) != 0xE5000000) return std::nullopt;
    const uint32_t offset = s.insn & 0xFFF;
    const uint32_t base = s.regs[(s.insn >> 16) & 15];
    return std::pair{(s.insn >> 23) & 1 ? base + offset : base - offset,
                     s.regs[(s.insn >> 12) & 15]};
}

TEST(GdbOnTheBoard, AStepOverAPortStoreDrivesThePinsItSays) {
    SKIP_WITHOUT_FIRMWARE();
    sim::Machine machine(system_test::firmware_elf());
    machine.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    sim::GdbTarget target(machine, 10);
    PinRecordingTarget recording(machine, target);
    sim::gdb::SessionEnd end;
    {
        sim::gdb::ServedTarget served(recording);
        const std::string out =
            run_gdb(served.port(), "break *lcd_open_window\ncontinue\nstepi 24\nkill\n", "",
                    system_test::firmware_elf());
        end = served.end();
        ASSERT_EQ(recording.steps.size(), 24u) << out;
    }
    EXPECT_EQ(end, sim::gdb::SessionEnd::killed);
    int pin_stores = 0;
    for (const auto& s : recording.steps) {
        const auto store = word_store(s);
        const bool to_port = store && (store->first >> 12) == 0xFFFFF;
        EXPECT_EQ(s.writes_after - s.writes_before, to_port ? 1u : 0u) << std::hex << s.insn;
        for (auto [base, before, after] : {std::tuple{PIOA_BASE, s.pioa_before, s.pioa_after},
                                           std::tuple{PIOB_BASE, s.piob_before, s.piob_after}}) {
            if (to_port && store->first == base + PIO_SODR) {
                EXPECT_EQ(after, before | store->second) << std::hex << s.insn;
                pin_stores += after != before;
            } else if (to_port && store->first == base + PIO_CODR) {
                EXPECT_EQ(after, before & ~store->second) << std::hex << s.insn;
                pin_stores += after != before;
            } else {
                EXPECT_EQ(after, before) << std::hex << s.insn;
            }
        }
    }
    EXPECT_GT(pin_stores, 0) << "no step moved a pin";
}

// Every level change of the board's ports, with the cycle at which the pins changed.
struct PinChange {
    char port;
    uint64_t cycle;
    uint32_t levels;
    bool operator==(const PinChange&) const = default;
};

struct PinLog {
    explicit PinLog(sim::Machine& machine) {
        for (auto [name, port] : {std::pair{'A', sim::PinPort::a}, std::pair{'B', sim::PinPort::b}})
            machine.watch_pins(port, ~0u, [this, name](uint32_t levels, uint64_t cycle) {
                changes.push_back({name, cycle, levels});
            });
    }
    PinLog(const PinLog&) = delete;
    PinLog& operator=(const PinLog&) = delete;
    std::vector<PinChange> changes;
};

// Stops inside the long block of port stores that opens an LCD window: at its start, inside it
// (the engine stops before the block and steps up), and resuming inside it to a breakpoint
// further on in the same block.
struct InBlockStop {
    const char* name;
    std::vector<uint32_t> breakpoints; // offsets into lcd_open_window
    int continues;
    int steps;
};

const InBlockStop in_block_stops[] = {
    {"AtStart", {0}, 1, 24},
    {"Inside", {0x28}, 1, 8},
    {"Resumed", {0x14, 0x28}, 2, 4},
};

void PrintTo(const InBlockStop& stop, std::ostream* os) {
    *os << stop.name;
}

class AStopInABlock : public ::testing::TestWithParam<InBlockStop> {};

TEST_P(AStopInABlock, KeepsThePinCycles) {
    SKIP_WITHOUT_FIRMWARE();
    constexpr double seconds = 2;
    sim::Machine plain(system_test::firmware_elf());
    plain.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    PinLog plain_pins(plain);
    const sim::RunResult plain_end = plain.run_for(seconds);
    ASSERT_EQ(plain_end.end, sim::RunResult::End::time_limit) << plain_end.reason;

    sim::Machine machine(system_test::firmware_elf());
    machine.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::receiver);
    PinLog pins(machine);
    sim::GdbTarget target(machine, seconds);
    sim::gdb::StopPoints points;
    const uint32_t window = machine.symbol("lcd_open_window(unsigned long, unsigned long, unsigned "
                                           "long, unsigned long, unsigned long, unsigned long)");
    for (uint32_t offset : GetParam().breakpoints)
        points.add_breakpoint(window + offset);
    for (int i = 0; i < GetParam().continues; ++i) {
        const auto stop = target.resume(points, [] { return false; });
        ASSERT_EQ(stop.kind, sim::gdb::StopKind::breakpoint) << stop.message;
        EXPECT_EQ(target.read_register(15), window + GetParam().breakpoints[i]);
    }
    // A port store that a step runs changes the pins on its own cycle: one past its fetch
    // (with the flash's wait states) from where the count stood before the step.
    const uint64_t fetch = 1 + machine.flash_wait_states();
    int stores_seen = 0;
    for (int i = 0; i < GetParam().steps; ++i) {
        const uint64_t before = target.cycles();
        const size_t changes_before = pins.changes.size();
        const auto stop = target.step(points);
        ASSERT_EQ(stop.kind, sim::gdb::StopKind::step) << stop.message;
        for (size_t c = changes_before; c < pins.changes.size(); ++c, ++stores_seen)
            EXPECT_EQ(pins.changes[c].cycle, before + fetch) << "step " << i;
        EXPECT_GT(target.cycles(), before) << "step " << i;
    }
    EXPECT_GT(stores_seen, 0);
    const sim::gdb::StopPoints none;
    const auto end = target.resume(none, [] { return false; });
    ASSERT_EQ(end.kind, sim::gdb::StopKind::exited) << end.message;

    EXPECT_EQ(machine.cycles(), plain.cycles());
    EXPECT_EQ(machine.screen_text(), plain.screen_text());
    ASSERT_EQ(pins.changes.size(), plain_pins.changes.size());
    for (size_t i = 0; i < pins.changes.size(); ++i)
        ASSERT_EQ(pins.changes[i], plain_pins.changes[i])
            << "change " << i << " at cycle " << plain_pins.changes[i].cycle;
}

INSTANTIATE_TEST_SUITE_P(GdbOnTheBoard, AStopInABlock, ::testing::ValuesIn(in_block_stops),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
