// Sensor, actuator and monitor manager records: identifiers, typed values, monitors (triggers) with
// their tests and scopes, sensors, actuators, state monitors and the monitor data records.
#pragma once

#include <cstdint>

#include "rc_records.h"
#include "zem_error.h"
#include "zr_reqtable.h"
#include "zr_wire.h"

// Component number passed as the first argument of every SAM_CALL in sam_requests.cpp.
inline constexpr int32_t SAM_COMPONENT = 50;

// Asynchronous messages (component 50).
enum : int32_t {
    // These numbers key samAsyncTable in sam_async.cpp, so a new message needs a value here and a
    // row there.
    SAM_MSG_START_MONITORING_OBJECT = 39,
    SAM_MSG_UPDATE_MONITORING_OBJECT = 40,
    SAM_MSG_STOP_MONITORING_OBJECT = 41,
};

// Codes of SAM_message_table (base 5000).
enum : int32_t {
    // Each code is SAM_ERR_BASE plus the index of its text in samTexts, so 5000 is the first text
    // and 5012 the thirteenth. Codes and texts must stay in the same order.
    SAM_ERR_BASE = 5000,
    SAM_ERR_ALREADY_DEFINED = 5000,
    SAM_ERR_INIT_LOCAL_ZEMD = 5001,
    SAM_ERR_SEND_PROCESS_INFO = 5002,
    SAM_ERR_SEND_SA_INFO = 5003,
    SAM_ERR_SENSOR_NOT_DEFINED = 5004,
    SAM_ERR_ACTUATOR_NOT_DEFINED = 5005,
    SAM_ERR_PROCESS_NOT_RUNNING = 5006,
    SAM_ERR_SEND_MONITOR_STATE_ZEMD = 5007,
    SAM_ERR_SEND_MONITOR_STATE_RULE = 5008,
    SAM_ERR_TRIGGER_IN_USE = 5009,
    SAM_ERR_PROCESS_NOT_RESPONDING = 5010,
    SAM_ERR_CONNECT_LOCAL_AGENT = 5011,
    SAM_ERR_CANNOT_DELETE_SENSOR = 5012,
};
extern const zem_msgTable SAM_message_table;

// ---------------------------------------------------------------------------------------------
// Identifiers

struct sam_sensorID {
    rc_procClassID procClass;
    char name[32];
};
static_assert(sizeof(sam_sensorID) == 64);
// Wire order is the process class record, then the name as a 32-byte text.
ZR_LAYOUT(sam_sensorID, Rec<&S::procClass>, Text<32, &S::name>)

struct sam_actuatorID {
    rc_procClassID procClass;
    char name[32];
};
static_assert(sizeof(sam_actuatorID) == 64);
ZR_LAYOUT(sam_actuatorID, Rec<&S::procClass>, Text<32, &S::name>)

struct sam_stateMonID {
    char name[32];
};
// Carries only a name, with no process class.
ZR_LAYOUT(sam_stateMonID, Text<32, &S::name>)

// ---------------------------------------------------------------------------------------------
// A typed value: type 0 an integer (8 bytes on the wire), type 1 a text[128] (132 bytes), any other
// type nothing more (4 bytes).

enum : int32_t { SAM_VALUE_INT = 0, SAM_VALUE_TEXT = 1 };

// The union holds either the integer or the text, chosen by type. The 132-byte size is 4 bytes for
// type plus the 128-byte text, the larger member.
struct sam_dataValue {
    int32_t type;
    union {
        int32_t intValue;    // type 0
        char textValue[128]; // type 1
    };
};
static_assert(sizeof(sam_dataValue) == 132);

