// Randomly generated groups written and read back (fixed seed), within the round-trip rules:
// names are single tokens, lists come back with single blanks, values lose surrounding white
// space, and the failure attributes exist only in the startup sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ard_test_support.h"
#include "gui_ard_write.h"

namespace {

using Events = std::vector<std::string>;

// Gen is a deterministic source of random pieces. The test uses one instance for all rounds, so
// every round continues the same sequence from the fixed seed, and a failure can be reproduced
// from its round number alone.
struct Gen {
    std::mt19937 rng{20261212};

    // The result lies in [0, n) by modulo, so n must be positive. Every draw advances the shared
    // engine, so the order of calls below decides which values each round gets.
    int pick(int n) { return int(rng() % unsigned(n)); }
    bool coin() { return pick(2) == 1; }

    std::string token(int maxLen) {
        static const char chars[] = "abcXYZ019_-.@/:$%<>";
        std::string t;
        int len = 1 + pick(maxLen);
        // The sizeof chars - 1 leaves out the terminating NUL, so each character is one of the 19
        // visible ones. The length runs from 1 to maxLen.
        for (int i = 0; i < len; i++) t += chars[pick(sizeof chars - 1)];
        return t == "<END_LIST>" ? "x" : t;
    }
    // Gives zero, one or two spaces.
    std::string blanks() { return std::string(size_t(pick(3)), ' '); }
    // A name with white space around it, which the writer drops.
    std::string name(int maxLen) { return blanks() + token(maxLen) + (coin() ? "\t" : blanks()); }
    // Items separated by runs of blanks; returns the written text and what reads back.
    std::pair<std::string, std::string> list(int items, int maxLen) {
        // Written text starts with 0–2 blanks, and each item is followed by one space plus 0–2
        // more, while the read form joins items with single blanks. Example: blanks "", item "ab",
        // blanks "  ", item "c", blanks "" give written "ab   c " and read "ab c".
        std::string written = blanks(), read;
        for (int i = 0; i < items; i++) {
            std::string t = token(maxLen);
            written += t + " " + blanks();
            read += (i ? " " : "") + t;
        }
        return {written, read};
    }
    std::pair<std::string, std::string> scriptText() {
        std::string text;
        int lines = pick(5);
        for (int i = 0; i < lines; i++) {
            if (i) text += '\n';
            // Kind 0 leaves the line empty, kind 1 writes an indented token with a trailing tab,
            // and kinds 2 and 3 write a token of up to 30 characters. There are at most four
            // lines.
            int kind = pick(4);
            if (kind == 1) text += "  " + token(10) + " x\t";
            if (kind >= 2) text += token(30);
        }
        if (lines && coin()) text += '\n';
        std::string read = text;
        // The read-back text must end in a line feed. One is added only when the text is non-empty
        // and lacks one, so empty text stays empty.
        if (!read.empty() && read.back() != '\n') read += '\n';
        return {text, read};
    }
};

template <size_t N>
void put(char (&dest)[N], const std::string& s) {
    // A fatal assertion in a void helper returns from this helper only. The test goes on, but the
    // failure is still recorded.
    ASSERT_LT(s.size(), N);
    std::copy(s.begin(), s.end(), dest);
    dest[s.size()] = '\0';
}

// One object as written, and the object the reader must give back in that section.
void makeObject(Gen& g, int section, gui_ARDObject& w, gui_ARDObject& r) {
    // Zeroing makes unused union bytes and string tails predictable. The memcpy below then carries
    // them into the expected object unchanged.
    std::memset(&w, 0, sizeof w);
    const bool startup = section == 2;
    // Kinds 1 to 10 are drawn, one for each case of the switch.
    auto kind = static_cast<ARD_OBJECT_Type>(1 + g.pick(10));
    w.objectType = kind;
    auto flag = [&] { return int32_t(g.coin()); };
    switch (kind) {
    case ARD_OBJECT_IP:
        put(w.u.ip.address, g.token(14));
        w.u.ip.relIPFail = flag();
        w.u.ip.relPathFail = flag();
        break;
    case ARD_OBJECT_DATA_SOURCE:
        put(w.u.dataSource.name, g.name(26));
        w.u.dataSource.relDetach = flag();
        w.u.dataSource.relNR = flag();
        break;
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE: {
        auto& p = w.u.proc;
        put(p.className, g.name(25));
        put(p.procName, g.token(31));
        p.hasParams = flag();
        // Only the written form with blank runs is stored. The expected side derives the squeezed
        // form itself below.
        put(p.params, g.list(g.pick(6), 12).first);
        p.hasWait = flag();
        // The full 32-bit draw includes negative wait times.
        p.waitTime = int32_t(g.rng());
        p.restart = flag();
        p.shutdown = flag();
        break;
    }
    case ARD_OBJECT_NODE_ALIAS: put(w.u.nodeAlias.name, g.name(26)); break;
    case ARD_OBJECT_UTIL_PROC:
        put(w.u.utilProc.name, g.token(31));
        w.u.utilProc.hasParams = flag();
        put(w.u.utilProc.params, g.list(g.pick(6), 12).first);
        w.u.utilProc.hasWait = flag();
        w.u.utilProc.waitTime = int32_t(g.rng());
        break;
    case ARD_OBJECT_DELAY: w.u.delay.time = int32_t(g.rng()); break;
    case ARD_OBJECT_POST: put(w.u.post.message, g.list(g.pick(20), 20).first); break;
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT:
        put(w.u.script.name, g.token(31));
        put(w.u.script.text, g.scriptText().first);
        break;
    }

    // The expected read-back, derived field by field from the rules.
    std::memcpy(&r, &w, sizeof r);
    auto trim = [](const char* s) {
        std::string v = s;
        // Only spaces and tabs are stripped from the ends. An all-blank or empty value gives the
        // empty string.
        size_t b = v.find_first_not_of(" \t"), e = v.find_last_not_of(" \t");
        return b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
    };
    // Trims, then collapses each run of spaces to one; tabs are not collapsed. Example: "  a   b "
    // becomes "a b".
    auto squeeze = [&](const char* s) {
        std::string out, t = trim(s);
        for (char c : t)
            if (c != ' ' || out.empty() || out.back() != ' ') out += c;
        return out;
    };
    switch (kind) {
    case ARD_OBJECT_IP:
        // Outside the startup section both failure attributes read back as 1, whatever was
        // written.
        if (!startup) r.u.ip.relIPFail = r.u.ip.relPathFail = 1;
        break;
    case ARD_OBJECT_DATA_SOURCE:
        put(r.u.dataSource.name, trim(w.u.dataSource.name));
        if (!startup) r.u.dataSource.relDetach = r.u.dataSource.relNR = 1;
        break;
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE: {
        auto& p = r.u.proc;
        put(p.className, trim(w.u.proc.className));
        // Parameters read back only in startup. When the flag ends up 0, the parameter text reads
        // back empty.
        if (!startup) p.hasParams = 0;
        put(p.params, p.hasParams ? squeeze(w.u.proc.params) : "");
        // A wait reads back for a service in either section, and for a process only in the
        // shutdown section (3). A wait time with no wait reads back as 0.
        bool waitWritten = kind == ARD_OBJECT_SERVICE || section == 3;
        if (!waitWritten) p.hasWait = 0;
        if (!p.hasWait) p.waitTime = 0;
        // Outside startup, restart always reads back as 1 and shutdown as 0.
        if (!startup) {
            p.restart = 1;
            p.shutdown = 0;
        }
        break;
    }
    case ARD_OBJECT_NODE_ALIAS: put(r.u.nodeAlias.name, trim(w.u.nodeAlias.name)); break;
    case ARD_OBJECT_UTIL_PROC:
        // The name and wait flag of a utility process survive as written. Only the parameters and
        // an unflagged wait time change.
        put(r.u.utilProc.params, r.u.utilProc.hasParams ? squeeze(w.u.utilProc.params) : "");
        if (!r.u.utilProc.hasWait) r.u.utilProc.waitTime = 0;
        break;
    case ARD_OBJECT_POST: put(r.u.post.message, squeeze(w.u.post.message)); break;
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT: {
        std::string t = w.u.script.text;
        // The same line-feed rule as scriptText's read form, applied to the text actually written.
        if (!t.empty() && t.back() != '\n') t += '\n';
        put(r.u.script.text, t);
        break;
    }
    default: break;
    }
}

// Each of 300 rounds writes a random header and random startup and shutdown sections. It then
// parses the text with the recording reader and compares the whole event list with the expected
// one.
TEST(ArdRoundTrip, RandomGroupsReadBackAsWritten) {
    Gen g;
    for (int round = 0; round < 300; round++) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // rdf_installed decides whether OPTIONS2 and NOTIFICATION2 are written and expected. It is
        // reset after the loop, so later tests start with it at 0.
        rdf_installed = g.coin();
        // In one round of four all nodes are valid. The reader then reports type 0 with no list,
        // and the node text is not expected back.
        bool allNodes = g.pick(4) == 0;
        auto nodes = g.list(g.pick(6), 10);
        auto recipients = g.list(g.pick(4), 16);
        int failback = g.coin(), autoZone = g.coin(), email = g.coin(), zoneNotify = g.coin();

        Events expect = {"BEGIN_HEADER", "VERSION 3",
                         allNodes ? "VALID_NODES 0 null" : "VALID_NODES 1 [" + nodes.second + "]",
                         "OPTIONS " + std::to_string(failback)};
        if (rdf_installed) expect.push_back("OPTIONS2 " + std::to_string(autoZone));
        expect.push_back("NOTIFICATION " + std::to_string(email) + " [" + recipients.second + "]");
        if (rdf_installed) expect.push_back("NOTIFICATION2 " + std::to_string(zoneNotify));
        expect.push_back("END_HEADER");

        gui_AvailRuleDescriptor_Write w;
        w.WriteARD_BEGIN_HEADER(3);
        w.WriteARD_VALID_NODES(allNodes ? ARD_HEADER_ValidNodes_All : ARD_HEADER_ValidNodes_List,
                               nodes.first.c_str());
        // The zone flags are always passed, but they are expected back only when rdf_installed is
        // set.
        w.WriteARD_OPTIONS(failback, autoZone, email, zoneNotify, recipients.first.c_str());
        w.WriteARD_END_HEADER();
        // The two objects are reused for every object of the round, and makeObject zeroes the
        // written one each time.
        auto written = std::make_unique<gui_ARDObject>();
        auto readBack = std::make_unique<gui_ARDObject>();
        for (int section : {2, 3}) {
            if (section == 2) {
                w.WriteARD_BEGIN_STARTUP();
                expect.push_back("BEGIN_STARTUP");
            } else {
                w.WriteARD_BEGIN_SHUTDOWN();
                expect.push_back("BEGIN_SHUTDOWN");
            }
            int count = g.pick(8);
            for (int i = 0; i < count; i++) {
                // makeObject draws from the same Gen as the round, so its calls keep the sequence
                // in order.
                makeObject(g, section, *written, *readBack);
                w.WriteARD_OBJECT(*written);
                expect.push_back("OBJECT " + std::to_string(section) + " " + describe(*readBack));
            }
            if (section == 2) {
                w.WriteARD_END_STARTUP();
                expect.push_back("END_STARTUP");
            } else {
                w.WriteARD_END_SHUTDOWN();
                expect.push_back("END_SHUTDOWN");
            }
        }
        RecordingReader r;
        // The parse must return 1. On failure the written text is printed to show what went wrong.
        ASSERT_EQ(r.parse(w.DoneWriting()), 1) << w.DoneWriting();
        ASSERT_EQ(r.events, expect) << w.DoneWriting();
    }
    rdf_installed = 0;
}

} // namespace
