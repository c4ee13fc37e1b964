// Token batch and sentence classification.
#include "app/sentence_batch.h"

#include "app/app_globals.h"
#include "app/build_options.h"

#include <string.h>

static_assert(TOKEN_SIZE == 200, "the token format's width must be TOKEN_SIZE - 1");

void read_batch(FILE* in) {
    // The width keeps an over-long token inside its buffer; scanf leaves the rest in the
    // stream, where the next conversion picks it up.
    for (int k = 0; k < BATCH_TOKENS; ++k) {
        fscanf(in, "%199s", str[k]);
    }
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool checksum_valid(const char* token) {
    const char* star = strchr(token, '*');
    if (star == nullptr) return true;
    if (strlen(star) != 3) return false;
    const int high = hex_digit(star[1]);
    const int low = hex_digit(star[2]);
    if (high < 0 || low < 0) return false;
    unsigned sum = 0;
    for (const char* c = token + 1; c < star; ++c) {
        sum ^= static_cast<unsigned char>(*c);
    }
    return sum == static_cast<unsigned>(high * 16 + low);
}

// "$", the talker (two letters) and the type (three): with GPS_TALKERS_ANY the talker of `id`
// stands for any two upper-case letters, as multi-constellation (GN, GL, GA, BD ...) and other
// navigation equipment (IN ...) send the same sentences.
static bool identifier_matches(const char* token, const char* id) {
#if GPS_TALKERS_ANY
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    return token[0] == id[0] && upper(token[1]) && upper(token[2]) &&
           strncmp(token + 3, id + 3, 3) == 0;
#else
    return strncmp(token, id, 6) == 0;
#endif
}

bool is_sentence(const char* token, const char* id) {
    return identifier_matches(token, id) && checksum_valid(token);
}

void classify_batch() {
    for (i = 0; i < BATCH_TOKENS; ++i) {
        if (is_sentence(str[i], "$GPGGA")) GGA = i;
        if (is_sentence(str[i], "$GPVTG")) VTG = i;
        if (is_sentence(str[i], "$GPRMC")) RMC = i;
    }
}

bool sentence_in_batch(int position, const char* id) {
    return position >= 0 && position < BATCH_TOKENS && is_sentence(str[position], id);
}
