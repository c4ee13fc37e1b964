// For tests of pin traces: a shell command's output, and what sigrok-cli's decoders make of a
// value change dump (the UART decoder on RXD0, the parallel decoder on chosen wires).
#pragma once

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace sim::test {

// Standard output and error of a shell command.
inline std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return "cannot run " + command;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

// The hexadecimal values of the annotation lines that start with `prefix`; other lines (sigrok
// 0.7.2 may print a Python clean-up message after the last) are left out.
inline std::vector<unsigned> annotations(const std::string& output, const std::string& prefix) {
    std::vector<unsigned> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix))
            values.push_back(
                static_cast<unsigned>(std::stoul(line.substr(prefix.size()), nullptr, 16)));
    return values;
}

// The bytes sigrok's UART decoder finds on RXD0 of a VCD file at 9600 baud.
inline std::string sigrok_rxd0_bytes(const std::string& vcd) {
    // Downsampled from 1 GHz to 10 MHz: still about a thousand samples per bit.
    const std::string out = run("sigrok-cli -I vcd:downsample=100 -i " + vcd +
                                " -P uart:rx=RXD0:baudrate=9600 -A uart=rx-data");
    std::string bytes;
    for (unsigned value : annotations(out, "uart-1: "))
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

// The values sigrok's parallel decoder latches at the rising edges of `clock`, data lines d0
// and up on the given wires; each value is given out at the next rising edge.
inline std::vector<unsigned> sigrok_parallel_items(const std::string& vcd, const std::string& clock,
                                                   const std::vector<std::string>& wires) {
    std::string channels = ":clk=" + clock;
    for (size_t i = 0; i < wires.size(); ++i)
        channels += ":d" + std::to_string(i) + "=" + wires[i];
    return annotations(
        run("sigrok-cli -I vcd -i " + vcd + " -P parallel" + channels + " -A parallel=items"),
        "parallel-1: ");
}

} // namespace sim::test
