// Signaling a trigger by hand, as the console and zrctl both do it: one sensor datum from this
// node with the number and the text, the state (1 the condition holds, 2 it cleared) with it.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"

// Sends the trigger's data (sam_SendRuleMonitorData); 0 on success, else the request's result
// with the reasons in err. text may be null.
int GUI_SendSigTrigger(const rc_monitorID* trigger, int32_t number, const char* text, int32_t state,
                       zemError* err);

// True for the number a trigger is signaled with: decimal digits only (none means 0) that fit in
// 32 bits.
bool GUI_SigTriggerNumber(const char* text, int32_t* out);
