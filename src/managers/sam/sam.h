// Sensor, actuator and monitor manager proxy (component 50).
//
// Every request returns 0 on success, 1 with the reasons in err, or any other value the agent put
// into the reply. Results live in a memory scope that the caller releases with rc_free on the
// returned pointer; a list of count 0 returns a null array and needs no rc_free.
#pragma once

#include <cstdint>

#include "sam_records.h"
#include "upm_records.h"
#include "zem_error.h"

// The actuator name travels as text[31] (at most 30 characters), the argument as text[512].
int sam_FireActuator(rc_procID* proc, const char* actuatorName, const char* argument, zemError* err);
int sam_SendRuleMonitorData(sam_monitorData* data, zemError* err);
int sam_CreateMonitor(rc_monitorID* monitor, sam_monitorDef* def, zemError* err);
int sam_DeleteMonitor(rc_monitorID* monitor, zemError* err);
int sam_GetMonitorDef(rc_monitorID* monitor, sam_monitorDef** def, zemError* err);
int sam_ListMonitors(int32_t* count, sam_monitorSummary** monitors, zemError* err);
int sam_ListSensors(rc_procClassID* procClass, int32_t* count, sam_sensorSummary** sensors, zemError* err);
int sam_GetSensorDef(sam_sensorID* sensor, sam_sensorDef** def, zemError* err);
int sam_ListActuators(rc_procClassID* procClass, int32_t* count, sam_actuatorSummary** actuators,
                      zemError* err);
int sam_GetActuatorDef(sam_actuatorID* actuator, sam_actuatorDef** def, zemError* err);
int sam_DeleteSensor(sam_sensorID* sensor, zemError* err);
int sam_DeleteActuator(sam_actuatorID* actuator, zemError* err);
int sam_ModifyMonitor(rc_monitorID* monitor, sam_monitorDef* def, zemError* err);
int sam_DumpMonitorTable(zemError* err);
// The request text travels as text[512]. *value and *text share one scope: release it with rc_free
// on *value.
int sam_GetSensorValue(rc_procID* proc, sam_sensorID* sensor, const char* request, sam_dataValue** value,
                       char** text, zemError* err);
int sam_CreateSensor(sam_sensorID* sensor, sam_sensorDef* def, zemError* err);
int sam_CreateActuator(sam_actuatorID* actuator, sam_actuatorDef* def, zemError* err);
// A second delete under its own request number, same input as sam_DeleteMonitor.
int sam_DeleteMonitorNoVerify(rc_monitorID* monitor, zemError* err);
int sam_CreateStateMonitor(sam_stateMonID* stateMon, sam_stateMonitorDef* def, zemError* err);
int sam_DeleteStateMonitor(sam_stateMonID* stateMon, zemError* err);
int sam_ListStateMonitors(int32_t* count, sam_stateMonitorSummary** stateMons, zemError* err);
int sam_ModifyStateMonitor(sam_stateMonID* stateMon, sam_stateMonitorDef* def, zemError* err);
int sam_GetStateMonitorDef(sam_stateMonID* stateMon, sam_stateMonitorDef** def, zemError* err);
int sam_ListStateMonitorsByTestType(int32_t testType, int32_t* count, sam_stateMonitorSummary** stateMons,
                                    zemError* err);

// Asynchronous side. Records handed to callbacks are valid only during the call.
typedef int (*sam_startMonitoringObjectCB_t)(rc_objectID* object, rc_objectInfo* info);
typedef int (*sam_updateMonitoringObjectCB_t)(rc_objectID* object, rc_objectUpdateInfo* update);
typedef int (*sam_stopMonitoringObjectCB_t)(rc_objectID* object, int32_t value);

int sam_SetstartMonitoringObjectCB(sam_startMonitoringObjectCB_t cb, zemError* err);
int sam_SetupdateMonitoringObjectCB(sam_updateMonitoringObjectCB_t cb, zemError* err);
int sam_SetstopMonitoringObjectCB(sam_stopMonitoringObjectCB_t cb, zemError* err);

int sam_usrstartMonitoringObjectCB(rc_objectID* object, rc_objectInfo* info, zemError* err);
int sam_usrupdateMonitoringObjectCB(rc_objectID* object, rc_objectUpdateInfo* update, zemError* err);
int sam_usrstopMonitoringObjectCB(rc_objectID* object, int32_t value, zemError* err);

int sam_pxystartMonitoringObjectCB(UPM_msgHdr* hdr, char** bodyP);
int sam_pxyupdateMonitoringObjectCB(UPM_msgHdr* hdr, char** bodyP);
int sam_pxystopMonitoringObjectCB(UPM_msgHdr* hdr, char** bodyP);

// Selects the decoder by message number; other numbers are ignored.
int sam_usrdispatchMessage(UPM_msgHdr* hdr, char** bodyP);
