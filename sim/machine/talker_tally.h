// Why a page stays white: the GGA, RMC and VTG sentences USART0 delivered to the firmware from
// talkers an image built for GP alone does not show ($GNRMC of a multi-constellation module,
// $INGGA of an inertial system), counted by talker and type from the lines the firmware read.
#pragma once

#include "sim/core/event.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class TalkerTally {
  public:
    // Counts the sentences of a line USART0 delivered (other events are not looked at).
    void count(const Event& event);
    // Counts the sentences of one line as the firmware read it.
    void count_line(std::string_view line);

    // "23 $GNRMC, 23 $GNGGA read and not shown: this image shows talkers=GP; build it with
    // GPS_TALKERS=any (README: Choosing the build options)"; empty when there is nothing to
    // say: no such sentence, or an image that shows every talker. build_options: the image's
    // record ("talkers=GP local-time=+03:30"); an image without one shows GP alone.
    std::string explanation(const std::optional<std::string>& build_options) const;

  private:
    struct Count {
        std::string id; // "$GNRMC"
        uint64_t n;
    };
    std::vector<Count> counts_; // in the order first read
};

} // namespace sim
