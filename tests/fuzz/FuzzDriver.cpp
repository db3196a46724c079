// A bounded fuzz driver for builds without libFuzzer: runs the files given, then mutations
// of the target's seeds (bytes flipped, inserted, deleted, pieces of seeds spliced in) until
// the time is up. A crash is the failure; the driver itself reports only counts.
//
// Usage: fuzz_TARGET [--seconds N] [--seed S] [FILES...]
#include "FuzzSeeds.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Every round mutates a fresh copy of a corpus entry; results are not fed back, so edits do not
// pile up from round to round.
int main(int argc, char **argv)
{
    double seconds = 10;
    unsigned seed = 1;
    std::vector<std::string> corpus;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, falls through to the file branch and is taken
        // as a file name.
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            seed = unsigned(std::atoi(argv[++i]));
        } else {
            // A file that cannot be opened adds an empty input.
            std::ifstream in(argv[i], std::ios::binary);
            corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    for (const char *const *s = DelvescopeFuzzSeeds(); s && *s; ++s)
        corpus.emplace_back(*s);
    // At least one entry is needed, since the loop below takes a remainder by the corpus size.
    if (corpus.empty())
        corpus.emplace_back();
    // The unchanged inputs run first, whatever the time limit, and are not in the printed count.
    for (const std::string &c : corpus)
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(c.data()), c.size());

    // The same seed repeats the same inputs in the same build; how many are reached depends on the
    // time.
    std::mt19937 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const char tokens[] = "[]=:()',\"\\%_*?-.0123456789 \n\r\t\xff\xe9";
    long runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::string input = corpus[rng() % corpus.size()];
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // pos may equal the size, which appends on insertion; overwriting and erasing
            // therefore check it first.
            const std::size_t pos = input.empty() ? 0 : rng() % (input.size() + 1);
            switch (rng() % 5) {
            case 0: if (!input.empty() && pos < input.size()) input[pos] = char(rng()); break;
            case 1: input.insert(pos, 1, tokens[rng() % (sizeof(tokens) - 1)]); break;
            // erase() stops at the end of the string, as substr() does below, so lengths need no
            // check.
            case 2: if (pos < input.size()) input.erase(pos, 1 + rng() % 8); break;
            case 3: {
                const std::string &other = corpus[rng() % corpus.size()];
                if (!other.empty()) {
                    const std::size_t from = rng() % other.size();
                    input.insert(pos, other.substr(from, 1 + rng() % 32));
                }
                break;
            }
            // A run of 1 to 64 equal characters, such as a long row of opening brackets.
            default: input.insert(pos, std::string(1 + rng() % 64, tokens[rng() % (sizeof(tokens) - 1)])); break;
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
        ++runs;
    }
    std::printf("%ld inputs run without a fault\n", runs);
    return 0;
}
