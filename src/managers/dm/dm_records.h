// Data source manager records: volume types, data sources, their per-node attach states, and the
// data source command and its output.
#pragma once

#include <cstdint>

#include "apm_records.h"
#include "rc_records.h"
#include "sam_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

inline constexpr int32_t DM_COMPONENT = 80;

enum : int32_t { DM_MSG_NODE_STATE = 142 };

// Codes of DM_message_table (base 14000; the texts are the names).
enum : int32_t {
    DMERR_BASE = 14000,
    DMERR_SUCCESS = 14000,
    DMERR_NO_SUCH_NODE = 14001,
    DMERR_ATTACHED_OR_PENDING = 14002,
    DMERR_OPERATION_PENDING = 14003,
    DMERR_MAX_LESS_THAN_ATTACHED = 14004,
    DMERR_ALREADY_INIT = 14005,
    DMERR_TOO_MANY_ATTACHES = 14006,
    DMERR_INVALID_STATE = 14007,
    DMERR_ALREADY_DETACHED = 14008,
};
extern const zem_msgTable DM_message_table;

// Attach state bits of dm_nodeRT; a display tests them in this order, none set is unknown.
enum : int32_t {
    DM_STATE_DETACHED = 1,
    DM_STATE_DETACHING = 2,
    DM_STATE_ATTACHED = 4,
    DM_STATE_ATTACHING = 8,
    DM_STATE_NO_RESPONSE = 16,
    DM_STATE_WARNING = 32,
    DM_STATE_FAILED = 64,
};

struct dm_sourceID {
    char name[32];
};
ZR_LAYOUT(dm_sourceID, Text<32, &S::name>)

struct dm_volumeTypeID {
    char name[32];
};
ZR_LAYOUT(dm_volumeTypeID, Text<32, &S::name>)

// ---------------------------------------------------------------------------------------------
// Volume types

struct dm_volumeTypeDef {
    dm_volumeTypeID volumeType;
    char description[64];
    apm_utilProcDef utilProc; // attaches and detaches volumes of this type
};
ZR_LAYOUT(dm_volumeTypeDef, Rec<&S::volumeType>, Text<64, &S::description>, Rec<&S::utilProc>)

struct dm_volumeTypeSummary {
    dm_volumeTypeID volumeType;
    char description[64];
};
static_assert(sizeof(dm_volumeTypeSummary) == 96);
ZR_LAYOUT(dm_volumeTypeSummary, Rec<&S::volumeType>, Text<64, &S::description>)

// ---------------------------------------------------------------------------------------------
// Data sources

// The nodes that may attach a source: int32 kind, int32 count, that many nodes.
struct dm_sourceScope {
    int32_t kind;
    uint32_t count;
    rc_nodeID* nodes;
};
ZR_LAYOUT(dm_sourceScope, I32<&S::kind>, Arr32<&S::count, &S::nodes>)

struct dm_nodeRT {
    rc_nodeID node;
    int32_t state; // DM_STATE_ bits
};
static_assert(sizeof(dm_nodeRT) == 36);
ZR_LAYOUT(dm_nodeRT, Rec<&S::node>, I32<&S::state>)

struct dm_sourceSummary {
    dm_sourceID source;
    dm_volumeTypeID volumeType;
    char description[64];
    int32_t value1;
    int32_t attached;    // number of nodes attached
    int32_t maxAttaches; // maximum number of attaches
    int32_t value2;
};
static_assert(sizeof(dm_sourceSummary) == 144);
ZR_LAYOUT(dm_sourceSummary, Rec<&S::source>, Rec<&S::volumeType>, Text<64, &S::description>, I32<&S::value1>,
          I32<&S::attached>, I32<&S::maxAttaches>, I32<&S::value2>)

struct dm_sourceDef {
    dm_sourceID source;
    dm_volumeTypeID volumeType;
    char description[64];
    char text1[256];
    char text2[256];
    char text3[32];
    char password[225]; // account password in its encoded form
    rc_envVar envVars;
    int32_t values[6];
    dm_sourceScope scope;
    uint32_t nodeCount; // counted list of per-node run-time records
    dm_nodeRT* nodes;
    sam_stateMonID stateMon1;
    sam_stateMonID stateMon2;
};
ZR_LAYOUT(dm_sourceDef, Rec<&S::source>, Rec<&S::volumeType>, Text<64, &S::description>, Text<256, &S::text1>,
          Text<256, &S::text2>, Text<32, &S::text3>, Text<225, &S::password>, Rec<&S::envVars>,
          Fixed<&S::values>, Rec<&S::scope>, Arr32<&S::nodeCount, &S::nodes>, Rec<&S::stateMon1>,
          Rec<&S::stateMon2>)

