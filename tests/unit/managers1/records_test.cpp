// Wire forms of the node, failure detection, alias, process and rule records whose layouts have
// traps, against byte vectors written by hand from the record tables.
#include <gtest/gtest.h>

#include <string>

#include "apm.h"
#include "cam.h"
#include "fdm.h"
#include "mm.h"
#include "nm.h"
#include "rm.h"
#include "zr_test_peer.h"

namespace {

using zr::test::be16;
using zr::test::be32;
using zr::test::Bytes;
using zr::test::cat;
using zr::test::cstr;
using zr::test::text;

// Sizes the buffer from zr::wire::size and expects encode to write exactly that many bytes, so any
// mismatch between size and encoder fails every test that encodes.
template <class T> Bytes enc(const T& v) {
    Bytes out(zr::wire::size(v));
    EXPECT_EQ(size_t(zr::wire::encode(v, out.data())), out.size());
    return out;
}

// Returns what zr::wire::decode returns: the tests expect the number of bytes consumed on success
// and -1 when a record is refused.
template <class T> int dec(const Bytes& b, T& v) {
    return zr::wire::decode(b.data(), b.size(), v);
}

Bytes zeros(size_t n) {
    return Bytes(n, 0);
}

// snprintf cuts any longer text to N-1 characters and always writes the NUL, so every field stays
// terminated.
template <size_t N> void put(char (&dst)[N], const std::string& s) {
    snprintf(dst, N, "%s", s.c_str());
}

class Managers1Records : public ::testing::Test {
protected:
    // The guard is a fixture member, so its scope spans the whole body of every test in this
    // suite.
    mm_ScopeGuard scope{"managers1_records", __LINE__};
};

// The second text of a process definition travels in a 64-byte slot whose tail repeats the third
// text; the decoder keeps the first 32 bytes and ignores whatever the tail holds.
TEST_F(Managers1Records, ProcDefSecondTextTravelsInA64ByteSlot) {
    rc_attrEntry attr{};
    put(attr.name, "owner");
    put(attr.value, "ops");
    apm_procDef def{};
    put(def.description, "web server");
    std::string thirtyOne(31, 'a');
    // 31 characters fill a 32-byte field exactly, leaving room only for the NUL.
    put(def.text2, thirtyOne);
    put(def.text3, "t3");
    put(def.text4, "t4");
    def.value = 0;
    def.attrs = {1, &attr};
    def.procType = APM_TYPE_PROXY;

    // Description 64, text2 32, text3 twice (the second copy is the tail of text2's 64-byte slot),
    // text4, the value word, a 16-bit attribute count, one attribute as a 32-byte name and a
    // 201-byte value, then the type word, where APM_TYPE_PROXY is 4.
    Bytes expect = cat({text("web server", 64), text(thirtyOne, 32), text("t3", 32), text("t3", 32),
                        text("t4", 32), be32(0), be16(1), text("owner", 32), text("ops", 201), be32(4)});
    // 200 is the five texts (192) plus the two 32-bit words, 2 is the attribute count, and 233 is
    // one attribute.
    ASSERT_EQ(expect.size(), 200u + 2 + 233);
    EXPECT_EQ(enc(def), expect);

    // Another sender's slot tail differs: it is skipped, not read into any field.
    Bytes received = cat({text("web server", 64), text(thirtyOne, 32), text("garbage tail", 32),
                          text("t3", 32), text("t4", 32), be32(7), be16(0), be32(0)});
    apm_procDef back{};
    // The whole body is consumed even though the slot tail is not stored anywhere.
    ASSERT_EQ(dec(received, back), int(received.size()));
    EXPECT_EQ(std::string(back.text2), thirtyOne);
    EXPECT_STREQ(back.text3, "t3");
    EXPECT_STREQ(back.text4, "t4");
    EXPECT_EQ(back.value, 7);
    // A zero attribute count decodes to a zero count and a null array, with nothing allocated.
    EXPECT_EQ(back.attrs.count, 0);
    EXPECT_EQ(back.attrs.attrs, nullptr);
}

// A node scope carries a node list for kind 0, one 32-byte text for kinds 1 and 2, nothing more
// for any other kind.
TEST_F(Managers1Records, ProcScopeByKind) {
    rc_nodeID nodes[2]{};
    put(nodes[0].name, "alpha");
    put(nodes[1].name, "beta");
    struct Case {
        const char* name;
        int32_t kind;
        uint16_t count;
        bool withNodes;
        const char* text;
        Bytes wire;
    };
    // The count always travels but is not enforced beyond what the kind uses: kind 1 sends 5 with
    // only a text after it, kind 9 sends 4 with nothing after it, and only kind 0 uses the count
    // for nodes.
    const Case cases[] = {
        {"list", 0, 2, true, "", cat({be32(0), be16(2), text("alpha", 32), text("beta", 32)})},
        {"empty list", 0, 0, false, "", cat({be32(0), be16(0)})},
        {"text kind 1", 1, 5, false, "group-a", cat({be32(1), be16(5), text("group-a", 32)})},
        {"text kind 2", 2, 0, false, "", cat({be32(2), be16(0), text("", 32)})},
        {"any node", 3, 0, false, "", cat({be32(3), be16(0)})},
        {"unknown kind", 9, 4, false, "", cat({be32(9), be16(4)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apm_procScope s{};
        s.kind = c.kind;
        s.count = c.count;
        // Only the list case points at real nodes; every other case decodes back to a null array.
        s.nodes = c.withNodes ? nodes : nullptr;
        put(s.text, c.text);
        EXPECT_EQ(enc(s), c.wire);

        apm_procScope back{};
        ASSERT_EQ(dec(c.wire, back), int(c.wire.size()));
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(back.count, c.count);
        EXPECT_STREQ(back.text, c.text);
        if (c.withNodes) {
            ASSERT_NE(back.nodes, nullptr);
            EXPECT_STREQ(back.nodes[1].name, "beta");
        } else {
            EXPECT_EQ(back.nodes, nullptr);
        }
    }

    // A node count the body cannot hold is refused.
    Bytes shortList = cat({be32(0), be16(3), text("alpha", 32)});
    apm_procScope back{};
    EXPECT_EQ(dec(shortList, back), -1);
}

// Failure detection settings: all ten isolation slots always travel; a count outside 0..10 is
// refused on receipt, since readers index the ten slots by it.
TEST_F(Managers1Records, FdDomainInfoCarriesTenSlots) {
    fdm_domainInfo info{};
    info.timePair[0] = 10;
    info.timePair[1] = 20;
    info.value1 = 3;
    put(info.addr.addr, "10.0.0.1");
    info.value2 = 4;
    info.isolationCount = 1;
    info.isolation[0].netType = FDM_NET_ISOLATION;
    put(info.isolation[0].addr.addr, "192.168.1.1");
    put(info.isolation[0].addr2.addr, "0.0.0.0");
    info.isolation[9].netType = FDM_NET_DOMAIN; // beyond the count, sent as it stands
    info.script.value = 1;
    char script[] = "ping -c1 gw\n";
    info.script.text = script;

    // Each slot is 38 bytes: the type word followed by two 17-byte addresses. Slot 0 has type 4
    // for FDM_NET_ISOLATION, slots 1 to 8 are zero, and slot 9 has type 1 for FDM_NET_DOMAIN.
    Bytes slots = cat({be32(4), text("192.168.1.1", 17), text("0.0.0.0", 17)});
    for (int i = 1; i < 9; i++)
        slots = cat({slots, zeros(38)});
    slots = cat({slots, be32(1), zeros(34)});
    // The two time words, value1, a 17-byte address, value2 and the count, then the ten slots, an
    // empty 32-byte text, the script value and the script text with its NUL.
    Bytes expect = cat({be32(10), be32(20), be32(3), text("10.0.0.1", 17), be32(4), be32(1), slots,
                        text("", 32), be32(1), cstr("ping -c1 gw\n")});
    // 380 is ten slots of 38 bytes, and 13 is the 12-character script plus its NUL.
    ASSERT_EQ(expect.size(), 8u + 4 + 17 + 4 + 4 + 380 + 32 + 4 + 13);
    EXPECT_EQ(enc(info), expect);

    fdm_domainInfo back{};
    ASSERT_EQ(dec(expect, back), int(expect.size()));
    EXPECT_EQ(back.isolationCount, 1);
    EXPECT_STREQ(back.isolation[0].addr.addr, "192.168.1.1");
    EXPECT_EQ(back.isolation[9].netType, FDM_NET_DOMAIN);
    EXPECT_STREQ(back.script.text, "ping -c1 gw\n");

    // 11 is one past the last slot; 0xffffffff is -1 when read as a signed count. Both must be
    // refused.
    for (uint32_t bad : {11u, 0xffffffffu}) {
        Bytes w = expect;
        Bytes c = be32(bad);
        // Offset 8+4+17+4 = 33 is where the isolation count starts: after the two time words,
        // value1, the address and value2.
        std::copy(c.begin(), c.end(), w.begin() + 8 + 4 + 17 + 4);
        fdm_domainInfo r{};
        EXPECT_EQ(dec(w, r), -1) << bad;
    }
}

// Node definition: the address list has a 32-bit count, the attributes their own 16-bit count.
TEST_F(Managers1Records, NodeDefCountsAndNegativeMemory) {
    rc_inetAddr addrs[2]{};
    put(addrs[0].addr, "10.1.1.1");
    put(addrs[1].addr, "10.1.1.2");
    nm_nodeDef def{};
    put(def.osName, "Linux");
    put(def.osVersion, "6.1");
    def.memoryMB = -1;
    def.virtualMB = 4096;
    put(def.architecture, "x86_64");
    def.addrCount = 2;
    def.addrs = addrs;
    def.nodeType = NM_NODE_SECONDARY;
    def.value = 2;
    def.fdmType = NM_FDM_ENHANCED;

    // memoryMB -1 travels as 0xffffffff. The address list has a 32-bit count (2) while the
    // attributes have a 16-bit count (0), and the last three words are the node type (secondary as
    // 1), value 2 and the detection type (enhanced as 1).
    Bytes expect = cat({text("", 64), text("", 32), text("Linux", 32), text("6.1", 32), be32(0xffffffff),
                        be32(4096), text("x86_64", 32), text("", 32), be32(2), text("10.1.1.1", 17),
                        text("10.1.1.2", 17), be16(0), be32(1), be32(2), be32(1)});
    EXPECT_EQ(enc(def), expect);

    nm_nodeDef back{};
    ASSERT_EQ(dec(expect, back), int(expect.size()));
    EXPECT_EQ(back.memoryMB, -1);
    ASSERT_EQ(back.addrCount, 2u);
    EXPECT_STREQ(back.addrs[1].addr, "10.1.1.2");
    EXPECT_EQ(back.attrs.count, 0);
    EXPECT_EQ(back.fdmType, NM_FDM_ENHANCED);
}

// Rule definition: the rule text of any length travels whole with its NUL; the triggers have a
// 16-bit count; the agent's fields follow.
TEST_F(Managers1Records, RuleDefTextAndTriggers) {
    // 5005 characters, far beyond any fixed field, to show that the text is sent whole rather than
    // cut.
    std::string longText(5000, 'x');
    longText += "\nend\n";
    rc_monitorID trig[1]{};
    put(trig[0].name, "t_alpha");
    rum_ruleDef def{};
    def.ruleType = RUM_RULE_CUSTOM;
    put(def.folder.name, "main");
    def.ruleText = longText.data();
    def.triggers = {1, trig};
    put(def.timeText, "Mon Jan  1 00:00:00 2024\n");
    def.values1[4] = 9;
    put(def.text32, "agent");
    def.values2[0] = 7;

    // The rule type word is 1 for RUM_RULE_CUSTOM. The 26-byte time field holds the 24-character
    // time text, its newline and the NUL. Five values1 words, text32 and three values2 words
    // follow.
    Bytes expect = cat({text("", 64), be32(1), text("main", 32), cstr(longText), be16(1), text("t_alpha", 32),
                        text("Mon Jan  1 00:00:00 2024\n", 26), be32(0), be32(0), be32(0), be32(0), be32(9),
                        text("agent", 32), be32(7), be32(0), be32(0)});
    EXPECT_EQ(enc(def), expect);

    rum_ruleDef back{};
    ASSERT_EQ(dec(expect, back), int(expect.size()));
    ASSERT_NE(back.ruleText, nullptr);
    // The decoded text is its own buffer and not the encoder's input pointer.
    EXPECT_NE(back.ruleText, def.ruleText);
    EXPECT_EQ(std::string(back.ruleText), longText);
    ASSERT_EQ(back.triggers.count, 1);
    EXPECT_STREQ(back.triggers.monitors[0].name, "t_alpha");
    EXPECT_EQ(back.values1[4], 9);
    EXPECT_EQ(back.values2[0], 7);

    // No triggers: a 16-bit zero and no identifiers.
    def.triggers = {0, nullptr};
    Bytes none = enc(def);
    Bytes tail = cat({cstr(longText), be16(0), text("Mon Jan  1 00:00:00 2024\n", 26)});
    EXPECT_TRUE(std::search(none.begin(), none.end(), tail.begin(), tail.end()) != none.end());
    // Dropping the one trigger removes exactly its 32-byte identifier, while the 16-bit count
    // stays.
    EXPECT_EQ(none.size(), expect.size() - 32);

    // A rule text with no NUL inside the body is refused.
    Bytes cut(expect.begin(), expect.begin() + 64 + 4 + 32 + 100);
    EXPECT_EQ(dec(cut, back), -1);
}

// Configuration: start and stop targets by type, the node scope, environment, redirections and the
// state monitors, in the record's order.
TEST_F(Managers1Records, ConfigDefFieldOrder) {
    rc_envVarEntry env{};
    put(env.name, "PATH");
    put(env.value, "/bin");
    char startCmd[] = "/opt/app/start --fast";
    apm_configDef def{};
    put(def.userName, "app");
    put(def.groupName, "apps");
    put(def.password, "enc0ded");
    put(def.workDir, "/opt/app");
    def.startTarget.type = 2;
    def.startTarget.str = startCmd;
    put(def.startTarget.text, "params");
    def.scope.kind = APM_SCOPE_ANY;
    def.envVars = {1, &env};
    def.autoRestart = 1;
    def.stopTarget.type = 1;
    put(def.stopTarget.path, "/opt/app/stop");
    put(def.stdoutPath, "/var/log/app.out");
    put(def.text257b, "x");
    def.value3 = 5;
    put(def.stateMons[1].name, "sm2");
    def.useStopCommand = 1;
    def.stopFlags = 2;

    // Start target type 2 sends its string with a NUL followed by a 512-byte text. The scope is
    // kind 3 (APM_SCOPE_ANY) with a zero count and nothing after it, as in the "any node" case
    // above. The environment has a 16-bit count with a 128-byte name and a 256-byte value. Stop
    // target type 1 sends a 256-byte path, then a 512-byte text.
    Bytes expect = cat({text("", 64),
                        text("app", 32),
                        text("apps", 32),
                        text("enc0ded", 225),
                        text("/opt/app", 256),
                        be32(2),
                        cstr("/opt/app/start --fast"),
                        text("params", 512),
                        be32(3),
                        be16(0),
                        be16(1),
                        text("PATH", 128),
                        text("/bin", 256),
                        be32(1),
                        be32(1),
                        text("/opt/app/stop", 256),
                        text("", 512),
                        be16(0),
                        text("", 256),
                        text("/var/log/app.out", 256),
                        text("", 256),
                        be32(0),
                        text("", 257),
                        text("x", 257),
                        be32(5),
                        text("", 32),
                        text("sm2", 32),
                        be32(1),
                        be32(2)});
    EXPECT_EQ(enc(def), expect);

    apm_configDef back{};
    ASSERT_EQ(dec(expect, back), int(expect.size()));
    EXPECT_STREQ(back.startTarget.str, startCmd);
    EXPECT_STREQ(back.stopTarget.path, "/opt/app/stop");
    EXPECT_EQ(back.scope.kind, APM_SCOPE_ANY);
    EXPECT_STREQ(back.envVars.vars[0].value, "/bin");
    EXPECT_STREQ(back.stateMons[1].name, "sm2");
    EXPECT_EQ(back.stopFlags, 2);
}

// Process run-time record: the 132-byte block is copied byte for byte; the restart record is 6
// bytes on the wire.
TEST_F(Managers1Records, ProcRTOpaqueBlockAndRestart) {
    apm_procRT rt{};
    put(rt.node.name, "n1");
    put(rt.config.proc.procClass.name, "web");
    put(rt.config.proc.procName, "httpd");
    put(rt.config.configName, "default");
    rt.values1[1] = 2;
    rt.time = {0x11223344, 0x55667788};
    // Every byte of the block differs, so a reordered or shifted copy would fail the comparison.
    for (int i = 0; i < 132; i++)
        rt.block[i] = char(i);
    rt.values2[3] = 4;
    rt.restart = {6, 7};
    rt.value3 = 8;
    put(rt.text512, "cmd");
    put(rt.text128, "why");
    put(rt.proc.procClass.name, "web");
    put(rt.proc.procName, "httpd");
    rt.value4 = 9;

    Bytes block(132);
    for (int i = 0; i < 132; i++)
        block[size_t(i)] = uint8_t(i);
    // The restart record is a 32-bit word followed by a 16-bit one, 6 bytes in all, with no
    // padding after it.
    Bytes expect = cat({text("n1", 32),
                        text("web", 32),
                        text("httpd", 32),
                        text("default", 32),
                        be32(0),
                        be32(2),
                        be32(0x11223344),
                        be32(0x55667788),
                        block,
                        be32(0),
                        be32(0),
                        be32(0),
                        be32(4),
                        be32(6),
                        be16(7),
                        be32(8),
                        text("cmd", 512),
                        text("why", 128),
                        text("web", 32),
                        text("httpd", 32),
                        be32(9)});
    // 1010 is 4×32 texts, 4 words, the 132-byte block, 4 words, the 6-byte restart, 1 word, 512,
    // 128, 2×32 and a final word.
    ASSERT_EQ(expect.size(), 1010u);
    EXPECT_EQ(enc(rt), expect);

    apm_procRT back{};
    ASSERT_EQ(dec(expect, back), 1010);
    EXPECT_EQ(memcmp(back.block, rt.block, 132), 0);
    EXPECT_EQ(back.restart.value16, 7);
    EXPECT_EQ(back.value4, 9);
}

// Summaries pushed by the agents: fixed sizes on the wire, in field order.
TEST_F(Managers1Records, SummariesInFieldOrder) {
    Bytes node = cat({text("node1", 32), text("descr", 64), be32(3), be32(0), text("Linux", 32),
                      text("6.1", 32), text("x86_64", 32), be32(11), be32(12)});
    // 32+64+4+4+3×32+4+4 = 208; the state word 3 decodes as NM_NODE_FAILED.
    ASSERT_EQ(node.size(), 208u);
    nm_nodeSummary ns{};
    ASSERT_EQ(dec(node, ns), 208);
    EXPECT_STREQ(ns.node.name, "node1");
    EXPECT_EQ(ns.state, NM_NODE_FAILED);
    EXPECT_STREQ(ns.architecture, "x86_64");
    EXPECT_EQ(ns.value2, 12);
    EXPECT_EQ(enc(ns), node);

    Bytes rule = cat({text("rg1", 32), text("Availability Rules", 32), text("", 64), be32(4), be32(2),
                      be32(2), be32(1), be32(1700000000), be32(0), text("node2", 32)});
    // 32+32+64, six 32-bit words and a 32-byte node name make 184; the first word, 4, is the state
    // flag word.
    ASSERT_EQ(rule.size(), 184u);
    rum_ruleSummary rs{};
    ASSERT_EQ(dec(rule, rs), 184);
    EXPECT_STREQ(rs.folder.name, "Availability Rules");
    EXPECT_TRUE(rum_ruleIsEnabled(rs.stateFlags)); // restarting counts as enabled
    EXPECT_EQ(rs.startTime, 1700000000);
    EXPECT_STREQ(rs.node, "node2");
    EXPECT_EQ(enc(rs), rule);

    Bytes proc =
        cat({text("web", 32), text("httpd", 32), text("the server", 64), be32(3), text("n1", 32), be32(1),
             text("web", 32), text("httpd", 32), text("default", 32), be32(2), be32(0), text("x", 32)});
    apm_procSummary ps{};
    ASSERT_EQ(dec(proc, ps), int(proc.size()));
    EXPECT_STREQ(ps.config.configName, "default");
    EXPECT_EQ(ps.procType, APM_TYPE_PROCESS);
    EXPECT_STREQ(ps.text32, "x");
    EXPECT_EQ(enc(ps), proc);

    // 32+4+32 = 68; the state word 2 decodes as CAM_ALIAS_ASSIGNED.
    Bytes alias = cat({text("alias1", 32), be32(2), text("node1", 32)});
    cam_aliasInfo ai{};
    ASSERT_EQ(dec(alias, ai), 68);
    EXPECT_EQ(ai.stateFlags, CAM_ALIAS_ASSIGNED);
    EXPECT_STREQ(ai.node.name, "node1");
    EXPECT_EQ(enc(ai), alias);

    // Domain description: 144 bytes; the platform mask is the third field.
    Bytes domain = cat({be32(1), text("dom", 32), be32(NM_DOMAIN_HAS_NT | NM_DOMAIN_HAS_UNIX), text("a", 32),
                        text("b", 32), text("c", 32), be32(7), be32(8)});
    ASSERT_EQ(domain.size(), 144u);
    nm_domainInfo di{};
    ASSERT_EQ(dec(domain, di), 144);
    // The two platform flags combine to 3.
    EXPECT_EQ(di.platformMask, 3);
    EXPECT_STREQ(di.text4, "c");
    EXPECT_EQ(di.value3, 8);
    EXPECT_EQ(enc(di), domain);

    // A text filling its whole field arrives cut to the width minus one.
    Bytes full = cat({Bytes(32, 'A'), be32(4), text("", 32)});
    ASSERT_EQ(dec(full, ai), 68);
    EXPECT_EQ(std::string(ai.alias.name), std::string(31, 'A'));
}

TEST_F(Managers1Records, StateRules) {
    struct AliasCase {
        int32_t flags;
        int32_t shown;
    };
    // The highest of 4, 2 and 1 that is set is shown, and 8 is ignored: 4|2|1 gives 4 and 4|8
    // gives 4.
    for (AliasCase c : {AliasCase{4 | 2 | 1, 4}, {2 | 1, 2}, {1, 1}, {0, 0}, {4 | 8, 4}})
        EXPECT_EQ(cam_aliasState(c.flags), c.shown) << c.flags;

    struct RuleCase {
        int32_t flags;
        bool enabled;
        int32_t shown;
    };
    for (RuleCase c :
         {RuleCase{0, false, 0}, {1, true, 1}, {4, true, 4}, {8, true, 8}, {12, true, 4}, {2, false, 0}}) {
        EXPECT_EQ(rum_ruleIsEnabled(c.flags), c.enabled) << c.flags;
        EXPECT_EQ(rum_ruleDisplayState(c.flags), c.shown) << c.flags;
    }

    // Online means states 1 to 3; for processes active means 3, 5, 6 and 7; a node is active only
    // in state 2.
    for (int32_t s = 0; s <= 6; s++)
        EXPECT_EQ(rc_resourceIsOnline(s), s >= 1 && s <= 3) << s;
    for (int32_t s = 0; s <= 8; s++)
        EXPECT_EQ(apm_procIsActive(s), s == 3 || s == 5 || s == 6 || s == 7) << s;
    for (int32_t s = 0; s <= 4; s++)
        EXPECT_EQ(nm_nodeIsActive(s), s == 2) << s;
}

// Message tables: codes are base + index, texts exactly as the agents and the console know them.
TEST_F(Managers1Records, MessageTables) {
    struct Case {
        const zem_msgTable* table;
        int32_t code;
        const char* text;
    };
    // The codes are the table base plus the row index: NM rows start at 1000, CAM rows at 17001
    // for index 1, RUM rows at 6000.
    const Case cases[] = {
        {&NM_message_table, 1000, "No Error"},
        {&NM_message_table, 1001, "NM already initalized"},
        {&NM_message_table, 1008, "Sites File Has Changed, Please Run \"zr_cmd rescan\""},
        {&NM_message_table, 1017, "Registry Operatons on Non-Windows NT Machines are not supported"},
        {&NM_message_table, 1021, "Domain Requires at least One Primary Agent"},
        {&CAM_message_table, 17001, "CAMERR_ALREADY_INIT"},
        {&CAM_message_table, 17014, "Invalid format for Node Alias"},
        {&RUM_message_table, 6000, "Rule is not running"},
        {&RUM_message_table, 6011, "A rule without triggers can not be enabled."},
        {&RUM_message_table, 6015, "Resource Group is already Offline"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(zem_tableText(*c.table, c.code), c.text) << c.code;
    // 22 NM rows cover 1000 to 1021, which is why 1022 has no text below.
    EXPECT_EQ(NM_message_table.rows, 22u);
    EXPECT_EQ(CAM_message_table.rows, 15u);
    EXPECT_EQ(RUM_message_table.rows, 16u);
    EXPECT_EQ(zem_tableText(NM_message_table, 1022), nullptr);

    EXPECT_STREQ(zr_requestNameOf(apm_requestNames, 2062), "apm_GetProcSummary");
    EXPECT_STREQ(zr_requestNameOf(nm_requestNames, 3032), "nm_DemoteNode");
    EXPECT_STREQ(zr_requestNameOf(rum_requestNames, 16), "rum_VerifyRule");
    // Request 7 has no name in the alias table, so the lookup returns null.
    EXPECT_EQ(zr_requestNameOf(cam_requestNames, 7), nullptr);
}

} // namespace
