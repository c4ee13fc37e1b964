// Creating, closing and renaming the file beside an output's path.
#include "sim/files/file_beside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace sim {

OutputTarget output_target(const std::string& path) {
    OutputTarget target{path, std::nullopt};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return target;
    target.existing = st;
    std::error_code unresolved;
    if (std::filesystem::is_symlink(path, unresolved)) {
        const std::filesystem::path real = std::filesystem::canonical(path, unresolved);
        if (!unresolved) target.path = real.string();
    }
    return target;
}

std::optional<FileBeside> FileBeside::create(const OutputTarget& target) {
    const std::filesystem::path to(target.path);
    const std::filesystem::path dir = to.parent_path();
    for (int n = 0; n < 100; ++n) {
        const std::string name = "." + to.filename().string() + "." +
                                 std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp";
        const std::string path = dir.empty() ? name : (dir / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return std::nullopt;
        if (target.existing && ::fchmod(fd, target.existing->st_mode & 07777) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            errno = error;
            return std::nullopt;
        }
        if (std::FILE* file = ::fdopen(fd, "wb")) return FileBeside(path, file);
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = error;
        return std::nullopt;
    }
    return std::nullopt;
}

FileBeside::FileBeside(FileBeside&& o) noexcept : path_(std::move(o.path_)), file_(o.file_) {
    o.file_ = nullptr;
    o.path_.clear();
}

FileBeside::~FileBeside() {
    if (file_ != nullptr) std::fclose(file_);
    if (!path_.empty()) ::unlink(path_.c_str());
}

bool FileBeside::close() {
    std::FILE* f = file_;
    file_ = nullptr;
    return std::fclose(f) == 0;
}

bool FileBeside::rename_to(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    path_.clear();
    return true;
}

} // namespace sim
