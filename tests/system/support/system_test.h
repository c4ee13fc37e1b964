// What the system tests share: the firmware image they run (GPS_FIRMWARE_ELF, from the arm
// preset), the NMEA samples of data/, a fixture that boots the board and skips the test while
// the image is not built, and a screen dump for failure messages. A whole test:
//
//     TEST_F(FirmwareTest, ShowsTheTimeOfTheLastEpoch) {
//         machine().connect_nmea(system_test::sample("sample-1hz.nmea"), sim::Pace::poll);
//         ASSERT_EQ(machine().run_for(120).end, sim::RunResult::End::waits_for_ever);
//         EXPECT_EQ(machine().screen_text()[7].substr(0, 8), " 0: 0:29") << screen_dump(machine());
//     }
//
// The emulator itself (run, registers, memory, symbols, screen) is sim/machine/machine.h.
#pragma once

#include "sim/machine/machine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace system_test {

// Path of the firmware image and whether it exists.
std::string firmware_elf();
bool firmware_built();

// The bytes of data/<name>; throws sim::SimError when the file cannot be read.
std::vector<uint8_t> sample(std::string_view name);

// The names of the NMEA samples in data/ ("sample-1hz.nmea"), sorted.
std::vector<std::string> sample_names();

// The frame on the glass down to pixel row `height`, row after row.
std::vector<uint16_t> frame_rows(const sim::Machine& machine, int height);

// The 20 text rows between bars, for a failure message: "|$GPRMC,2030...   |".
std::string screen_dump(const sim::Machine& machine);

// Text rows of the screen that an image draws on its own, where its frame may differ from
// another image's.
using OwnRows = std::function<std::vector<int>(const sim::Machine& image)>;

// Runs both boards pass by pass (each pass ends at the entry of usart0_init(), its page drawn)
// as long as `reference` reaches a pass end; each pass's frames must be equal pixel for pixel
// outside the rows `own_rows` names for it, and `check` looks at each pass as it likes.
// Returns the passes that matched.
int same_frames_every_pass(sim::Machine& image, sim::Machine& reference,
                           const OwnRows& own_rows = {},
                           const std::function<void(const sim::Machine& image,
                                                    const sim::Machine& reference)>& check = {});

} // namespace system_test

// Skips the calling test while the firmware image is not built.
#define SKIP_WITHOUT_FIRMWARE()                                                                    \
    if (!system_test::firmware_built())                                                            \
    GTEST_SKIP() << "no firmware image at " << system_test::firmware_elf()                         \
                 << " (build the arm preset first)"

// A fresh board at power-on with the firmware in flash, for each test.
class FirmwareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_WITHOUT_FIRMWARE();
        machine_.emplace(system_test::firmware_elf());
    }
    sim::Machine& machine() { return *machine_; }

  private:
    std::optional<sim::Machine> machine_;
};

using system_test::screen_dump;
