// What a live run shows as it goes, behind one interface: the desktop window, the screen in
// the terminal, PNGs at a fixed period of emulated time and the browser page. The run loop
// knows only View; a new view is one more class here and one line where the run opens them.
#pragma once

#include "sim/machine/machine.h"
#include "sim/terminal/terminal_screen.h"
#include "sim/window/screen_window.h"

#include <functional>
#include <limits>
#include <string>

namespace sim {

class View {
  public:
    virtual ~View() = default;

    // Between two slices: the view shows the machine as it is now, when a redraw is due.
    virtual void on_frame(const Machine& machine) = 0;
    // A slice has just run: a view bound to emulated time takes what fell due in it.
    virtual void on_progress(const Machine&) {}
    // The run is over: the view shows its last state at once.
    virtual void on_end(const Machine&) {}
    // The debugger holds the board from now on (or lets it go): a view that shows the run's
    // state says so.
    virtual void set_halted(bool) {}

    // Whether people watch the view while it goes: then the run keeps time while the firmware
    // idles, instead of ending once it waits for ever.
    virtual bool watched() const { return true; }
    // The emulated second by which the view needs the next frame (a slice ends there).
    virtual double next_due() const { return std::numeric_limits<double>::infinity(); }
    // The person watching closed it: the run ends.
    virtual bool closed() const { return false; }
};

// The window (sim/window), its frames read from the machine.
class WindowView final : public View {
  public:
    // watched: whether the run keeps time while the firmware idles (not for a file alone, which
    // is watched until it is used up).
    WindowView(int scale, const Machine& machine, bool watched);
    void on_frame(const Machine& machine) override;
    void on_end(const Machine& machine) override;
    void set_halted(bool halted) override { window_.set_halted(halted); }
    bool watched() const override { return watched_; }
    bool closed() const override { return window_.closed(); }

  private:
    ScreenWindow window_;
    bool watched_;
};

// The screen's text rows in the terminal (sim/terminal) on the file descriptor given.
class TerminalView final : public View {
  public:
    TerminalView(int fd, const Machine& machine);
    void on_frame(const Machine& machine) override;
    // Leaves the final frame on the terminal, the cursor under it.
    void on_end(const Machine& machine) override;
    void set_halted(bool halted) override { screen_.set_halted(halted); }

  private:
    TerminalScreen screen_;
};

// screen-00001.png, screen-00002.png, ... in a directory: the frame at every whole period of
// emulated time.
class PngEveryView final : public View {
  public:
    // Creates the directory; the period is positive. At most `limit` files; `stopping` tells
    // that the run is asked to end (the files due are then left unwritten).
    PngEveryView(double period, std::string directory, unsigned limit,
                 std::function<bool()> stopping);
    void on_frame(const Machine&) override {}
    void on_progress(const Machine& machine) override;
    void on_end(const Machine&) override;
    bool watched() const override { return false; }
    double next_due() const override {
        return count_ < limit_ ? (count_ + 1) * period_ : std::numeric_limits<double>::infinity();
    }

  private:
    double period_;
    std::string directory_;
    unsigned limit_;
    std::function<bool()> stopping_;
    unsigned count_ = 0;
};

} // namespace sim
