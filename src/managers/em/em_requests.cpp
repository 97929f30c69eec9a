// Event manager request functions.
#include "em.h"

#include "upm_call.h"

static const char* const zem_unit = "em_requests";

using namespace zr::call;

// Expands to request() using the enclosing function's err parameter by name, so it only compiles
// inside functions that have one.
#define EM_CALL(req, inputs, outputs) request(EM_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

// Sends text1, text2, value1 and value2 in that order and expects no reply fields.
int em_ClientPostEvent(const char* text1, const char* text2, int32_t value1, int32_t value2, zemError* err) {
    return EM_CALL(EM_REQ_CLIENT_POST_EVENT, in(text1, text2, value1, value2), none());
}

int em_GetDowntimeEvents(rc_resourceID* group, int32_t value1, int32_t value2, int32_t* value, int32_t* count,
                         em_downtimeEvent** events, zemError* err) {
    // group is dereferenced, so it must not be null; seq reads the reply in order, a single value
    // into *value and then the counted list into *count and *events.
    return EM_CALL(EM_REQ_GET_DOWNTIME_EVENTS, in(*group, value1, value2),
                   seq(zr::call::value(value), list(count, events)));
}

int em_SetDowntimeEventCause(rc_resourceID* group, int32_t value, int32_t cause, zemError* err) {
    return EM_CALL(EM_REQ_SET_DOWNTIME_EVENT_CAUSE, in(*group, value, cause), none());
}

int em_SetAvailTrackingStartTime(rc_resourceID* group, int32_t time, zemError* err) {
    return EM_CALL(EM_REQ_SET_AVAIL_TRACKING_START_TIME, in(*group, time), none());
}

int em_CollapseDowntimeEvents(rc_resourceID* group, int32_t value1, int32_t value2, zemError* err) {
    return EM_CALL(EM_REQ_COLLAPSE_DOWNTIME_EVENTS, in(*group, value1, value2), none());
}
