// The machine as front ends use it: several log subscribers, each ended by its token; serial
// ports found by name, each with a live line on its own receive pin; pin watches; time kept
// for a run that would otherwise wait for ever; and the frame, pixel for pixel the glass.
#include "board/AT91SAM7X256.h"
#include "sim/machine/machine.h"
#include "tests/system/support/system_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using sim::Machine;
using sim::RunResult;

std::string program(const std::string& name) {
    return std::string(PROGRAM_DIR) + "/" + name + ".elf";
}

// clock_up_1 runs the master clock at 47.9 MHz with no flash wait state: the log warns.
std::vector<std::string> run_clock_up(Machine& machine) {
    EXPECT_EQ(machine.run_to("running", 1).end, RunResult::End::reached);
    EXPECT_EQ(machine.run_for(0.01).end, RunResult::End::time_limit);
    return machine.warnings();
}

TEST(MachineLog, EverySubscriberSeesEveryEventTillItLeaves) {
    Machine alone(program("clock_up_1"));
    std::vector<std::string> one;
    alone.subscribe_log([&](const sim::Event& e) { one.push_back(sim::to_text(e)); });
    run_clock_up(alone);
    ASSERT_FALSE(one.empty()) << "the program makes no event to test with";

    Machine machine(program("clock_up_1"));
    std::vector<std::string> first, second, gone;
    const Machine::Token leaves =
        machine.subscribe_log([&](const sim::Event& e) { gone.push_back(sim::to_text(e)); });
    machine.subscribe_log([&](const sim::Event& e) { first.push_back(sim::to_text(e)); });
    machine.subscribe_log([&](const sim::Event& e) { second.push_back(sim::to_text(e)); });
    machine.unsubscribe_log(leaves);
    run_clock_up(machine);
    EXPECT_EQ(first, one);
    EXPECT_EQ(second, one);
    EXPECT_TRUE(gone.empty());
}

TEST(MachineSerial, PortsByNameEachReceiveOnItsOwnPin) {
    struct Case {
        const char* name;
        uint32_t rxd, other;
    };
    // The levels each RXD pin goes through in 10 ms, with a NUL sent on `port` or nothing.
    struct Lines {
        std::vector<uint32_t> rxd0, rxd1;
    };
    // clock_up_0 drives only the LCD's pins on PIOA, then loops.
    auto lines_with = [](const char* port) {
        Machine machine(program("clock_up_0"));
        Lines seen;
        machine.watch_pins(sim::PinPort::a, PA_RXD0,
                           [&](uint32_t l, uint64_t) { seen.rxd0.push_back(l & PA_RXD0); });
        machine.watch_pins(sim::PinPort::a, PA_RXD1,
                           [&](uint32_t l, uint64_t) { seen.rxd1.push_back(l & PA_RXD1); });
        std::unique_ptr<sim::LiveUart> line;
        if (port) {
            line = machine.serial(port).live_line();
            line->arrived(std::vector<uint8_t>{0x00});
        }
        machine.keep_time_for(0.01); // a character at the reset rate is well within this
        EXPECT_EQ(machine.run_for(0.01).end, RunResult::End::time_limit);
        return seen;
    };
    const Lines quiet = lines_with(nullptr);
    EXPECT_TRUE(quiet.rxd0.empty() && quiet.rxd1.empty());
    // A NUL: the start bit and eight zeros low, then the stop bit high.
    const Lines usart0 = lines_with("USART0"), usart1 = lines_with("USART1");
    const std::vector<uint32_t> nul0{0, PA_RXD0}, nul1{0, PA_RXD1};
    EXPECT_EQ(usart0.rxd0, nul0);
    EXPECT_TRUE(usart0.rxd1.empty()) << "USART1's line untouched";
    EXPECT_EQ(usart1.rxd1, nul1);
    EXPECT_TRUE(usart1.rxd0.empty()) << "USART0's line untouched";

    Machine machine(program("clock_up_0"));
    for (const char* name : {"USART0", "USART1"}) {
        EXPECT_STREQ(machine.serial(name).name(), name);
        EXPECT_TRUE(machine.serial(name) == machine.serial(name));
    }
    EXPECT_FALSE(machine.serial("USART0") == machine.serial("USART1"));
    try {
        machine.serial("USART2");
        ADD_FAILURE() << "no error for a port the board lacks";
    } catch (const sim::SimError& e) {
        EXPECT_NE(std::string(e.what()).find("USART2"), std::string::npos) << e.what();
    }
}

