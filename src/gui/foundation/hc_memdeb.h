// Memory-tracing switch. The console only sets the flag; nothing in it reads the flag yet.
#pragma once

extern int MemDbg_TracingEnabled;

// Sets MemDbg_TracingEnabled and announces it on standard output.
void MemDbg_EnableTracing();