// The output of a data source command: int32 status, then the output text of any length.
struct dm_output {
    int32_t status;
    char* text;
};
ZR_LAYOUT(dm_output, I32<&S::status>, Str<&S::text>)

// A data source command: the command text with its NUL; when it is not empty a data source
// definition follows, otherwise nothing (and def decodes as all zeros).
struct dm_dsCmd {
    char* command;
    dm_sourceDef def;
};

namespace zr::wire {
struct DmDsCmdBody {
    static constexpr size_t minSize = 1;
    static bool hasDef(const dm_dsCmd& c) { return c.command && c.command[0]; }
    static size_t size(const dm_dsCmd& c) {
        return (c.command ? strlen(c.command) : 0) + 1 + (hasDef(c) ? Codec<dm_sourceDef>::size(c.def) : 0);
    }
    static void enc(Out& o, const dm_dsCmd& c) {
        const char* t = c.command ? c.command : "";
        o.bytes(t, strlen(t) + 1);
        if (hasDef(c)) Codec<dm_sourceDef>::enc(o, c.def);
    }
    static void dec(In& in, dm_dsCmd& c) {
        memset(&c.def, 0, sizeof c.def);
        c.command = in.string();
        if (hasDef(c)) Codec<dm_sourceDef>::dec(in, c.def);
    }
};
} // namespace zr::wire
ZR_LAYOUT(dm_dsCmd, Custom<DmDsCmdBody>)

// ---------------------------------------------------------------------------------------------
// Request numbers (component 80), for agent-side routing.

enum : int32_t {
    DM_REQ_CREATE_VOLUME_TYPE = 128,
    DM_REQ_DELETE_VOLUME_TYPE = 129,
    DM_REQ_LIST_VOLUME_TYPES = 130,
    DM_REQ_GET_VOLUME_TYPE = 131,
    DM_REQ_MODIFY_VOLUME_TYPE = 132,
    DM_REQ_CREATE_DATA_SOURCE = 133,
    DM_REQ_DELETE_DATA_SOURCE = 134,
    DM_REQ_LIST_DATA_SOURCES = 135,
    DM_REQ_LIST_DATA_SOURCES_BY_NODE = 136,
    DM_REQ_GET_DATA_SOURCES_BY_NODE = 137,
    DM_REQ_GET_DATA_SOURCE = 138,
    DM_REQ_MODIFY_DATA_SOURCE = 139,
    DM_REQ_ISSUE_DATA_SOURCE_CMD = 140,
    DM_REQ_MODIFY_DATA_SOURCE_RT = 141,
};

inline constexpr zr_requestName dm_requestTable[] = {
    {DM_REQ_CREATE_VOLUME_TYPE, "dm_CreateVolumeType"},
    {DM_REQ_DELETE_VOLUME_TYPE, "dm_DeleteVolumeType"},
    {DM_REQ_LIST_VOLUME_TYPES, "dm_ListVolumeTypes"},
    {DM_REQ_GET_VOLUME_TYPE, "dm_GetVolumeType"},
    {DM_REQ_MODIFY_VOLUME_TYPE, "dm_ModifyVolumeType"},
    {DM_REQ_CREATE_DATA_SOURCE, "dm_CreateDataSource"},
    {DM_REQ_DELETE_DATA_SOURCE, "dm_DeleteDataSource"},
    {DM_REQ_LIST_DATA_SOURCES, "dm_ListDataSources"},
    {DM_REQ_LIST_DATA_SOURCES_BY_NODE, "dm_ListDataSourcesByNode"},
    {DM_REQ_GET_DATA_SOURCES_BY_NODE, "dm_GetDataSourcesByNode"},
    {DM_REQ_GET_DATA_SOURCE, "dm_GetDataSource"},
    {DM_REQ_MODIFY_DATA_SOURCE, "dm_ModifyDataSource"},
    {DM_REQ_ISSUE_DATA_SOURCE_CMD, "dm_IssueDataSourceCmd"},
    {DM_REQ_MODIFY_DATA_SOURCE_RT, "dm_ModifyDataSourceRT"},
};
