// Sensor, actuator and monitor manager: callback registry, decoders, forwarders and dispatcher of
// the object-monitoring messages (component 50).
#include "sam.h"

#include "upm_async.h"

// Unit name handed, together with __LINE__, to asyncSeq by each forwarder below.
static const char* const zem_unit = "sam_async";

namespace {
// The start, update and stop callbacks are file-level state shared by the setters and the usr
// functions. Each stays null until its setter runs, and setting it to null again switches it off.
sam_startMonitoringObjectCB_t startCB = nullptr;
sam_updateMonitoringObjectCB_t updateCB = nullptr;
sam_stopMonitoringObjectCB_t stopCB = nullptr;
} // namespace

// Clears err, replaces any earlier callback and returns 0 whatever cb is. The other two setters
// work the same way.
int sam_SetstartMonitoringObjectCB(sam_startMonitoringObjectCB_t cb, zemError* err) {
    zem_clearError(err);
    startCB = cb;
    return 0;
}

int sam_SetupdateMonitoringObjectCB(sam_updateMonitoringObjectCB_t cb, zemError* err) {
    zem_clearError(err);
    updateCB = cb;
    return 0;
}

int sam_SetstopMonitoringObjectCB(sam_stopMonitoringObjectCB_t cb, zemError* err) {
    zem_clearError(err);
    stopCB = cb;
    return 0;
}

int sam_usrstartMonitoringObjectCB(rc_objectID* object, rc_objectInfo* info, zemError* err) {
    zem_clearError(err);
    // With no callback set, the message is dropped. The callback's own return value is ignored,
    // and 0 is returned either way.
    if (startCB) startCB(object, info);
    return 0;
}

int sam_usrupdateMonitoringObjectCB(rc_objectID* object, rc_objectUpdateInfo* update, zemError* err) {
    zem_clearError(err);
    if (updateCB) updateCB(object, update);
    return 0;
}

int sam_usrstopMonitoringObjectCB(rc_objectID* object, int32_t value, zemError* err) {
    zem_clearError(err);
    if (stopCB) stopCB(object, value);
    return 0;
}

int sam_pxystartMonitoringObjectCB(UPM_msgHdr* hdr, char** bodyP) {
    // asyncSeq decodes an rc_objectID and then an rc_objectInfo from the body. It passes pointers
    // to both, with an error record, to the lambda.
    return zr::call::asyncSeq<rc_objectID, rc_objectInfo>(hdr, bodyP, zem_unit, __LINE__,
                                                          [](rc_objectID* o, rc_objectInfo* i, zemError* e) {
                                                              return sam_usrstartMonitoringObjectCB(o, i, e);
                                                          });
}

int sam_pxyupdateMonitoringObjectCB(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncSeq<rc_objectID, rc_objectUpdateInfo>(
        hdr, bodyP, zem_unit, __LINE__, [](rc_objectID* o, rc_objectUpdateInfo* u, zemError* e) {
            return sam_usrupdateMonitoringObjectCB(o, u, e);
        });
}

int sam_pxystopMonitoringObjectCB(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncSeq<rc_objectID, int32_t>(
        hdr, bodyP, zem_unit, __LINE__,
        [](rc_objectID* o, int32_t* v, zemError* e) { return sam_usrstopMonitoringObjectCB(o, *v, e); });
}

namespace {
// Maps message numbers 39, 40 and 41 to their forwarders. A new message needs both a row here and
// a forwarder above.
const zr::call::AsyncEntry samAsyncTable[] = {
    {SAM_MSG_START_MONITORING_OBJECT, sam_pxystartMonitoringObjectCB},
    {SAM_MSG_UPDATE_MONITORING_OBJECT, sam_pxyupdateMonitoringObjectCB},
    {SAM_MSG_STOP_MONITORING_OBJECT, sam_pxystopMonitoringObjectCB},
};
} // namespace

int sam_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::dispatch(samAsyncTable, hdr, bodyP);
}

// Registers the dispatcher under ZR_COMP_SAM.
ZR_REGISTER_DISPATCHER(ZR_COMP_SAM, sam_usrdispatchMessage);
