// The console stream's character behaviour on top of the serial module.
#include "board/console_stream.h"

#include "board/x-usart.h"

#if GPS_STALE_SECONDS
#include "board/interval_timer.h"
#endif

int console_get() {
#if GPS_STALE_SECONDS
    // Each quiet second the wait steps out, so that what shows the line's silence can say so;
    // the reader above sees only the characters, as without the time-out.
    int ch;
    while ((ch = getkey_within(PIT_TICKS_PER_SECOND)) < 0)
        console_quiet_second();
#else
    const int ch = getkey();
#endif
    return ch == CR ? 0x0A : ch;
}

int console_put(int ch) {
    return sendchar(ch);
}
