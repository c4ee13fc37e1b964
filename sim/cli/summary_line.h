// The line the CLI ends a run with: emulated time, cycles, why the run ended and the build
// options the image records, so that a screen can be matched to its build.
#pragma once

#include "sim/machine/machine.h"

#include <string>

namespace sim {

// "35.000 s emulated, 1677721600 cycles (time limit); built with talkers=GP local-time=+03:30",
// and for an image with the receive ring "; ring overflows N", the firmware's own count.
std::string summary_line(const Machine& machine, const RunResult& result);

} // namespace sim
