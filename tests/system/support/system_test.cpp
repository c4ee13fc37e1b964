// File locations and failure output of the system tests.
#include "tests/system/support/system_test.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace system_test {

std::string firmware_elf() {
    return GPS_FIRMWARE_ELF;
}

bool firmware_built() {
    return std::filesystem::is_regular_file(firmware_elf());
}

std::vector<uint8_t> sample(std::string_view name) {
    const std::string path = std::string(GPS_DATA_DIR) + "/" + std::string(name);
    std::ifstream file(path, std::ios::binary);
    if (!file) throw sim::SimError(path + ": cannot open the sample");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> sample_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(GPS_DATA_DIR))
        if (entry.path().extension() == ".nmea") names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint16_t> frame_rows(const sim::Machine& machine, int height) {
    std::vector<uint16_t> pixels = machine.frame();
    pixels.resize(size_t(sim::Machine::frame_width) * size_t(height));
    return pixels;
}

std::string screen_dump(const sim::Machine& machine) {
    std::string dump = "screen:\n";
    for (const std::string& line : machine.screen_text())
        dump += "|" + line + "|\n";
    return dump;
}

} // namespace system_test
