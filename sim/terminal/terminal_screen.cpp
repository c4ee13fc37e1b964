// Drawing the status line and the rows in a block of lines reserved at the first draw: after
// the reservation nothing scrolls, so a saved cursor position (DEC save/restore) finds the
// block's top again even when the user's typing (a ^C, an Enter) has moved the cursor.
#include "sim/terminal/terminal_screen.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr auto redraw_every = std::chrono::milliseconds(250);
constexpr const char* erase_to_line_end = "\033[K";
constexpr const char* save_cursor = "\0337";
constexpr const char* restore_cursor = "\0338";

std::string descriptor_name(int fd) {
    if (fd == STDOUT_FILENO) return "standard output";
    if (fd == STDERR_FILENO) return "standard error";
    return "descriptor " + std::to_string(fd);
}

void check_terminal(int fd) {
    if (!::isatty(fd))
        throw std::runtime_error("--live needs a terminal, and " + descriptor_name(fd) +
                                 " is not one (use --text or --png for a file or a pipe)");
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
        (size.ws_row < TerminalScreen::rows_needed || size.ws_col < TerminalScreen::columns_needed))
        throw std::runtime_error("--live needs a terminal of at least " +
                                 std::to_string(TerminalScreen::columns_needed) + " x " +
                                 std::to_string(TerminalScreen::rows_needed) + ", this one is " +
                                 std::to_string(size.ws_col) + " x " + std::to_string(size.ws_row));
}

// Scrolls the terminal once, if it must, so that the status line and rows fit below the
// cursor, and saves the top of that block.
std::string reserve_lines(size_t rows) {
    std::string out = "\r" + std::string(rows, '\n');
    // Cursor up by 0 moves one line on some terminals: no move at all when there is none.
    if (rows) out += "\033[" + std::to_string(rows) + "A";
    return out + save_cursor;
}

} // namespace

std::string status_line(double emulated_seconds, double wall_seconds, bool halted) {
    char line[80];
    if (halted)
        std::snprintf(line, sizeof line, "emulated %9.3f s   halted by the debugger",
                      emulated_seconds);
    else
        std::snprintf(line, sizeof line, "emulated %9.3f s   %6.1fx real time", emulated_seconds,
                      wall_seconds > 0 ? emulated_seconds / wall_seconds : 0.0);
    return line;
}

TerminalScreen::TerminalScreen(int fd, CellsProvider cells) : fd_(fd), cells_(std::move(cells)) {
    check_terminal(fd_);
}

TerminalScreen::~TerminalScreen() {
    if (drawn_ && !finished_) put(std::string(restore_cursor) + "\033[J");
}

void TerminalScreen::update(double emulated_seconds) {
    const Clock::time_point now = Clock::now();
    if (drawn_ && now - shown_ < redraw_every) return;
    draw(emulated_seconds, now);
}

void TerminalScreen::finish(double emulated_seconds) {
    if (finished_) return;
    draw(emulated_seconds, Clock::now());
    put("\n");
    finished_ = true;
}

void TerminalScreen::draw(double emulated_seconds, Clock::time_point now) {
    const TextGrid rows = cells_();
    const double wall = std::chrono::duration<double>(now - start_).count();
    std::string frame = drawn_ ? restore_cursor : reserve_lines(rows.size());
    frame += status_line(emulated_seconds, wall, halted_) + erase_to_line_end;
    for (const auto& row : rows)
        frame += "\n" + ansi_row(row) + erase_to_line_end;
    // Rows that an earlier, taller grid left below are cleared too.
    frame += "\033[J";
    put(frame);
    shown_ = now;
    drawn_ = true;
}

void TerminalScreen::put(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the terminal went away; the run goes on without its view
        done += static_cast<size_t>(n);
    }
}

} // namespace sim
