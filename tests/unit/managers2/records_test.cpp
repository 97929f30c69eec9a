// Wire forms of the sensor, attribute, managed IP, data source, event, administration and security
// records, against byte vectors written by hand from the record tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adm.h"
#include "atm.h"
#include "dm.h"
#include "em.h"
#include "ipm.h"
#include "mm.h"
#include "sam.h"
#include "sec.h"
#include "zr_test_peer.h"

using namespace zr::test;

namespace {

// Round-trip tests for record wire forms. Each test builds the expected bytes from fixed-width
// texts, big-endian integers and terminated strings, decodes them with dec and encodes them again
// with enc. enc sizes its buffer with zr::wire::size and requires encode to write exactly that
// many bytes. dec requires decode to consume every byte and to return -1 when one byte is missing.
// A count or a type field decides what follows in variable records. Fixture tests hold an
// mm_ScopeGuard for their whole body; the last two tests check the message-text and request-name
// tables.
template <class T> Bytes enc(const T& v) {
    Bytes out(zr::wire::size(v));
    int n = zr::wire::encode(v, out.data());
    EXPECT_EQ(size_t(n), out.size());
    return out;
}

// Decodes the whole vector (every byte consumed) and checks that one byte less is refused.
template <class T> T dec(const Bytes& wire) {
    T v{};
    EXPECT_EQ(zr::wire::decode(wire.data(), wire.size(), v), int(wire.size()));
    // The short decode goes into its own record, so a refused decode cannot disturb v.
    T shortOne{};
    // An empty vector is skipped because size() - 1 would wrap around to the largest size_t.
    if (!wire.empty()) {
        EXPECT_EQ(zr::wire::decode(wire.data(), wire.size() - 1, shortOne), -1);
    }
    return v;
}

Bytes repeat(const Bytes& b, int n) {
    Bytes r;
    for (int i = 0; i < n; i++)
        r.insert(r.end(), b.begin(), b.end());
    return r;
}

class RecordsTest : public ::testing::Test {
protected:
    // Built with each fixture and destroyed after the test body, so the scope spans every decode
    // and encode in the test.
    mm_ScopeGuard scope{"records_test", __LINE__};
};

// ---------------------------------------------------------------------------------------------
// Sensor and actuator manager

TEST_F(RecordsTest, DataValueCarriesWhatItsTypeSelects) {
    struct Case {
        int32_t type;
        Bytes wire;
    };
    const Case cases[] = {
        {0, cat({be32(0), be32(0xfffffffe)})},    // integer -2: 8 bytes
        {1, cat({be32(1), text("eighty", 128)})}, // text: 132 bytes
        {5, be32(5)},                             // anything else: 4 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        sam_dataValue v = dec<sam_dataValue>(c.wire);
        EXPECT_EQ(v.type, c.type);
        if (c.type == 0) {
            EXPECT_EQ(v.intValue, -2);
        }
        if (c.type == 1) {
            EXPECT_STREQ(v.textValue, "eighty");
        }
        EXPECT_EQ(enc(v), c.wire);
    }
}

TEST_F(RecordsTest, ScopeListsProcessesOrNodesByKind) {
    // Kind 2 with three processes.
    Bytes procs = cat({be32(2), be16(3)});
    for (const char* p : {"p1", "p2", "p3"})
        procs = cat({procs, text("cls", 32), text(p, 32)});
    sam_scope s = dec<sam_scope>(procs);
    ASSERT_EQ(s.count, 3);
    ASSERT_NE(s.procs, nullptr);
    EXPECT_STREQ(s.procs[2].procName, "p3");
    EXPECT_STREQ(s.procs[0].procClass.name, "cls");
    EXPECT_EQ(enc(s), procs);

    // Kind 3 with nodes.
    Bytes nodes = cat({be32(3), be16(1), text("nodeA", 32)});
    s = dec<sam_scope>(nodes);
    ASSERT_EQ(s.count, 1);
    EXPECT_STREQ(s.nodes[0].name, "nodeA");
    EXPECT_EQ(enc(s), nodes);

    // Any other kind: kind and count only.
    Bytes other = cat({be32(1), be16(4)});
    s = dec<sam_scope>(other);
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.procs, nullptr);
    EXPECT_EQ(enc(s), other);

