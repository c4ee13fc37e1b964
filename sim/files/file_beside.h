// An output written into a temporary file beside its path and renamed over it only once
// complete: a run that fails (a full disk, a refused option, an error before the run) never
// damages, empties or deletes what was there.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace sim {

// Where an output to path goes: the path itself, or through a link the file it names (the
// link is kept). `existing` is the file there now, if any.
struct OutputTarget {
    std::string path;
    std::optional<struct stat> existing;
    // A device, a directory or a pipe: renaming over it would replace it (as root, /dev/full
    // would become a file), so it can only be written in place.
    bool replaceable() const { return !existing || S_ISREG(existing->st_mode); }
};
OutputTarget output_target(const std::string& path);

// The temporary file: removed unless it was renamed into place.
class FileBeside {
  public:
    // A new file ".NAME.PID.N.tmp" in the directory of target.path, with the mode of the file
    // there (a new one: 0666 less the umask); nullopt with errno set when none can be made.
    static std::optional<FileBeside> create(const OutputTarget& target);
    FileBeside(FileBeside&& o) noexcept;
    FileBeside& operator=(FileBeside&&) = delete;
    ~FileBeside();

    std::FILE* file() const { return file_; }
    // Closes the file; false with errno set when its last bytes could not be written.
    bool close();
    // Moves the closed file over target; false with errno set.
    bool rename_to(const std::string& target);

  private:
    FileBeside(std::string path, std::FILE* file) : path_(std::move(path)), file_(file) {}
    std::string path_;
    std::FILE* file_;
};

} // namespace sim
