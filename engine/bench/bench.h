// engine_bench: the benchmark program of the messaging engine. Each file of
// engine/bench gives one group of figures, run by bench_main.cpp; every figure
// is printed one a line as "name: value unit". Not a test. Runs on the
// program's main thread.
#ifndef VANTRI_ENGINE_BENCH_BENCH_H
#define VANTRI_ENGINE_BENCH_BENCH_H

// Prints "name: value unit" with value given to decimals places, flushed at
// once so that a figure is seen even when a later one stalls.
void BenchFigure(const char* name, double value, const char* unit, int decimals);

// Message database and transport figures (core_bench.cpp).
void RunCoreBench(void);

// Inbound stanza road, stray-element flood and contact-store figures
// (stanza_bench.cpp).
void RunStanzaBench(void);

#endif
