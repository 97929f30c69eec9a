// The sentence the console shows when starting a process, service or utility process fails. Shared
// by the console's start wrapper and zrctl.
#pragma once

#include <cstdint>
#include <string>

#include "zem_error.h"

// The sentence for the newest entry of err, or "" when the code is not one the console explains (the
// caller then shows the whole error record). node and name may be null.
std::string GUI_StartErrorSentence(const zemError* err, int32_t procType, const char* node, const char* name);

// The sentence for a failed stop of a process, service or proxy (the newest entry of err), or ""
// when the console shows the whole error record instead. configName names the configuration in
// use; both names may be null.
std::string GUI_StopErrorSentence(const zemError* err, int32_t procType, const char* name, const char* configName);
