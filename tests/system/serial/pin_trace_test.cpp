// The pin trace of a real firmware run through gps-display-sim's own options, read back by
// sigrok-cli: RXD0 decodes into exactly the NMEA bytes fed in.
#include "tests/sim/support/sigrok_decode.h"
#include "tests/system/support/system_test.h"

#include <string>
#include <vector>

namespace {

using sim::test::run;

const std::string trace_dir = TRACE_DIR;

TEST(PinTraceOfTheFirmware, Rxd0DecodesToTheBytesFedIn) {
    SKIP_WITHOUT_FIRMWARE();
    const std::string nmea = std::string(GPS_DATA_DIR) + "/sample-2hz.nmea";
    const std::string vcd = trace_dir + "/rxd0-run.vcd";
    const std::string out =
        run(std::string(GPS_SIM_CLI) + " " + system_test::firmware_elf() + " --nmea " + nmea +
            " --pace poll --seconds 60 --vcd " + vcd + " --vcd-pins serial");
    ASSERT_NE(out.find("waits for ever"), std::string::npos) << "the feed was used up: " << out;
    const std::vector<uint8_t> fed = system_test::sample("sample-2hz.nmea");
    EXPECT_EQ(sim::test::sigrok_rxd0_bytes(vcd), std::string(fed.begin(), fed.end()));
}

} // namespace
