// The descriptor reader on hand-written texts: the golden groups, the statement and attribute
// rules, the version defaults, truncation and every error path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ard_golden.h"
#include "ard_test_support.h"

namespace {

using Events = std::vector<std::string>;

// parse returns 1 on success, and the events follow document order. The number after OBJECT is the
// section: 2 for startup and 3 for shutdown.
TEST(ArdRead, FullGroup) {
    RecordingReader r;
    EXPECT_EQ(r.parse(kFullGroup), 1);
    Events expect = {
        "BEGIN_HEADER",
        "VERSION 3",
        "VALID_NODES 1 [nodeA nodeB nodeC]",
        "OPTIONS 1",
        "OPTIONS2 0",
        "NOTIFICATION 1 [ops@example.com root]",
        "NOTIFICATION2 1",
        "END_HEADER",
        "BEGIN_STARTUP",
        "OBJECT 2 IP [10.0.0.5] 10",
        "OBJECT 2 DS [vol1] 01",
        "OBJECT 2 PROC [web] [httpd] params 1 [-f /etc/httpd.conf] wait 0 0 restart 1 shutdown 0",
        "OBJECT 2 SVC [db] [dbsvc] params 0 [] wait 1 30 restart 0 shutdown 1",
        "OBJECT 2 ALIAS [alias1]",
        "OBJECT 2 UPROC [cleanup] params 1 [-a -b] wait 0 0",
        "OBJECT 2 DELAY 5",
        "OBJECT 2 POST [Group is starting]",
        "OBJECT 2 SCRIPT [s1] [echo one\n\necho three\n]",
        "OBJECT 2 TSCRIPT [t1] [exit (0); # Indicates script succeeded\n]",
        "END_STARTUP",
        "BEGIN_SHUTDOWN",
        "OBJECT 3 TSCRIPT [t2] []",
        "OBJECT 3 UPROC [cleanup] params 0 [] wait 1 10",
        "OBJECT 3 POST []",
        "OBJECT 3 DELAY 0",
        "OBJECT 3 ALIAS [alias1]",
        // Version 3, shutdown: the failure attributes are absent; restart and release are set.
        "OBJECT 3 SVC [db] [dbsvc] params 0 [] wait 0 0 restart 1 shutdown 0",
        "OBJECT 3 PROC [web] [httpd] params 0 [] wait 1 15 restart 1 shutdown 0",
        "OBJECT 3 DS [vol1] 11",
        "OBJECT 3 IP [10.0.0.5] 11",
        "OBJECT 3 SCRIPT [s3] [  indented line\n]",
        "END_SHUTDOWN",
    };
    EXPECT_EQ(r.events, expect);
}

TEST(ArdRead, EmptyGroupGivesEmptyListsNotAbsentOnes) {
    RecordingReader r;
    // kEmptyGroup records VALID_NODES as absent (0 null) but NOTIFICATION with an empty recipient
    // list ([]).
    EXPECT_EQ(r.parse(kEmptyGroup), 1);
    Events expect = {"BEGIN_HEADER", "VERSION 3",     "VALID_NODES 0 null", "OPTIONS 0",
                     "NOTIFICATION 0 []", "END_HEADER", "BEGIN_STARTUP",   "END_STARTUP",
                     "BEGIN_SHUTDOWN",    "END_SHUTDOWN"};
    EXPECT_EQ(r.events, expect);
    // A list whose only content is blanks gives an empty list, not an absent one. The second parse
    // on the same reader shows only its own events.
    EXPECT_EQ(r.parse("# BEGIN_HEADER\n# VALID_NODES: TYPE= <BEGIN_LIST>  <END_LIST>\n"), 1);
    EXPECT_EQ(r.events, (Events{"BEGIN_HEADER", "VALID_NODES 1 []"}));
}

TEST(ArdRead, WhatCountsAsAStatement) {
    // Each case states the whole event sequence expected. For example, DELAY 99999999999 is held
    // at 2147483647, and script lines "#", "", "xyrest", "# ", "#  two" lose two characters each
    // to give "\n\nrest\n\n two\n".
    struct Case {
        const char* name;
        std::string text;
        int result;
        Events events;
    } cases[] = {
        {"no header at all", "rule code\n# VERSION: NUMBER= 3\n# FOO\n", 1, {}},
        {"empty text", "", 1, {}},
        {"statements before the header are skipped, even malformed ones",
         "# FOO: bar\n#  \n# END_SHUTDOWN\n# BEGIN_HEADER\n# END_HEADER\n", 1, {"BEGIN_HEADER", "END_HEADER"}},
        {"no blank after the hash, and a bare hash-blank, are not statements",
         "#BEGIN_HEADER\n# BEGIN_HEADER\n# \n#\n#OPTIONS: junk\nif (x) { y; }\n\n# END_HEADER\n", 1,
         {"BEGIN_HEADER", "END_HEADER"}},
        {"blank runs separate tokens", "#   BEGIN_HEADER  \n# VERSION:   NUMBER=    2   extra tokens\n", 1,
         {"BEGIN_HEADER", "VERSION 2"}},
        {"one blank after VERSION reads the same", "# BEGIN_HEADER\n# VERSION: NUMBER= 3\n", 1,
         {"BEGIN_HEADER", "VERSION 3"}},
        {"a statement after END_SHUTDOWN is never examined",
         "# BEGIN_HEADER\n# END_SHUTDOWN\n# GARBAGE= <BEGIN_LIST>\n# DELAY: TIME= 1\n", 1,
         {"BEGIN_HEADER", "END_SHUTDOWN"}},
        {"a text that ends early is complete", "# BEGIN_HEADER\n# BEGIN_STARTUP\n# DELAY: TIME= 2", 1,
         {"BEGIN_HEADER", "BEGIN_STARTUP", "OBJECT 2 DELAY 2"}},
        {"non-YES booleans read as NO",
         "# BEGIN_HEADER\n# OPTIONS: FAILBACK= yes\n# OPTIONS2: AUTO_ZONE_CHANGE= YES\n"
         "# NOTIFICATION2: ZONE_CHANGE_NOTIFY= 1\n",
         1, {"BEGIN_HEADER", "OPTIONS 0", "OPTIONS2 1", "NOTIFICATION2 0"}},
        {"recipients that are not a list are absent",
         "# BEGIN_HEADER\n# NOTIFICATION: EMAIL= YES RECIPIENTS= root\n", 1,
         {"BEGIN_HEADER", "NOTIFICATION 1 null"}},
        {"list items are joined by single blanks",
         "# BEGIN_HEADER\n# VALID_NODES: TYPE= <BEGIN_LIST>   n1    n2 <END_LIST> trailing\n", 1,
         {"BEGIN_HEADER", "VALID_NODES 1 [n1 n2]"}},
        {"END_HEADER and END_STARTUP leave the section; objects in the header get section 1",
         "# BEGIN_HEADER\n# NODE_ALIAS: NAME= a\n# END_HEADER\n# DELAY: TIME= 1\n# BEGIN_STARTUP\n"
         "# END_STARTUP\n# NODE_ALIAS: NAME= b\n",
         1,
         {"BEGIN_HEADER", "OBJECT 1 ALIAS [a]", "END_HEADER", "OBJECT 1 DELAY 1", "BEGIN_STARTUP", "END_STARTUP",
          "OBJECT 2 ALIAS [b]"}},
        {"a process in the header reads neither PARAMS nor WAIT_STOP",
         "# BEGIN_HEADER\n# VERSION: NUMBER= 3\n# PROCESS: CLASS= c PROCESS= p\n", 1,
         {"BEGIN_HEADER", "VERSION 3", "OBJECT 1 PROC [c] [p] params 0 [] wait 0 0 restart 1 shutdown 0"}},
        {"numbers convert as atoi, held within range",
         "# BEGIN_HEADER\n# DELAY: TIME= abc\n# DELAY: TIME= 12abc\n# DELAY: TIME= 99999999999\n"
         "# DELAY: TIME= -99999999999\n# BEGIN_SHUTDOWN\n# UTIL_PROC: NAME= u PARAMS= x WAIT_DONE= -5\n",
         1,
         {"BEGIN_HEADER", "OBJECT 1 DELAY 0", "OBJECT 1 DELAY 12", "OBJECT 1 DELAY 2147483647",
          "OBJECT 1 DELAY -2147483648", "BEGIN_SHUTDOWN", "OBJECT 3 UPROC [u] params 0 [] wait 1 -5"}},
        {"PARAMS= NO and an empty parameter list differ",
         "# BEGIN_HEADER\n# BEGIN_STARTUP\n# UTIL_PROC: NAME= a PARAMS= NO WAIT_DONE= NONE\n"
         "# UTIL_PROC: NAME= b PARAMS= <BEGIN_LIST>  <END_LIST> WAIT_DONE= NONE\n",
         1,
         {"BEGIN_HEADER", "BEGIN_STARTUP", "OBJECT 2 UPROC [a] params 0 [] wait 0 0",
          "OBJECT 2 UPROC [b] params 1 [] wait 0 0"}},
        {"the value after MESSAGE= is not compared",
         "# BEGIN_HEADER\n# POST: MESSAGE= anything hello   world <END_LIST>\n", 1,
         {"BEGIN_HEADER", "OBJECT 1 POST [hello world]"}},
        {"script lines: first two characters dropped, END_TEXT anywhere ends the block",
         "# BEGIN_HEADER\n# SCRIPT: NAME= s TEXT= <BEGIN_TEXT>\n#\n\nxyrest\n# \n#  two\nfoo <END_TEXT> bar\n"
         "# END_STARTUP\n",
         1, {"BEGIN_HEADER", "OBJECT 1 SCRIPT [s] [\n\nrest\n\n two\n]", "END_STARTUP"}},
        {"a carriage return stays part of the keyword",
         "# BEGIN_HEADER\r\n# BEGIN_HEADER\n", 1, {"BEGIN_HEADER"}},
    };
    // Each case gets a fresh reader; the streamed name identifies the failing case.
    for (const Case& c : cases) {
        RecordingReader r;
        EXPECT_EQ(r.parse(c.text), c.result) << c.name;
        EXPECT_EQ(r.events, c.events) << c.name;
    }
}

TEST(ArdRead, SyntaxErrorsReportTheirLineOnce) {
    const std::string H = "# BEGIN_HEADER\n"; // line 1
    struct Case {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"unknown keyword", H + "# FOO:\n", 2},
        {"second BEGIN_HEADER", H + "# END_HEADER\n# BEGIN_HEADER\n", 3},
        {"statement without keyword", H + "#    \n", 2},
        {"keywords are case-sensitive", H + "# version: NUMBER= 3\n", 2},
        {"a tab is not a separator", H + "# OPTIONS:\tFAILBACK= YES\n", 2},
        {"missing value", H + "# OPTIONS: FAILBACK=\n", 2},
        {"misnamed attribute", H + "# OPTIONS: FAILBACKS= YES\n", 2},
        {"missing attribute", H + "# NODE_ALIAS:\n", 2},
        {"VERSION without NUMBER=", H + "# VERSION: 3\n", 2},
        {"invalid TYPE value", H + "# VALID_NODES: TYPE= SOME\n", 2},
        {"unterminated list", H + "# VALID_NODES: TYPE= <BEGIN_LIST> a b\n", 2},
        {"NOTIFICATION without RECIPIENTS=", H + "# NOTIFICATION: EMAIL= YES\n", 2},
        {"unterminated recipients", H + "# NOTIFICATION: EMAIL= YES RECIPIENTS= <BEGIN_LIST> a\n", 2},
        {"unterminated message", H + "# POST: MESSAGE= <BEGIN_LIST> hi\n", 2},
        {"message without value", H + "# POST: MESSAGE=\n", 2},
        {"version 3 startup IP needs its release flags",
         H + "# VERSION: NUMBER= 3\n# BEGIN_STARTUP\n# IP: ADDRESS= 1.2.3.4 REL_IPFAIL= YES\n", 4},
        {"version 3 startup process needs RESTART=",
         H + "# VERSION: NUMBER= 3\n# BEGIN_STARTUP\n# PROCESS: CLASS= c PROCESS= p PARAMS= NO\n", 4},
        {"startup process needs PARAMS=", H + "# BEGIN_STARTUP\n# PROCESS: CLASS= c PROCESS= p\n", 3},
        {"shutdown process needs WAIT_STOP=", H + "# BEGIN_SHUTDOWN\n# PROCESS: CLASS= c PROCESS= p\n", 3},
        {"startup service needs WAIT_START=",
         H + "# BEGIN_STARTUP\n# SERVICE: CLASS= c SERVICE= s PARAMS= NO WAIT_STOP= 1\n", 3},
        {"unterminated parameters",
         H + "# BEGIN_STARTUP\n# SERVICE: CLASS= c SERVICE= s PARAMS= <BEGIN_LIST> -x\n", 3},
        {"TEXT= not followed by BEGIN_TEXT", H + "# SCRIPT: NAME= s TEXT= <END_TEXT>\n", 2},
        {"script without name", H + "# TARGETED_SCRIPT: NAME= TEXT= <BEGIN_TEXT>\n# <END_TEXT>\n", 2},
        {"unterminated script is reported at the last line", H + "# SCRIPT: NAME= s TEXT= <BEGIN_TEXT>\n# a\n# b\n", 4},
        {"an error after a script block counts the script lines",
         H + "# BEGIN_STARTUP\n# SCRIPT: NAME= s TEXT= <BEGIN_TEXT>\n# one\n\n# three\n# <END_TEXT>\n# DELAY: TIM= 1\n",
         8},
    };
    // Each case must fail with 0, call the error hook exactly once, and end its events with the
    // line.
    for (const Case& c : cases) {
        RecordingReader r;
        EXPECT_EQ(r.parse(c.text), 0) << c.name;
        EXPECT_EQ(r.errorCalls, 1) << c.name;
        // ASSERT stops this case before back() would be called on an empty vector.
        ASSERT_FALSE(r.events.empty()) << c.name;
        EXPECT_EQ(r.events.back(), "ERROR " + std::to_string(c.line)) << c.name;
    }
}

