// Data source manager request functions and message table.
#include "dm.h"

#include "upm_call.h"

static const char* const zem_unit = "dm_requests";

namespace {
// Index i holds the text of code 14000 plus i, in the same order as the DMERR_ enum;
// DMERR_ALREADY_INIT (14005), for example, is index 5, so a new code needs its name at the
// matching position.
const char* const dmTexts[] = {
    "DMERR_SUCCESS",           "DMERR_NO_SUCH_NODE",           "DMERR_ATTACHED_OR_PENDING",
    "DMERR_OPERATION_PENDING", "DMERR_MAX_LESS_THAN_ATTACHED", "DMERR_ALREADY_INIT",
    "DMERR_TOO_MANY_ATTACHES", "DMERR_INVALID_STATE",          "DMERR_ALREADY_DETACHED",
};
} // namespace

// The count is worked out from the array (9), so the table covers 14000 to 14008.
const zem_msgTable DM_message_table = {DMERR_BASE, dmTexts, sizeof dmTexts / sizeof dmTexts[0]};

using namespace zr::call;

// Expands inside each request function and uses its err parameter; every input except the command
// text is dereferenced, so those pointers may not be null.
#define DM_CALL(req, inputs, outputs) request(DM_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

int dm_CreateVolumeType(dm_volumeTypeDef* def, zemError* err) {
    return DM_CALL(DM_REQ_CREATE_VOLUME_TYPE, in(*def), none());
}

int dm_DeleteVolumeType(dm_volumeTypeID* volumeType, zemError* err) {
    return DM_CALL(DM_REQ_DELETE_VOLUME_TYPE, in(*volumeType), none());
}

int dm_ListVolumeTypes(int32_t* count, dm_volumeTypeSummary** volumeTypes, zemError* err) {
    // A count of 0 leaves *volumeTypes null and needs no rc_free.
    return DM_CALL(DM_REQ_LIST_VOLUME_TYPES, in(), list(count, volumeTypes));
}

int dm_GetVolumeType(dm_volumeTypeID* volumeType, dm_volumeTypeDef** def, zemError* err) {
    // On success *def points at one definition decoded from the reply, utility procedure included.
    return DM_CALL(DM_REQ_GET_VOLUME_TYPE, in(*volumeType), one(def));
}

int dm_ModifyVolumeType(dm_volumeTypeDef* def, zemError* err) {
    return DM_CALL(DM_REQ_MODIFY_VOLUME_TYPE, in(*def), none());
}

int dm_CreateDataSource(dm_sourceDef* def, zemError* err) {
    // The full definition is sent, with its scope nodes and per-node run-time records as counted
    // lists.
    return DM_CALL(DM_REQ_CREATE_DATA_SOURCE, in(*def), none());
}

int dm_DeleteDataSource(dm_sourceID* source, zemError* err) {
    return DM_CALL(DM_REQ_DELETE_DATA_SOURCE, in(*source), none());
}

int dm_ListDataSources(int32_t* count, dm_sourceSummary** sources, zemError* err) {
    return DM_CALL(DM_REQ_LIST_DATA_SOURCES, in(), list(count, sources));
}

int dm_ListDataSourcesByNode(rc_nodeID* node, int32_t* count, dm_sourceSummary** sources, zemError* err) {
    return DM_CALL(DM_REQ_LIST_DATA_SOURCES_BY_NODE, in(*node), list(count, sources));
}

int dm_GetDataSourcesByNode(rc_nodeID* node, int32_t* count, dm_sourceDef** sources, zemError* err) {
    // The input is the same as for dm_ListDataSourcesByNode, but the reply holds full definitions
    // with their arrays rather than summaries.
    return DM_CALL(DM_REQ_GET_DATA_SOURCES_BY_NODE, in(*node), list(count, sources));
}

int dm_GetDataSource(dm_sourceID* source, dm_sourceDef** def, zemError* err) {
    return DM_CALL(DM_REQ_GET_DATA_SOURCE, in(*source), one(def));
}

int dm_ModifyDataSource(dm_sourceDef* def, zemError* err) {
    return DM_CALL(DM_REQ_MODIFY_DATA_SOURCE, in(*def), none());
}

int dm_IssueDataSourceCmd(const char* command, dm_sourceID* source, rc_nodeID* node, rc_envVar* env,
                          dm_output** output, zemError* err) {
    // The command is the only input passed as a pointer rather than dereferenced; the reply is one
    // dm_output, a status followed by its text.
    return DM_CALL(DM_REQ_ISSUE_DATA_SOURCE_CMD, in(command, *source, *node, *env), one(output));
}

int dm_ModifyDataSourceRT(dm_sourceID* source, dm_nodeRT* rt, zemError* err) {
    // The run-time record carries one node and its DM_STATE_ bits for the given source.
    return DM_CALL(DM_REQ_MODIFY_DATA_SOURCE_RT, in(*source, *rt), none());
}
