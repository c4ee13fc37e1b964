// The comma splitter: which rows a sentence fills (its last field too), which it leaves, and how
// long a row can get.
#include "app/field_splitter.h"

#include "app_state.h"
#include "tests/unit/support/table_case.h"

#include <string.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

enum class Table { rmc, gga, vtg };

struct SplitCase {
    const char* name;
    const char* sentence;
    Table table;
    std::vector<std::string> filled; // rows 0 .. filled.size() - 1; later rows keep "old"
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

class Splitter : public AppTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(Splitter, FillsARowPerComma) {
    const SplitCase& c = GetParam();
    char(*table)[FIELD_SIZE] = c.table == Table::rmc   ? GPRMC
                               : c.table == Table::gga ? GPGGA
                                                       : GPVTG;
    const int table_rows = c.table == Table::rmc ? 13 : c.table == Table::gga ? 15 : 10;
    const int split_rows = c.table == Table::vtg ? 10 : 13;
    for (int row = 0; row < table_rows; ++row)
        strcpy(table[row], "old");
    strcpy(str[0], c.sentence);

    split_fields(str[0], table, split_rows);

    for (int row = 0; row < table_rows; ++row) {
        const std::string expected = row < int(c.filled.size()) ? c.filled[row] : "old";
        EXPECT_EQ(table[row], expected) << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, Splitter,
    ::testing::Values(SplitCase{"gga_rows_0_12",
                                example_gga,
                                Table::gga,
                                {"215030.00", "3412.5000", "N", "00905.2500", "E", "1", "07", "1.2",
                                 "123.4", "M", "-5.6", "M", ""}},
                      SplitCase{"rmc_12_commas",
                                example_rmc,
                                Table::rmc,
                                {"215030.00", "A", "3412.5000", "N", "00905.2500", "E", "0.5",
                                 "12.3", "150612", "", "", "A"}},
                      SplitCase{"rmc_13_commas",
                                example_rmc_with_status,
                                Table::rmc,
                                {"215030.00", "A", "3412.5000", "N", "00905.2500", "E", "0.5",
                                 "12.3", "150612", "", "", "A", "V"}},
                      SplitCase{"vtg_9_commas",
                                example_vtg,
                                Table::vtg,
                                {"12.3", "T", "10.1", "M", "0.5", "N", "0.9", "K", "A"}},
                      SplitCase{"vtg_8_commas",
                                example_vtg_without_mode,
                                Table::vtg,
                                {"12.3", "T", "10.1", "M", "0.5", "N", "0.9", "K"}},
                      SplitCase{"empty_last", "$GPVTG,12.3,T,*4B", Table::vtg, {"12.3", "T", ""}},
                      SplitCase{
                          "no_checksum", "$GPVTG,12.3,T,10.1", Table::vtg, {"12.3", "T", "10.1"}},
                      SplitCase{"no_commas", "$GPVTG", Table::vtg, {}},
                      SplitCase{"long_field_cut",
                                "$GPVTG,123456789012345678901234567,T,,M,*00",
                                Table::vtg,
                                {"1234567890123456789", "T", "", "M", ""}},
                      SplitCase{"long_last_cut",
                                "$GPVTG,12.3,T,123456789012345678901234567*00",
                                Table::vtg,
                                {"12.3", "T", "1234567890123456789"}},
                      SplitCase{"over_rows",
                                "$GPVTG,0,1,2,3,4,5,6,7,8,9,10*00",
                                Table::vtg,
                                {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}}),
    CaseName());

using SplitRows = AppTest;

TEST_F(SplitRows, ARowThatShrinksReadsBackAsTheShorterField) {
    strcpy(str[0], "$GPVTG,100.2,T,*00");
    split_fields(str[0], GPVTG, 10);
    strcpy(str[0], "$GPVTG,99.1,T,*00");
    split_fields(str[0], GPVTG, 10);
    EXPECT_STREQ(GPVTG[0], "99.1");
}

} // namespace