// peripherals_0 stores to PIOA's set and clear registers (pins 0xF00F, then 0x3 cleared).
TEST(MachinePins, AWatchSeesEachChangeAtItsCycle) {
    Machine machine(program("peripherals_0"));
    std::vector<uint32_t> levels;
    std::vector<uint64_t> cycles;
    const Machine::Token watch =
        machine.watch_pins(sim::PinPort::a, 0xF00Fu, [&](uint32_t l, uint64_t cycle) {
            levels.push_back(l & 0xF00Fu);
            cycles.push_back(cycle);
        });
    std::vector<uint32_t> unwatched;
    machine.unwatch_pins(machine.watch_pins(sim::PinPort::a, 0xF00Fu,
                                            [&](uint32_t l, uint64_t) { unwatched.push_back(l); }));
    ASSERT_EQ(machine.run_to("stable", 1).end, RunResult::End::reached);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.back(), 0xF00Cu);
    EXPECT_EQ(levels.back(), machine.pin_levels(sim::PinPort::a) & 0xF00Fu);
    for (size_t i = 1; i < cycles.size(); ++i)
        EXPECT_GT(cycles[i], cycles[i - 1]);
    EXPECT_LE(cycles.back(), machine.cycles());
    EXPECT_TRUE(unwatched.empty());
    machine.unwatch_pins(watch);
}

// peripherals_0 ends polling a receiver that is off: nothing can end that poll but kept time.
TEST(MachineTime, KeptTimeEndsAWaitForEverAtTheLimit) {
    Machine waits(program("peripherals_0"));
    EXPECT_EQ(waits.run_for(0.5).end, RunResult::End::waits_for_ever);

    Machine kept(program("peripherals_0"));
    for (int slice = 0; slice < 3; ++slice) {
        kept.keep_time_for(0.1);
        ASSERT_EQ(kept.run_for(0.1).end, RunResult::End::time_limit) << "slice " << slice;
    }
    EXPECT_NEAR(kept.seconds(), 0.3, 1e-4) << "within a few cycles of the slow clock";
}

// The frame is the glass pixel for pixel, row after row; a buffer of another size is refused.
TEST(MachineFrame, IsTheGlassRowAfterRow) {
    SKIP_WITHOUT_FIRMWARE();
    Machine machine(system_test::firmware_elf());
    machine.connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::poll);
    const RunResult r = machine.run_for(10);
    ASSERT_FALSE(r.faulted()) << r.reason;
    const std::vector<uint16_t> frame = machine.frame();
    ASSERT_EQ(frame.size(), size_t{Machine::frame_width} * Machine::frame_height);
    size_t differing = 0, lit = 0;
    for (int y = 0; y < Machine::frame_height; ++y) {
        for (int x = 0; x < Machine::frame_width; ++x) {
            const uint16_t p = frame[size_t{static_cast<size_t>(y)} * Machine::frame_width + x];
            differing += p != machine.pixel(x, y);
            lit += p != frame[0];
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(lit, 0u) << "a frame of one colour proves nothing";
    std::vector<uint16_t> short_buffer(frame.size() - 1);
    EXPECT_THROW(machine.frame(short_buffer), sim::SimError);
    // The glass without a copy is the same frame, under a version that holds while it does.
    const sim::Frame glass = machine.glass();
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), glass.pixels.begin()));
    EXPECT_EQ(machine.glass().version, glass.version);
}

} // namespace
