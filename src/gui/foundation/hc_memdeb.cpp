/*
 * Holds the tracing flag and sets it with an announcement on standard output.
 */
#include "hc_memdeb.h"

#include <cstdio>

int MemDbg_TracingEnabled = 0;

void MemDbg_EnableTracing() {
    MemDbg_TracingEnabled = 1;
    std::fputs("\nSystem versions of New and Delete !\n", stdout);
    std::fflush(stdout);
}
