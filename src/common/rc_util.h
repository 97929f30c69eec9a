// Process utilities of the runtime.
#pragma once

#include <cstdio>

#include "zem_error.h"

int rc_GetMyPid();
// Seconds since the epoch.
long rc_GetTimeOfDay();

// Creates a new, empty file (mode 0600) with a unique name "<directory>/<prefix>XXXXXX" and returns
// its name as a copy the caller releases with free(); null when it cannot. A null or empty
// directory is TMPDIR, else "/tmp".
char* rc_MakeTempFile(const char* directory, const char* prefix);

// Expands path with rc_expandCmdLine (the path as given when the expander cannot run), strips its
// blanks and changes to it. An empty path does nothing. 1 on failure.
int rc_ChangeDirectory(const char* path, zemError* err);

// The three priority settings: 1 agent daemon, 2 process monitor, 3 rule interpreter. Any other
// which sets all three, and reads the agent daemon's.
void rc_SetPriority(int which, int value);
int rc_GetPriority(int which);
// Moves a process that runs in a real-time class to the time-sharing class. 0, or 1 when it cannot.
int rc_LowerPriority();

// Writes text to the system console device. 0, or 1 when it cannot.
int rc_PostUXEvent(const char* text);

const char* rc_GetNTSystemAccount();
// The console's platform is always accepted: clears the record and returns 0.
int rc_CheckOSVer(zemError* err);

// Creates path, or empties it when it exists, and opens it for writing ("w") without following a
// symbolic link: a link (or anything but a regular file) at path is left alone and null is
// returned with errno set. For the log and trace files written to the working directory.
FILE* rc_OpenLogFile(const char* path);
