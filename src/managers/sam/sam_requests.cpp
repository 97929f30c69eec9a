// Sensor, actuator and monitor manager request functions and message table.
#include "sam.h"

#include "upm_call.h"

// Unit name passed, together with __LINE__, on every SAM_CALL below.
static const char* const zem_unit = "sam_requests";

namespace {
// Entry i is code SAM_ERR_BASE + i and must line up with the SAM_ERR_ codes in sam_records.h. The
// first text is 5000 (SAM_ERR_ALREADY_DEFINED) and the thirteenth is 5012
// (SAM_ERR_CANNOT_DELETE_SENSOR). New texts go at the end, each with a matching code.
const char* const samTexts[] = {
    "The specified object has already been defined.",
    "Error initializing the connection to the local ZEMD.",
    "Error sending process information to local ZEMD.",
    "Unable to send sensor/actuator info to local ZEMD agent.",
    "The specified sensor is not defined by the process.",
    "The specified actuator is not defined by the process.",
    "The specified process is currently not running.",
    "Unable to send the monitor state change info to ZEMD.",
    "Unable to send the monitor state change info to rule interpreter.",
    "Trigger is in use. Can not be modified or deleted.",
    "Process not responding to agent request for data.",
    "Can not connect to local agent",
    "Can not delete this type of sensor.",
};
} // namespace

// The count, 13 here, follows the array length.
const zem_msgTable SAM_message_table = {SAM_ERR_BASE, samTexts, sizeof samTexts / sizeof samTexts[0]};

using namespace zr::call;

// Like RUM_CALL, it uses an err variable from the enclosing function and calls the name request.
// No parameter in these functions may therefore be called request.
#define SAM_CALL(req, inputs, outputs) request(SAM_COMPONENT, (req), inputs, outputs, err, zem_unit, __LINE__)

int sam_FireActuator(rc_procID* proc, const char* actuatorName, const char* argument, zemError* err) {
    // fixedText bounds each text to its field size. proc is dereferenced, so it may not be null.
    return SAM_CALL(SAM_REQ_FIRE_ACTUATOR, in(*proc, fixedText<31>(actuatorName), fixedText<512>(argument)),
                    none());
}

int sam_SendRuleMonitorData(sam_monitorData* data, zemError* err) {
    // The whole monitor data record goes as one input, including its count of sensor data entries
    // and each entry's text.
    return SAM_CALL(SAM_REQ_SEND_RULE_MONITOR_DATA, in(*data), none());
}

int sam_CreateMonitor(rc_monitorID* monitor, sam_monitorDef* def, zemError* err) {
    return SAM_CALL(SAM_REQ_CREATE_MONITOR, in(*monitor, *def), none());
}

int sam_DeleteMonitor(rc_monitorID* monitor, zemError* err) {
    return SAM_CALL(SAM_REQ_DELETE_MONITOR, in(*monitor), none());
}

int sam_GetMonitorDef(rc_monitorID* monitor, sam_monitorDef** def, zemError* err) {
    return SAM_CALL(SAM_REQ_GET_MONITOR_DEF, in(*monitor), one(def));
}

int sam_ListMonitors(int32_t* count, sam_monitorSummary** monitors, zemError* err) {
    // in() with no arguments: the request carries no input, and only the list comes back.
    return SAM_CALL(SAM_REQ_LIST_MONITORS, in(), list(count, monitors));
}

int sam_ListSensors(rc_procClassID* procClass, int32_t* count, sam_sensorSummary** sensors, zemError* err) {
    return SAM_CALL(SAM_REQ_LIST_SENSORS, in(*procClass), list(count, sensors));
}

int sam_GetSensorDef(sam_sensorID* sensor, sam_sensorDef** def, zemError* err) {
    return SAM_CALL(SAM_REQ_GET_SENSOR_DEF, in(*sensor), one(def));
}

int sam_ListActuators(rc_procClassID* procClass, int32_t* count, sam_actuatorSummary** actuators,
                      zemError* err) {
    return SAM_CALL(SAM_REQ_LIST_ACTUATORS, in(*procClass), list(count, actuators));
}