namespace zr::wire {
// Encodes only what follows the type field. It therefore depends on ZR_LAYOUT listing I32<type>
// first, so that type is already decoded when dec runs.
struct SamDataValueBody {
    static constexpr size_t minSize = 0;
    static size_t size(const sam_dataValue& v) {
        // Counts body bytes only: 4 for an integer and 128 for text. Adding the 4-byte type gives
        // the 8- and 132-byte totals, and any other type adds 0, giving 4.
        return v.type == SAM_VALUE_INT ? 4 : v.type == SAM_VALUE_TEXT ? 128 : 0;
    }
    static void enc(Out& o, const sam_dataValue& v) {
        // The signed integer goes out as its 32-bit pattern and is cast back on decode, so -1
        // survives the round trip.
        if (v.type == SAM_VALUE_INT)
            o.u32(uint32_t(v.intValue));
        else if (v.type == SAM_VALUE_TEXT)
            o.text(v.textValue, sizeof v.textValue, 128);
    }
    static void dec(In& in, sam_dataValue& v) {
        // Zeroes the whole 128-byte union first. An integer decode then leaves the other 124 bytes
        // zero, and an unknown type leaves all of it zero.
        memset(v.textValue, 0, sizeof v.textValue);
        if (v.type == SAM_VALUE_INT)
            v.intValue = int32_t(in.u32());
        else if (v.type == SAM_VALUE_TEXT)
            in.text(v.textValue, sizeof v.textValue, 128);
    }
};
} // namespace zr::wire
ZR_LAYOUT(sam_dataValue, I32<&S::type>, Custom<SamDataValueBody>)

// ---------------------------------------------------------------------------------------------
// Monitor tests, chosen by the monitor's test type.

enum : int32_t { SAM_TEST_THRESHOLD = 0, SAM_TEST_CHANGE = 1, SAM_TEST_RANGE = 2 };

// 136 bytes: 4 for compare plus the 132-byte value.
struct sam_thresholdDef {
    int32_t compare;
    sam_dataValue threshold;
};
static_assert(sizeof(sam_thresholdDef) == 136);
ZR_LAYOUT(sam_thresholdDef, I32<&S::compare>, Rec<&S::threshold>)

struct sam_changeDef {
    // 272 bytes = 4 + 132 + 132 + 4. sam_rangeDef below reaches the same 272 with its fields in
    // another order.
    int32_t code;
    sam_dataValue value1;
    sam_dataValue value2;
    int32_t value;
};
static_assert(sizeof(sam_changeDef) == 272);
ZR_LAYOUT(sam_changeDef, I32<&S::code>, Rec<&S::value1>, Rec<&S::value2>, I32<&S::value>)

struct sam_rangeDef {
    int32_t lowCode;
    sam_dataValue low;
    int32_t highCode;
    sam_dataValue high;
};
static_assert(sizeof(sam_rangeDef) == 272);
ZR_LAYOUT(sam_rangeDef, I32<&S::lowCode>, Rec<&S::low>, I32<&S::highCode>, Rec<&S::high>)

// ---------------------------------------------------------------------------------------------
// What a monitor watches: int32 kind, int16 count, then for kind 2 that many processes, for kind 3
// that many nodes, for any other kind nothing (the count is carried as it is).

enum : int32_t { SAM_SCOPE_PROCS = 2, SAM_SCOPE_NODES = 3 };

// procs and nodes share storage, so kind decides which pointer is valid, and clearing one clears
// the other.
struct sam_scope {
    int32_t kind;
    uint16_t count;
    union {
        rc_procID* procs; // kind 2
        rc_nodeID* nodes; // kind 3
    };
};

