// Application and process manager records: folders, classes, processes, configurations, utility
// processes, services, run-time and history records, and the records agents exchange.
#pragma once

#include <cstdint>

#include "fdm_records.h"
#include "rc_records.h"
#include "sam_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

// Sent with every request through APM_CALL and used to register this component's message
// dispatcher.
inline constexpr int32_t APM_COMPONENT = 20;

// Numbering starts at 1, so a zeroed record holds no named state.
enum apm_procState_t : int32_t {
    APM_PROC_UNKNOWN = 1,
    APM_PROC_STOPPED = 2,
    APM_PROC_RUNNING = 3,
    APM_PROC_FAILED = 4,
    APM_PROC_STOPPING = 5,
    APM_PROC_NO_RESPONSE = 6,
    APM_PROC_STARTING = 7,
};
// Running, stopping, no response and starting count as active.
inline bool apm_procIsActive(int32_t state) {
    // Unknown (1), stopped (2), failed (4) and any value outside 1 to 7 give false; for example a
    // process with no response (6) is still active.
    return state == APM_PROC_RUNNING || state == APM_PROC_STOPPING || state == APM_PROC_NO_RESPONSE ||
           state == APM_PROC_STARTING;
}

// Value 2 has no name here; apm_procDef notes that only 0 or 4 are sent for its procType.
enum apm_procType_t : int32_t {
    APM_TYPE_PROCESS = 0,
    APM_TYPE_SERVICE = 1,
    APM_TYPE_UTILITY = 3,
    APM_TYPE_PROXY = 4,
};

enum apm_osType_t : int32_t {
    APM_OS_UNIX = 0,
    APM_OS_NT = 1,
};

// ---------------------------------------------------------------------------------------------
// Identifiers

struct apm_applFolderID {
    char name[32];
};
ZR_LAYOUT(apm_applFolderID, Text<32, &S::name>)

struct apm_configID {
    rc_procID proc;
    char configName[32];
};
// Pins the in-memory size at 96 bytes, so any change to the size of rc_procID breaks the build
// here.
static_assert(sizeof(apm_configID) == 96);
ZR_LAYOUT(apm_configID, Rec<&S::proc>, Text<32, &S::configName>)

struct apm_utilProcID {
    char name[32];
};
ZR_LAYOUT(apm_utilProcID, Text<32, &S::name>)

struct apm_ntServiceID {
    char name[257];
    rc_nodeID node;
};
// The 257-byte name comes first on the wire, then the node identifier.
ZR_LAYOUT(apm_ntServiceID, Text<257, &S::name>, Rec<&S::node>)

// ---------------------------------------------------------------------------------------------
// Node scope: int32 kind, int16 count, then by kind: 0 that many node identifiers, 1 or 2 one
// text[32] (the count is not used), any other kind nothing more.

enum : int32_t {
    APM_SCOPE_NODE_LIST = 0,
    APM_SCOPE_TEXT1 = 1,
    APM_SCOPE_TEXT2 = 2,
    // Kind 3 is one of the kinds that put nothing after the 6-byte header; any kind above 3
    // behaves the same.
    APM_SCOPE_ANY = 3,
};

// The in-memory form of a node scope; its wire form, which depends on kind, is written and read by
// ApmScopeByKind below.
struct apm_procScope {
    int32_t kind;
    uint16_t count;
    // Set by dec through decodeArray for kind 0 and null for every other kind; count gives its
    // length.
    rc_nodeID* nodes; // kind 0
    char text[32];    // kinds 1 and 2
};

