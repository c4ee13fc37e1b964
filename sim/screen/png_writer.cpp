// PNG output through libpng's simplified write interface, into a temporary file beside the
// target that is renamed over it only once complete: a failed write (a full disk, libpng's own
// clean-up, which removes the file it was writing) never damages or deletes what was there.
#include "sim/screen/png_writer.h"

#include "sim/core/device.h"
#include "sim/screen/geometry.h"
#include "sim/screen/rgb565.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// The temporary file: removed unless it was renamed into place.
class TemporaryFile {
  public:
    // A new file ".NAME.PID.N.tmp" in the directory of target, created with the usual mode
    // (0666 less the umask); nullopt with errno set when none can be created there.
    static std::optional<TemporaryFile> beside(const std::filesystem::path& target) {
        const std::filesystem::path dir = target.parent_path();
        for (int n = 0; n < 100; ++n) {
            const std::string name = "." + target.filename().string() + "." +
                                     std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp";
            const std::string path = (dir.empty() ? name : (dir / name).string());
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) return std::nullopt;
            if (std::FILE* file = ::fdopen(fd, "wb")) return TemporaryFile(path, file);
            const int error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            errno = error;
            return std::nullopt;
        }
        return std::nullopt;
    }
    TemporaryFile(TemporaryFile&& o) noexcept : path_(std::move(o.path_)), file_(o.file_) {
        o.file_ = nullptr;
        o.path_.clear();
    }
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile() {
        if (file_ != nullptr) std::fclose(file_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    std::FILE* file() const { return file_; }
    int fd() const { return ::fileno(file_); }
    // Closes the file; false with errno set when its last bytes could not be written.
    bool close() {
        std::FILE* f = file_;
        file_ = nullptr;
        return std::fclose(f) == 0;
    }
    // Moves the closed file to target; false with errno set.
    bool rename_to(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

  private:
    TemporaryFile(std::string path, std::FILE* file) : path_(std::move(path)), file_(file) {}
    std::string path_;
    std::FILE* file_;
};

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
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) throw fail("not a regular file");
    // A link is kept and its file replaced, as writing through it would.
    std::string target = path;
    std::error_code unresolved;
    if (exists && std::filesystem::is_symlink(path, unresolved)) {
        const std::filesystem::path real = std::filesystem::canonical(path, unresolved);
        if (!unresolved) target = real.string();
    }

    std::optional<TemporaryFile> out = TemporaryFile::beside(target);
    if (!out) throw fail_errno();
    if (exists && ::fchmod(out->fd(), existing.st_mode & 07777) != 0) throw fail_errno();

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
    if (!out->rename_to(target)) throw fail_errno();
}

} // namespace sim