namespace zr::wire {
// Reads kind, which ZR_LAYOUT encodes and decodes just before this body, so that order must hold.
struct SamScopeMembers {
    static constexpr size_t minSize = 2;
    static size_t n(const sam_scope& s) {
        // For kinds 2 and 3, a null array sends a count of 0 instead of reading through the
        // pointer. Other kinds send count unchanged, with no members.
        if (s.kind == SAM_SCOPE_PROCS) return s.procs ? s.count : 0;
        if (s.kind == SAM_SCOPE_NODES) return s.nodes ? s.count : 0;
        return s.count;
    }
    static size_t size(const sam_scope& s) {
        size_t k = n(s);
        // Element sizes are written in here, 64 bytes per process and 32 per node, and must match
        // what the rc_procID and rc_nodeID codecs write. For example, kind 3 with 5 nodes is 2 + 5
        // * 32 = 162 bytes.
        if (s.kind == SAM_SCOPE_PROCS) return 2 + k * 64;
        if (s.kind == SAM_SCOPE_NODES) return 2 + k * 32;
        return 2;
    }
    static void enc(Out& o, const sam_scope& s) {
        size_t k = n(s);
        // Writes k, not s.count, so a kind-2 scope with count 7 and null procs goes out with a
        // count of 0.
        o.u16(uint16_t(k));
        if (s.kind == SAM_SCOPE_PROCS)
            for (size_t i = 0; i < k; i++)
                Codec<rc_procID>::enc(o, s.procs[i]);
        else if (s.kind == SAM_SCOPE_NODES)
            for (size_t i = 0; i < k; i++)
                Codec<rc_nodeID>::enc(o, s.nodes[i]);
    }
    static void dec(In& in, sam_scope& s) {
        s.count = in.u16();
        // Also clears nodes through the union, so kinds other than 2 and 3 come back with a null
        // pointer.
        s.procs = nullptr;
        if (s.kind == SAM_SCOPE_PROCS)
            s.procs = decodeArray<rc_procID>(in, s.count);
        else if (s.kind == SAM_SCOPE_NODES)
            s.nodes = decodeArray<rc_nodeID>(in, s.count);
        // On a bad body, both count and pointer are zeroed, so a failed decode yields an empty
        // scope.
        if (in.bad) {
            s.count = 0;
            s.procs = nullptr;
        }
    }
};
} // namespace zr::wire
ZR_LAYOUT(sam_scope, I32<&S::kind>, Custom<SamScopeMembers>)

// ---------------------------------------------------------------------------------------------
// A monitor (trigger). Its test record follows the test type and the value, so the type that
// selects it is not next to it on the wire; no test record travels for a type other than 0-2.

struct sam_monitorDef {
    char description[64];
    sam_sensorID sensor;
    int32_t value1;
    int32_t value2;
    int32_t value3;
    char text[120];
    int32_t value4;
    // Holds a pointer, so this record's size depends on the platform's pointer width and is not
    // asserted.
    sam_scope scope;
    int32_t testType;
    sam_dataValue value;
    // Only the member chosen by testType is meaningful. threshold is 136 bytes, while change and
    // range are 272 each.
    union {
        sam_thresholdDef threshold; // test type 0
        sam_changeDef change;       // test type 1
        sam_rangeDef range;         // test type 2
    };
    int32_t value5;
};