namespace zr::wire {
struct ApmScopeByKind {
    // The smallest encoding: a 4-byte kind plus a 2-byte count, which is what kinds other than 0,
    // 1 and 2 produce.
    static constexpr size_t minSize = 6;
    static bool hasText(int32_t k) { return k == APM_SCOPE_TEXT1 || k == APM_SCOPE_TEXT2; }
    // A node list is written only for kind 0 with a non-null nodes pointer; kind 0 with count 5
    // and null nodes lists 0 entries.
    static size_t listed(const apm_procScope& s) {
        return s.kind == APM_SCOPE_NODE_LIST && s.nodes ? size_t(s.count) : 0;
    }
    static size_t size(const apm_procScope& s) {
        // The size counts 32 bytes per node. For example, kind 0 with 3 nodes gives 6 + 96 = 102
        // bytes, kind 1 gives 38 and kind 3 gives 6.
        if (s.kind == APM_SCOPE_NODE_LIST) return 6 + listed(s) * 32;
        return hasText(s.kind) ? 6 + 32 : 6;
    }
    static void enc(Out& o, const apm_procScope& s) {
        o.u32(uint32_t(s.kind));
        if (s.kind == APM_SCOPE_NODE_LIST) {
            size_t n = listed(s);
            // The count written is the number of entries actually written rather than s.count, so
            // a null nodes pointer sends a count of 0 and the count on the wire always matches the
            // list.
            o.u16(uint16_t(n));
            for (size_t i = 0; i < n; i++)
                Codec<rc_nodeID>::enc(o, s.nodes[i]);
            return;
        }
        // For kinds other than 0, count goes out unchanged, though receivers do not use it.
        o.u16(s.count);
        if (hasText(s.kind)) o.text(s.text, sizeof s.text, 32);
    }
    static void dec(In& in, apm_procScope& s) {
        // nodes and text are reset before anything is checked, so a short or bad body leaves a
        // record with no list and an empty text.
        s.kind = int32_t(in.u32());
        s.count = in.u16();
        s.nodes = nullptr;
        s.text[0] = '\0';
        // Stops before allocating anything once the header has failed to decode.
        if (in.bad) return;
        if (s.kind == APM_SCOPE_NODE_LIST) {
            s.nodes = decodeArray<rc_nodeID>(in, s.count);
            // A failed list decode zeroes count, so callers that loop over count do nothing.
            if (in.bad) s.count = 0;
        } else if (hasText(s.kind)) {
            in.text(s.text, sizeof s.text, 32);
        }
    }
};
} // namespace zr::wire
// Custom hands both directions to ApmScopeByKind, because the record's wire size depends on kind
// and count.
ZR_LAYOUT(apm_procScope, Custom<ApmScopeByKind>)

// ---------------------------------------------------------------------------------------------
// Classes and folders

struct apm_applFolderSummary {
    apm_applFolderID folder;
    char description[64];
};
ZR_LAYOUT(apm_applFolderSummary, Rec<&S::folder>, Text<64, &S::description>)

struct apm_procClassDef {
    char description[64];
    apm_applFolderID folder;
    int16_t value16;
    int32_t values[4];
};
// The four int32 values travel as a fixed array of four, with no count.
ZR_LAYOUT(apm_procClassDef, Text<64, &S::description>, Rec<&S::folder>, I16<&S::value16>, Fixed<&S::values>)

struct apm_procClassSummary {
    rc_procClassID procClass;
    char description[64];
    int32_t value;
};
// Pins the in-memory size at 100 bytes; a change to rc_procClassID's size breaks the build here.
static_assert(sizeof(apm_procClassSummary) == 100);
ZR_LAYOUT(apm_procClassSummary, Rec<&S::procClass>, Text<64, &S::description>, I32<&S::value>)

// ---------------------------------------------------------------------------------------------
// Processes

// The second text travels in a 64-byte slot whose last 32 bytes repeat the third text; receivers
// keep only the first 32 bytes. 200 bytes on the wire plus the attributes.
struct apm_procDef {
    char description[64];
    char text2[32];
    char text3[32];
    char text4[32];
    int32_t value; // the process dialog sends 0
    rc_attrs attrs;
    int32_t procType; // apm_procType_t: 0, or 4 for a proxy
};
typedef apm_procDef procDef;