// Refusing the version ends the parse at once with 0 and no error call, so the malformed "# FOO"
// after it is never reached.
TEST(ArdRead, RefusedVersionStopsWithoutError) {
    RecordingReader r;
    r.acceptVersion = false;
    EXPECT_EQ(r.parse("# BEGIN_HEADER\n# VERSION: NUMBER= 1\n# FOO\n# END_HEADER\n"), 0);
    EXPECT_EQ(r.events, (Events{"BEGIN_HEADER", "VERSION 1"}));
    EXPECT_EQ(r.errorCalls, 0);

    // The same reader parses again from a clean state.
    r.acceptVersion = true;
    EXPECT_EQ(r.parse("# BEGIN_HEADER\n# DELAY: TIME= 3\n"), 1);
    EXPECT_EQ(r.events, (Events{"BEGIN_HEADER", "OBJECT 1 DELAY 3"}));
    // A null text reads as an empty one and succeeds.
    EXPECT_EQ(r.ParseARD(nullptr), 1);
}

// Version 2 (and a descriptor without a VERSION line before its objects) carries no failure
// attributes: release flags read as set, restart as set and shutdown as clear, in every section;
// attributes a version-3 writer would add are left over and ignored.
TEST(ArdRead, DefaultsWithoutVersion3) {
    // Each attribute here would be read by a version-3 reader; the expected events show it has no
    // effect.
    const std::string objects =
        "# BEGIN_STARTUP\n"
        "# IP: ADDRESS= 1.2.3.4 REL_IPFAIL= NO REL_PATHFAIL= NO\n"
        "# DATA_SOURCE: NAME= d\n"
        "# PROCESS: CLASS= c PROCESS= p PARAMS= NO RESTART= NO SHUTDOWN= YES\n"
        "# SERVICE: CLASS= c SERVICE= s PARAMS= NO WAIT_START= 4\n"
        "# BEGIN_SHUTDOWN\n"
        "# IP: ADDRESS= 1.2.3.4\n"
        "# PROCESS: CLASS= c PROCESS= p WAIT_STOP= NONE\n";
    // IP and DS show 11 even where REL_IPFAIL= NO is written, and PROC keeps restart 1 shutdown 0
    // despite RESTART= NO SHUTDOWN= YES.
    const Events expectObjects = {
        "BEGIN_STARTUP",
        "OBJECT 2 IP [1.2.3.4] 11",
        "OBJECT 2 DS [d] 11",
        "OBJECT 2 PROC [c] [p] params 0 [] wait 0 0 restart 1 shutdown 0",
        "OBJECT 2 SVC [c] [s] params 0 [] wait 1 4 restart 1 shutdown 0",
        "BEGIN_SHUTDOWN",
        "OBJECT 3 IP [1.2.3.4] 11",
        "OBJECT 3 PROC [c] [p] params 0 [] wait 0 0 restart 1 shutdown 0",
    };
    struct Case {
        const char* versionLine;
        const char* versionEvent;
    } cases[] = {{"# VERSION: NUMBER= 2\n", "VERSION 2"}, {"", nullptr}, {"# VERSION: NUMBER= 4\n", "VERSION 4"}};
    for (const Case& c : cases) {
        RecordingReader r;
        // The VERSION event appears only when a VERSION line is present.
        EXPECT_EQ(r.parse("# BEGIN_HEADER\n" + std::string(c.versionLine) + objects), 1) << c.versionLine;
        Events expect = {"BEGIN_HEADER"};
        if (c.versionEvent) expect.push_back(c.versionEvent);
        expect.insert(expect.end(), expectObjects.begin(), expectObjects.end());
        EXPECT_EQ(r.events, expect) << c.versionLine;
    }
}

