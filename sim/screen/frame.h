// A frame of the glass as the views read it, without a copy: its RGB565 pixels row after row
// and a version that stays the same while the glass does (equal versions, equal frames), so
// that a view copies only when the glass changed.
#pragma once

#include "sim/screen/geometry.h"

#include <cstdint>
#include <span>

namespace sim {

using FramePixels = std::span<const uint16_t, screen::pixels>;

struct Frame {
    uint64_t version;
    FramePixels pixels;
};

} // namespace sim
