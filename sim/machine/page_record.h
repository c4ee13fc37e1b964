// A record of every page the firmware draws: when the firmware next looks for input on USART0
// after drawing (its receive register, or the receive channel's pointer or counter), the page
// is complete, and its time, mode and position rows (and the status rows, where an image draws
// them) are read from the screen, stamped with the moment its last glyph landed. So a run says
// which fixes it drew. The stale-data row (row 19), redrawn on its own each quiet second, makes
// no page.
#pragma once

#include "sim/devices/usart.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

class Board;

struct PageDrawn {
    unsigned number;  // from 1
    double seconds;   // emulated time of the page's last GRAM write
    std::string rows; // "23:59:36 A N 35 41.2110 E 51 23.5450" (page_rows)
};

// "[   12.345678] page 17: 23:59:36 A N 35 41.2110 E 51 23.5450", the line the log and
// --pages write.
std::string to_text(const PageDrawn& page);

// The time, mode and position rows of a screen's text rows, as they read: the time row as
// drawn (" 0: 5: 9"), then each row's value after its label with runs of blanks made one;
// "-" for a row that shows nothing. When any of the status rows (0, 1, 5, 14) shows something,
// then each of them whole after " | ": "... | Fix : GPS Sats : 09 | HDOP : 0.9 ideal | Date :
// 2026-12-23 | -".
std::string page_rows(const std::vector<std::string>& screen_text);

// Made by Machine::record_pages.
class PageRecord final : private RxReader {
  public:
    using ScreenText = std::function<std::vector<std::string>()>;
    // Watches `board` from now on, reading its screen with `screen_text`; `sink` is told of
    // each page as it completes.
    PageRecord(Board& board, ScreenText screen_text, std::function<void(const PageDrawn&)> sink);
    ~PageRecord();
    PageRecord(const PageRecord&) = delete;
    PageRecord& operator=(const PageRecord&) = delete;

    // At the end of a run: the page drawn since the firmware last looked for input, if any.
    void finish() { settle(); }
    unsigned pages() const { return pages_; }

  private:
    void rx_read(uint8_t, uint64_t) override {}
    void rx_looked() override { settle(); }
    void settle();

    Board& board_;
    ScreenText screen_text_;
    std::function<void(const PageDrawn&)> sink_;
    uint64_t writes_seen_;
    // The first read ends the start-up (splash and white fill), which is no page.
    bool reading_ = false;
    unsigned pages_ = 0;
};

} // namespace sim