namespace zr::wire {
// Reads testType, which ZR_LAYOUT decodes two fields earlier (testType, then value), so that order
// must hold.
struct SamMonitorTest {
    static constexpr size_t minSize = 0;
    static size_t size(const sam_monitorDef& m) {
        switch (m.testType) {
        case SAM_TEST_THRESHOLD:
            return Codec<sam_thresholdDef>::size(m.threshold);
        case SAM_TEST_CHANGE:
            return Codec<sam_changeDef>::size(m.change);
        case SAM_TEST_RANGE:
            return Codec<sam_rangeDef>::size(m.range);
        default:
            // A test type outside 0-2 contributes no bytes, and enc and dec skip it the same way,
            // which keeps size, encode and decode in step.
            return 0;
        }
    }
    static void enc(Out& o, const sam_monitorDef& m) {
        switch (m.testType) {
        case SAM_TEST_THRESHOLD:
            Codec<sam_thresholdDef>::enc(o, m.threshold);
            break;
        case SAM_TEST_CHANGE:
            Codec<sam_changeDef>::enc(o, m.change);
            break;
        case SAM_TEST_RANGE:
            Codec<sam_rangeDef>::enc(o, m.range);
            break;
        default:
            break;
        }
    }
    static void dec(In& in, sam_monitorDef& m) {
        // change is one of the two largest union members at 272 bytes. Clearing it therefore
        // zeroes the whole union, including the tail that a 136-byte threshold leaves untouched.
        memset(&m.change, 0, sizeof m.change);
        switch (m.testType) {
        case SAM_TEST_THRESHOLD:
            Codec<sam_thresholdDef>::dec(in, m.threshold);
            break;
        case SAM_TEST_CHANGE:
            Codec<sam_changeDef>::dec(in, m.change);
            break;
        case SAM_TEST_RANGE:
            Codec<sam_rangeDef>::dec(in, m.range);
            break;
        default:
            break;
        }
    }
};
} // namespace zr::wire
ZR_LAYOUT(sam_monitorDef, Text<64, &S::description>, Rec<&S::sensor>, I32<&S::value1>, I32<&S::value2>,
          I32<&S::value3>, Text<120, &S::text>, I32<&S::value4>, Rec<&S::scope>, I32<&S::testType>,
          Rec<&S::value>, Custom<SamMonitorTest>, I32<&S::value5>)

struct sam_monitorSummary {
    rc_monitorID monitor;
    char description[64];
    int32_t value1;
    int32_t value2;
};
static_assert(sizeof(sam_monitorSummary) == 104);
ZR_LAYOUT(sam_monitorSummary, Rec<&S::monitor>, Text<64, &S::description>, I32<&S::value1>, I32<&S::value2>)

struct sam_monitorList {
    uint32_t count;
    rc_monitorID* monitors;
};
// Arr32 pairs the 32-bit count with the monitors array on the wire.
ZR_LAYOUT(sam_monitorList, Arr32<&S::count, &S::monitors>)

// ---------------------------------------------------------------------------------------------
// Sensors and actuators

struct sam_sensorDef {
    // 224 bytes: the 81-byte description is padded to 84, value1 brings it to 88, and the 121-byte
    // text reaches 209, padded to 212. The three int32 fields then end at 224.
    char description[81];
    int32_t value1;
    char text[121];
    int32_t value2;
    int32_t value3;
    int32_t value4;
};
static_assert(sizeof(sam_sensorDef) == 224);
ZR_LAYOUT(sam_sensorDef, Text<81, &S::description>, I32<&S::value1>, Text<121, &S::text>, I32<&S::value2>,
          I32<&S::value3>, I32<&S::value4>)

struct sam_actuatorDef {
    // 81 + 3 padding + 4 + 4 = 92 bytes, plus the 121-byte text gives 213, padded to 216.
    char description[81];
    int32_t value1;
    int32_t value2;
    char text[121];
};
static_assert(sizeof(sam_actuatorDef) == 216);
ZR_LAYOUT(sam_actuatorDef, Text<81, &S::description>, I32<&S::value1>, I32<&S::value2>, Text<121, &S::text>)

struct sam_sensorSummary {
    // The 64-byte sensor ID plus the 81-byte description reaches 145, padded to 148. The int32
    // brings it to 152, and the 121-byte text to 273, padded to 276. sam_actuatorSummary has the
    // same layout.
    sam_sensorID sensor;
    char description[81];
    int32_t value;
    char text[121];
};
static_assert(sizeof(sam_sensorSummary) == 276);
ZR_LAYOUT(sam_sensorSummary, Rec<&S::sensor>, Text<81, &S::description>, I32<&S::value>, Text<121, &S::text>)

struct sam_actuatorSummary {
    sam_actuatorID actuator;
    char description[81];
    int32_t value;
    char text[121];
};
static_assert(sizeof(sam_actuatorSummary) == 276);
ZR_LAYOUT(sam_actuatorSummary, Rec<&S::actuator>, Text<81, &S::description>, I32<&S::value>,
          Text<121, &S::text>)

