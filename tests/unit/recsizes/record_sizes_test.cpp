// Wire sizes of the fixed-size records, written by hand from their field lists: sz_X() with no
// argument gives them, and the encoder writes exactly that many bytes. Records with a variable part
// have only sz_X(const X*).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adm_records.h"
#include "apm_records.h"
#include "atm_records.h"
#include "cam_records.h"
#include "dm_records.h"
#include "em_records.h"
#include "fdm_records.h"
#include "ipm_records.h"
#include "mm.h"
#include "nm_records.h"
#include "rc_records.h"
#include "rm_records.h"
#include "sam_records.h"
#include "sec_records.h"
#include "upm_records.h"

namespace {

// The size of every field list is fixed at compile time.
static_assert(sz_UPM_msgHdr() == 24);
// The error entry's 210 bytes are the 4 + 81 + 4 + 121 field widths listed in the table below; the
// asynchronous error payload is a 16-bit count followed by entries of this size.
static_assert(sz_zemErrorCode() == 210);

// A variable part means no size without a record: sz_X() exists only for fixed records.
#define HAS_NO_ARG_SIZE(X)                                                                                   \
    ([]<class T = X>() {                                                                                     \
        return requires {                                                                                    \
            sz_##X<T>();                                                                                     \
        };                                                                                                   \
    }())
// The lambda's template parameter T defaults to X, so sz_X<T>() depends on T and is checked only
// at substitution. When there is no zero-argument form, the requires-expression yields false
// instead of stopping the build.
static_assert(HAS_NO_ARG_SIZE(rc_nodeID));
static_assert(HAS_NO_ARG_SIZE(rc_appRTInfo));
// Each of these records has a variable part, so only the form that sizes an actual record exists;
// adding a no-argument size for any of them would make its assertion fail at compile time.
static_assert(!HAS_NO_ARG_SIZE(rc_attrs));
static_assert(!HAS_NO_ARG_SIZE(rc_target));
static_assert(!HAS_NO_ARG_SIZE(rc_textBlock));
static_assert(!HAS_NO_ARG_SIZE(zemError));
static_assert(!HAS_NO_ARG_SIZE(UPM_authReq));
static_assert(!HAS_NO_ARG_SIZE(nm_nodeDef));
static_assert(!HAS_NO_ARG_SIZE(apm_procDef));
static_assert(!HAS_NO_ARG_SIZE(rum_ruleDef));
static_assert(!HAS_NO_ARG_SIZE(sam_dataValue));
static_assert(!HAS_NO_ARG_SIZE(em_event));

// One row per fixed record: the size it declares, the bytes its encoder produces and the sum of
// its field list. All three must agree.
struct Row {
    const char* name;
    size_t declared; // sz_X()
    size_t written;  // bytes hton_X writes for a zeroed record
    size_t expected; // from the field list
};

// Zeroes the record so every field has a defined value, encodes it into a 4096-byte buffer and
// returns the encoder's result as the byte count. The largest row, apm_procRT, needs 1010 bytes,
// well inside the buffer; a negative return would become a huge size_t and fail the comparison.
template <class X> size_t writtenSize(int (*hton)(const X*, char*)) {
    X rec;
    std::memset(&rec, 0, sizeof rec);
    std::vector<char> buf(4096);
    return size_t(hton(&rec, buf.data()));
}

// Stringises the record name for the trace line and places sz_X(), the encoder's written size and
// the expected sum side by side in one Row.
#define ROW(X, n)                                                                                            \
    Row {                                                                                                    \
#X, sz_##X(), writtenSize < X>(hton_##X), (n)                                                        \
    }

// Expected sizes are written as sums of field widths with no padding between fields. For example,
// nm_nodeSummary is 32 + 64 + 4 + 4 + 3 * 32 + 4 + 4 = 208 bytes, read straight against its field
// list.
TEST(RecordSizes, FixedRecordsMatchTheirFieldLists) {
    const Row rows[] = {
        ROW(UPM_msgHdr, 24),
        ROW(zemErrorCode, 4 + 81 + 4 + 121),
        ROW(UPM_asyncInfo, 16),
        ROW(rc_id, 32),
        ROW(rc_nodeID, 32),
        ROW(rc_macAddr, 32),
        ROW(rc_inetAddr, 17),
        ROW(rc_ntTime, 8),
        ROW(rc_checksum, 4),
        ROW(rc_attrEntry, 233),
        ROW(rc_procID, 64),
        ROW(rc_objectID, 64),
        ROW(rc_targetIf, 64),
        ROW(rc_resourceID, 36),
        ROW(rc_objectUpdateInfo, 44),
        ROW(rc_nodeStatus, 36),
        ROW(rc_envVarEntry, 384),
        ROW(rc_in_addr, 4),
        ROW(rc_sockaddr_in, 20),
        ROW(rc_sockaddr_un, 110),
        ROW(rc_socketAddr, 132),
        ROW(rc_appRTInfo, 204),
        ROW(rc_ipAddrInfo, 235),
        ROW(nm_nodeSummary, 32 + 64 + 4 + 4 + 3 * 32 + 4 + 4),
        ROW(nm_nodeRT, 4 + 4 + 4),
        ROW(nm_nodeHist, 72),
        ROW(nm_domainInfo, 144),
        ROW(fdm_addrInfo, 4 + 17 + 17),
        ROW(cam_aliasInfo, 32 + 4 + 32),
        ROW(apm_configID, 96),
        ROW(apm_procClassSummary, 32 + 64 + 4),
        ROW(apm_procSummary, 64 + 64 + 4 + 32 + 4 + 96 + 4 + 4 + 32),
        ROW(apm_configSummary, 96 + 64 + 4),
        ROW(apm_utilProcSummary, 32 + 64 + 4),
        ROW(apm_ntServiceSummary, 257 + 32 + 257),
        ROW(apm_procRestart, 6),
        ROW(apm_procRT, 32 + 96 + 2 * 4 + 8 + 132 + 4 * 4 + 6 + 4 + 512 + 128 + 64 + 4),
        ROW(apm_procClassHist, 72),
        ROW(apm_procHist, 176),
        ROW(rum_ruleSummary, 32 + 32 + 64 + 6 * 4 + 32),
        ROW(rum_ruleRT, 32 + 4),
        ROW(sam_sensorID, 64),
        ROW(sam_sensorDef, 81 + 4 + 121 + 3 * 4),
        ROW(sam_actuatorDef, 81 + 2 * 4 + 121),
        ROW(sam_sensorSummary, 64 + 81 + 4 + 121),
        ROW(sam_monitorSummary, 32 + 64 + 2 * 4),
        ROW(sam_stateMonitorSummary, 32 + 64 + 3 * 4),
        ROW(atm_userDataSummary, 32 + 2 * 4),
        ROW(ipm_targetIf, 64),
        ROW(ipm_ipSummary, 32 + 4 + 32 + 32 + 32 + 17),
        ROW(ipm_ipRt, 4 + 32 + 32 + 17),
        ROW(ipm_nicDef, 64 + 64 + 4 + 4 + 32 + 4 * 4 + 32 + 32 + 4 + 64 + 17 + 17),
        ROW(ipm_nicSummary, 64 + 2 * 4 + 32 + 2 * 4 + 64),
        ROW(ipm_nicGroupDef, 32 + 64 + 3 * 17 + 4 + 10 * 17 + 3 * 4 + 17),
        ROW(ipm_nicGroupSummary, 32 + 17 + 4 + 10 * 17 + 3 * 4),
        ROW(dm_nodeRT, 36),
        ROW(dm_sourceSummary, 32 + 32 + 64 + 4 * 4),
        ROW(dm_volumeTypeSummary, 32 + 64),
        ROW(em_downtimeEvent, 96),
        ROW(adm_componentDef, 27),
        ROW(adm_traceInfoDef, 2 * 4 + 4 * 256),
        ROW(adm_nodeUpTimeStats, 12),
        ROW(adm_agentSummary, 155),
        ROW(sec_userID, 31 + 32),
        ROW(sec_userDef, 63 + 2 * 4),
        ROW(sec_userSummary, 31 + 32 + 63 + 2 * 4),
    };
    mm_ScopeGuard scope{"record_sizes_test", __LINE__};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Checking both the declared size and the encoder's output catches a field that was added
        // to one of them but not the other.
        EXPECT_EQ(r.declared, r.expected);
        EXPECT_EQ(r.written, r.expected);
    }
}

} // namespace