namespace zr::wire {
// The tail of the 64-byte slot: the third text again on encode, skipped on decode.
struct ApmProcDefSlotTail {
    // Fills the second half of the 64-byte slot that starts with text2. With description (64),
    // text2 (32), this tail (32), text3 (32), text4 (32), value (4) and procType (4), the record
    // comes to 200 bytes plus the attributes.
    static constexpr size_t minSize = 32;
    static size_t size(const apm_procDef&) { return 32; }
    static void enc(Out& o, const apm_procDef& r) { o.text(r.text3, sizeof r.text3, 32); }
    // The repeated copy is dropped on decode, so text3 comes only from its own field.
    static void dec(In& in, apm_procDef&) { in.skip(32); }
};
} // namespace zr::wire
// The wire order follows this list, not the struct. The tail must sit directly after text2, or
// every later field shifts by 32 bytes.
ZR_LAYOUT(apm_procDef, Text<64, &S::description>, Text<32, &S::text2>, Custom<ApmProcDefSlotTail>,
          Text<32, &S::text3>, Text<32, &S::text4>, I32<&S::value>, Rec<&S::attrs>, I32<&S::procType>)

struct apm_procSummary {
    rc_procID proc;
    char description[64];
    int32_t state;  // apm_procState_t
    rc_nodeID node; // where the process runs
    int32_t value1;
    apm_configID config; // the configuration in use
    int32_t value2;
    int32_t procType; // apm_procType_t
    char text32[32];
};
typedef apm_procSummary procSummary;
// Pins the in-memory size at 304 bytes, so a change to an embedded identifier's size breaks the
// build.
static_assert(sizeof(apm_procSummary) == 304);
ZR_LAYOUT(apm_procSummary, Rec<&S::proc>, Text<64, &S::description>, I32<&S::state>, Rec<&S::node>,
          I32<&S::value1>, Rec<&S::config>, I32<&S::value2>, I32<&S::procType>, Text<32, &S::text32>)

// ---------------------------------------------------------------------------------------------
// Configurations

struct apm_configSummary {
    apm_configID config;
    char description[64];
    int32_t value;
};
static_assert(sizeof(apm_configSummary) == 164);
ZR_LAYOUT(apm_configSummary, Rec<&S::config>, Text<64, &S::description>, I32<&S::value>)

struct apm_configDef {
    char text64[64]; // sent empty by the configuration dialog
    char userName[32];
    char groupName[32];
    char password[225]; // encoded form, empty when none
    char workDir[256];
    rc_target startTarget;
    // The scope's wire size varies with its kind and node count, so the encoded size of
    // apm_configDef is not fixed.
    apm_procScope scope;
    rc_envVar envVars;
    int32_t autoRestart;
    rc_target stopTarget;
    int16_t value16; // sent as 0
    char stdinPath[256];
    char stdoutPath[256];
    char stderrPath[256];
    int32_t value2; // sent as 0
    char text257a[257];
    char text257b[257];
    int32_t value3;
    // The two state monitor identifiers travel as a fixed pair, with no count.
    sam_stateMonID stateMons[2];
    int32_t useStopCommand; // 1 when a stop command is used
    int32_t stopFlags;
};
// Fields travel in exactly this order; reordering entries here changes the wire format even if the
// struct is left alone.
ZR_LAYOUT(apm_configDef, Text<64, &S::text64>, Text<32, &S::userName>, Text<32, &S::groupName>,
          Text<225, &S::password>, Text<256, &S::workDir>, Rec<&S::startTarget>, Rec<&S::scope>,
          Rec<&S::envVars>, I32<&S::autoRestart>, Rec<&S::stopTarget>, I16<&S::value16>,
          Text<256, &S::stdinPath>, Text<256, &S::stdoutPath>, Text<256, &S::stderrPath>, I32<&S::value2>,
          Text<257, &S::text257a>, Text<257, &S::text257b>, I32<&S::value3>, Fixed<&S::stateMons>,
          I32<&S::useStopCommand>, I32<&S::stopFlags>)