// Expected limits are 16 characters for an address, 31 for names, 511 for parameters, 1000 for a
// message and 20000 for script text.
TEST(ArdRead, TextIsTruncatedToTheLimits) {
    const std::string a20(20, 'a'), n40(40, 'n'), p600(600, 'p'), m1200(1200, 'm');
    std::string scriptLines;
    for (int i = 0; i < 2100; i++) scriptLines += "# 123456789\n"; // 2100 * 10 = 21000 characters
    RecordingReader r;
    ASSERT_EQ(r.parse("# BEGIN_HEADER\n# BEGIN_STARTUP\n# IP: ADDRESS= " + a20 + "\n# NODE_ALIAS: NAME= " + n40 +
                      "\n# UTIL_PROC: NAME= u PARAMS= <BEGIN_LIST> " + p600 + " <END_LIST> WAIT_DONE= NONE\n" +
                      "# POST: MESSAGE= <BEGIN_LIST> " + m1200 + " <END_LIST>\n" + "# SCRIPT: NAME= " + n40 +
                      " TEXT= <BEGIN_TEXT>\n" + scriptLines + "# <END_TEXT>\n# DELAY: TIM\n"),
              0);
    EXPECT_EQ(r.events.back(), "ERROR " + std::to_string(8 + 2100 + 1)); // after the long script
    // The five objects read before the error are still delivered even though parse returns 0.
    ASSERT_EQ(r.objects.size(), 5u);
    EXPECT_EQ(std::string(r.objects[0].second.u.ip.address), a20.substr(0, 16));
    EXPECT_EQ(std::string(r.objects[1].second.u.nodeAlias.name), n40.substr(0, 31));
    EXPECT_EQ(std::string(r.objects[2].second.u.utilProc.params), p600.substr(0, 511));
    EXPECT_EQ(std::string(r.objects[3].second.u.post.message), m1200.substr(0, 1000));
    const auto& s = r.objects[4].second.u.script;
    EXPECT_EQ(std::string(s.name), n40.substr(0, 31));
    std::string expect;
    while (expect.size() < 20000) expect += "123456789\n";
    EXPECT_EQ(std::string(s.text), expect.substr(0, 20000));
}

// The inner call on a reader already parsing returns 0 and reports through the internal-error
// hook. The outer parse finishes normally, and the inner text's events are never recorded.
TEST(ArdRead, NestedParseOnTheSameReaderIsRefused) {
    struct Nesting : RecordingReader {
        int inner = -1;
        void ReadARD_BEGIN_HEADER() override {
            RecordingReader::ReadARD_BEGIN_HEADER();
            inner = ParseARD("# BEGIN_HEADER\n# FOO\n");
        }
    } r;
    // Static, so the captureless lambda, which becomes a plain function pointer, can still store
    // the message.
    static std::string internal;
    GUI_ARD_RegisterInternalErrorCB([](const char* m, const char*, unsigned) { internal = m; });
    EXPECT_EQ(r.parse("# BEGIN_HEADER\n# END_HEADER\n"), 1);
    // Unregistered before the assertions so the hook does not outlive this test.
    GUI_ARD_RegisterInternalErrorCB(nullptr);
    EXPECT_EQ(r.inner, 0);
    EXPECT_EQ(internal, "ParseARD: called while a parse is in progress");
    EXPECT_EQ(r.events, (Events{"BEGIN_HEADER", "END_HEADER"}));
}

} // namespace