    // A count the body cannot hold is refused.
    Bytes lying = cat({be32(2), be16(500), text("cls", 32), text("p", 32)});
    sam_scope bad{};
    EXPECT_EQ(ntoh_sam_scope(reinterpret_cast<const char*>(lying.data()), &bad, lying.size()), -1);
}

// The fields shared by every monitor test: description, class, sensor, three values, a 120-byte
// text, a value of 4, then a scope of kind 3 holding nodes n1 and n2.
Bytes monitorHead() {
    return cat({text("cpu trigger", 64), text("classA", 32), text("load", 32), be32(1), be32(2), be32(3),
                text("more", 120), be32(4), be32(3), be16(2), text("n1", 32), text("n2", 32)});
}

TEST_F(RecordsTest, MonitorTestRecordFollowsTheValueAndIsChosenByTestType) {
    // Test type 1 (change): code, two values, a value.
    Bytes change = cat({monitorHead(), be32(1), be32(0), be32(42), be32(5), be32(1), text("hi", 128), be32(7),
                        be32(9), be32(6)});
    // 64 description + 64 class and sensor + 12 for three values + 120 + 4 + 70 scope (4 kind + 2
    // count + 64 names) + 4 test type + 8 integer value + 4 code + 132 text value + 4 type-7 value
    // + 4 + 4.
    ASSERT_EQ(change.size(), 64u + 64 + 12 + 120 + 4 + 70 + 4 + 8 + 4 + 132 + 4 + 4 + 4);
    sam_monitorDef m = dec<sam_monitorDef>(change);
    EXPECT_STREQ(m.description, "cpu trigger");
    EXPECT_STREQ(m.sensor.name, "load");
    EXPECT_EQ(m.scope.count, 2);
    EXPECT_STREQ(m.scope.nodes[1].name, "n2");
    EXPECT_EQ(m.testType, 1);
    EXPECT_EQ(m.value.intValue, 42);
    EXPECT_EQ(m.change.code, 5);
    EXPECT_STREQ(m.change.value1.textValue, "hi");
    EXPECT_EQ(m.change.value2.type, 7);
    EXPECT_EQ(m.change.value, 9);
    EXPECT_EQ(m.value5, 6);
    EXPECT_EQ(enc(m), change);

    // Test type 2 (range): low code, low, high code, high.
    Bytes range = cat({monitorHead(), be32(2), be32(0), be32(1), be32(11), be32(0), be32(10), be32(12),
                       be32(0), be32(90), be32(6)});
    m = dec<sam_monitorDef>(range);
    EXPECT_EQ(m.range.lowCode, 11);
    EXPECT_EQ(m.range.low.intValue, 10);
    EXPECT_EQ(m.range.highCode, 12);
    EXPECT_EQ(m.range.high.intValue, 90);
    EXPECT_EQ(enc(m), range);

    // Test type 9: no test record; the last value follows the value directly.
    Bytes none = cat({monitorHead(), be32(9), be32(0), be32(1), be32(6)});
    m = dec<sam_monitorDef>(none);
    EXPECT_EQ(m.testType, 9);
    EXPECT_EQ(m.value5, 6);
    EXPECT_EQ(enc(m), none);
}

TEST_F(RecordsTest, StateMonitorEndsWithItsScriptText) {
    // The password field is 225 bytes wide. The record ends with the script's value 99 and a
    // terminated text, so its length depends on the script.
    Bytes wire = cat({text("watch", 64), be32(1), be32(2), be32(3), text("/bin/x", 256), text("t2", 64),
                      text("user", 32), text("pw", 225), text("t4", 32), be32(4), be32(5), be32(6), be32(7),
                      text("script", 32), be32(99), cstr("echo hello\n")});
    sam_stateMonitorDef d = dec<sam_stateMonitorDef>(wire);
    EXPECT_STREQ(d.password, "pw");
    EXPECT_EQ(d.value7, 7);
    EXPECT_EQ(d.script.value, 99);
    EXPECT_STREQ(d.script.text, "echo hello\n");
    EXPECT_EQ(enc(d), wire);
}

