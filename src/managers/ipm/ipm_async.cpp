// Managed IP manager: initialisation, callback registry, decoders, forwarders and dispatcher of the
// address and NIC state messages (component 85).
#include "ipm.h"

#include "upm_async.h"

static const char* const zem_unit = "ipm_async";

namespace {
// Guards only ipm_GuiInit; the setters and forwarders below work whether or not it is set.
bool initialised = false;
ipm_addrStateCB_t addrStateCB = nullptr;
ipm_nicStateCB_t nicStateCB = nullptr;
} // namespace

// Nothing here resets the flag, so every call after the first fails with 16001.
int ipm_GuiInit(zemError* err) {
    zem_clearError(err);
    if (initialised) {
        ZEM_PUSH_TABLE(err, IPM_message_table, IPMERR_ALREADY_INIT);
        return 1;
    }
    initialised = true;
    return 0;
}

// Passing null unregisters the callback, after which address signals are dropped.
int ipm_SetAddrStateCB(ipm_addrStateCB_t cb, zemError* err) {
    zem_clearError(err);
    addrStateCB = cb;
    return 0;
}

int ipm_SetNicStateCB(ipm_nicStateCB_t cb, zemError* err) {
    zem_clearError(err);
    nicStateCB = cb;
    return 0;
}

// The callback's own return value is discarded, so this always returns 0.
int ipm_usrsignalAddrStateCB(ipm_ipSummary* summary, zemError* err) {
    zem_clearError(err);
    if (addrStateCB) addrStateCB(summary);
    return 0;
}

int ipm_usrsignalNicStateCB(ipm_nicDef* nic, zemError* err) {
    zem_clearError(err);
    if (nicStateCB) nicStateCB(nic);
    return 0;
}

// Decodes the body as an ipm_ipSummary and hands it to ipm_usrsignalAddrStateCB, tagged with this
// unit and line.
int ipm_pxysignalAddrStateCB(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncRecord<ipm_ipSummary>(hdr, bodyP, zem_unit, __LINE__, ipm_usrsignalAddrStateCB);
}

int ipm_pxysignalNicStateCB(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::asyncRecord<ipm_nicDef>(hdr, bodyP, zem_unit, __LINE__, ipm_usrsignalNicStateCB);
}

namespace {
// Message 12 goes to the address decoder and message 36 to the NIC decoder.
const zr::call::AsyncEntry ipmAsyncTable[] = {
    {IPM_MSG_ADDR_STATE, ipm_pxysignalAddrStateCB},
    {IPM_MSG_NIC_STATE, ipm_pxysignalNicStateCB},
};
} // namespace

int ipm_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP) {
    return zr::call::dispatch(ipmAsyncTable, hdr, bodyP);
}

ZR_REGISTER_DISPATCHER(ZR_COMP_IPM, ipm_usrdispatchMessage);