// ---------------------------------------------------------------------------------------------
// Utility processes and services

struct apm_utilProcDef {
    char description[64];
    int32_t value1;
    apm_applFolderID folder;
    char userName[32];
    char groupName[32];
    char password[225]; // encoded form
    char workDir[256];
    rc_target command;
    // As in apm_configDef, this scope makes the encoded size vary with the number of listed nodes.
    apm_procScope scope;
    rc_envVar envVars;
    char stdinPath[256];
    char stdoutPath[256];
    char stderrPath[256];
    int32_t value2;
    char text512[512];
    // Two int32 values sent as a fixed array after the 512-byte text.
    int32_t values[2];
};
ZR_LAYOUT(apm_utilProcDef, Text<64, &S::description>, I32<&S::value1>, Rec<&S::folder>,
          Text<32, &S::userName>, Text<32, &S::groupName>, Text<225, &S::password>, Text<256, &S::workDir>,
          Rec<&S::command>, Rec<&S::scope>, Rec<&S::envVars>, Text<256, &S::stdinPath>,
          Text<256, &S::stdoutPath>, Text<256, &S::stderrPath>, I32<&S::value2>, Text<512, &S::text512>,
          Fixed<&S::values>)

struct apm_utilProcSummary {
    apm_utilProcID utilProc;
    char description[64];
    int32_t value;
};
// Pins the in-memory size at 100 bytes.
static_assert(sizeof(apm_utilProcSummary) == 100);
ZR_LAYOUT(apm_utilProcSummary, Rec<&S::utilProc>, Text<64, &S::description>, I32<&S::value>)

struct apm_ntServiceDef {
    char text[257];
};
ZR_LAYOUT(apm_ntServiceDef, Text<257, &S::text>)

struct apm_ntServiceSummary {
    apm_ntServiceID service;
    char text[257];
};
// Pins the in-memory size at 546 bytes.
static_assert(sizeof(apm_ntServiceSummary) == 546);
ZR_LAYOUT(apm_ntServiceSummary, Rec<&S::service>, Text<257, &S::text>)

// ---------------------------------------------------------------------------------------------
// Run-time records

struct apm_procRestart {
    int32_t value;
    int16_t value16;
};
ZR_LAYOUT(apm_procRestart, I32<&S::value>, I16<&S::value16>)

struct apm_procRT {
    rc_nodeID node;
    apm_configID config;
    int32_t values1[2];
    rc_ntTime time;
    // Raw rather than Text, so all 132 bytes are carried with no text handling.
    char block[132]; // opaque, copied byte for byte
    int32_t values2[4];
    apm_procRestart restart;
    int32_t value3;
    char text512[512];
    char text128[128];
    rc_procID proc;
    int32_t value4;
};
// Pins the in-memory size at 1012 bytes; apm_zemdProcInfo embeds this record.
static_assert(sizeof(apm_procRT) == 1012);
ZR_LAYOUT(apm_procRT, Rec<&S::node>, Rec<&S::config>, Fixed<&S::values1>, Rec<&S::time>, Raw<132, &S::block>,
          Fixed<&S::values2>, Rec<&S::restart>, I32<&S::value3>, Text<512, &S::text512>,
          Text<128, &S::text128>, Rec<&S::proc>, I32<&S::value4>)

// ---------------------------------------------------------------------------------------------
// History records: 72 bytes each, apm_procHist 176.

#define APM_HIST_RECORD(X)                                                                                   \
    struct X {                                                                                               \
        int32_t value1;                                                                                      \
        char text1[32];                                                                                      \
        int32_t value2;                                                                                      \
        char text2[32];                                                                                      \
    };                                                                                                       \
    ZR_LAYOUT(X, I32<&S::value1>, Text<32, &S::text1>, I32<&S::value2>, Text<32, &S::text2>)
