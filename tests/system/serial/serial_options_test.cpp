// gps-display-sim refuses line faults and trace options it cannot honour, and an option given
// twice, with one line that names the option, and a non-zero exit status.
#include "tests/sim/support/sigrok_decode.h"
#include "tests/system/support/system_test.h"

#include <string>

namespace {

struct Refusal {
    const char* what;
    const char* args;
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.what;
}

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithOneLineAndExit1) {
    SKIP_WITHOUT_FIRMWARE();
    const std::string out =
        sim::test::run(std::string(GPS_SIM_CLI) + " " + system_test::firmware_elf() +
                       " --quiet --seconds 0.01 " + GetParam().args + " 2>&1; echo exit $?");
    EXPECT_EQ(out, std::string("gps-display-sim: ") + GetParam().message + "\nexit 1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Refused,
    testing::Values(
        Refusal{"BitErrorRateAboveOne", "--rx-noise 2",
                "--rx-noise: 2 is not a number from 0 to 1"},
        Refusal{"BaudErrorBeyondHalf", "--rx-baud-error -60",
                "--rx-baud-error: -60 is not a number from -50 to 50"},
        Refusal{"UnknownBusStyle", "--vcd-bus bus", "--vcd-bus: bus not in {vector,wires}"},
        Refusal{"UnknownPinSet", "--vcd-pins lcd", "--vcd-pins: lcd not in {all,serial}"},
        Refusal{"WindowBackwards", "--vcd " TRACE_DIR "/w.vcd --vcd-from 2 --vcd-to 1",
                "trace window ends before it starts"},
        Refusal{"TraceFileNotWritable", "--vcd /nonexistent/t.vcd",
                "/nonexistent/t.vcd: cannot write the trace: No such file or directory"},
        Refusal{"AnOptionTwice", "--gdb 1 --gdb 2", "--gdb: given 2 times; it takes one value"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
