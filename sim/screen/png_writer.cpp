// PNG output through libpng's simplified write interface, into a temporary file beside the
// target that is renamed over it only once complete: a failed write (a full disk, libpng's own
// clean-up, which removes the file it was writing) never damages or deletes what was there.
#include "sim/screen/png_writer.h"

#include "sim/core/device.h"
#include "sim/files/file_beside.h"
#include "sim/screen/geometry.h"
#include "sim/screen/rgb565.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace sim {

namespace {

std::vector<uint8_t> rgb888(std::span<const uint16_t> frame) {
    std::vector<uint8_t> rgb;
    rgb.reserve(frame.size() * 3);
    for (const uint16_t p : frame) {
        const screen::Rgb888 w = screen::rgb888(p);
        rgb.insert(rgb.end(), {w.r, w.g, w.b});
    }
    return rgb;
}

} // namespace

void write_png(const std::string& path, std::span<const uint16_t> frame) {
    auto fail = [&](const std::string& why) {
        return SimError(path + ": cannot write the PNG (" + why + ")");
    };
    auto fail_errno = [&] { return fail(std::strerror(errno)); };
    if (frame.size() != static_cast<size_t>(screen::pixels))
        throw fail("not a frame of the screen");

    // A device, a directory or a pipe at the path is left alone: renaming over it would
    // replace it (as root, /dev/full would become a PNG).
    const OutputTarget target = output_target(path);
    if (!target.replaceable()) throw fail("not a regular file");
    std::optional<FileBeside> out = FileBeside::create(target);
    if (!out) throw fail_errno();
    const std::vector<uint8_t> rgb = rgb888(frame);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = screen::width;
    image.height = screen::height;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_stdio(&image, out->file(), 0, rgb.data(), screen::width * 3, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        throw fail(why);
    }
    if (std::fflush(out->file()) != 0 || std::ferror(out->file())) throw fail_errno();
    if (!out->close()) throw fail_errno();
    if (!out->rename_to(target.path)) throw fail_errno();
}

} // namespace sim