// ---------------------------------------------------------------------------------------------
// State monitors

struct sam_stateMonitorDef {
    char description[64];
    int32_t value1;
    int32_t value2;
    int32_t value3;
    char text1[256];
    char text2[64];
    char text3[32];
    char password[225]; // account password in its encoded form
    char text4[32];
    int32_t value4;
    int32_t value5;
    int32_t value6;
    int32_t value7;
    // The script block comes last on the wire, after the seven int32 fields.
    rc_textBlock script;
};
ZR_LAYOUT(sam_stateMonitorDef, Text<64, &S::description>, I32<&S::value1>, I32<&S::value2>, I32<&S::value3>,
          Text<256, &S::text1>, Text<64, &S::text2>, Text<32, &S::text3>, Text<225, &S::password>,
          Text<32, &S::text4>, I32<&S::value4>, I32<&S::value5>, I32<&S::value6>, I32<&S::value7>,
          Rec<&S::script>)

struct sam_stateMonitorSummary {
    // 108 bytes: the 32-byte name, the 64-byte description and three int32 fields.
    sam_stateMonID stateMon;
    char description[64];
    int32_t value1;
    int32_t value2;
    int32_t value3;
};
static_assert(sizeof(sam_stateMonitorSummary) == 108);
ZR_LAYOUT(sam_stateMonitorSummary, Rec<&S::stateMon>, Text<64, &S::description>, I32<&S::value1>,
          I32<&S::value2>, I32<&S::value3>)

// ---------------------------------------------------------------------------------------------
// Monitor data sent to the agent by sam_SendRuleMonitorData

struct sam_sensorData {
    rc_procID proc;
    rc_nodeID node;
    sam_dataValue value;
    // Str carries the text with no fixed limit, unlike the Text<N> fields.
    char* text; // any length
};
ZR_LAYOUT(sam_sensorData, Rec<&S::proc>, Rec<&S::node>, Rec<&S::value>, Str<&S::text>)

struct sam_monitorData {
    rc_monitorID monitor;
    sam_sensorID sensor;
    int32_t value1;
    int32_t value2;
    int32_t value3;
    int32_t value4;
    char text[120];
    // 16-bit count of data entries, tied to data by Arr16 on the wire.
    uint16_t count;
    sam_sensorData* data;
};
ZR_LAYOUT(sam_monitorData, Rec<&S::monitor>, Rec<&S::sensor>, I32<&S::value1>, I32<&S::value2>,
          I32<&S::value3>, I32<&S::value4>, Text<120, &S::text>, Arr16<&S::count, &S::data>)

struct sam_activeMonitorEntry {
    rc_monitorID monitor;
    rc_procClassID procClass;
    rc_ruleID rule;
    int32_t value;
    sam_dataValue dataValue;
    // Because the full definition is nested, each entry's encoding also carries its scope and the
    // test record chosen by its testType.
    sam_monitorDef def;
};
ZR_LAYOUT(sam_activeMonitorEntry, Rec<&S::monitor>, Rec<&S::procClass>, Rec<&S::rule>, I32<&S::value>,
          Rec<&S::dataValue>, Rec<&S::def>)

// ---------------------------------------------------------------------------------------------
// Request numbers (component 50), for agent-side routing.

