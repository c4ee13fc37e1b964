// Checked output: stdio with the first errno kept.
#include "sim/cli/output_file.h"

#include "sim/core/device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace sim {

OutputFile::OutputFile(const std::string& path, std::string what)
    : OutputFile(nullptr, path, std::move(what), true) {
    const OutputTarget target = output_target(path);
    if (target.replaceable()) {
        if (std::optional<FileBeside> made = FileBeside::create(target)) {
            beside_.emplace(std::move(*made));
            file_ = beside_->file();
        }
        target_ = target.path;
    } else {
        file_ = std::fopen(path.c_str(), "w");
    }
    if (file_ == nullptr)
        throw SimError(name_ + ": cannot write " + what_ + ": " + std::strerror(errno));
}

OutputFile::OutputFile(std::FILE* file, std::string name, std::string what, bool owned)
    : file_(file), name_(std::move(name)), what_(std::move(what)), owned_(owned) {}

OutputFile OutputFile::standard_output(std::string what) {
    return OutputFile(stdout, "standard output", std::move(what), false);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), beside_(std::move(other.beside_)),
      target_(std::move(other.target_)), name_(std::move(other.name_)),
      what_(std::move(other.what_)), owned_(other.owned_), error_(other.error_) {}

OutputFile::~OutputFile() {
    // An output never closed (the run failed first) leaves the path as it was.
    if (file_ != nullptr && owned_ && !beside_) std::fclose(file_);
}

void OutputFile::note_failure() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void OutputFile::write(std::string_view text) {
    if (file_ == nullptr) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) note_failure();
}

void OutputFile::close() {
    if (file_ == nullptr) return;
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) note_failure();
    std::FILE* file = std::exchange(file_, nullptr);
    errno = 0;
    if (beside_) {
        if (!beside_->close()) note_failure();
        if (error_ == 0 && !beside_->rename_to(target_)) note_failure();
    } else if (owned_ && std::fclose(file) != 0) {
        note_failure();
    }
    if (error_ != 0)
        throw SimError(name_ + ": cannot write " + what_ + ": " + std::strerror(error_));
}

void hold_closed_standard_streams() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", O_RDONLY);
        if (held != fd && held >= 0) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

namespace {

namespace fs = std::filesystem;

// The path a write would create or replace: links followed, a dangling one too (the write
// creates its target).
fs::path written_path(fs::path path) {
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, error); ++hops) {
        const fs::path to = fs::read_symlink(path, error);
        if (error) break;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path : resolved;
}

// Whether two paths lead to one file: the same path once links are followed, or (both there)
// the same file under two names.
bool same_file(const std::string& a, const std::string& b) {
    if (written_path(a) == written_path(b)) return true;
    std::error_code error;
    return fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error);
}

} // namespace

void refuse_shared_outputs(const std::vector<NamedOutput>& outputs) {
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            if (same_file(outputs[i].path, outputs[j].path))
                throw SimError(outputs[i].option + " and " + outputs[j].option + " both name " +
                               outputs[j].path + ": give each output a file of its own");
}

} // namespace sim