TEST_F(RecordsTest, MonitorDataCarriesSensorDataOfAnyTextLength) {
    // After the count of 2, each entry holds a process (class and name), a node, a data value and
    // a terminated text. The second entry uses type 3, which carries no value bytes, and an empty
    // text that is still one zero byte.
    Bytes wire = cat({text("mon", 32), text("cls", 32), text("sens", 32), be32(1), be32(2), be32(3), be32(4),
                      text("why", 120), be16(2),
                      // first sensor data: process, node, integer value, text
                      text("cls", 32), text("p1", 32), text("n1", 32), be32(0), be32(17), cstr("first"),
                      // second: no-value type, empty text
                      text("cls", 32), text("p2", 32), text("n2", 32), be32(3), cstr("")});
    sam_monitorData d = dec<sam_monitorData>(wire);
    ASSERT_EQ(d.count, 2);
    EXPECT_EQ(d.data[0].value.intValue, 17);
    EXPECT_STREQ(d.data[0].text, "first");
    EXPECT_STREQ(d.data[1].proc.procName, "p2");
    EXPECT_STREQ(d.data[1].text, "");
    EXPECT_EQ(enc(d), wire);
}

TEST_F(RecordsTest, SensorAndActuatorDefinitionsUseOddTextWidths) {
    Bytes sensor = cat({text("desc", 81), be32(1), text("t", 121), be32(2), be32(3), be32(4)});
    // 81 + 4 + 121 + 3 × 4 = 218.
    EXPECT_EQ(sensor.size(), 218u);
    sam_sensorDef s = dec<sam_sensorDef>(sensor);
    EXPECT_EQ(s.value4, 4);
    EXPECT_EQ(enc(s), sensor);

    Bytes summary = cat({text("cls", 32), text("act", 32), text("d", 81), be32(8), text("t", 121)});
    sam_actuatorSummary a = dec<sam_actuatorSummary>(summary);
    EXPECT_STREQ(a.actuator.name, "act");
    EXPECT_EQ(a.value, 8);
    EXPECT_EQ(enc(a), summary);
}

// ---------------------------------------------------------------------------------------------
// Attribute manager

TEST_F(RecordsTest, AttributeObjectCarriesTheIdentifierOfItsKind) {
    struct Case {
        int32_t kind;
        Bytes wire;
    };
    const Case cases[] = {
        {0, cat({be32(0), text("node1", 32)})},
        {1, cat({be32(1), text("cls", 32), text("proc", 32)})},
        {3, cat({be32(3), text("rule9", 32)})},
        {2, be32(2)}, // no identifier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        atm_attrObjId o = dec<atm_attrObjId>(c.wire);
        EXPECT_EQ(o.kind, c.kind);
        if (c.kind == 0) {
            EXPECT_STREQ(o.node.name, "node1");
        }
        if (c.kind == 1) {
            EXPECT_STREQ(o.proc.procName, "proc");
        }
        if (c.kind == 3) {
            EXPECT_STREQ(o.rule.name, "rule9");
        }
        EXPECT_EQ(enc(o), c.wire);
    }
}

TEST_F(RecordsTest, UserDataIsCopiedWholeAndEmptyDataIsAnEmptyCopy) {
    // Type 7 and length 3, then raw bytes copied as they are, including the zero byte and 0xff.
    Bytes wire = cat({be32(7), be32(3), Bytes{0x00, 0xff, 0x41}});
    atm_userData u = dec<atm_userData>(wire);
    EXPECT_EQ(u.type, 7);
    ASSERT_EQ(u.length, 3);
    EXPECT_EQ(Bytes(u.data, u.data + 3), (Bytes{0x00, 0xff, 0x41}));
    EXPECT_EQ(enc(u), wire);

    // A length of 0 still yields a non-null buffer whose first byte is a terminator, and it
    // encodes back to the two words alone.
    Bytes empty = cat({be32(2), be32(0)});
    u = dec<atm_userData>(empty);
    EXPECT_EQ(u.length, 0);
    ASSERT_NE(u.data, nullptr);
    EXPECT_EQ(u.data[0], '\0');
    EXPECT_EQ(enc(u), empty);

    // A length of 0x7fffffff followed by 2 bytes is refused with -1 instead of being copied.
    Bytes lying = cat({be32(2), be32(0x7fffffff), Bytes{1, 2}});
    atm_userData bad{};
    EXPECT_EQ(ntoh_atm_userData(reinterpret_cast<const char*>(lying.data()), &bad, lying.size()), -1);
}

