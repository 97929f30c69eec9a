// Event manager proxy: requests under component 62, events pushed under component 61.
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply. Results live in a memory scope that the caller releases with rc_free on the
// returned pointer; a list of count 0 returns a null array and needs no rc_free.
#pragma once

#include <cstdint>

#include "em_records.h"
#include "upm_records.h"
#include "zem_error.h"

// Both texts travel with their NUL.
int em_ClientPostEvent(const char* text1, const char* text2, int32_t value1, int32_t value2, zemError* err);
// *value is copied; the events are the scope's array (null when *count is 0).
int em_GetDowntimeEvents(rc_resourceID* group, int32_t value1, int32_t value2, int32_t* value, int32_t* count,
                         em_downtimeEvent** events, zemError* err);
int em_SetDowntimeEventCause(rc_resourceID* group, int32_t value, int32_t cause, zemError* err);
int em_SetAvailTrackingStartTime(rc_resourceID* group, int32_t time, zemError* err);
int em_CollapseDowntimeEvents(rc_resourceID* group, int32_t value1, int32_t value2, zemError* err);

// Asynchronous side. The event handed to the display callback is valid only during the call.
typedef int (*em_displayEventCB_t)(em_event* event);

// Keeps the identity text "class:process" and the display callback and marks the proxy
// initialised; a later call replaces both. Returns 0.
int em_UPMGuiInit(rc_procID* identity, em_displayEventCB_t displayCB);

// The identity text kept by em_UPMGuiInit ("" before it ran).
const char* em_identity();

// Hands the event to the display callback. Before em_UPMGuiInit has run it prints
// "EM Not initialized\n" and returns 1 (a library never ends the process).
int em_usrdisplayEventCB(em_event* event, zemError* err);

int em_pxydisplayEventCB(UPM_msgHdr* hdr, char** bodyP);

// Selects the decoder by message number; other numbers are ignored.
int em_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP);
