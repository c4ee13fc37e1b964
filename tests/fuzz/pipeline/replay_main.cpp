// Runs the fuzz entry point once over each file named on the command line: the seed corpus
// and any crash the fuzzer found, replayed by a compiler without libFuzzer.
#include <stdint.h>
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    for (int k = 1; k < argc; ++k) {
        std::ifstream file(argv[k], std::ios::binary);
        if (!file) {
            fprintf(stderr, "%s: cannot open\n", argv[k]);
            return 1;
        }
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    printf("%d inputs replayed\n", argc - 1);
    return 0;
}
