// The page record of a run as the CLI writes it: a line for every page in the --log and, with
// --pages FILE (- for standard output), the same lines alone, one a page.
#pragma once

#include "sim/cli/event_log.h"
#include "sim/cli/output_file.h"
#include "sim/machine/machine.h"
#include "sim/machine/page_record.h"

#include <memory>
#include <optional>
#include <string>

namespace sim {

class PageLines {
  public:
    // Records the machine's pages into `log` (none: not there) and into the file at
    // pages_path (none: no file; throws SimError naming it when it cannot be opened).
    PageLines(Machine& machine, EventLog* log, const std::optional<std::string>& pages_path);

    // The last page, if the run ended after drawing it.
    void finish() { record_->finish(); }
    // Closes the file; throws SimError naming it when a write failed.
    void close() {
        if (file_) file_->close();
    }

  private:
    EventLog* log_;
    std::optional<OutputFile> file_;
    std::unique_ptr<PageRecord> record_;
};

} // namespace sim
