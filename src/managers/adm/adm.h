// Administration proxy (component 90): agent trace settings, table dumps, shutdown and up-times.
// It has no asynchronous side.
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply. Results live in a memory scope that the caller releases with rc_free on the
// returned pointer; a list of count 0 returns a null array and needs no rc_free.
#pragma once

#include <cstdint>

#include "adm_records.h"
#include "zem_error.h"

int adm_SetTraceComponent(rc_nodeID* node, adm_componentDef* component, zemError* err);
// The components and the trace settings share one scope: release it with rc_free on *components,
// or on *info when *count is 0.
int adm_GetTraceInfo(rc_nodeID* node, int32_t* count, adm_componentDef** components, adm_traceInfoDef** info,
                     zemError* err);
int adm_SetTraceInfo(rc_nodeID* node, adm_traceInfoDef* info, zemError* err);
// The file name travels as text[256] (at most 255 characters).
int adm_DumpTraceBuffer(rc_nodeID* node, int32_t value, const char* fileName, zemError* err);
int adm_ShutdownNode(rc_nodeID* node, int32_t value, zemError* err);
int adm_DumpCMInfo(rc_nodeID* node, int32_t value, const char* fileName, zemError* err);
int adm_DumpMemory(rc_nodeID* node, int32_t value, const char* fileName, zemError* err);
// The path travels as text[256], the second text as text[20], the contents whole with their NUL.
int adm_DistributeTextFile(const char* path, const char* text, const char* contents, zemError* err);
int adm_GetNodeUpTimeStats(rc_nodeID* node, adm_nodeUpTimeStats** stats, zemError* err);
int adm_GetDomainUpTime(int32_t* upTime, zemError* err);
int adm_listAgents(int32_t* count, adm_agentSummary** agents, zemError* err);
int adm_printAgent(zemError* err);
int adm_printLocalAgent(zemError* err);
int adm_wreakHavoc(int32_t value, zemError* err);
int adm_dumpAddr(zemError* err);
int adm_printCMInfo(zemError* err);
int adm_deleteCMProc(rc_procID* proc, zemError* err);
int adm_DumpStateMonInfo(rc_nodeID* node, zemError* err);
