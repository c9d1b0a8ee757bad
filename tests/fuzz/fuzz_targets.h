// What the fuzzing program feeds: one target a parser of outside input, with
// its seed texts and the entry the network or the disk uses.
#ifndef VANTRI_TESTS_FUZZ_FUZZ_TARGETS_H
#define VANTRI_TESTS_FUZZ_FUZZ_TARGETS_H

#include <string>

#include "tests/fuzz/fuzz_input.h"

struct FuzzTarget {
    const char* name;
    // Share of a full run's inputs, in thousandths (the slow targets get less).
    int share;
    // Builds the seeds and tokens (called once per process, after SetUp).
    FuzzCorpus (*corpus)();
    // Makes the process ready for Run (called once per process); false when
    // it cannot (the reason printed).
    bool (*setUp)();
    // Feeds one input through the target's entry; side decides the rest
    // (cuts, packing) deterministically.
    void (*run)(const std::string& input, FuzzRandom& side);
};

// The targets, in a fixed order (their numbers seed the inputs).
const FuzzTarget* FuzzTargets(int* count);

#endif
