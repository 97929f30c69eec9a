// Administration request functions and message table.
#include "adm.h"

#include "upm_call.h"

// Passed with the calling line into every request below, so each call reports its own unit and
// line.
static const char* const zem_unit = "adm_requests";

namespace {
// The order must match the error codes, since each code is ADM_ERR_BASE plus the text's index:
// index 2 gives 18002, ADM_ERR_OPEN_DESTINATION.
const char* const admTexts[] = {
    "Invalid trace component.",
    "Invalid trace event level.",
    "Error opening destination file.",
};
} // namespace

// The count is taken from the array size (3 now), so a new text is counted without changing this
// line, but it still needs a matching code at its index.
const zem_msgTable ADM_message_table = {ADM_ERR_BASE, admTexts, sizeof admTexts / sizeof admTexts[0]};

using namespace zr::call;

// Every function using this macro must have a parameter named err, and __LINE__ expands where the
// macro is used, not here.
#define ADM_CALL(req, inputs, outputs) request(ADM_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

int adm_SetTraceComponent(rc_nodeID* node, adm_componentDef* component, zemError* err) {
    return ADM_CALL(ADM_REQ_SET_TRACE_COMPONENT, in(*node, *component), none());
}

int adm_GetTraceInfo(rc_nodeID* node, int32_t* count, adm_componentDef** components, adm_traceInfoDef** info,
                     zemError* err) {
    // The outputs are read in order: first the count and the component list, then the single
    // trace-settings record.
    return ADM_CALL(ADM_REQ_GET_TRACE_INFO, in(*node), seq(list(count, components), one(info)));
}

int adm_SetTraceInfo(rc_nodeID* node, adm_traceInfoDef* info, zemError* err) {
    return ADM_CALL(ADM_REQ_SET_TRACE_INFO, in(*node, *info), none());
}

int adm_DumpTraceBuffer(rc_nodeID* node, int32_t value, const char* fileName, zemError* err) {
    // The file name is sent as fixed 256-byte text, the same width used by adm_DumpCMInfo and
    // adm_DumpMemory.
    return ADM_CALL(ADM_REQ_DUMP_TRACE_BUFFER, in(*node, value, fixedText<256>(fileName)), none());
}

int adm_ShutdownNode(rc_nodeID* node, int32_t value, zemError* err) {
    return ADM_CALL(ADM_REQ_SHUTDOWN_NODE, in(*node, value), none());
}

int adm_DumpCMInfo(rc_nodeID* node, int32_t value, const char* fileName, zemError* err) {
    return ADM_CALL(ADM_REQ_DUMP_CM_INFO, in(*node, value, fixedText<256>(fileName)), none());
}

int adm_DumpMemory(rc_nodeID* node, int32_t value, const char* fileName, zemError* err) {
    return ADM_CALL(ADM_REQ_DUMP_MEMORY, in(*node, value, fixedText<256>(fileName)), none());
}

int adm_DistributeTextFile(const char* path, const char* text, const char* contents, zemError* err) {
    // The inputs go in this order: path, then the 20-byte text, then the contents.
    return ADM_CALL(ADM_REQ_DISTRIBUTE_TEXT_FILE, in(fixedText<256>(path), fixedText<20>(text), contents),
                    none());
}

int adm_GetNodeUpTimeStats(rc_nodeID* node, adm_nodeUpTimeStats** stats, zemError* err) {
    return ADM_CALL(ADM_REQ_GET_NODE_UP_TIME_STATS, in(*node), one(stats));
}

int adm_GetDomainUpTime(int32_t* upTime, zemError* err) {
    // No node or other input is sent; the reply fills *upTime.
    return ADM_CALL(ADM_REQ_GET_DOMAIN_UP_TIME, in(), value(upTime));
}

int adm_listAgents(int32_t* count, adm_agentSummary** agents, zemError* err) {
    return ADM_CALL(ADM_REQ_LIST_AGENTS, in(), list(count, agents));
}

int adm_printAgent(zemError* err) {
    return ADM_CALL(ADM_REQ_PRINT_AGENT, in(), none());
}

int adm_printLocalAgent(zemError* err) {
    return ADM_CALL(ADM_REQ_PRINT_LOCAL_AGENT, in(), none());
}

int adm_wreakHavoc(int32_t value, zemError* err) {
    return ADM_CALL(ADM_REQ_WREAK_HAVOC, in(value), none());
}

int adm_dumpAddr(zemError* err) {
    return ADM_CALL(ADM_REQ_DUMP_ADDR, in(), none());
}

int adm_printCMInfo(zemError* err) {
    return ADM_CALL(ADM_REQ_PRINT_CM_INFO, in(), none());
}

int adm_deleteCMProc(rc_procID* proc, zemError* err) {
    // Unlike the node requests, this one is addressed by a process identifier.
    return ADM_CALL(ADM_REQ_DELETE_CM_PROC, in(*proc), none());
}

int adm_DumpStateMonInfo(rc_nodeID* node, zemError* err) {
    return ADM_CALL(ADM_REQ_DUMP_STATE_MON_INFO, in(*node), none());
}
