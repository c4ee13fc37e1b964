// The token batch read from the GPS receiver each pass and the classification that finds the
// $GPGGA, $GPVTG and $GPRMC sentences in it (or GGA, VTG, RMC of any talker, as built).
#pragma once

#include <stdio.h>

// Reads BATCH_TOKENS white-space separated tokens from `in` into str[0] .. str[6]. A token
// longer than 199 characters is cut there; its rest becomes the next token.
void read_batch(FILE* in);

// True when a token carries no checksum, or ends in '*' and two hex digits (either case)
// equal to the XOR of the characters between '$' and '*'.
bool checksum_valid(const char* token);

// True when the token's first six characters are `id` and its checksum is valid. Built with
// GPS_TALKERS_ANY, the talker letters of `id` ("$GPRMC") match any two upper-case letters.
bool is_sentence(const char* token, const char* id);

// Notes in GGA, VTG and RMC the last position of each sentence type in the batch; a type not
// in the batch keeps the position it had.
void classify_batch();

// True when `position` names a buffer of str that holds an `id` sentence of this batch. After
// classify_batch this tells a type found in this batch from a position left from an earlier one.
bool sentence_in_batch(int position, const char* id);