// ---------------------------------------------------------------------------------------------
// Managed IP manager

TEST_F(RecordsTest, ManagedIPDefinitionAlwaysCarriesTenAddresses) {
    // Ten 17-byte addresses (170 bytes), the first one set.
    Bytes addrs = cat({text("10.1.1.1", 17), repeat(text("", 17), 9)});
    Bytes wire = cat({text("web address", 64), be32(1), text("10.0.0.5", 17), text("00:11:22", 32),
                      be16(0), // no target interfaces
                      be32(2), be32(3), be32(4), be32(5), addrs, text("0.0.0.0", 17)});
    // Name 64 + type 4 + address 17 + text 32 + target count 2 + four values 16 + ten addresses
    // 170 + addr2 17.
    ASSERT_EQ(wire.size(), 64u + 4 + 17 + 32 + 2 + 16 + 170 + 17);
    ipm_ipDef d = dec<ipm_ipDef>(wire);
    EXPECT_STREQ(d.addr.addr, "10.0.0.5");
    EXPECT_EQ(d.targets.count, 0);
    EXPECT_EQ(d.targets.targets, nullptr);
    EXPECT_STREQ(d.addrs[0].addr, "10.1.1.1");
    EXPECT_EQ(d.value5, 5);
    EXPECT_STREQ(d.addr2.addr, "0.0.0.0");
    EXPECT_EQ(enc(d), wire);

    // With two target interfaces.
    Bytes two =
        cat({text("", 64), be32(0), text("", 17), text("", 32), be16(2), text("n1", 32), text("eth0", 32),
             text("n2", 32), text("eth1", 32), be32(0), be32(0), be32(0), be32(0), repeat(text("", 17), 11)});
    d = dec<ipm_ipDef>(two);
    ASSERT_EQ(d.targets.count, 2);
    EXPECT_STREQ(d.targets.targets[1].interface.name, "eth1");
    EXPECT_EQ(enc(d), two);
}

TEST_F(RecordsTest, NicRecordsInWireOrder) {
    Bytes nic =
        cat({text("node1", 32), text("eth0", 32), text("public", 64), be32(2), be32(3), text("grp", 32),
             be32(10), be32(1), be32(1), be32(0), text("eth1", 32), text("aa:bb", 32), be32(11),
             text("second", 64), text("0.0.0.0", 17), text("192.168.1.2", 17)});
    // Node and interface 64 + text 64 + usage and state 8 + group 32 + four values 16 + two
    // 32-byte texts 64 + value 4 + text 64 + two addresses 34.
    ASSERT_EQ(nic.size(), 64u + 64 + 8 + 32 + 16 + 32 + 32 + 4 + 64 + 34);
    ipm_nicDef n = dec<ipm_nicDef>(nic);
    EXPECT_EQ(n.usage, IPM_NIC_STANDBY);
    EXPECT_EQ(n.state, IPM_NIC_NO_RESPONSE);
    // Both string tables are indexed directly by the decoded number.
    EXPECT_STREQ(ipm_nicStateString[n.state], "No Response");
    EXPECT_STREQ(ipm_nicStatusString[n.usage], "Standby");
    EXPECT_EQ(n.nicToNic, 1);
    EXPECT_STREQ(n.failTarget.name, "eth1");
    EXPECT_FALSE(ipm_nicHasBaseAddr(&n));
    EXPECT_STREQ(n.addr2.addr, "192.168.1.2");
    EXPECT_EQ(enc(n), nic);
    strcpy(n.baseAddr.addr, "10.0.0.1");
    EXPECT_TRUE(ipm_nicHasBaseAddr(&n));

    Bytes group = cat({text("grp", 32), text("d", 64), text("10.0.0.0", 17), text("255.0.0.0", 17),
                       text("10.255.255.255", 17), be32(1), text("10.0.0.9", 17), repeat(text("", 17), 9),
                       be32(2), be32(3), be32(4), text("10.0.0.1", 17)});
    // Name 32 + text 64 + three addresses 51 + value 4 + ten addresses 170 + three values 12 +
    // final address 17.
    ASSERT_EQ(group.size(), 32u + 64 + 51 + 4 + 170 + 12 + 17);
    ipm_nicGroupDef g = dec<ipm_nicGroupDef>(group);
    EXPECT_STREQ(g.addrs3[1].addr, "255.0.0.0");
    EXPECT_STREQ(g.addrs[0].addr, "10.0.0.9");
    EXPECT_EQ(g.value4, 4);
    EXPECT_EQ(enc(g), group);
}