int sam_GetActuatorDef(sam_actuatorID* actuator, sam_actuatorDef** def, zemError* err) {
    return SAM_CALL(SAM_REQ_GET_ACTUATOR_DEF, in(*actuator), one(def));
}

int sam_DeleteSensor(sam_sensorID* sensor, zemError* err) {
    return SAM_CALL(SAM_REQ_DELETE_SENSOR, in(*sensor), none());
}

int sam_DeleteActuator(sam_actuatorID* actuator, zemError* err) {
    return SAM_CALL(SAM_REQ_DELETE_ACTUATOR, in(*actuator), none());
}

int sam_ModifyMonitor(rc_monitorID* monitor, sam_monitorDef* def, zemError* err) {
    return SAM_CALL(SAM_REQ_MODIFY_MONITOR, in(*monitor, *def), none());
}

int sam_DumpMonitorTable(zemError* err) {
    return SAM_CALL(SAM_REQ_DUMP_MONITOR_TABLE, in(), none());
}

// The parameter is named requestText rather than request, which would hide the request function
// that SAM_CALL expands to.
int sam_GetSensorValue(rc_procID* proc, sam_sensorID* sensor, const char* requestText, sam_dataValue** value,
                       char** text, zemError* err) {
    // text is qualified as zr::call::text because the parameter named text hides the name brought
    // in by the using-directive. The value record is decoded first, then the text.
    return SAM_CALL(SAM_REQ_GET_SENSOR_VALUE, in(*proc, *sensor, fixedText<512>(requestText)),
                    seq(one(value), zr::call::text(text)));
}

int sam_CreateSensor(sam_sensorID* sensor, sam_sensorDef* def, zemError* err) {
    return SAM_CALL(SAM_REQ_CREATE_SENSOR, in(*sensor, *def), none());
}

int sam_CreateActuator(sam_actuatorID* actuator, sam_actuatorDef* def, zemError* err) {
    return SAM_CALL(SAM_REQ_CREATE_ACTUATOR, in(*actuator, *def), none());
}

int sam_DeleteMonitorNoVerify(rc_monitorID* monitor, zemError* err) {
    // Same input as sam_DeleteMonitor; only the request number differs, 30 instead of 5.
    return SAM_CALL(SAM_REQ_DELETE_MONITOR_NO_VERIFY, in(*monitor), none());
}

int sam_CreateStateMonitor(sam_stateMonID* stateMon, sam_stateMonitorDef* def, zemError* err) {
    return SAM_CALL(SAM_REQ_CREATE_STATE_MONITOR, in(*stateMon, *def), none());
}

int sam_DeleteStateMonitor(sam_stateMonID* stateMon, zemError* err) {
    return SAM_CALL(SAM_REQ_DELETE_STATE_MONITOR, in(*stateMon), none());
}

int sam_ListStateMonitors(int32_t* count, sam_stateMonitorSummary** stateMons, zemError* err) {
    return SAM_CALL(SAM_REQ_LIST_STATE_MONITORS, in(), list(count, stateMons));
}

int sam_ModifyStateMonitor(sam_stateMonID* stateMon, sam_stateMonitorDef* def, zemError* err) {
    return SAM_CALL(SAM_REQ_MODIFY_STATE_MONITOR, in(*stateMon, *def), none());
}

int sam_GetStateMonitorDef(sam_stateMonID* stateMon, sam_stateMonitorDef** def, zemError* err) {
    return SAM_CALL(SAM_REQ_GET_STATE_MONITOR_DEF, in(*stateMon), one(def));
}

int sam_ListStateMonitorsByTestType(int32_t testType, int32_t* count, sam_stateMonitorSummary** stateMons,
                                    zemError* err) {
    // The test type is sent by value, and the reply is a list of state monitor summaries.
    return SAM_CALL(SAM_REQ_LIST_STATE_MONITORS_BY_TEST_TYPE, in(testType), list(count, stateMons));
}
