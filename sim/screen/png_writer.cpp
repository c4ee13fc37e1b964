// PNG output through libpng's simplified write interface, into a temporary file beside the
// target that is renamed over it only once complete: a failed write (a full disk, libpng's own
// clean-up, which removes the file it was writing) never damages or deletes what was there.
#include "sim/screen/png_writer.h"

#include "sim/core/device.h"
#include "sim/files/file_beside.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace sim {

namespace {

std::vector<uint8_t> rgb888(const LcdController& lcd) {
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
    return rgb;
}

} // namespace

void write_png(const std::string& path, const LcdController& lcd) {
    auto fail = [&](const std::string& why) {
        return SimError(path + ": cannot write the PNG (" + why + ")");
    };
    auto fail_errno = [&] { return fail(std::strerror(errno)); };

    // A device, a directory or a pipe at the path is left alone: renaming over it would
    // replace it (as root, /dev/full would become a PNG).
    const OutputTarget target = output_target(path);
    if (!target.replaceable()) throw fail("not a regular file");
    std::optional<FileBeside> out = FileBeside::create(target);
    if (!out) throw fail_errno();
    const std::vector<uint8_t> rgb = rgb888(lcd);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = LcdController::width;
    image.height = LcdController::height;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_stdio(&image, out->file(), 0, rgb.data(), LcdController::width * 3,
                                  nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        throw fail(why);
    }
    if (std::fflush(out->file()) != 0 || std::ferror(out->file())) throw fail_errno();
    if (!out->close()) throw fail_errno();
    if (!out->rename_to(target.path)) throw fail_errno();
}

} // namespace sim
