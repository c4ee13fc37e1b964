// Token batch, classification, checksum check and the presence of a type in the batch.
#include "app/sentence_batch.h"

#include "app_state.h"
#include "tests/unit/support/table_case.h"

#include <stdio.h>

#include <array>
#include <ostream>
#include <string>

namespace {

using Batch = std::array<std::string, BATCH_TOKENS>;

struct ReadCase {
    const char* name;
    std::string input;
    Batch tokens;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class TokenBatch : public AppTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TokenBatch, ReadsSeven) {
    std::string input = GetParam().input;
    FILE* in = fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(in, nullptr);
    read_batch(in);
    fclose(in);
    for (int k = 0; k < BATCH_TOKENS; ++k) {
        EXPECT_EQ(str[k], GetParam().tokens[k]) << "token " << k;
    }
}

const std::string x250(250, 'x');

INSTANTIATE_TEST_SUITE_P(
    Inputs, TokenBatch,
    ::testing::Values(
        ReadCase{"one_sentence_a_line",
                 "$GPGGA,1*00\r\n$GPGSA,2\r\n$GPGSV,3\r\n$GPGSV,4\r\n$GPGSV,5\r\n$GPRMC,6\r\n"
                 "$GPVTG,7\r\n",
                 {"$GPGGA,1*00", "$GPGSA,2", "$GPGSV,3", "$GPGSV,4", "$GPGSV,5", "$GPRMC,6",
                  "$GPVTG,7"}},
        ReadCase{"blanks_and_two_a_line",
                 "\r\n\r\n  a\r\n\n\nb   c\t\td\r\r\ne f\n\n\ng\n",
                 {"a", "b", "c", "d", "e", "f", "g"}},
        ReadCase{"long_token_cut_at_199",
                 x250 + " b c d e f\n",
                 {std::string(199, 'x'), std::string(51, 'x'), "b", "c", "d", "e", "f"}}),
    CaseName());

struct ClassifyCase {
    const char* name;
    Batch batch;
    int gga_before, vtg_before, rmc_before;
    int gga, vtg, rmc;
};

void PrintTo(const ClassifyCase& c, std::ostream* out) {
    *out << c.name;
}

class Classifier : public AppTest, public ::testing::WithParamInterface<ClassifyCase> {};

TEST_P(Classifier, NotesLastPositions) {
    const ClassifyCase& c = GetParam();
    for (int k = 0; k < BATCH_TOKENS; ++k) {
        strcpy(str[k], c.batch[k].c_str());
    }
    GGA = c.gga_before;
    VTG = c.vtg_before;
    RMC = c.rmc_before;
    classify_batch();
    EXPECT_EQ(GGA, c.gga);
    EXPECT_EQ(VTG, c.vtg);
    EXPECT_EQ(RMC, c.rmc);
}

INSTANTIATE_TEST_SUITE_P(
    Batches, Classifier,
    ::testing::Values(
        ClassifyCase{"receiver_epoch",
                     {example_gga, "$GPGSA,A,3", "$GPGSV,3,1", "$GPGSV,3,2", "$GPGSV,3,3",
                      example_rmc, example_vtg},
                     10,
                     10,
                     10,
                     0,
                     6,
                     5},
        ClassifyCase{"later_rmc_wins",
                     {"$GPGSA", example_rmc, "$GPGSV", "$GPGSV", example_rmc, "$GPGSV", "$GPGSV"},
                     10,
                     10,
                     10,
                     10,
                     10,
                     4},
        ClassifyCase{"six_characters",
                     {"$GPGSA", "$gprmc,1", "$GNRMC,1", "$GPRMCX,1", "$GPGSV", "$GPGSV", "$GPGSV"},
                     10,
                     10,
                     10,
                     10,
                     10,
                     3},
        ClassifyCase{"missing_kept",
                     {example_gga, "$GPGSA", "$GPGSV", "$GPGSV", "$GPGSV", example_rmc, "$GPTXT"},
                     0,
                     6,
                     5,
                     0,
                     6,
                     5},
        ClassifyCase{"bad_checksum",
                     {"$GPGGA,215030.00,3412.5000,N,00905.2500,E,1,07,1.2,923.4,M,-5.6,M,,*7D",
                      example_rmc, "$GPGSV", "$GPGSV", "$GPGSV",
                      "$GPRMC,215030.00,A,3412.5000,N,00905.2500,E,0.5,12.3,150612,,,A*66",
                      "$GPVTG,12.3,T,10.1,M,0.5,N,0.9,K,A*"},
                     10,
                     10,
                     10,
                     10,
                     10,
                     1}),
    CaseName());

struct ChecksumCase {
    const char* name;
    const char* token;
    bool valid;
};

void PrintTo(const ChecksumCase& c, std::ostream* out) {
    *out << c.name;
}

class Checksum : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(Checksum, IsTwoHexDigitsOfXor) {
    EXPECT_EQ(checksum_valid(GetParam().token), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, Checksum,
    ::testing::Values(
        ChecksumCase{"upper_case_hex", example_gga, true},
        ChecksumCase{"lower_case_hex", "$GPVTG,12.3,T,10.1,M,0.5,N,0.9,K,A*2f", true},
        ChecksumCase{"no_checksum", "$GPVTG,12.3,T,10.1,M", true},
        ChecksumCase{"one_changed", "$GPVTG,12.3,T,10.1,M,0.5,N,0.8,K,A*2F", false},
        ChecksumCase{"wrong_digits", "$GPVTG,12.3,T,10.1,M,0.5,N,0.9,K,A*2E", false},
        ChecksumCase{"one_digit", "$GPVTG,12.3,T,10.1,M,0.5,N,0.9,K,A*2", false},
        ChecksumCase{"no_digit", "$GPVTG,12.3,T,10.1,M,0.5,N,0.9,K,A*", false},
        ChecksumCase{"after_the_digits", "$GPVTG,12.3,T,10.1,M,0.5,N,0.9,K,A*2F0", false},
        ChecksumCase{"not_hex", "$GPVTG,12.3,T,10.1,M,0.5,N,0.9,K,A*2G", false},
        ChecksumCase{"a_second_star", "$GPVTG,12.3,T,10.1,M,0.5,N,0*9,K,A*2F", false}),
    CaseName());

struct PresenceCase {
    const char* name;
    int position;
    const char* token_there;
    bool in_batch;
};

void PrintTo(const PresenceCase& c, std::ostream* out) {
    *out << c.name;
}

class Presence : public AppTest, public ::testing::WithParamInterface<PresenceCase> {};

TEST_P(Presence, NeedsThisBatch) {
    load_batch({"$GPGSV", "$GPGSV", "$GPGSV", "$GPGSV", "$GPGSV", "$GPGSV", "$GPGSV"});
    const PresenceCase& c = GetParam();
    if (c.position >= 0 && c.position < BATCH_TOKENS) strcpy(str[c.position], c.token_there);
    EXPECT_EQ(sentence_in_batch(c.position, "$GPRMC"), c.in_batch);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Presence,
    ::testing::Values(PresenceCase{"found", 5, example_rmc, true},
                      PresenceCase{"never_seen", NO_POSITION, "", false},
                      PresenceCase{"earlier_batch", 5, "$GPGSV,3,3,12*77", false},
                      PresenceCase{"damaged", 5, "$GPRMC,215030.00,A,3412.5000,N,00905.2500,E*65",
                                   false}),
    CaseName());

} // namespace
