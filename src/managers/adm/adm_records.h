// Administration manager records: trace settings, node up-times, agent summaries, trace entries.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

inline constexpr int32_t ADM_COMPONENT = 90;

// Error codes of the administration message table (base + index of the text).
enum : int32_t {
    ADM_ERR_BASE = 18000,
    ADM_ERR_INVALID_COMPONENT = 18000,
    ADM_ERR_INVALID_LEVEL = 18001,
    ADM_ERR_OPEN_DESTINATION = 18002,
};
extern const zem_msgTable ADM_message_table;

// One traced component of an agent: 27 bytes on the wire.
struct adm_componentDef {
    int32_t value1;
    char name[15];
    int32_t value2;
    int32_t value3;
};
ZR_LAYOUT(adm_componentDef, I32<&S::value1>, Text<15, &S::name>, I32<&S::value2>, I32<&S::value3>)

// Agent trace settings.
struct adm_traceInfoDef {
    int32_t value1;
    int32_t value2;
    char text1[256];
    char text2[256];
    char text3[256];
    char text4[256];
};
static_assert(sizeof(adm_traceInfoDef) == 1032);
ZR_LAYOUT(adm_traceInfoDef, I32<&S::value1>, I32<&S::value2>, Text<256, &S::text1>, Text<256, &S::text2>,
          Text<256, &S::text3>, Text<256, &S::text4>)

struct adm_nodeUpTimeStats {
    int16_t value1;
    int16_t value2;
    int16_t value3;
    int16_t value4;
    int32_t value5;
};
static_assert(sizeof(adm_nodeUpTimeStats) == 12);
ZR_LAYOUT(adm_nodeUpTimeStats, I16<&S::value1>, I16<&S::value2>, I16<&S::value3>, I16<&S::value4>,
          I32<&S::value5>)

// Five 32-byte host texts that travel as 31 bytes each (at most 30 characters).
struct adm_agentSummary {
    char text1[32];
    char text2[32];
    char text3[32];
    char text4[32];
    char text5[32];
};
static_assert(sizeof(adm_agentSummary) == 160);
ZR_LAYOUT(adm_agentSummary, Text<31, &S::text1>, Text<31, &S::text2>, Text<31, &S::text3>,
          Text<31, &S::text4>, Text<31, &S::text5>)

// One entry of an agent's trace ring: a NUL-terminated text of any length (in memory a pointer to
// a copy in the result's scope), so an array of these is an array of text pointers.
struct adm_traceElement {
    char* text;
};
ZR_LAYOUT(adm_traceElement, Str<&S::text>)

// Request numbers (component 90), for agent-side routing.
enum : int32_t {
    ADM_REQ_SET_TRACE_COMPONENT = 0,
    ADM_REQ_GET_TRACE_INFO = 2,
    ADM_REQ_SET_TRACE_INFO = 4,
    ADM_REQ_DUMP_TRACE_BUFFER = 6,
    ADM_REQ_SHUTDOWN_NODE = 8,
    ADM_REQ_DUMP_CM_INFO = 10,
    ADM_REQ_DUMP_MEMORY = 12,
    ADM_REQ_DISTRIBUTE_TEXT_FILE = 14,
    ADM_REQ_GET_NODE_UP_TIME_STATS = 15,
    ADM_REQ_GET_DOMAIN_UP_TIME = 17,
    ADM_REQ_LIST_AGENTS = 19,
    ADM_REQ_PRINT_AGENT = 20,
    ADM_REQ_PRINT_LOCAL_AGENT = 21,
    ADM_REQ_WREAK_HAVOC = 22,
    ADM_REQ_DUMP_ADDR = 23,
    ADM_REQ_PRINT_CM_INFO = 24,
    ADM_REQ_DELETE_CM_PROC = 25,
    ADM_REQ_DUMP_STATE_MON_INFO = 26,
};

inline constexpr zr_requestName adm_requestTable[] = {
    {ADM_REQ_SET_TRACE_COMPONENT, "adm_SetTraceComponent"},
    {ADM_REQ_GET_TRACE_INFO, "adm_GetTraceInfo"},
    {ADM_REQ_SET_TRACE_INFO, "adm_SetTraceInfo"},
    {ADM_REQ_DUMP_TRACE_BUFFER, "adm_DumpTraceBuffer"},
    {ADM_REQ_SHUTDOWN_NODE, "adm_ShutdownNode"},
    {ADM_REQ_DUMP_CM_INFO, "adm_DumpCMInfo"},
    {ADM_REQ_DUMP_MEMORY, "adm_DumpMemory"},
    {ADM_REQ_DISTRIBUTE_TEXT_FILE, "adm_DistributeTextFile"},
    {ADM_REQ_GET_NODE_UP_TIME_STATS, "adm_GetNodeUpTimeStats"},
    {ADM_REQ_GET_DOMAIN_UP_TIME, "adm_GetDomainUpTime"},
    {ADM_REQ_LIST_AGENTS, "adm_listAgents"},
    {ADM_REQ_PRINT_AGENT, "adm_printAgent"},
    {ADM_REQ_PRINT_LOCAL_AGENT, "adm_printLocalAgent"},
    {ADM_REQ_WREAK_HAVOC, "adm_wreakHavoc"},
    {ADM_REQ_DUMP_ADDR, "adm_dumpAddr"},
    {ADM_REQ_PRINT_CM_INFO, "adm_printCMInfo"},
    {ADM_REQ_DELETE_CM_PROC, "adm_deleteCMProc"},
    {ADM_REQ_DUMP_STATE_MON_INFO, "adm_DumpStateMonInfo"},
};