enum : int32_t {
    // The numbers have gaps (3, 8-11, 18, 22-23, 26-29). These values are what SAM_CALL sends, so
    // renumbering one changes the request on the wire.
    SAM_REQ_FIRE_ACTUATOR = 1,
    SAM_REQ_SEND_RULE_MONITOR_DATA = 2,
    SAM_REQ_CREATE_MONITOR = 4,
    SAM_REQ_DELETE_MONITOR = 5,
    SAM_REQ_GET_MONITOR_DEF = 6,
    SAM_REQ_LIST_MONITORS = 7,
    SAM_REQ_LIST_SENSORS = 12,
    SAM_REQ_GET_SENSOR_DEF = 13,
    SAM_REQ_LIST_ACTUATORS = 14,
    SAM_REQ_GET_ACTUATOR_DEF = 15,
    SAM_REQ_DELETE_SENSOR = 16,
    SAM_REQ_DELETE_ACTUATOR = 17,
    SAM_REQ_MODIFY_MONITOR = 19,
    SAM_REQ_DUMP_MONITOR_TABLE = 20,
    SAM_REQ_GET_SENSOR_VALUE = 21,
    SAM_REQ_CREATE_SENSOR = 24,
    SAM_REQ_CREATE_ACTUATOR = 25,
    SAM_REQ_DELETE_MONITOR_NO_VERIFY = 30,
    SAM_REQ_CREATE_STATE_MONITOR = 31,
    SAM_REQ_DELETE_STATE_MONITOR = 32,
    SAM_REQ_LIST_STATE_MONITORS = 33,
    SAM_REQ_MODIFY_STATE_MONITOR = 34,
    SAM_REQ_GET_STATE_MONITOR_DEF = 35,
    SAM_REQ_LIST_STATE_MONITORS_BY_TEST_TYPE = 36,
};

// Pairs each request number with its function name. Because of the gaps, a number is not an index
// into this table: entry 2 holds number 4.
inline constexpr zr_requestName sam_requestTable[] = {
    {SAM_REQ_FIRE_ACTUATOR, "sam_FireActuator"},
    {SAM_REQ_SEND_RULE_MONITOR_DATA, "sam_SendRuleMonitorData"},
    {SAM_REQ_CREATE_MONITOR, "sam_CreateMonitor"},
    {SAM_REQ_DELETE_MONITOR, "sam_DeleteMonitor"},
    {SAM_REQ_GET_MONITOR_DEF, "sam_GetMonitorDef"},
    {SAM_REQ_LIST_MONITORS, "sam_ListMonitors"},
    {SAM_REQ_LIST_SENSORS, "sam_ListSensors"},
    {SAM_REQ_GET_SENSOR_DEF, "sam_GetSensorDef"},
    {SAM_REQ_LIST_ACTUATORS, "sam_ListActuators"},
    {SAM_REQ_GET_ACTUATOR_DEF, "sam_GetActuatorDef"},
    {SAM_REQ_DELETE_SENSOR, "sam_DeleteSensor"},
    {SAM_REQ_DELETE_ACTUATOR, "sam_DeleteActuator"},
    {SAM_REQ_MODIFY_MONITOR, "sam_ModifyMonitor"},
    {SAM_REQ_DUMP_MONITOR_TABLE, "sam_DumpMonitorTable"},
    {SAM_REQ_GET_SENSOR_VALUE, "sam_GetSensorValue"},
    {SAM_REQ_CREATE_SENSOR, "sam_CreateSensor"},
    {SAM_REQ_CREATE_ACTUATOR, "sam_CreateActuator"},
    {SAM_REQ_DELETE_MONITOR_NO_VERIFY, "sam_DeleteMonitorNoVerify"},
    {SAM_REQ_CREATE_STATE_MONITOR, "sam_CreateStateMonitor"},
    {SAM_REQ_DELETE_STATE_MONITOR, "sam_DeleteStateMonitor"},
    {SAM_REQ_LIST_STATE_MONITORS, "sam_ListStateMonitors"},
    {SAM_REQ_MODIFY_STATE_MONITOR, "sam_ModifyStateMonitor"},
    {SAM_REQ_GET_STATE_MONITOR_DEF, "sam_GetStateMonitorDef"},
    {SAM_REQ_LIST_STATE_MONITORS_BY_TEST_TYPE, "sam_ListStateMonitorsByTestType"},
};
