// A benchmark's verdict on one figure beside its goal, for `make bench`: the word that ends the
// figure's line ("ok" or "MISSED"), also recorded for the summary line that closes the bench.
//
//     std::printf("%-44s %8.2f x  goal <= 1.5  %s\n", what, ratio, bench::verdict(ratio <= 1.5,
//     what));
//
// A benchmark run by gps_benchmark() or gps_bench_step() (bench/CMakeLists.txt) finds the file
// to record in through GPS_BENCH_VERDICTS; run by hand, it only prints. Shell benchmarks use
// bench/support/verdict.sh, which writes the same lines.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace bench {

// One line "VERDICT<TAB>FIGURE" per figure in the file GPS_BENCH_VERDICTS names.
inline const char* verdict(bool met, std::string_view figure) {
    const char* word = met ? "ok" : "MISSED";
    const char* path = std::getenv("GPS_BENCH_VERDICTS");
    if (path != nullptr && *path != '\0') {
        if (std::FILE* file = std::fopen(path, "a")) {
            std::fprintf(file, "%s\t%.*s\n", word, static_cast<int>(figure.size()), figure.data());
            std::fclose(file);
        }
    }
    return word;
}

} // namespace bench
