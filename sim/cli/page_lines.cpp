// Page lines into the log and the --pages file.
#include "sim/cli/page_lines.h"

namespace sim {

namespace {

std::optional<OutputFile> open_pages(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    if (*path == "-") return OutputFile::standard_output("the page record");
    return OutputFile(*path, "the page record");
}

} // namespace

PageLines::PageLines(Machine& machine, EventLog* log, const std::optional<std::string>& pages_path)
    : log_(log), file_(open_pages(pages_path)),
      record_(machine.record_pages([this](const PageDrawn& page) {
          const std::string line = to_text(page);
          if (log_) log_->write_line(line);
          if (file_) file_->write(line + "\n");
      })) {}

} // namespace sim
