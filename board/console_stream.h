// The console stream's character behaviour, shared by the C library bindings of both builds:
// standard input and output are the port that `mode` selects.
#pragma once

// Waits for the next received byte and returns it as 0 to 255 (never end of file); a CR is
// returned as LF, so formatted input sees every line end as white space.
int console_get();

// Built GPS_STALE_SECONDS: called from inside console_get() after each second in which no
// character came; the application defines it (the stale-data row).
void console_quiet_second();

// Sends one character, a LF as CR LF; returns ch.
int console_put(int ch);
