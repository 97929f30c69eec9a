/*
 * Sends a trigger signal by hand from this node, and parses the trigger's number from text.
 */
#include "gui_sigtrigger.h"

#include <cstdio>
#include <cstring>

#include "rc_env.h"
#include "sam.h"

int GUI_SendSigTrigger(const rc_monitorID* trigger, int32_t number, const char* text, int32_t state,
                       zemError* err) {
    const char* t = text ? text : "";
    const char* node = rc_GetMyNode();
    sam_sensorData data{};
    snprintf(data.node.name, sizeof data.node.name, "%s", node ? node : "");
    data.value.type = SAM_VALUE_INT;
    data.value.intValue = number;
    data.text = const_cast<char*>(t);
    sam_monitorData m{};
    m.monitor = *trigger;
    m.value1 = state;
    snprintf(m.text, sizeof m.text, "%s", t);
    m.count = 1;
    m.data = &data;
    // m.data points at the local data, which is valid only during this call.
    return sam_SendRuleMonitorData(&m, err);
}

bool GUI_SigTriggerNumber(const char* text, int32_t* out) {
    int64_t v = 0;
    // Checking the total after each digit keeps the 64-bit value from overflowing. Empty text
    // gives 0, and *out is untouched on failure.
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > INT32_MAX) return false;
    }
    *out = int32_t(v);
    return true;
}
