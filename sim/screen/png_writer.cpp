// PNG output through libpng's simplified write interface.
#include "sim/screen/png_writer.h"

#include "sim/core/device.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace sim {

void write_png(const std::string& path, const LcdController& lcd) {
    constexpr int w = LcdController::width, h = LcdController::height;
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint16_t p = lcd.shown(x, y);
            const unsigned r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
            rgb.push_back(static_cast<uint8_t>(r << 3 | r >> 2));
            rgb.push_back(static_cast<uint8_t>(g << 2 | g >> 4));
            rgb.push_back(static_cast<uint8_t>(b << 3 | b >> 2));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), w * 3, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        throw SimError(path + ": cannot write the PNG (" + why + ")");
    }
}

} // namespace sim
