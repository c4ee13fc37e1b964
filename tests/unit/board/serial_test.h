// Shared set-up of the serial module's tests: the serial globals as at power-up and a
// recording bus behind the firmware's register seam.
#pragma once

#include "tests/unit/support/recording_bus.h"
#include "tests/unit/support/table_case.h"

#include "board/AT91SAM7X256.h"
#include "board/x-usart.h"
#include "sim/core/firmware_bus.h"

#include <gtest/gtest.h>

class SerialTest : public ::testing::Test {
  protected:
    SerialTest() {
        mode = 0;
        BARD_RATE0 = 0;
        BARD_RATE1 = 0;
    }

    RecordingBus bus;
    sim::FirmwareBusScope attached{bus};
};

template <typename Param>
class SerialTestWithParam : public SerialTest, public ::testing::WithParamInterface<Param> {};