APM_HIST_RECORD(apm_applFolderHist)
APM_HIST_RECORD(apm_procClassHist)
APM_HIST_RECORD(apm_configHist)
APM_HIST_RECORD(apm_utilProcHist)
#undef APM_HIST_RECORD

struct apm_procHist {
    // Four int32 and text pairs plus one trailing text: 4 × (4 + 32) + 32 = 176 bytes, whereas
    // each record made by APM_HIST_RECORD is 4 + 32 + 4 + 32 = 72.
    int32_t value1;
    char text1[32];
    int32_t value2;
    char text2[32];
    int32_t value3;
    char text3[32];
    int32_t value4;
    char text4[32];
    char text5[32];
};
ZR_LAYOUT(apm_procHist, I32<&S::value1>, Text<32, &S::text1>, I32<&S::value2>, Text<32, &S::text2>,
          I32<&S::value3>, Text<32, &S::text3>, I32<&S::value4>, Text<32, &S::text4>, Text<32, &S::text5>)

// ---------------------------------------------------------------------------------------------
// Records exchanged between agents and state monitors. Counted lists carry an int32 count.

struct apm_zemdProcInfo {
    int32_t value1;
    rc_procID proc;
    apm_procRT rt;
    int32_t value2;
    char text257[257];
    sam_stateMonID stateMons[2];
};
ZR_LAYOUT(apm_zemdProcInfo, I32<&S::value1>, Rec<&S::proc>, Rec<&S::rt>, I32<&S::value2>,
          Text<257, &S::text257>, Fixed<&S::stateMons>)

struct apm_zemdRestartInfo {
    // Arr32 pairs count with procs: on decode, procs holds count entries.
    uint32_t count;
    apm_zemdProcInfo* procs;
    rc_checksum checksum;
    int32_t value;
};
// The list goes first, then the checksum and the value.
ZR_LAYOUT(apm_zemdRestartInfo, Arr32<&S::count, &S::procs>, Rec<&S::checksum>, I32<&S::value>)

struct apm_stateMonProcInfo {
    rc_procID proc;
    sam_stateMonID stateMons[2];
    int32_t value;
};
ZR_LAYOUT(apm_stateMonProcInfo, Rec<&S::proc>, Fixed<&S::stateMons>, I32<&S::value>)

struct apm_stateMonRestartInfo {
    uint32_t count;
    apm_stateMonProcInfo* procs;
};
// The only payload of apm_StateMonGetInitInfo's reply; the list lives in the reply's memory scope.
ZR_LAYOUT(apm_stateMonRestartInfo, Arr32<&S::count, &S::procs>)

struct apm_pmProcInfo {
    int32_t value1;
    rc_procID proc;
    int32_t value2;
    rc_ntTime time;
    char text256[256];
};
ZR_LAYOUT(apm_pmProcInfo, I32<&S::value1>, Rec<&S::proc>, I32<&S::value2>, Rec<&S::time>,
          Text<256, &S::text256>)

struct apm_pmRestartInfo {
    uint32_t count;
    apm_pmProcInfo* procs;
    // The domain and node records follow the process list on the wire.
    fdm_domainInfo domain;
    fdm_pmNodeInfo node;
};
ZR_LAYOUT(apm_pmRestartInfo, Arr32<&S::count, &S::procs>, Rec<&S::domain>, Rec<&S::node>)

// ---------------------------------------------------------------------------------------------
// Payloads of the monitoring messages 2201 and 2203 (2202 is a bare rc_procID, 2210 empty).

struct apm_beginMonitoringMsg {
    // Payload of message 2201; apm_pxybeginMonitoringProcCB passes pointers to proc and stateMon
    // plus the rate.
    rc_procID proc;
    int32_t rate;
    sam_stateMonID stateMon;
};
ZR_LAYOUT(apm_beginMonitoringMsg, Rec<&S::proc>, I32<&S::rate>, Rec<&S::stateMon>)

