// What the benchmarks that run the firmware pass by pass share: a sample of data/ as bytes, a
// run that must end as told, and a sample fed at a pace until the firmware waits for bytes
// that never come, counting the fixes it showed.
#pragma once

#include "sim/machine/machine.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// A pass ends at the entry of usart0_init(), its page drawn.
inline constexpr const char* pass_end_entry = "usart0_init()";
inline constexpr double run_limit_s = 300;

inline std::vector<uint8_t> sample_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void expect(const sim::RunResult& r, sim::RunResult::End end) {
    if (r.end != end) throw std::runtime_error("run ended early: " + r.reason);
}

struct SampleRun {
    unsigned fixes = 0; // passes that showed a $GPRMC time other than the one before
    uint64_t passes = 0;
    uint64_t lost = 0; // bytes that arrived but never reached the firmware
    double emulated_s = 0, wall_s = 0;
};

// The sample at `path` fed at `pace` until the firmware waits for bytes that never come.
inline SampleRun run_sample(const std::string& elf, const std::string& path, sim::Pace pace) {
    constexpr uint32_t field_size = 20; // GPRMC[0], the $GPRMC time field
    SampleRun result;
    sim::Machine machine(elf);
    machine.connect_nmea(sample_bytes(path), pace);
    const uint32_t time_field = machine.symbol("GPRMC");
    std::vector<uint8_t> last;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const sim::RunResult r = machine.run_to(pass_end_entry, run_limit_s);
        if (r.end == sim::RunResult::End::waits_for_ever) break;
        expect(r, sim::RunResult::End::reached);
        const std::vector<uint8_t> now = machine.read(time_field, field_size);
        result.fixes += now != last && now[0] != 0;
        last = now;
        ++result.passes;
    }
    result.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.emulated_s = machine.seconds();
    result.lost = machine.nmea()->lost();
    return result;
}

// The cycles of each page redraw (from the classification to the next pass) of the firmware
// over the sample at `path`, fed at `pace` until it waits for bytes that never come.
inline std::vector<uint64_t> redraw_cycles(const std::string& elf, const std::string& path,
                                           sim::Pace pace) {
    constexpr const char* classify_entry = "classify_batch()";
    sim::Machine machine(elf);
    machine.connect_nmea(sample_bytes(path), pace);
    std::vector<uint64_t> passes;
    for (;;) {
        const sim::RunResult r = machine.run_to(classify_entry, run_limit_s);
        if (r.end == sim::RunResult::End::waits_for_ever) break;
        expect(r, sim::RunResult::End::reached);
        const uint64_t c0 = machine.cycles();
        expect(machine.run_to(pass_end_entry, run_limit_s), sim::RunResult::End::reached);
        passes.push_back(machine.cycles() - c0);
    }
    if (passes.empty()) throw std::runtime_error(elf + ": no pass drawn");
    return passes;
}

inline double mean(const std::vector<uint64_t>& values) {
    double sum = 0;
    for (const uint64_t v : values)
        sum += double(v);
    return sum / double(values.size());
}

} // namespace bench
