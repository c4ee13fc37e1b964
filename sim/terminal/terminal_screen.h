// The screen in the terminal while the board runs: a status line (emulated time and speed)
// and under it the screen's text rows in their colours, redrawn in place a few times a second.
#pragma once

#include "sim/terminal/text_cells.h"

#include <chrono>
#include <functional>
#include <string>

namespace sim {

class TerminalScreen {
  public:
    // The rows to show; asked for only when a redraw is due, since reading the glass costs.
    using CellsProvider = std::function<TextGrid()>;
    static constexpr int rows_needed = 21, columns_needed = 30; // status line + 20 rows of 30

    // fd must be a terminal of at least rows_needed x columns_needed; otherwise
    // std::runtime_error with a message for the user ("--live needs a terminal ...").
    TerminalScreen(int fd, CellsProvider cells);
    // Erases what it drew, leaving the cursor where the view began (unless finished).
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Redraws when the last redraw is at least redraw_every old (the first call always draws).
    void update(double emulated_seconds);
    // The debugger holds the board (or lets it go): the status line says "halted" from the
    // next redraw on, which comes at once.
    void set_halted(bool halted) {
        halted_ = halted;
        shown_ = {};
    }
    // The end of the run: draws the screen as it is now and leaves it there, the cursor on the
    // line below it, for what is printed after the run.
    void finish(double emulated_seconds);

  private:
    using Clock = std::chrono::steady_clock;
    void put(const std::string& text);
    void draw(double emulated_seconds, Clock::time_point now);

    int fd_;
    CellsProvider cells_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point shown_{};
    bool drawn_ = false;
    bool finished_ = false;
    bool halted_ = false;
};

// The run's status line: "emulated    12.345 s      1.0x real time", or with the board halted
// by the debugger "emulated    12.345 s   halted by the debugger".
std::string status_line(double emulated_seconds, double wall_seconds, bool halted);

} // namespace sim
