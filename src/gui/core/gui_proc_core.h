// Texts and filters of the process windows, shared with zrctl: the process console's rows and filter,
// the sensor and actuator rows, the signaled-trigger rows, and what the start boxes send for each
// parameter source.
#pragma once

#include <cstdint>
#include <string>

#include "apm_records.h"
#include "sam_records.h"

// A process row: display name (22) at 0, state (11) at 23, node (14) at 35, process id (5) at 50
// and start time (15) at 56, in a line of 75 blanks.
inline constexpr int GUI_PROC_ROW_WIDTH = 75;
std::string GUI_ProcRowText(const apm_procSummary& s, const char* domainName);
// Processes of the class named like the domain are the node proxies.
bool GUI_ProcIsNodeProxy(const apm_procSummary& s, const char* domainName);
// The display name: "<name>" for proxies, "[nameProxy]" for node proxies, else the name; cut to
// 22 characters with "*" as the last when longer.
std::string GUI_ProcDisplayName(const apm_procSummary& s, const char* domainName);

// The process console's filters: node (empty: all nodes), state radio 20012 (or 10003) all,
// 20013 active, 20014 not active; proxies and node proxies only while they are shown.
enum class GUI_ProcFilterResult { Pass, Fail, BadState, BadRadio };
GUI_ProcFilterResult GUI_ProcessOKForFilter(const apm_procSummary& s, const char* node, int radio,
                                            bool showProxies, const char* domainName);

// The start box's parameter sources (23200 the configuration's, 23201 none, 23202 typed) and the
// utility process box's (23300 the definition's, 23301 none, 23302 typed): the start mode sent
// (2, 0, 3), -1 for another value.
int32_t GUI_StartModeForSource(int radio, int base);
// The source the start box preselects from the run-time record's parameter mode (1 typed,
// 2 the configuration's, else none), and the utility process box from the definition's (0 none,
// 1 typed, 2 the definition's).
int GUI_StartSourceForProcParamMode(int32_t paramMode);
int GUI_StartSourceForUtilParamMode(int32_t paramMode);
// Where the run-time record keeps the parameter mode of the last start (its parameters are the
// 512-byte text), and where a utility process definition keeps its parameter mode (its
// parameters are those of its command).
int32_t GUI_ProcRTParamMode(const apm_procRT& rt);
int32_t GUI_UtilProcParamMode(const apm_utilProcDef& def);

// Sensor and actuator rows: name (32) at 0, parameter requirement (9) at 33, in a line of 53
// blanks. The requirement word: 0 "None", 1 "Optional", 2 "Required"; null for another value.
inline constexpr int GUI_SENSOR_ROW_WIDTH = 53;
const char* GUI_ParamRequirementWord(int32_t paramRequired);
std::string GUI_SensorRowText(const char* name, size_t nameSize, int32_t paramRequired);

// Trigger rows of the signaled-trigger window: name (22) at 0, description (80) at 23.
inline constexpr int GUI_SIGTRIG_ROW_WIDTH = 103;
std::string GUI_SigTrigRowText(const sam_monitorSummary& m);
// Hand-signaled triggers (type 3) that do not belong to an availability rule (flag bit 1 clear).
bool GUI_TriggerIsHandSignaled(const sam_monitorSummary& m);

// The text a sensor value shows: the process state word for "zr_ProcState", the integer or text
// value otherwise, "<none>" for an empty text; false for an unknown value type.
bool GUI_SensorValueText(const char* sensorName, const sam_dataValue& v, std::string* out);
