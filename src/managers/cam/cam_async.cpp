// Node alias manager asynchronous side: callback registry, decoder, forwarder, dispatcher and init.
#include "cam.h"
#include "upm_async.h"

static const char* const zem_unit = "cam_async";

namespace {
// Null until cam_SetNodeAliasStateCB stores a callback; storing null there turns forwarding off
// again.
cam_aliasStateCB_t aliasStateCB = nullptr;
bool initialised = false;
// Routes message 10 (CAM_MSG_ALIAS_STATE) to its decoder for dispatch.
const zr::call::AsyncEntry camAsyncTable[] = {{CAM_MSG_ALIAS_STATE, cam_pxysignalNodeAliasStateCB}};
} // namespace

int cam_SetNodeAliasStateCB(cam_aliasStateCB_t cb, zemError* err) {
    zem_clearError(err);
    aliasStateCB = cb;
    return 0;
}

int cam_usrsignalNodeAliasStateCB(cam_aliasInfo* info, zemError* err) {
    zem_clearError(err);
    // With no callback registered the record is dropped, and 0 is returned either way because the
    // callback's own result is ignored.
    if (aliasStateCB) aliasStateCB(info);
    return 0;
}

int cam_pxysignalNodeAliasStateCB(UPM_msgHdr* hdr, char** bodyP) {
    // The lambda adapts the forwarder to the decoder's callback form for one decoded
    // cam_aliasInfo.
    return zr::call::asyncRecord<cam_aliasInfo>(
        hdr, bodyP, zem_unit, __LINE__,
        [](cam_aliasInfo* a, zemError* e) { return cam_usrsignalNodeAliasStateCB(a, e); });
}

int cam_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::dispatch(camAsyncTable, hdr, bodyP);
}
ZR_REGISTER_DISPATCHER(CAM_COMPONENT, cam_usrdispatchMessage);

int cam_GuiInit(zemError* err) {
    zem_clearError(err);
    // Nothing here clears the flag, so only the first call succeeds.
    if (initialised) {
        ZEM_PUSH_TABLE(err, CAM_message_table, CAMERR_ALREADY_INIT);
        return 1;
    }
    initialised = true;
    return 0;
}
