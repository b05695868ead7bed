#pragma once
// A benchmark that cannot run says why, in the summary table too.
#include <benchmark/benchmark.h>

#include <string>

// Ends the benchmark's run with `why` ("skipped: ..." for a machine that
// lacks something, any other text for a failure). It passes through the
// state's loop once, so that the run counts as many iterations as the other
// repetitions: the library stops the whole program when they differ.
inline void skip_benchmark(benchmark::State& state, const std::string& why) {
    for (auto _ : state) state.SkipWithError(why.c_str());
}
