// The recording console behind tftlcd_gotoxy, tftlcd_putchar and tftlcd_putsf in host tests.
#include "recording_console.h"

#include "lcd/tftlcd_functions.h"

RecordingConsole console;

void reset_console() {
    console = RecordingConsole{};
    x_text = 0;
    y_text = 0;
}

std::string RecordingConsole::text(int row) const {
    std::string drawn;
    for (const RecordedCell& cell : cells[row]) {
        if (!cell.drawn()) break;
        drawn += cell.character;
    }
    return drawn;
}

int x_text;
int y_text;

void tftlcd_gotoxy(int x, int y) {
    x_text = x;
    y_text = y;
}

void tftlcd_putchar(char character, int forground_color, int background_color,
                    int transparent_mode) {
    console.cells[y_text][x_text] = {character, forground_color, background_color,
                                     transparent_mode};
    if (++x_text >= RecordingConsole::cells_per_row) {
        x_text = 0;
        if (++y_text > 15) y_text = 0;
    }
}

void tftlcd_putsf(const char* string, int forground_color, int background_color,
                  int transparent_mode) {
    for (; *string != '\0'; ++string) {
        tftlcd_putchar(*string, forground_color, background_color, transparent_mode);
    }
}
