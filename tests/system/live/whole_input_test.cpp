// A run on a file without --seconds plays the whole file: a ten-minute log whose UTC jumps
// ahead and goes back has every page drawn, its pauses held to --max-gap.
#include "live_test.h"

#include <cstdio>

namespace live_test {
namespace {

using namespace std::chrono_literals;

constexpr int epochs = 600;

// The seven sentences of a receiver's epoch (GGA, GSA, 3 GSV, RMC, VTG) a second from 12:00:00 UTC,
// 30 s skipped after the 200th epoch and 60 s taken back after the 400th, as a receiver that lost
// its time and found it again.
std::string ten_minute_log() {
    std::string log;
    for (int i = 0; i < epochs; ++i) {
        const int t = 12 * 3600 + i + (i >= 200 ? 30 : 0) - (i >= 400 ? 60 : 0);
        char utc[16];
        std::snprintf(utc, sizeof utc, "%02d%02d%02d.00", t / 3600, t / 60 % 60, t % 60);
        log += with_checksum(std::string("GPGGA,") + utc +
                             ",3541.2016,N,05123.5063,E,1,09,0.9,1190.3,M,-17.3,M,,");
        log += with_checksum("GPGSA,A,3,02,05,10,13,15,20,24,29,12,,,,1.6,0.9,1.3,1");
        for (const char* part : {"1", "2", "3"})
            log += with_checksum(std::string("GPGSV,3,") + part +
                                 ",12,02,45,123,42,05,12,301,31,10,67,045,47,13,33,210,38,1");
        log += with_checksum(std::string("GPRMC,") + utc +
                             ",A,3541.2016,N,05123.5063,E,0.0,0.0,010124,,,A");
        log += with_checksum("GPVTG,0.0,T,,M,0.0,N,0.0,K,A");
    }
    return log;
}

// The emulated seconds of the summary line: "gps-display-sim: 621.250 s emulated, ...".
double emulated(const std::string& err) {
    const size_t at = err.find(" s emulated, ");
    return at == std::string::npos ? -1 : std::stod(err.substr(err.rfind(' ', at - 1) + 1));
}

struct Gap {
    const char* option; // --max-gap, or none for the default
    double least, most; // the run's emulated length
};

class AFileRun : public LiveRun, public ::testing::WithParamInterface<Gap> {};

TEST_P(AFileRun, PlaysTheWholeLog) {
    const std::string path = write_file(scratch_dir("whole"), "ten-minutes.nmea", ten_minute_log());
    std::vector<std::string> args = {GPS_FIRMWARE_ELF, "--nmea", path, "--pages", "-"};
    if (*GetParam().option) args.insert(args.end(), {"--max-gap", GetParam().option});
    SimProcess sim(args);
    ASSERT_EQ(sim.wait(100s), 0) << sim.err();
    EXPECT_EQ(lines(sim.out()).size(), size_t{epochs}) << "a page for every epoch";
    EXPECT_NE(sim.err().find("(the firmware waits for ever"), std::string::npos) << sim.err();
    // Each jump waits the longest gap: 599 seconds of epochs, 2 x 10 s or 30 s + 40 s.
    EXPECT_GT(emulated(sim.err()), GetParam().least) << sim.err();
    EXPECT_LT(emulated(sim.err()), GetParam().most) << sim.err();
}

INSTANTIATE_TEST_SUITE_P(LiveRun, AFileRun,
                         ::testing::Values(Gap{"", 600 + 18, 600 + 26},
                                           Gap{"40", 600 + 68, 600 + 76}),
                         [](const auto& info) {
                             return *info.param.option ? std::string("GapOf") + info.param.option
                                                       : std::string("DefaultGap");
                         });

} // namespace
} // namespace live_test
