// An output of the CLI (a file or standard output) whose every write is checked: a failure is
// kept, never lost, and reported naming the path when the output is closed. A file is written
// beside its path and renamed over it at a close without failures, so what was there stays
// whole until the output is complete (a device or a pipe is written in place).
#pragma once

#include "sim/files/file_beside.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class OutputFile {
  public:
    // Opens path for writing, `what` saying what goes there ("the log"); throws SimError
    // naming the path when it cannot be opened. Nothing at path changes before close().
    OutputFile(const std::string& path, std::string what);
    // Standard output, named "standard output" in messages.
    static OutputFile standard_output(std::string what);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    ~OutputFile();

    // Never throws (it is called from inside a run): a failure shows at close().
    void write(std::string_view text);
    // Flushes and closes; throws SimError "PATH: cannot write WHAT: REASON" on any failure of
    // this or an earlier write.
    void close();

  private:
    OutputFile(std::FILE* file, std::string name, std::string what, bool owned);
    void note_failure();

    std::FILE* file_;
    std::optional<FileBeside> beside_; // holds file_ until renamed to target_
    std::string target_;
    std::string name_, what_;
    bool owned_;
    int error_ = 0; // errno of the first failure
};

// An output the command line names: its option and its path.
struct NamedOutput {
    std::string option; // "--log"
    std::string path;
};

// Throws SimError when two outputs name the same file, through links or not ("--log and
// --pages both name build/run.log: give each output a file of its own"): the second rename
// would silently replace the first.
void refuse_shared_outputs(const std::vector<NamedOutput>& outputs);

// Standard input, output and error that the caller left closed are taken by /dev/null opened
// read-only: no file opened later gets one of their numbers (the screen text must not land in
// the log), and a write to a closed standard output still fails, as it should.
void hold_closed_standard_streams();

} // namespace sim
