// What a pass of the main loop does with a token batch once it is read: the classification,
// then the splitting, decoding and drawing of the $GPRMC, $GPGGA and $GPVTG sentences.
#pragma once

// Classifies str[0] .. str[6] and draws the status page from the sentences found there.
void show_batch();