// ---------------------------------------------------------------------------------------------
// Data source manager

TEST_F(RecordsTest, DataSourceWithEmptyScopeAndNoNodeRecords) {
    Bytes wire = cat({text("ds1", 32), text("vt", 32), text("shared disk", 64), text("a", 256),
                      text("b", 256), text("user", 32), text("pw", 225), be16(0), be32(1), be32(2), be32(3),
                      be32(4), be32(5), be32(6), be32(7), be32(0), // scope: kind 7, no nodes
                      be32(0),                                     // no node records
                      text("sm1", 32), text("sm2", 32)});
    // The record is filled by hand and encoded first; its zeroed scope and node fields must
    // produce zero counts. The same bytes are then decoded back.
    dm_sourceDef d{};
    strcpy(d.source.name, "ds1");
    strcpy(d.volumeType.name, "vt");
    strcpy(d.description, "shared disk");
    strcpy(d.text1, "a");
    strcpy(d.text2, "b");
    strcpy(d.text3, "user");
    strcpy(d.password, "pw");
    for (int i = 0; i < 6; i++)
        d.values[i] = i + 1;
    d.scope.kind = 7;
    strcpy(d.stateMon1.name, "sm1");
    strcpy(d.stateMon2.name, "sm2");
    EXPECT_EQ(enc(d), wire);
    dm_sourceDef back = dec<dm_sourceDef>(wire);
    // A count of zero leaves the node pointers null rather than allocating empty arrays.
    EXPECT_EQ(back.scope.count, 0u);
    EXPECT_EQ(back.scope.nodes, nullptr);
    EXPECT_EQ(back.nodeCount, 0u);
    EXPECT_STREQ(back.stateMon2.name, "sm2");

    // With scope nodes, node records and an environment variable.
    Bytes full = cat({text("ds1", 32),
                      text("vt", 32),
                      text("", 64),
                      text("", 256),
                      text("", 256),
                      text("", 32),
                      text("", 225),
                      be16(1),
                      text("PATH", 128),
                      text("/bin", 256),
                      repeat(be32(0), 6),
                      be32(1),
                      be32(2),
                      text("n1", 32),
                      text("n2", 32),
                      be32(1),
                      text("n1", 32),
                      be32(DM_STATE_ATTACHED),
                      text("", 32),
                      text("", 32)});
    back = dec<dm_sourceDef>(full);
    EXPECT_STREQ(back.envVars.vars[0].value, "/bin");
    ASSERT_EQ(back.scope.count, 2u);
    EXPECT_STREQ(back.scope.nodes[1].name, "n2");
    ASSERT_EQ(back.nodeCount, 1u);
    EXPECT_EQ(back.nodes[0].state, DM_STATE_ATTACHED);
    EXPECT_EQ(enc(back), full);
}

TEST_F(RecordsTest, DataSourceCommandCarriesADefinitionOnlyWithACommand) {
    dm_dsCmd c{};
    // An empty command encodes as its single zero byte and carries no definition.
    c.command = const_cast<char*>("");
    EXPECT_EQ(enc(c), Bytes{0});
    dm_dsCmd back = dec<dm_dsCmd>(Bytes{0});
    EXPECT_STREQ(back.command, "");

    c.command = const_cast<char*>("attach");
    strcpy(c.def.source.name, "ds1");
    Bytes w = enc(c);
    // "attach" takes 7 bytes including its terminator, followed by the whole source definition of
    // sz_dm_sourceDef bytes, which starts with the 32-byte source name.
    ASSERT_EQ(w.size(), 7u + sz_dm_sourceDef(&c.def));
    EXPECT_EQ(Bytes(w.begin(), w.begin() + 7 + 32), cat({cstr("attach"), text("ds1", 32)}));
    back = dec<dm_dsCmd>(w);
    EXPECT_STREQ(back.def.source.name, "ds1");

    // A summary and the output record.
    Bytes out = cat({be32(3), cstr("line one\nline two")});
    dm_output o = dec<dm_output>(out);
    EXPECT_EQ(o.status, 3);
    EXPECT_STREQ(o.text, "line one\nline two");
}

