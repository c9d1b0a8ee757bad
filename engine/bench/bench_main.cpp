// The main of engine_bench: starts the foundation and runs the figure groups,
// the stanza figures first, then the core figures. An argument "stanza" or
// "core" runs only that group.
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "engine/bench/bench.h"
#include "foundation/threads.h"

void BenchFigure(const char* name, double value, const char* unit, int decimals)
{
    printf("%s: %.*f %s\n", name, decimals, value, unit);
    fflush(stdout);
}

int main(int argc, char** argv)
{
    const char* only = argc > 1 ? argv[1] : NULL;
    SysInit();
    if (!only || strcmp(only, "stanza") == 0) RunStanzaBench();
    if (!only || strcmp(only, "core") == 0) RunCoreBench();
    return 0;
}
