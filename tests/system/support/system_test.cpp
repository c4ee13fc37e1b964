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

namespace {

constexpr const char* pass_end = "usart0_init()";
constexpr double pass_limit_s = 30;
constexpr int cell_height = 16;

// Where the frames first differ outside `own_rows`, for a failure message; empty when nowhere.
std::string frame_difference(const sim::Machine& image, const sim::Machine& reference,
                             const std::vector<int>& own_rows) {
    const std::vector<uint16_t> got = image.frame(), want = reference.frame();
    for (size_t k = 0; k < got.size(); ++k) {
        const int x = int(k % sim::Machine::frame_width), y = int(k / sim::Machine::frame_width);
        if (got[k] == want[k] ||
            std::find(own_rows.begin(), own_rows.end(), y / cell_height) != own_rows.end())
            continue;
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               std::to_string(got[k]) + ", the other board shows " + std::to_string(want[k]);
    }
    return "";
}

} // namespace

int same_frames_every_pass(
    sim::Machine& image, sim::Machine& reference, const OwnRows& own_rows,
    const std::function<void(const sim::Machine& image, const sim::Machine& reference)>& check) {
    int passes = 0;
    for (;;) {
        const sim::RunResult want_end = reference.run_to(pass_end, pass_limit_s);
        EXPECT_FALSE(want_end.faulted()) << want_end.reason;
        if (want_end.end != sim::RunResult::End::reached) return passes;
        const sim::RunResult got_end = image.run_to(pass_end, pass_limit_s);
        EXPECT_EQ(got_end.end, sim::RunResult::End::reached) << got_end.reason;
        if (got_end.end != sim::RunResult::End::reached) return passes;
        if (check) check(image, reference);
        const std::string difference =
            frame_difference(image, reference, own_rows ? own_rows(image) : std::vector<int>{});
        EXPECT_EQ(difference, "") << "pass " << passes << "\n"
                                  << screen_dump(image) << screen_dump(reference);
        if (!difference.empty()) return passes;
        ++passes;
    }
}

} // namespace system_test
