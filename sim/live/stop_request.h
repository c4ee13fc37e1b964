// Ctrl-C (SIGINT) and SIGTERM as a request to end a run cleanly: the run loop looks at
// requested() between slices and ends as at its time limit, so --png and --text are still
// written. A second Ctrl-C ends the process at once, for a run that no longer gets there.
#pragma once

namespace sim {

class StopRequest {
  public:
    // Installs the handlers; one StopRequest at a time (std::logic_error otherwise).
    StopRequest();
    ~StopRequest(); // puts the handlers that were there before back
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    bool requested() const;
    // For stops that are not signals: the window's close button.
    void request();
};

} // namespace sim
