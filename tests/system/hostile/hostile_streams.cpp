// The hostile streams of the serial line and the user stack's high-water mark, shared by the
// hostile-input system tests and the benchmark that reports the mark.
#include "tests/system/hostile/hostile_streams.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace system_test {

namespace {

// `body` (between '$' and '*') with its checksum in hexadecimal digits of either case.
std::string sentence(const std::string& body, bool lower_case = false) {
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char checksum[4];
    std::snprintf(checksum, sizeof checksum, lower_case ? "*%02x" : "*%02X", sum);
    return "$" + body + checksum;
}

const std::string rmc = "GPRMC,203029.00,A,3541.2967,N,05123.8821,E,19.801,70.11,221226,4.9,E,A";
const std::string gga = "GPGGA,203029.00,3541.2967,N,05123.8821,E,1,08,0.9,1190.4,M,-17.3,M,,";
const std::string vtg = "GPVTG,70.11,T,65.2,M,19.801,N,36.7,K,A";

// Seven good sentences, a whole batch, separated by `end`.
std::string good_batch(const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& body : {gga, vtg, rmc, gga, vtg, rmc, rmc})
        text += sentence(body) + end;
    return text;
}

std::string random_bytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text;
    for (size_t k = 0; k < count; ++k)
        text += static_cast<char>(k % 97 == 0 ? 0x00 : k % 89 == 0 ? 0xFF : byte(random));
    return text;
}

std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t k = 0; k < times; ++k)
        text += piece;
    return text;
}

const std::string nineteen_nines(19, '9');
const std::string long_field(40, '9');

} // namespace

// The start-up clears the stack region before main runs, and the user stack lies at its bottom:
// the lowest byte no longer zero marks the deepest the stack has reached.
uint32_t user_stack_high_water(const sim::Machine& machine) {
    const std::vector<uint8_t> stack = machine.read(machine.symbol("Stack_Mem"), user_stack_size);
    const auto used = std::find_if(stack.begin(), stack.end(), [](uint8_t b) { return b != 0; });
    return static_cast<uint32_t>(stack.end() - used);
}

const std::vector<HostileStream>& hostile_streams() {
    static const std::vector<HostileStream> streams = {
        {"nul_and_ff_bytes", random_bytes(20000, 1) + good_batch() + random_bytes(5000, 2)},
        {"bytes_in_sentences", "$GPRMC," + random_bytes(3000, 3) + "\r\n$GPVTG," +
                                   random_bytes(3000, 4) + "\r\n" + good_batch()},
        {"token_of_100k", "$GPRMC," + std::string(100000, '1') + "\r\n" + good_batch()},
        {"100000_commas", "$GPRMC" + std::string(100000, ',') + "\r\n$GPGGA" +
                              std::string(300, ',') + "\r\n$GPVTG" + std::string(300, ',') +
                              "\r\n" + good_batch()},
        {"commas_only",
         std::string(5000, ',') + "\r\n" + repeated(std::string(80, ',') + "\n", 20)},
        {"many_stars", std::string(5000, '*') + "\r\n" +
                           repeated("$GPRMC,*,**,***,*\r\n$GPVTG****\r\n", 20) + good_batch()},
        {"over_long_fields",
         repeated("$GPVTG," + long_field + ",T," + long_field + ",M," + long_field + ",N," +
                      long_field + ",K,A\r\n$GPGGA,1,2,3,4,5,6,7,8," + long_field + ",M," +
                      long_field + ",M,,\r\n$GPRMC,000000,A," + long_field + ",N," + long_field +
                      ",E,,,,,," + long_field + ",\r\n",
                  4) +
             "$GPVTG,-" + nineteen_nines + ",T,-" + nineteen_nines + ",M,-" + nineteen_nines +
             ",N,-" + nineteen_nines + ",K,A\r\n" + good_batch()},
        {"non_digit_numbers",
         repeated(
             "$GPVTG,0x1p127,T,inf,M,nan,N,1e38,K,A\r\n$GPGGA,1,2,3,4,5,6,7,8,0.XF6,M,-infinity,M,,"
             "\r\n$GPRMC,ab:cd:ef,A,xx12.5,N,yyy0x1p9,E,,,,,,A\r\n",
             3) +
             "$GPGSA\r\n"},
        {"every_line_ending", good_batch("\r") + good_batch("\n") + good_batch("\n\r") +
                                  good_batch("\t") + good_batch(" ") + good_batch("\v\f") +
                                  good_batch("\r\n\r\n")},
        // The fields of the status rows: fix quality, satellites and HDOP over-long, no
        // number or too large; a void status with dates that do not exist.
        {"status_fields", repeated("$GPGGA,203029.00,,,,," + long_field + "," + long_field + "," +
                                       long_field + ",,,,,,\r\n$GPRMC,203029.00,V,,,,,,," +
                                       long_field + ",,,N\r\n$GPVTG,,,,,,,,,N\r\n",
                                   3) +
                              "$GPGGA,203029.00,,,,,9," + nineteen_nines +
                              ",-0.5,,,,,,\r\n$GPRMC,2030,V,,,,,,,"
                              "290227,,,N\r\n$GPVTG\r\n$GPGSA\r\n$GPGSA\r\n"},
        {"mixed_case_hex", sentence(rmc, true) + "\r\n" + sentence(gga, true) + "\r\n" +
                               sentence(vtg, true) + "\r\n$" + vtg + "*1a\r\n$" + rmc + "*Zz\r\n$" +
                               gga + "*\r\n" + good_batch()},
    };
    return streams;
}

} // namespace system_test
