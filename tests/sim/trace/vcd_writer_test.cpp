// Value change dumps checked with the tools people open them with: sigrok-cli decodes a
// synthesised RXD0 line back to its bytes and a bus written as wires back to its words, and
// GTKWave's converters keep a bus written as a vector one 16-bit signal.
#include "sim/trace/uart_waveform.h"
#include "sim/trace/vcd_writer.h"
#include "tests/sim/support/sigrok_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace sim::trace {
namespace {

constexpr uint64_t ns_per_second = 1'000'000'000;
constexpr uint32_t baud = 9600;
const std::string trace_dir = TRACE_DIR;

using test::run;
using test::sigrok_rxd0_bytes;

// Sentences on RXD0 with a millisecond of idle line between them, TXD0 idle beside it; returns
// the start time of each sentence and the time just after the last.
std::vector<Nanoseconds> write_serial_trace(const std::string& path,
                                            const std::vector<std::string>& sentences,
                                            TimeWindow window = {}) {
    std::ofstream file(path);
    VcdWriter vcd(file, "board", window);
    const auto rxd = vcd.add_signal("RXD0", 1, 1);
    vcd.add_signal("TXD0", 1, 1);
    std::vector<Nanoseconds> starts;
    Nanoseconds t = 1'000'000;
    for (const std::string& sentence : sentences) {
        starts.push_back(t);
        for (unsigned char c : sentence) {
            for (const LineEdge& e : uart_character_edges(c, t, ns_per_second, baud))
                vcd.change(rxd, e.time, e.level);
            t = uart_bit_time(t, uart_frame_bits, ns_per_second, baud);
        }
        t += 1'000'000;
    }
    starts.push_back(t);
    vcd.finish(t);
    return starts;
}

const std::vector<std::string> nmea = {
    "$GPGGA,003029.00,3542.1234,N,05124.5678,E,1,08,0.9,1180.0,M,-12.0,M,,*4A\r\n",
    "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n",
    "$GPRMC,003029.00,A,3542.1234,N,05124.5678,E,005.5,054.7,241226,,,A*6C\r\n"};

TEST(VcdTrace, SigrokDecodesRxdIntoExactlyTheBytesSent) {
    const std::string path = trace_dir + "/rxd0.vcd";
    write_serial_trace(path, nmea);
    EXPECT_EQ(sigrok_rxd0_bytes(path), nmea[0] + nmea[1] + nmea[2]);
}

TEST(VcdTrace, WindowKeepsOnlyTheChangesInsideIt) {
    // A first pass finds where the sentences fall; the window then takes the middle one.
    const std::string path = trace_dir + "/window.vcd";
    const auto starts = write_serial_trace(path, nmea);
    write_serial_trace(path, nmea, {starts[1] - 500'000, starts[2] - 500'000});
    EXPECT_EQ(sigrok_rxd0_bytes(path), nmea[1]);
}

TEST(VcdTrace, SigrokReadsTheBusAndTheSerialLine) {
    const std::string path = trace_dir + "/bus-wires.vcd";
    const std::vector<uint16_t> words = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0xA5C3};
    {
        std::ofstream file(path);
        VcdWriter vcd(file, "board", {}, BusStyle::wires);
        const auto rxd = vcd.add_signal("RXD0", 1, 1);
        const auto wr = vcd.add_signal("WR", 1, 1);
        const auto d = vcd.add_signal("D", 16, 0);
        // Bus cycles every 100 us while the sentence goes out: data, then a WR pulse.
        Nanoseconds t = 1'000'000;
        Nanoseconds cycle = t;
        size_t next_word = 0;
        for (unsigned char c : nmea[1]) {
            for (const LineEdge& e : uart_character_edges(c, t, ns_per_second, baud)) {
                for (; cycle < e.time && next_word < words.size(); cycle += 100'000) {
                    vcd.change(d, cycle, words[next_word++]);
                    vcd.change(wr, cycle + 100, 0);
                    vcd.change(wr, cycle + 200, 1);
                }
                vcd.change(rxd, e.time, e.level);
            }
            t = uart_bit_time(t, uart_frame_bits, ns_per_second, baud);
        }
        // The decoder closes a word at the next clock edge: one more pulse ends the last.
        vcd.change(wr, t + 100, 0);
        vcd.change(wr, t + 200, 1);
        vcd.finish(t + 1'000'000);
    }
    EXPECT_EQ(sigrok_rxd0_bytes(path), nmea[1]);
    // sigrok's parallel decoder latches the bus on each rising WR edge; it takes eight data
    // lines, so each half of the bus is decoded on its own.
    for (int half : {0, 8}) {
        std::string channels, expected;
        for (int bit = 0; bit < 8; ++bit)
            channels += ":d" + std::to_string(bit) + "=D" + std::to_string(half + bit);
        for (uint16_t word : words) {
            char item[24];
            std::snprintf(item, sizeof item, "parallel-1: %02x\n", (word >> half) & 0xFF);
            expected += item;
        }
        // Only the decoder's lines: sigrok-cli 0.7.2 may abort in Python's clean-up after them.
        std::istringstream out(run("sigrok-cli -I vcd:downsample=100 -i " + path +
                                   " -P parallel:clk=WR" + channels + " -A parallel=items"));
        std::string items;
        for (std::string line; std::getline(out, line);)
            if (line.starts_with("parallel-1: ")) items += line + "\n";
        EXPECT_EQ(items, expected) << "bits " << half << " and up";
    }
}

TEST(VcdTrace, SixteenBitBusStaysOneVectorInGtkwave) {
    if (run("command -v vcd2fst").empty()) GTEST_SKIP() << "GTKWave's vcd2fst is not installed";
    const std::string vcd_path = trace_dir + "/bus.vcd";
    {
        std::ofstream file(vcd_path);
        VcdWriter vcd(file, "board", {});
        const auto wr = vcd.add_signal("WR", 1, 1);
        const auto d = vcd.add_signal("D", 16, 0);
        vcd.change(d, 100, 0xF800);
        vcd.change(wr, 100, 0);
        vcd.change(wr, 200, 1);
        vcd.change(d, 300, 0x001F);
        vcd.finish(400);
    }
    // Through GTKWave's own reader and writer: FST and back to VCD, every bit written out.
    const std::string fst_path = trace_dir + "/bus.fst";
    run("vcd2fst " + vcd_path + " " + fst_path);
    const std::string back = run("fst2vcd " + fst_path);
    EXPECT_NE(back.find("$var wire 16 "), std::string::npos) << back;
    EXPECT_NE(back.find("b1111100000000000 "), std::string::npos) << back;
    EXPECT_NE(back.find("b0000000000011111 "), std::string::npos) << back;
}

TEST(VcdWriter, RefusesLateSignalsAndTimeGoingBack) {
    std::ostringstream out;
    VcdWriter vcd(out, "board");
    const auto s = vcd.add_signal("RXD0", 1, 1);
    vcd.change(s, 100, 0);
    EXPECT_THROW(vcd.add_signal("TXD0", 1, 1), std::logic_error);
    EXPECT_THROW(vcd.change(s, 99, 1), std::logic_error);
}

} // namespace
} // namespace sim::trace
