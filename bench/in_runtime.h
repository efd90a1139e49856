// Benchmark programs that run inside a started runtime: a File > Exit menu,
// then, on the program thread, the program's own preparation, every
// benchmark asked for on the command line, its own clean-up, and the end of
// the process.
#pragma once

#include <benchmark/benchmark.h>

#include <ravendel/ravendel.h>

#include "runtime/platform/platform.h"

namespace rvbench {

struct InRuntime {
    void (*prepare)() = nullptr;  // on the program thread, before the benchmarks
    void (*finish)() = nullptr;   // after them
};

namespace detail {
inline int argc = 0;
inline char** argv = nullptr;
inline InRuntime steps;

inline int settings() {
    menu_append(1, 4, "&File", cb_none);
    menu_append(1, 4, "E&xit", cb_exit);
    return 1;
}

inline void run() {
    if (steps.prepare) steps.prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (steps.finish) steps.finish();
    rv::plat::process_exit(0);
}
}  // namespace detail

inline int run_in_runtime(int argc, char** argv, InRuntime steps) {
    detail::argc = argc;
    detail::argv = argv;
    detail::steps = steps;
    ProgramHooks hooks;
    hooks.initial_settings = detail::settings;
    hooks.main_program = detail::run;
    return runtime_start(argc, argv, hooks);
}

}  // namespace rvbench
