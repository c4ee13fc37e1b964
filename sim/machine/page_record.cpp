// Pages as the firmware completes them: the drawing between two looks for input is one pass.
#include "sim/machine/page_record.h"

#include "sim/board/board.h"

#include <cstdio>

namespace sim {

namespace {

// Text rows of the page: mode, time, latitude degree and minute, longitude degree and minute.
constexpr int mode_row = 6, time_row = 7, position_rows[] = {8, 9, 10, 11};
// The rows an image built with the status rows adds (fix quality, HDOP, local date, void fix),
// on rows the page leaves blank otherwise.
constexpr int status_rows[] = {0, 1, 5, 14};
// The stale-data row is redrawn on its own while the line is quiet: no page of fixes.
constexpr int stale_row_top = 19 * 16;

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// What a labelled row shows after " : ", blanks in runs made one; the whole row without a label.
std::string value_of(const std::string& row) {
    const size_t label = row.find(" : ");
    const std::string value = trimmed(label == std::string::npos ? row : row.substr(label + 3));
    std::string out;
    for (const char c : value) {
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    }
    return out;
}

std::string or_dash(const std::string& text) {
    return text.empty() ? "-" : text;
}

// A row as it reads, blanks in runs made one.
std::string collapsed(const std::string& row) {
    std::string out;
    for (const char c : trimmed(row)) {
        if (c != ' ' || out.back() != ' ') out += c;
    }
    return out;
}

} // namespace

std::string to_text(const PageDrawn& page) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "[%12.6f] page %u: ", page.seconds, page.number);
    return stamp + page.rows;
}

std::string page_rows(const std::vector<std::string>& text) {
    const std::string& time = text[time_row];
    std::string rows = or_dash(time.substr(0, time.find_last_not_of(' ') + 1));
    rows += ' ' + or_dash(value_of(text[mode_row]));
    for (const int row : position_rows)
        rows += ' ' + or_dash(value_of(text[row]));
    // The status rows, each whole, after a bar, when any shows something.
    std::string status;
    for (const int row : status_rows)
        status += " | " + or_dash(collapsed(text[row]));
    if (status.find_first_not_of(" |-") != std::string::npos) rows += status;
    return rows;
}

PageRecord::PageRecord(Board& board, ScreenText screen_text,
                       std::function<void(const PageDrawn&)> sink)
    : board_(board), screen_text_(std::move(screen_text)), sink_(std::move(sink)),
      writes_seen_(board.lcd().data_writes_above(stale_row_top)) {
    // Before the line the read completes is reported: the page came first.
    board_.usart0().add_rx_reader(this, true);
}

PageRecord::~PageRecord() {
    board_.usart0().remove_rx_reader(this);
}

void PageRecord::settle() {
    const LcdController& lcd = board_.lcd();
    const uint64_t writes = lcd.data_writes_above(stale_row_top);
    const bool drawn = writes != writes_seen_;
    writes_seen_ = writes;
    if (drawn && reading_) {
        sink_(PageDrawn{++pages_,
                        board_.clock().seconds_at(lcd.last_data_write_above(stale_row_top)),
                        page_rows(screen_text_())});
    }
    reading_ = true;
}

} // namespace sim
