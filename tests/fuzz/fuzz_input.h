// Inputs of the fuzzing program: a small seeded generator and the mutations
// that turn a seed text into a hostile one. An input depends only on the
// run's seed, the target's number and the input's number, so any input of a
// run can be made again (by the supervisor, to save it, or by hand).
#ifndef VANTRI_TESTS_FUZZ_FUZZ_INPUT_H
#define VANTRI_TESTS_FUZZ_FUZZ_INPUT_H

#include <stdint.h>

#include <string>
#include <vector>

// splitmix64: small, fast and the same everywhere.
class FuzzRandom {
public:
    explicit FuzzRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    // 0 .. bound-1 (bound > 0).
    uint64_t Below(uint64_t bound) { return Next() % bound; }
    bool OneIn(uint64_t n) { return Below(n) == 0; }

private:
    uint64_t state_;
};

// What a target mutates: its seed texts, tokens that mean something to its
// parser, and the largest input it is given.
struct FuzzCorpus {
    std::vector<std::string> seeds;
    std::vector<std::string> tokens;
    size_t maxSize;
};

// Input number index of the run seed for target number target: the seeds
// themselves first, then seeds with one to eight stacked mutations (bit
// flips, bytes, tokens, deletions, repeated runs up to maxSize, splices of
// other seeds, cuts, extreme numbers).
std::string FuzzMakeInput(const FuzzCorpus& corpus, uint64_t seed, int target, int64_t index);

// The generator for everything else a target decides about input index
// (how to cut it, how to pack it), independent of the mutations.
FuzzRandom FuzzSideRandom(uint64_t seed, int target, int64_t index);

#endif
