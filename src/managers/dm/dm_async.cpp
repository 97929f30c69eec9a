// Data source manager: initialisation, callback registry, decoder, forwarder and dispatcher of the
// attach state message (component 80).
#include "dm.h"

#include "upm_async.h"

static const char* const zem_unit = "dm_async";

namespace {
bool initialised = false;
dm_nodeStateCB_t nodeStateCB = nullptr;
} // namespace

int dm_GuiInit(zemError* err) {
    zem_clearError(err);
    // Later calls push DMERR_ALREADY_INIT (14005) from DM_message_table and return 1; nothing here
    // clears the flag.
    if (initialised) {
        ZEM_PUSH_TABLE(err, DM_message_table, DMERR_ALREADY_INIT);
        return 1;
    }
    initialised = true;
    return 0;
}

int dm_SetNodeStateCB(dm_nodeStateCB_t cb, zemError* err) {
    zem_clearError(err);
    // Storing null turns forwarding off.
    nodeStateCB = cb;
    return 0;
}

int dm_usrsignalNodeStateCB(dm_sourceSummary* summary, dm_nodeRT* rt, zemError* err) {
    zem_clearError(err);
    // Without a callback the pair is dropped; the callback's result is ignored and 0 is returned
    // either way.
    if (nodeStateCB) nodeStateCB(summary, rt);
    return 0;
}

int dm_pxysignalNodeStateCB(UPM_msgHdr* hdr, char** bodyP) {
    // A dm_sourceSummary and then a dm_nodeRT are decoded from the body in that order; the
    // forwarder's signature already matches, so it is passed with no adapter.
    return zr::call::asyncSeq<dm_sourceSummary, dm_nodeRT>(hdr, bodyP, zem_unit, __LINE__,
                                                           dm_usrsignalNodeStateCB);
}

namespace {
// Routes message 142 (DM_MSG_NODE_STATE) to its decoder.
const zr::call::AsyncEntry dmAsyncTable[] = {
    {DM_MSG_NODE_STATE, dm_pxysignalNodeStateCB},
};
} // namespace

int dm_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::dispatch(dmAsyncTable, hdr, bodyP);
}

// Registers the dispatcher under the key ZR_COMP_DM.
ZR_REGISTER_DISPATCHER(ZR_COMP_DM, dm_usrdispatchMessage);