struct apm_changeMonitoringMsg {
    // Payload of message 2203; the forwarder passes a pointer to proc plus the rate.
    rc_procID proc;
    int32_t rate;
};
ZR_LAYOUT(apm_changeMonitoringMsg, Rec<&S::proc>, I32<&S::rate>)

// ---------------------------------------------------------------------------------------------
// Request and message numbers (component 20)

enum : int32_t {
    // These numbers are sent as the request number, with APM_COMPONENT, by the functions in
    // apm_requests.cpp; the gaps between them are never sent.
    APM_REQ_LIST_APPL_FOLDERS = 2003,
    APM_REQ_CREATE_PROC_CLASS = 2006,
    APM_REQ_MODIFY_PROC_CLASS = 2007,
    APM_REQ_DELETE_PROC_CLASS = 2008,
    APM_REQ_LIST_PROC_CLASSES = 2009,
    APM_REQ_GET_PROC_CLASS_DEF = 2010,
    APM_REQ_CREATE_PROC = 2014,
    APM_REQ_MODIFY_PROC = 2015,
    APM_REQ_DELETE_PROC = 2016,
    APM_REQ_DELETE_PROC_AND_CONFIGS = 2017,
    APM_REQ_LIST_PROCS = 2018,
    APM_REQ_GET_PROC_DEF = 2019,
    APM_REQ_GET_PROC_RT = 2021,
    APM_REQ_CREATE_CONFIG = 2023,
    APM_REQ_MODIFY_CONFIG = 2024,
    APM_REQ_DELETE_CONFIG = 2025,
    APM_REQ_LIST_CONFIGS = 2026,
    APM_REQ_GET_CONFIG_DEF = 2027,
    APM_REQ_CREATE_UTIL_PROC = 2030,
    APM_REQ_MODIFY_UTIL_PROC = 2031,
    APM_REQ_DELETE_UTIL_PROC = 2032,
    APM_REQ_LIST_UTIL_PROCS = 2033,
    APM_REQ_GET_UTIL_PROC_DEF = 2034,
    APM_REQ_START_PROC = 2037,
    APM_REQ_STOP_PROC = 2038,
    APM_REQ_START_UTIL_PROC = 2039,
    APM_REQ_UI_PROC_HAS_FAILED = 2040,
    APM_REQ_DUMP_TABLE = 2046,
    APM_REQ_UPDATE_PROC_STATE = 2048,
    APM_REQ_LIST_PROC_RTS = 2049,
    APM_REQ_LIST_PROCS_BY_NODE = 2050,
    APM_REQ_FORCE_PROC_STATE = 2051,
    APM_REQ_LIST_SERVICES_BY_NODE = 2057,
    APM_REQ_LIST_ALL_SERVICES = 2058,
    APM_REQ_RUN_COMMAND = 2059,
    APM_REQ_GET_PROC_SUMMARY = 2062,
    // These share the 2200 range with the asynchronous message numbers but are requests.
    APM_REQ_STATE_MON_INIT_DONE = 2205,
    APM_REQ_STATE_MON_GET_INIT_INFO = 2206,
    APM_REQ_UI_UPDATE_INITIAL_PROC_STATE = 2207,
    APM_REQ_UI_PROC_RESPONSIVENESS_UPDATE = 2209,
};

enum : int32_t {
    // Routed by apmAsyncTable in apm_async.cpp; a number missing there is ignored.
    APM_MSG_PROC_STATE = 2200,
    APM_MSG_BEGIN_MONITORING = 2201,
    APM_MSG_STOP_MONITORING = 2202,
    APM_MSG_CHANGE_MONITORING = 2203,
    APM_MSG_DUMP_STATE_MONITOR = 2210,
};

