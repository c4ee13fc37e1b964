// Fuzz entry point: the fuzzer's bytes are the serial input of whole passes of the host build
// (token batch, classification, splitting, decoding, status page) drawn into a console that
// records cells. Every glyph on the page must come from the input or from the page's own text,
// and no row the page gives no line may ever be drawn. Built with the status rows, they are
// lines too, and their words the page's own text.
#include "app/build_options.h"
#include "app/page_pass.h"
#include "app/sentence_batch.h"
#include "tests/unit/app/app_state.h"
#include "tests/unit/app/recording_console.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <array>
#include <string_view>

namespace {

// The rows that carry no line: above the raw sentence, between it and the mode, between the
// heights and the speeds, and below the last course.
bool has_a_line(int row) {
    if (GPS_PAGE_STATUS && (row == 0 || row == 1 || row == 5 || row == 14)) return true;
    return row != 0 && row != 1 && row != 2 && row != 5 && row != 14 && row != 19;
}

// Everything the formats write besides the fields they copy: their labels, and what numbers
// are printed with.
constexpr std::string_view page_text[] = {
    "Latitude Degree : ",
    "Latitude Minute : ",
    "Longitude Degree : ",
    "Longitude Minute : ",
    "Height above Sea : ",
    "Geoidal Height : ",
    "Speed(km/h) : ",
    "Speed(knots) : ",
    "True Course : ",
    "Magnetic Course : ",
    "0123456789.-: ",
#if GPS_PAGE_STATUS
    "Fix : none GPS DGPS PPS RTK float RTK estimated manual simulated Sats : ",
    "HDOP : 9999.9+ ideal excellent good moderate fair poor",
    "Date : ",
    "NO FIX",
#endif
};

[[noreturn]] void fail(const char* what, int row, int column) {
    fprintf(stderr, "%s at row %d, column %d\n", what, row, column);
    abort();
}

void check_page(const std::array<bool, 256>& allowed) {
    for (int row = 0; row < RecordingConsole::rows; ++row) {
        for (int column = 0; column < RecordingConsole::cells_per_row; ++column) {
            const RecordedCell& cell = console.cells[row][column];
            if (!cell.drawn()) continue;
            if (!has_a_line(row)) fail("a glyph in a row without a line", row, column);
            if (!allowed[static_cast<unsigned char>(cell.character)])
                fail("a glyph from neither the input nor the page", row, column);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::array<bool, 256> allowed{};
    for (size_t k = 0; k < size; ++k)
        allowed[data[k]] = true;
    for (std::string_view text : page_text) {
        for (char c : text)
            allowed[static_cast<unsigned char>(c)] = true;
    }

    reset_app_state();
    FILE* serial = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (serial == nullptr) abort();
    // A batch cut short by the end of the input is never drawn: the board would go on waiting
    // for the rest of it.
    for (read_batch(serial); !feof(serial); read_batch(serial)) {
        show_batch();
        check_page(allowed);
    }
    fclose(serial);
    return 0;
}
