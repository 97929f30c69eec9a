// The descriptor writer against texts written by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ard_golden.h"
#include "ard_test_support.h"
#include "gui_ard_write.h"
#include "hc_core.h"

namespace {

// One internal-error report: the message text and the file it came from.
struct InternalError {
    std::string message, file;
};
// The callback lambda captures nothing, so what it records has to go into this global.
std::vector<InternalError> g_internal;

class ArdWrite : public ::testing::Test {
protected:
    // Each test starts with no recorded errors, with this receiver registered and with zone
    // support off.
    void SetUp() override {
        g_internal.clear();
        GUI_ARD_RegisterInternalErrorCB(
            [](const char* m, const char* f, unsigned) { g_internal.push_back({m, f}); });
        rdf_installed = 0;
    }
    // Unregisters the receiver and resets rdf_installed even when a test set it to 1.
    void TearDown() override {
        GUI_ARD_RegisterInternalErrorCB(nullptr);
        rdf_installed = 0;
    }
};

// The body of a group with nothing in it but the given header values.
std::string header(gui_AvailRuleDescriptor_Write& w, ARD_HEADER_ValidNodesType type, const char* nodes,
                   const char* recipients) {
    // Writes a header with every option flag 0 and returns all text written so far.
    w.WriteARD_BEGIN_HEADER(3);
    w.WriteARD_VALID_NODES(type, nodes);
    w.WriteARD_OPTIONS(0, 0, 0, 0, recipients);
    w.WriteARD_END_HEADER();
    return w.DoneWriting();
}

TEST_F(ArdWrite, FullGroupMatchesHandWrittenText) {
    // Turns on zone support, which the writer consults for the zone flags.
    rdf_installed = 1;
    std::vector<ObjPtr> startup, shutdown;
    startup.push_back(ip("10.0.0.5", 1, 0));
    startup.push_back(ds("vol1", 0, 1));
    startup.push_back(proc(ARD_OBJECT_PROCESS, "web", "httpd", 1, "-f /etc/httpd.conf", 1, 99, 1, 0));
    // Several objects carry values the writer leaves out, marked "ignored". The comparison with
    // the golden text shows they are dropped.
    startup.push_back(proc(ARD_OBJECT_SERVICE, "db", "dbsvc", 0, "ignored", 1, 30, 0, 1));
    startup.push_back(alias("alias1"));
    startup.push_back(uproc("cleanup", 1, "-a -b", 0, 7));
    startup.push_back(delay(5));
    startup.push_back(post("Group is starting"));
    startup.push_back(script(ARD_OBJECT_SCRIPT, "s1", "echo one\n\necho three"));
    startup.push_back(script(ARD_OBJECT_TARGETED_SCRIPT, "t1", "exit (0); # Indicates script succeeded\n"));
    shutdown.push_back(script(ARD_OBJECT_TARGETED_SCRIPT, "t2", ""));
    shutdown.push_back(uproc("cleanup", 0, "ignored", 1, 10));
    shutdown.push_back(post(""));
    shutdown.push_back(delay(0));
    shutdown.push_back(alias("alias1"));
    shutdown.push_back(proc(ARD_OBJECT_SERVICE, "db", "dbsvc", 1, "ignored", 0, 30, 1, 1));
    shutdown.push_back(proc(ARD_OBJECT_PROCESS, "web", "httpd", 1, "ignored", 1, 15, 0, 1));
    shutdown.push_back(ds("vol1", 0, 0));
    shutdown.push_back(ip("10.0.0.5", 0, 0));
    shutdown.push_back(script(ARD_OBJECT_SCRIPT, "s3", "  indented line"));

    gui_AvailRuleDescriptor_Write w;
    w.WriteARD_BEGIN_HEADER(3);
    w.WriteARD_VALID_NODES(ARD_HEADER_ValidNodes_List, "nodeA nodeB nodeC");
    w.WriteARD_OPTIONS(1, 0, 1, 1, "ops@example.com root");
    w.WriteARD_END_HEADER();
    w.WriteARD_BEGIN_STARTUP();
    for (auto& o : startup) w.WriteARD_OBJECT(*o);
    w.WriteARD_END_STARTUP();
    w.WriteARD_BEGIN_SHUTDOWN();
    for (auto& o : shutdown) w.WriteARD_OBJECT(*o);
    w.WriteARD_END_SHUTDOWN();
    // The whole group must match the golden text exactly, and no internal error may be reported.
    EXPECT_EQ(std::string(w.DoneWriting()), kFullGroup);
    EXPECT_TRUE(g_internal.empty());
}

TEST_F(ArdWrite, EmptyGroupAndEmptyLists) {
    gui_AvailRuleDescriptor_Write w;
    w.WriteARD_BEGIN_HEADER(3);
    // With ALL the node text is not written.
    w.WriteARD_VALID_NODES(ARD_HEADER_ValidNodes_All, "ignored for ALL");
    w.WriteARD_OPTIONS(0, 1, 0, 1, ""); // the zone flags are not written without zone support
    w.WriteARD_END_HEADER();
    w.WriteARD_BEGIN_STARTUP();
    w.WriteARD_END_STARTUP();
    w.WriteARD_BEGIN_SHUTDOWN();
    w.WriteARD_END_SHUTDOWN();
    EXPECT_EQ(std::string(w.DoneWriting()), kEmptyGroup);

    // Both cases show an empty or missing list written as "<BEGIN_LIST>  <END_LIST>". The
    // recipients "  a   b " come out as "a   b": outer blanks go, inner runs stay.
    struct Case {
        const char* nodes;
        const char* recipients;
        const char* expect;
    } cases[] = {
        {"", nullptr,
         "# BEGIN_HEADER\n# VERSION:   NUMBER= 3\n# VALID_NODES: TYPE= <BEGIN_LIST>  <END_LIST>\n"
         "# OPTIONS: FAILBACK= NO\n# NOTIFICATION: EMAIL= NO RECIPIENTS= <BEGIN_LIST>  <END_LIST>\n"
         "# END_HEADER\n"},
        // A missing node list is written as the empty list, so the line still reads back.
        {nullptr, "  a   b ",
         "# BEGIN_HEADER\n# VERSION:   NUMBER= 3\n# VALID_NODES: TYPE= <BEGIN_LIST>  <END_LIST>\n"
         "# OPTIONS: FAILBACK= NO\n# NOTIFICATION: EMAIL= NO RECIPIENTS= <BEGIN_LIST> a   b <END_LIST>\n"
         "# END_HEADER\n"},
    };
    for (const Case& c : cases) {
        // A fresh writer is needed each time, because header returns everything the writer has
        // produced.
        gui_AvailRuleDescriptor_Write h;
        EXPECT_EQ(header(h, ARD_HEADER_ValidNodes_List, c.nodes, c.recipients), c.expect);
    }
    EXPECT_TRUE(g_internal.empty());
}

TEST_F(ArdWrite, ObjectLinesDependOnTheSection) {
    struct Case {
        // The section code decides which attributes of an object are written.
        int section; // 2 startup, 3 shutdown, 1 header (a misplaced object)
        ObjPtr object;
        const char* line;
    };
    // In shutdown an IP loses its failure attributes, and a process with no wait writes WAIT_STOP=
    // NONE. In the header a process writes only class and name, yet a service still writes its
    // wait. Line feeds in a one-line value become blanks.
    Case cases[] = {
        {3, ip("1.2.3.4", 1, 1), "# IP: ADDRESS= 1.2.3.4\n"},
        {2, ds(" vol ", 1, 1), "# DATA_SOURCE: NAME= vol REL_DETACH= YES REL_NR= YES\n"},
        {2, proc(ARD_OBJECT_PROCESS, "c", "p", 1, "", 1, 5, 0, 0),
         "# PROCESS: CLASS= c PROCESS= p PARAMS= <BEGIN_LIST>  <END_LIST> RESTART= NO SHUTDOWN= NO\n"},
        {3, proc(ARD_OBJECT_PROCESS, "c", "p", 1, "x", 0, 5, 1, 1), "# PROCESS: CLASS= c PROCESS= p WAIT_STOP= NONE\n"},
        {1, proc(ARD_OBJECT_PROCESS, "c", "p", 1, "x", 1, 5, 1, 1), "# PROCESS: CLASS= c PROCESS= p\n"},
        {2, proc(ARD_OBJECT_SERVICE, "c", "s", 0, "", 0, 0, 1, 0),
         "# SERVICE: CLASS= c SERVICE= s PARAMS= NO WAIT_START= NONE RESTART= YES SHUTDOWN= NO\n"},
        {3, proc(ARD_OBJECT_SERVICE, "c", "s", 0, "", 1, -1, 1, 0), "# SERVICE: CLASS= c SERVICE= s WAIT_STOP= -1\n"},
        {1, proc(ARD_OBJECT_SERVICE, "c", "s", 0, "", 1, 2, 1, 0), "# SERVICE: CLASS= c SERVICE= s WAIT_STOP= 2\n"},
        {3, uproc("u", 1, "p q", 1, 3), "# UTIL_PROC: NAME= u PARAMS= <BEGIN_LIST> p q <END_LIST> WAIT_DONE= 3\n"},
        {2, delay(-7), "# DELAY: TIME= -7\n"},
        // A line feed inside a one-line value must not start a statement of its own.
        {2, post(" two\nlines\n# END_SHUTDOWN "), "# POST: MESSAGE= <BEGIN_LIST> two lines # END_SHUTDOWN <END_LIST>\n"},
        // The script name is written as given, untrimmed.
        {2, script(ARD_OBJECT_SCRIPT, " n ", "\n\n"), "# SCRIPT: NAME=  n  TEXT= <BEGIN_TEXT>\n# \n# \n# <END_TEXT>\n"},
    };
    for (const Case& c : cases) {
        gui_AvailRuleDescriptor_Write w;
        if (c.section == 2) w.WriteARD_BEGIN_STARTUP();
        if (c.section == 3) w.WriteARD_BEGIN_SHUTDOWN();
        if (c.section == 1) w.WriteARD_BEGIN_HEADER(3);
        // Only text after this point is compared, isolating the one object line.
        std::string before = w.DoneWriting();
        w.WriteARD_OBJECT(*c.object);
        EXPECT_EQ(std::string(w.DoneWriting()).substr(before.size()), c.line) << describe(*c.object);
    }
    EXPECT_TRUE(g_internal.empty());
}

TEST_F(ArdWrite, BadEnumerationsAreInternalErrors) {
    gui_AvailRuleDescriptor_Write w;
    // Type 2 is out of range. The line stops after "TYPE= ", and each bad object adds a bare line
    // feed, giving the exact text below.
    w.WriteARD_VALID_NODES(static_cast<ARD_HEADER_ValidNodesType>(2), "a");
    auto bad = newObject(static_cast<ARD_OBJECT_Type>(11));
    w.WriteARD_OBJECT(*bad);
    // Both ends are checked: kind 11 is past the last kind and 0 is below the first. Each raises
    // its own report.
    bad->objectType = static_cast<ARD_OBJECT_Type>(0);
    w.WriteARD_OBJECT(*bad);
    EXPECT_EQ(std::string(w.DoneWriting()), "# VALID_NODES: TYPE= \n\n\n");
    ASSERT_EQ(g_internal.size(), 3u);
    EXPECT_EQ(g_internal[0].message, "WriteARD_VALID_NODES: Bad valid_nodes_type");
    EXPECT_EQ(g_internal[1].message, "WriteARD_OBJECT: Bad object type");
    EXPECT_EQ(g_internal[2].message, "WriteARD_OBJECT: Bad object type");
}

TEST_F(ArdWrite, DisplayNames) {
    // Indexed by kind - 1, for kinds 1 to 10.
    const char* names[] = {"IP Address", "Data Source",     "Process", "Service",       "Node Alias",
                           "Utility Process", "Delay", "Event Message", "Inline Script", "Script"};
    for (int kind = 1; kind <= 10; kind++) EXPECT_STREQ(GUI_MapARDObjectTypeToDisplayString(kind), names[kind - 1]);
    EXPECT_TRUE(g_internal.empty());
    // Each bad kind gives an empty name and one report, so three are recorded.
    for (int kind : {0, 11, -1}) EXPECT_STREQ(GUI_MapARDObjectTypeToDisplayString(kind), "");
    ASSERT_EQ(g_internal.size(), 3u);
    EXPECT_EQ(g_internal[0].message, "GUI_MapARDObjectTypeToDisplayString: bad objectType");

    // Without a registered receiver the report reaches the foundation's program-error hook.
    GUI_ARD_RegisterInternalErrorCB(nullptr);
    // Static so the captureless lambda can reach it.
    static std::string seen;
    HC_g_RegisterProgramErrorCB([](const char* t) { seen = t; });
    GUI_MapARDObjectTypeToDisplayString(42);
    // Unregistering stops later tests from writing into seen.
    HC_g_RegisterProgramErrorCB(nullptr);
    // rfind at position 0 tests for a prefix.
    EXPECT_EQ(seen.rfind("File \"gui_ard\", line ", 0), 0u) << seen;
    EXPECT_NE(seen.find(": GUI_MapARDObjectTypeToDisplayString: bad objectType"), std::string::npos) << seen;
}

} // namespace
