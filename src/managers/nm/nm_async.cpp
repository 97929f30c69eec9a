// Node manager asynchronous side: callback registry, decoder, forwarder, dispatcher and init.
#include "nm.h"
#include "upm_async.h"

static const char* const zem_unit = "nm_async";

namespace {
// The one node state callback; each call to nm_SetNodeStateCB replaces it, and nullptr means
// decoded node state messages reach no one.
nm_nodeStateCB_t nodeStateCB = nullptr;
// Set by the first nm_GuiInit and never cleared, so only one call per process succeeds.
bool initialised = false;
// Only message number 3010 maps to a decoder.
const zr::call::AsyncEntry nmAsyncTable[] = {{NM_MSG_NODE_STATE, nm_pxysignalNodeStateCB}};
} // namespace

int nm_SetNodeStateCB(nm_nodeStateCB_t cb, zemError* err) {
    zem_clearError(err);
    nodeStateCB = cb;
    return 0;
}

int nm_usrsignalNodeStateCB(nm_nodeSummary* summary, zemError* err) {
    zem_clearError(err);
    // The callback's return value is dropped; this forwarder returns 0 either way.
    if (nodeStateCB) nodeStateCB(summary);
    return 0;
}

int nm_pxysignalNodeStateCB(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncRecord<nm_nodeSummary>(
        hdr, bodyP, zem_unit, __LINE__,
        [](nm_nodeSummary* s, zemError* e) { return nm_usrsignalNodeStateCB(s, e); });
}

int nm_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::dispatch(nmAsyncTable, hdr, bodyP);
}
// Installs the dispatcher for component 30.
ZR_REGISTER_DISPATCHER(NM_COMPONENT, nm_usrdispatchMessage);

int nm_GuiInit(zemError* err) {
    zem_clearError(err);
    if (initialised) {
        ZEM_PUSH_TABLE(err, NM_message_table, NMERR_ALREADY_INIT);
        return 1;
    }
    initialised = true;
    return 0;
}
