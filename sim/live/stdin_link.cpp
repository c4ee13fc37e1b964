// Standard input as a live link: bytes as another program writes them, not at its end.
#include "sim/live/live_links.h"

#include <unistd.h>

namespace sim {

namespace {

// Descriptor 0 belongs to the shell, so it is neither closed nor switched to non-blocking
// (that flag would be shared with the programs around us); reads poll first instead.
class StdinLink final : public SerialLink {
  public:
    StdinLink() : SerialLink("-", STDIN_FILENO, -1) {}
};

} // namespace

std::unique_ptr<SerialLink> open_stdin_link() {
    return std::make_unique<StdinLink>();
}

} // namespace sim