// ---------------------------------------------------------------------------------------------
// Event, administration and security managers

TEST_F(RecordsTest, EventTravelsTextsFirstAndValuesLast) {
    // A 300-byte message is longer than any fixed field here. The three texts come first, and
    // severity and time are the last two words.
    std::string message(300, 'm');
    Bytes wire = cat(
        {text("rule manager", 64), text("node1", 32), cstr(message), be32(EM_SEV_WARN), be32(1700000000)});
    em_event e = dec<em_event>(wire);
    EXPECT_EQ(e.severity, EM_SEV_WARN);
    EXPECT_EQ(e.time, 1700000000);
    EXPECT_STREQ(e.text1, "rule manager");
    EXPECT_EQ(std::string(e.message), message);
    EXPECT_EQ(enc(e), wire);
}

TEST_F(RecordsTest, DowntimeEventAndItsCauseTexts) {
    Bytes wire = cat({be32(EM_AT_EVENT_GROUP_RELOCATED), be32(1000), be32(0), be32(1), be32(6), be32(2),
                      be32(30), be32(40), text("grp", 32), text("n1", 32)});
    // Eight 4-byte values (32 bytes) + two 32-byte names = 96.
    ASSERT_EQ(wire.size(), 96u);
    em_downtimeEvent e = dec<em_downtimeEvent>(wire);
    EXPECT_EQ(e.duration2, 40);
    EXPECT_STREQ(em_AvailTrackEventTypeString[e.eventType], "GroupRelocated");
    EXPECT_EQ(enc(e), wire);

    // Causes 0, 6 and 13 map to their texts; 14 and -1 fall outside and give "Unknown".
    const std::pair<int32_t, const char*> causes[] = {
        {0, "Unknown"}, {6, "Software Upgrade"}, {13, "OS Upgrade"}, {14, "Unknown"}, {-1, "Unknown"}};
    for (auto [cause, textOf] : causes)
        EXPECT_STREQ(em_availTrackCauseText(cause), textOf) << cause;
}

TEST_F(RecordsTest, AdministrationRecordSizes) {
    Bytes comp = cat({be32(1), text("rum", 15), be32(2), be32(3)});
    // 4 + 15 + 4 + 4 = 27 bytes.
    ASSERT_EQ(comp.size(), 27u);
    adm_componentDef c = dec<adm_componentDef>(comp);
    EXPECT_STREQ(c.name, "rum");
    EXPECT_EQ(enc(c), comp);

    // Five texts of 31 bytes; a 31-character text keeps 30.
    Bytes agent = cat({text("abcdefghijklmnopqrstuvwxyz0123", 31), text("b", 31), text("c", 31),
                       text("d", 31), text("e", 31)});
    ASSERT_EQ(agent.size(), 155u);
    adm_agentSummary a{};
    // The 31-character string fills the struct field, but encoding writes only its first 30
    // characters and a terminator into the 31-byte wire field.
    strcpy(a.text1, "abcdefghijklmnopqrstuvwxyz01234");
    strcpy(a.text2, "b");
    strcpy(a.text3, "c");
    strcpy(a.text4, "d");
    strcpy(a.text5, "e");
    EXPECT_EQ(enc(a), agent);
    adm_agentSummary back = dec<adm_agentSummary>(agent);
    EXPECT_STREQ(back.text1, "abcdefghijklmnopqrstuvwxyz0123");

    // Four 16-byte-wide values? No: four 16-bit values and then one 32-bit value, 12 bytes in all.
    Bytes up = cat({be16(1), be16(2), be16(3), be16(4), be32(5)});
    adm_nodeUpTimeStats u = dec<adm_nodeUpTimeStats>(up);
    EXPECT_EQ(u.value4, 4);
    EXPECT_EQ(u.value5, 5);

    Bytes trace = cstr("12:00 agent started");
    adm_traceElement t = dec<adm_traceElement>(trace);
    EXPECT_STREQ(t.text, "12:00 agent started");
}

