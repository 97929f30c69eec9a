// Event manager records: events delivered to the console's event display, and the downtime events
// of resource groups kept for availability tracking.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

// Requests go to component 62; events arrive under component 61.
inline constexpr int32_t EM_COMPONENT = 62;
inline constexpr int32_t EM_ASYNC_COMPONENT = 61;

enum : int32_t { EM_MSG_EVENT = 100 };

// Event severities (the first value of an event).
enum : int32_t {
    EM_SEV_FATAL = 0,
    EM_SEV_ERROR = 1,
    EM_SEV_WARN = 2,
    EM_SEV_INFO = 3,
    EM_SEV_TRACE = 4,
};

// An event. In memory the two values come first; on the wire the two texts, then the message text
// (any length, with its NUL), then the two values.
struct em_event {
    int32_t severity;
    int32_t time; // seconds since the epoch
    char text1[64];
    char text2[32];
    char* message;
};
ZR_LAYOUT(em_event, Text<64, &S::text1>, Text<32, &S::text2>, Str<&S::message>, I32<&S::severity>,
          I32<&S::time>)

// A downtime event of a resource group.
struct em_downtimeEvent {
    int32_t eventType; // EM_AT_EVENT_...
    int32_t time;      // seconds since the epoch
    int32_t time2;     // 0 when not set
    int32_t value1;
    int32_t cause; // EM_AT_CAUSE_...
    int32_t value2;
    int32_t duration1; // seconds
    int32_t duration2; // seconds
    char text1[32];
    char text2[32];
};
static_assert(sizeof(em_downtimeEvent) == 96);
ZR_LAYOUT(em_downtimeEvent, I32<&S::eventType>, I32<&S::time>, I32<&S::time2>, I32<&S::value1>,
          I32<&S::cause>, I32<&S::value2>, I32<&S::duration1>, I32<&S::duration2>, Text<32, &S::text1>,
          Text<32, &S::text2>)

enum : int32_t {
    EM_AT_EVENT_TIME_SUMMARY = 0,
    EM_AT_EVENT_GROUP_ONLINE = 1,
    EM_AT_EVENT_RESOURCE_FAILED = 2,
    EM_AT_EVENT_GROUP_SHUTDOWN = 3,
    EM_AT_EVENT_GROUP_RELOCATED = 4,
    EM_AT_EVENT_AGENT_STOPPED = 5,
    EM_AT_EVENT_DOMAIN_STOPPED = 6,
    EM_AT_EVENT_UNKNOWN_FAILURE = 7,
    EM_AT_EVENT_NODE_FAILED = 8,
};
inline constexpr const char* em_AvailTrackEventTypeString[] = {
    "TimeSummary",  "GroupOnline",   "ResourceFailed", "GroupShutdown", "GroupRelocated",
    "AgentStopped", "DomainStopped", "UnknownFailure", "NodeFailed",
};

inline constexpr int32_t EM_AT_CAUSE_COUNT = 14;
inline constexpr const char* em_AvailTrackCauseString[EM_AT_CAUSE_COUNT] = {
    "Unknown",          "Other",
    "OS Failure",       "HW Failure",
    "User Error",       "Software Failure",
    "Software Upgrade", "Network Failure",
    "Disk Failure",     "File System Failure",
    "Resource Limit",   "Virus",
    "Power Failure",    "OS Upgrade",
};

// The cause text; a cause outside 0-13 is treated as 0 ("Unknown").
inline const char* em_availTrackCauseText(int32_t cause) {
    return em_AvailTrackCauseString[cause >= 0 && cause < EM_AT_CAUSE_COUNT ? cause : 0];
}

// Request numbers (component 62), for agent-side routing.
enum : int32_t {
    EM_REQ_CLIENT_POST_EVENT = 6200,
    EM_REQ_GET_DOWNTIME_EVENTS = 6201,
    EM_REQ_SET_DOWNTIME_EVENT_CAUSE = 6202,
    EM_REQ_SET_AVAIL_TRACKING_START_TIME = 6203,
    EM_REQ_COLLAPSE_DOWNTIME_EVENTS = 6204,
};

inline constexpr zr_requestName em_requestTable[] = {
    {EM_REQ_CLIENT_POST_EVENT, "em_ClientPostEvent"},
    {EM_REQ_GET_DOWNTIME_EVENTS, "em_GetDowntimeEvents"},
    {EM_REQ_SET_DOWNTIME_EVENT_CAUSE, "em_SetDowntimeEventCause"},
    {EM_REQ_SET_AVAIL_TRACKING_START_TIME, "em_SetAvailTrackingStartTime"},
    {EM_REQ_COLLAPSE_DOWNTIME_EVENTS, "em_CollapseDowntimeEvents"},
};