// Pairs each request number with its function name, one entry for each of the 40 request numbers
// above; a new request needs a line here as well.
inline constexpr zr_requestName apm_requestNames[] = {
    {APM_REQ_LIST_APPL_FOLDERS, "apm_ListApplFolders"},
    {APM_REQ_CREATE_PROC_CLASS, "apm_CreateProcClass"},
    {APM_REQ_MODIFY_PROC_CLASS, "apm_ModifyProcClass"},
    {APM_REQ_DELETE_PROC_CLASS, "apm_DeleteProcClass"},
    {APM_REQ_LIST_PROC_CLASSES, "apm_ListProcClasses"},
    {APM_REQ_GET_PROC_CLASS_DEF, "apm_GetProcClassDef"},
    {APM_REQ_CREATE_PROC, "apm_CreateProc"},
    {APM_REQ_MODIFY_PROC, "apm_ModifyProc"},
    {APM_REQ_DELETE_PROC, "apm_DeleteProc"},
    {APM_REQ_DELETE_PROC_AND_CONFIGS, "apm_DeleteProcAndConfigs"},
    {APM_REQ_LIST_PROCS, "apm_ListProcs"},
    {APM_REQ_GET_PROC_DEF, "apm_GetProcDef"},
    {APM_REQ_GET_PROC_RT, "apm_GetProcRT"},
    {APM_REQ_CREATE_CONFIG, "apm_CreateConfig"},
    {APM_REQ_MODIFY_CONFIG, "apm_ModifyConfig"},
    {APM_REQ_DELETE_CONFIG, "apm_DeleteConfig"},
    {APM_REQ_LIST_CONFIGS, "apm_ListConfigs"},
    {APM_REQ_GET_CONFIG_DEF, "apm_GetConfigDef"},
    {APM_REQ_CREATE_UTIL_PROC, "apm_CreateUtilProc"},
    {APM_REQ_MODIFY_UTIL_PROC, "apm_ModifyUtilProc"},
    {APM_REQ_DELETE_UTIL_PROC, "apm_DeleteUtilProc"},
    {APM_REQ_LIST_UTIL_PROCS, "apm_ListUtilProcs"},
    {APM_REQ_GET_UTIL_PROC_DEF, "apm_GetUtilProcDef"},
    {APM_REQ_START_PROC, "apm_StartProc"},
    {APM_REQ_STOP_PROC, "apm_StopProc"},
    {APM_REQ_START_UTIL_PROC, "apm_StartUtilProc"},
    {APM_REQ_UI_PROC_HAS_FAILED, "apm_UIProcHasFailed"},
    {APM_REQ_DUMP_TABLE, "apm_DumpTable"},
    {APM_REQ_UPDATE_PROC_STATE, "apm_updateProcState"},
    {APM_REQ_LIST_PROC_RTS, "apm_ListProcRTs"},
    {APM_REQ_LIST_PROCS_BY_NODE, "apm_ListProcsByNode"},
    {APM_REQ_FORCE_PROC_STATE, "apm_ForceProcState"},
    {APM_REQ_LIST_SERVICES_BY_NODE, "apm_ListServicesByNode"},
    {APM_REQ_LIST_ALL_SERVICES, "apm_ListAllServices"},
    {APM_REQ_RUN_COMMAND, "apm_RunCommand"},
    {APM_REQ_GET_PROC_SUMMARY, "apm_GetProcSummary"},
    {APM_REQ_STATE_MON_INIT_DONE, "apm_StateMonInitDone"},
    {APM_REQ_STATE_MON_GET_INIT_INFO, "apm_StateMonGetInitInfo"},
    {APM_REQ_UI_UPDATE_INITIAL_PROC_STATE, "apm_UIUpdateInitialProcState"},
    {APM_REQ_UI_PROC_RESPONSIVENESS_UPDATE, "apm_UIProcResponsivenessUpdate"},
};