TEST_F(RecordsTest, UserNameIsCutToThirtyCharacters) {
    sec_userID id{};
    strcpy(id.user, "abcdefghijklmnopqrstuvwxyz01234"); // 31 characters
    strcpy(id.node.name, "*");
    // The 31-character user from the struct leaves only its first 30 characters in the 31-byte
    // wire field.
    Bytes wire = cat({text("abcdefghijklmnopqrstuvwxyz0123", 31), text("*", 32)});
    EXPECT_EQ(enc(id), wire);
    sec_userID back = dec<sec_userID>(wire);
    EXPECT_STREQ(back.user, "abcdefghijklmnopqrstuvwxyz0123");

    // The user identifier, a 63-byte text and two values; the check shows SEC_RIGHTS_FULL is 15.
    Bytes summary = cat({wire, text("operator", 63), be32(0), be32(SEC_RIGHTS_FULL)});
    sec_userSummary s = dec<sec_userSummary>(summary);
    EXPECT_EQ(s.value2, 15);
    EXPECT_EQ(enc(s), summary);
}

TEST(MessageTables, TextsByCode) {
    const std::tuple<const zem_msgTable*, int32_t, const char*> rows[] = {
        {&SAM_message_table, 5000, "The specified object has already been defined."},
        {&SAM_message_table, 5009, "Trigger is in use. Can not be modified or deleted."},
        {&SAM_message_table, 5012, "Can not delete this type of sensor."},
        {&IPM_message_table, 16001, "Managed IP Address Manager Already Initialized"},
        {&IPM_message_table, 16003, "Invalid Node State for Operation"},
        {&IPM_message_table, 16019, "No Suitable Interface Found (i.e. no interface with a matching subnet)"},
        {&IPM_message_table, 16028, "IPM_LAST_ERR_CODE"},
        {&DM_message_table, 14005, "DMERR_ALREADY_INIT"},
        {&DM_message_table, 14008, "DMERR_ALREADY_DETACHED"},
        {&ADM_message_table, ADM_ERR_INVALID_COMPONENT, "Invalid trace component."},
        {&ADM_message_table, ADM_ERR_OPEN_DESTINATION, "Error opening destination file."},
    };
    // A code with no row in its table gives nullptr, as 16002, 5013 and 14009 show below.
    for (auto [table, code, expected] : rows)
        EXPECT_STREQ(zem_tableText(*table, code), expected) << code;
    EXPECT_EQ(zem_tableText(IPM_message_table, 16002), nullptr);
    EXPECT_EQ(zem_tableText(SAM_message_table, 5013), nullptr);
    EXPECT_EQ(zem_tableText(DM_message_table, 14009), nullptr);
}

TEST(RequestTables, NamesByNumber) {
    // Each table maps a request number to its name, and a number missing from the table (6 for
    // ipm) gives nullptr. The size checks fix how many rows three of the tables hold.
    EXPECT_STREQ(zr_requestNameOf(sam_requestTable, 30), "sam_DeleteMonitorNoVerify");
    EXPECT_STREQ(zr_requestNameOf(atm_requestTable, 8006), "atm_GetUserData");
    EXPECT_STREQ(zr_requestNameOf(ipm_requestTable, 48), "ipm_ModNICBaseIP");
    EXPECT_STREQ(zr_requestNameOf(dm_requestTable, 140), "dm_IssueDataSourceCmd");
    EXPECT_STREQ(zr_requestNameOf(em_requestTable, 6204), "em_CollapseDowntimeEvents");
    EXPECT_STREQ(zr_requestNameOf(adm_requestTable, 19), "adm_listAgents");
    EXPECT_STREQ(zr_requestNameOf(sec_requestTable, 7), "sec_GetUserDef");
    EXPECT_EQ(zr_requestNameOf(ipm_requestTable, 6), nullptr);
    EXPECT_EQ(std::size(sam_requestTable), 24u);
    EXPECT_EQ(std::size(ipm_requestTable), 40u);
    EXPECT_EQ(std::size(adm_requestTable), 18u);
}

} // namespace
