// Figures of the receive images beside the default image, measured in the same run: the fixes
// the DMA-ring image shows when every sample of data/ comes at the receiver's pace and back to
// back at the line rate, against poll pace; the characters it loses a second at the line
// rate; its page redraw against the default's; and how long after the last character the
// stale-data images (3 s) say NO DATA FOR. Each figure is printed beside its goal.
#include "bench/support/pass_runs.h"
#include "bench/support/verdict.h"
#include "sim/machine/machine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int stale_seconds = 3;
constexpr int stale_row = 19;
constexpr double step_s = 0.01;

// Seconds from the last character of the 1 Hz sample, at the receiver's pace, to the stale
// row on the glass (to within the 10 ms steps).
double stale_latency(const std::string& elf, const std::string& data_dir) {
    sim::Machine machine(elf);
    machine.connect_nmea(bench::sample_bytes(data_dir + "/sample-1hz.nmea"), sim::Pace::receiver);
    while (!machine.nmea()->exhausted())
        bench::expect(machine.run_for(step_s), sim::RunResult::End::time_limit);
    const double last = machine.seconds();
    for (double waited = 0; waited < 3 * stale_seconds; waited += step_s) {
        bench::expect(machine.run_for(step_s), sim::RunResult::End::time_limit);
        if (machine.screen_text()[stale_row].rfind("NO DATA FOR", 0) == 0)
            return machine.seconds() - last;
    }
    throw std::runtime_error(elf + ": no stale row");
}

std::vector<std::string> samples(const std::string& data_dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir))
        if (entry.path().extension() == ".nmea") names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

void figures(const std::string& poll_elf, const std::string& dma_elf, const std::string& stale_elf,
             const std::string& dma_stale_elf, const std::string& data_dir) {
    std::printf("%-52s %10s %10s %-7s %-10s\n", "figure", "poll", "dma", "unit", "goal");
    for (const std::string& name : samples(data_dir)) {
        const std::string path = data_dir + "/" + name;
        const bench::SampleRun poll_pace = bench::run_sample(dma_elf, path, sim::Pace::poll);
        const bench::SampleRun old_poll = bench::run_sample(poll_elf, path, sim::Pace::poll);
        for (const sim::Pace pace : {sim::Pace::receiver, sim::Pace::line}) {
            const bench::SampleRun run = bench::run_sample(dma_elf, path, pace);
            const bench::SampleRun old_run = bench::run_sample(poll_elf, path, pace);
            const char* pace_name = pace == sim::Pace::receiver ? "receiver" : "line";
            const std::string what = "fixes at " + std::string(pace_name) + " / poll pace, " +
                                     name.substr(0, name.find('.'));
            // A sample with no fix to show shows all of none.
            const double share = poll_pace.fixes == 0 ? 1.0 : double(run.fixes) / poll_pace.fixes;
            const double old_share =
                old_poll.fixes == 0 ? 1.0 : double(old_run.fixes) / old_poll.fixes;
            std::printf("%-52s %10.2f %10.2f %-7s %-10s %s\n", what.c_str(), old_share, share, "",
                        "1.00", bench::verdict(share >= 1.0, what));
            if (pace == sim::Pace::line && name == "ten-sentences-1hz.nmea") {
                const double lost = double(run.lost) / run.emulated_s;
                const double old_lost = double(old_run.lost) / old_run.emulated_s;
                std::printf("%-52s %10.2f %10.2f %-7s %-10s %s\n",
                            "characters lost per second, ten-sentences-1hz, line", old_lost, lost,
                            "1/s", "0", bench::verdict(lost == 0, "characters lost per second"));
            }
        }
    }
    // The same pages: the poll image at poll pace, the DMA image with the characters back to
    // back, so that its channel stores some of them while each page is drawn.
    const std::string sample = data_dir + "/sample-1hz.nmea";
    const double poll_redraw = bench::mean(bench::redraw_cycles(poll_elf, sample, sim::Pace::poll));
    const double dma_redraw = bench::mean(bench::redraw_cycles(dma_elf, sample, sim::Pace::line));
    const double change = 100.0 * (dma_redraw - poll_redraw) / poll_redraw;
    std::printf("%-52s %10.0f %10.0f %-7s %-10s\n",
                "page redraw, sample-1hz (poll pace / line pace)", poll_redraw, dma_redraw,
                "cycles", "");
    std::printf("%-52s %10s %+10.3f %-7s %-10s %s\n", "  dma redraw against poll", "-", change, "%",
                "within 2", bench::verdict(change <= 2.0 && change >= -2.0, "dma page redraw"));
    const double poll_stale = stale_latency(stale_elf, data_dir);
    const double dma_stale = stale_latency(dma_stale_elf, data_dir);
    const double goal = stale_seconds + 1.1;
    std::printf("%-52s %10.2f %10.2f %-7s %-10s %s\n", "last character to NO DATA FOR (3 s)",
                poll_stale, dma_stale, "s", "<= 4.1",
                bench::verdict(poll_stale <= goal && dma_stale <= goal, "stale row latency"));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s DEFAULT.elf DMA.elf STALE.elf DMA_STALE.elf DATA_DIR\n",
                     argv[0]);
        return 2;
    }
    try {
        figures(argv[1], argv[2], argv[3], argv[4], argv[5]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "receive figures: %s\n", error.what());
        return 1;
    }
}
