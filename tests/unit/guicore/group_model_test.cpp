// The resource group model without an agent: descriptor text in and out, shutdown clones, script
// checks, validation before save and the generated triggers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "gui_group_live.h"
#include "gui_group_model.h"

namespace {

// Builds a process-like object, a PROCESS by default and a SERVICE when asked. It starts from
// GUI_GroupNewObject defaults and copies the names with strcpy, so callers must pass names that
// fit the fixed arrays.
gui_ARDObject proc(const char* cls, const char* name, ARD_OBJECT_Type kind = ARD_OBJECT_PROCESS) {
    gui_ARDObject o = GUI_GroupNewObject(kind);
    strcpy(o.u.proc.className, cls);
    strcpy(o.u.proc.procName, name);
    return o;
}
// Writes the label into the field each kind uses for it: the address for IP, the message for POST,
// and the shared script name for both script kinds. Any other kind comes back with its defaults
// untouched.
gui_ARDObject named(ARD_OBJECT_Type kind, const char* name) {
    gui_ARDObject o = GUI_GroupNewObject(kind);
    switch (kind) {
    case ARD_OBJECT_IP:
        strcpy(o.u.ip.address, name);
        break;
    case ARD_OBJECT_DATA_SOURCE:
        strcpy(o.u.dataSource.name, name);
        break;
    case ARD_OBJECT_NODE_ALIAS:
        strcpy(o.u.nodeAlias.name, name);
        break;
    case ARD_OBJECT_UTIL_PROC:
        strcpy(o.u.utilProc.name, name);
        break;
    case ARD_OBJECT_POST:
        strcpy(o.u.post.message, name);
        break;
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT:
        strcpy(o.u.script.name, name);
        break;
    default:
        break;
    }
    return o;
}
// Script objects reuse the name written by named() and add the script body.
gui_ARDObject script(ARD_OBJECT_Type kind, const char* name, const char* text) {
    gui_ARDObject o = named(kind, name);
    strcpy(o.u.script.text, text);
    return o;
}
gui_ARDObject delay(int seconds) {
    gui_ARDObject o = GUI_GroupNewObject(ARD_OBJECT_DELAY);
    o.u.delay.time = seconds;
    return o;
}

// Builds a model with four startup objects and compares the exact descriptor text. It then loads
// that text and writes it again expecting identical output, so the writer and the loader must
// agree field for field.
TEST(GroupModel, WritesTheDescriptorAndReadsItBack) {
    GUI_GroupModel g;
    // The "--------" entry is written into VALID_NODES as it stands and survives the round trip.
    g.validNodes = {"alpha", "--------", "beta"};
    g.failback = true;
    g.emailNotify = true;
    g.recipients = "ops@example.com";
    gui_ARDObject web = proc("WebClass", "httpd");
    strcpy(web.u.proc.params, "-f conf");
    web.u.proc.hasParams = 1;
    // Adding startup objects also builds the shutdown sequence. The expected text lists SERVICE,
    // IP, PROCESS, the reverse of startup, with no DELAY. The process and service entries there
    // carry WAIT_STOP= 15.
    GUI_GroupAddStartupObject(&g, web);
    GUI_GroupAddStartupObject(&g, named(ARD_OBJECT_IP, "10.1.2.3"));
    GUI_GroupAddStartupObject(&g, delay(5));
    gui_ARDObject svc = proc("DbClass", "db", ARD_OBJECT_SERVICE);
    // The Shutdown failure action is written as RESTART= NO SHUTDOWN= YES on the service line. The
    // process keeps its default action and is written as RESTART= YES SHUTDOWN= NO.
    GUI_GroupSetFailureAction(&svc, GUI_GroupFailureAction::Shutdown);
    // With hasWait set and waitTime 30, the line gets WAIT_START= 30. Because hasParams stays
    // unset, the service line says PARAMS= NO, whereas the process with parameters writes them
    // between list markers.
    svc.u.proc.hasWait = 1;
    svc.u.proc.waitTime = 30;
    GUI_GroupAddStartupObject(&g, svc);
    const char* expected = "# BEGIN_HEADER\n"
                           "# VERSION:   NUMBER= 3\n"
                           "# VALID_NODES: TYPE= <BEGIN_LIST> alpha -------- beta <END_LIST>\n"
                           "# OPTIONS: FAILBACK= YES\n"
                           "# NOTIFICATION: EMAIL= YES RECIPIENTS= <BEGIN_LIST> ops@example.com <END_LIST>\n"
                           "# END_HEADER\n"
                           "# BEGIN_STARTUP\n"
                           "# PROCESS: CLASS= WebClass PROCESS= httpd PARAMS= <BEGIN_LIST> -f conf <END_LIST>"
                           " RESTART= YES SHUTDOWN= NO\n"
                           "# IP: ADDRESS= 10.1.2.3 REL_IPFAIL= YES REL_PATHFAIL= YES\n"
                           "# DELAY: TIME= 5\n"
                           "# SERVICE: CLASS= DbClass SERVICE= db PARAMS= NO WAIT_START= 30 RESTART= NO"
                           " SHUTDOWN= YES\n"
                           "# END_STARTUP\n"
                           "# BEGIN_SHUTDOWN\n"
                           "# SERVICE: CLASS= DbClass SERVICE= db WAIT_STOP= 15\n"
                           "# IP: ADDRESS= 10.1.2.3\n"
                           "# PROCESS: CLASS= WebClass PROCESS= httpd WAIT_STOP= 15\n"
                           "# END_SHUTDOWN\n";
    const std::string text = GUI_GroupWriteDescriptor(g);
    EXPECT_EQ(text, expected);

    GUI_GroupModel back;
    GUI_GroupLoadError err;
    // As the load-error cases show, the first option flag lets any version number through and the
    // second makes a text without a descriptor an error.
    ASSERT_TRUE(GUI_GroupLoadDescriptor(text.c_str(), &back, &err, {false, true})) << err.message;
    EXPECT_EQ(back.validNodes, g.validNodes);
    EXPECT_TRUE(back.failback);
    EXPECT_EQ(back.recipients, "ops@example.com");
    ASSERT_EQ(back.startup.size(), 4u);
    ASSERT_EQ(back.shutdown.size(), 3u);
    // The service is the fourth startup object, index 3, and it keeps the Shutdown failure action
    // after loading.
    EXPECT_EQ(GUI_GroupGetFailureAction(back.startup[3]), GUI_GroupFailureAction::Shutdown);
    EXPECT_EQ(GUI_GroupWriteDescriptor(back), text);
}

// Each case gives a text, the load options, the expected error kind and, where not empty, the
// exact message. An empty expected message only skips the exact comparison, since every failure
// must still carry some message.
TEST(GroupModel, LoadErrorsSayWhatAndWhere) {
    const std::string head = "# BEGIN_HEADER\n# VERSION:   NUMBER= 3\n";
    struct Case {
        std::string text;
        GUI_GroupLoadOptions opts;
        GUI_GroupLoadError::Kind kind;
        std::string message;
    } cases[] = {
        {"# BEGIN_HEADER\n# VERSION: NUMBER= 4\n",
         {},
         GUI_GroupLoadError::BadVersion,
         "This Resource Group can not be opened because its\nformat is obsolete (compatibility between beta "
         "releases\nis not guaranteed). Version 4 was seen, but version 3\nwas expected. Please delete rule "
         "then recreate it."},
        {head + "# VALID_NODES: TYPE= SOME\n",
         {},
         GUI_GroupLoadError::SyntaxError,
         "This Resource Group can not be opened,\nits definition contains a syntax error at line 3."},
        {"just a rule\n", {false, true}, GUI_GroupLoadError::NoDescriptor, ""},
        {head + "# BEGIN_STARTUP\n", {false, true}, GUI_GroupLoadError::Incomplete, ""},
        {head + "# NODE_ALIAS: NAME= a1\n# END_SHUTDOWN\n", {}, GUI_GroupLoadError::Misplaced, ""},
    };
    for (const Case& c : cases) {
        GUI_GroupModel g;
        g.failback = true; // untouched on failure
        GUI_GroupLoadError err;
        EXPECT_FALSE(GUI_GroupLoadDescriptor(c.text.c_str(), &g, &err, c.opts)) << c.text;
        EXPECT_EQ(err.kind, c.kind) << c.text;
        EXPECT_FALSE(err.message.empty());
        if (!c.message.empty()) {
            EXPECT_EQ(err.message, c.message);
        }
        // The failback flag set before the call must still be true, so a failed load leaves the
        // model as it was.
        EXPECT_TRUE(g.failback);
    }
    // The live page reads any version; the wizard accepts a text without a descriptor as empty.
    GUI_GroupModel g;
    // Both calls pass nullptr for the error, and the loader accepts that on success. The second
    // call uses the default options.
    EXPECT_TRUE(
        GUI_GroupLoadDescriptor("# BEGIN_HEADER\n# VERSION: NUMBER= 9\n", &g, nullptr, {true, false}));
    EXPECT_TRUE(GUI_GroupLoadDescriptor("just a rule\n", &g, nullptr));
}

// The startup gets one process plus a delay, a post, a utility process and both script kinds. Only
// the process produces a shutdown clone; a data source added afterwards produces a second one.
TEST(GroupModel, OnlyResourcesGetAShutdownClone) {
    GUI_GroupModel g;
    gui_ARDObject p = proc("C", "p1");
    p.u.proc.hasParams = 1;
    strcpy(p.u.proc.params, "-x");
    GUI_GroupSetFailureAction(&p, GUI_GroupFailureAction::NoAction);
    GUI_GroupAddStartupObject(&g, p);
    for (gui_ARDObject o :
         {delay(3), named(ARD_OBJECT_POST, "hello"), named(ARD_OBJECT_UTIL_PROC, "u1"),
          script(ARD_OBJECT_SCRIPT, "s1", "x();\n"), script(ARD_OBJECT_TARGETED_SCRIPT, "s2", "exit (0);\n")})
        GUI_GroupAddStartupObject(&g, o);
    ASSERT_EQ(g.shutdown.size(), 1u);
    GUI_GroupAddStartupObject(&g, named(ARD_OBJECT_DATA_SOURCE, "ds1"));
    ASSERT_EQ(g.shutdown.size(), 2u);
    EXPECT_EQ(g.shutdown[0].objectType, ARD_OBJECT_DATA_SOURCE); // newest on top
    // Class, name and failure action carry over to the clone. The parameters do not: hasParams is
    // 0 and params is empty. The clone gets hasWait with 15 seconds, which matches the WAIT_STOP=
    // 15 written in the descriptor test.
    const gui_ARDObject& c = g.shutdown[1];
    EXPECT_STREQ(c.u.proc.procName, "p1");
    EXPECT_STREQ(c.u.proc.className, "C");
    EXPECT_EQ(c.u.proc.hasParams, 0);
    EXPECT_STREQ(c.u.proc.params, "");
    EXPECT_EQ(c.u.proc.hasWait, 1);
    EXPECT_EQ(c.u.proc.waitTime, 15);
    EXPECT_EQ(GUI_GroupGetFailureAction(c), GUI_GroupFailureAction::NoAction);
}

// The check returns an empty string when the text is accepted, or one of two refusal sentences. A
// script that calls a rule function, written zr' or ZR', must have the two include lines
// uncommented before the first call. A missing "exit (0);" line, or one only inside a comment, is
// refused. The include check wins when both are wrong, as the first case shows. CRLF endings and a
// comment after the exit line are accepted. A script with no rule call and "exit 0;" passes. The
// targeted template passes its own check.
TEST(GroupModel, TargetedScriptContentCheck) {
    const std::string include = "push (@INC, \"$ENV{ZR_DIR}/bin\");\nrequire \"zr.pl\";\n";
    const std::string missingInclude =
        "Can not save script, it contains at least 1 ZR Rule\nAPI function call "
        "but does not start with these 2 lines:\npush (@INC, "
        "\"$ENV{ZR_DIR}/bin\");\nrequire \"zr.pl\";";
    const std::string missingExit = "Can not save script, it is missing \"exit (0);\" line.";
    struct Case {
        std::string text, result;
    } cases[] = {
        {"zr'log(\"x\");\nexit (0);\n", missingInclude},                // exit does not excuse it
        {"zr'log(\"x\");\n" + include + "exit (0);\n", missingInclude}, // include after the first use
        {"# push (@INC, \"$ENV{ZR_DIR}/bin\");\nZR'x();\nexit(0);\n", missingInclude}, // commented out
        {include + "zr'log(\"x\");\r\nexit (0); # done\r\n", ""},
        {"print \"no rule calls\";\nexit 0;\n", ""},
        {include + "zr'log(\"x\");\n", missingExit},
        {"print 1; # exit (0);\n", missingExit},
        {GUI_GroupScriptTemplate(ARD_OBJECT_TARGETED_SCRIPT), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUI_GroupCheckTargetedScript(c.text.c_str()), c.result) << c.text;
    // The plain script template is only required to contain "exit" somewhere.
    EXPECT_NE(std::string(GUI_GroupScriptTemplate(ARD_OBJECT_SCRIPT)).find("exit"), std::string::npos);
}

TEST(GroupModel, ValidationBeforeSave) {
    GUI_GroupModel g;
    g.validNodes = {"alpha"};
    g.startup = {delay(2), script(ARD_OBJECT_SCRIPT, "s1", "x();\n")};
    // A delay and a plain script do not count as resources, so this startup is refused.
    GUI_GroupCheck r = GUI_GroupValidate(g, false);
    EXPECT_EQ(r.kind, GUI_GroupCheck::Refused);
    EXPECT_EQ(r.message,
              "Startup Sequence needs at least 1 Process, Service, Data Source, Node Alias, or IP Address.");

    // One node alias is enough to make the group valid.
    GUI_GroupAddStartupObject(&g, named(ARD_OBJECT_NODE_ALIAS, "alias1"));
    EXPECT_EQ(GUI_GroupValidate(g, false).kind, GUI_GroupCheck::Ok);

    // Script names must be unique across both sequences. The targeted "s1" in shutdown clashes
    // with the plain "s1" in startup even though the kinds differ.
    g.shutdown.push_back(script(ARD_OBJECT_TARGETED_SCRIPT, "s1", "exit (0);\n"));
    r = GUI_GroupValidate(g, false);
    EXPECT_EQ(r.message, "Script Name \"s1\" already used in group.");
    // Without a position, any object holding the name counts as a clash.
    EXPECT_EQ(GUI_GroupCheckScriptName(g, "s1"), "Script Name \"s1\" already used in group.");
    // The position of the object being edited excludes that one object from the search. The
    // startup "s1" remains, so the clash is still reported.
    const GUI_GroupObjectPos shutScript{gui_ARDSeq_Shutdown, int(g.shutdown.size()) - 1};
    EXPECT_EQ(GUI_GroupCheckScriptName(g, "s1", shutScript),
              "Script Name \"s1\" already used in group."); // the startup one still has it
    // A copy of the group still knows the object by its place: it keeps its own name.
    const GUI_GroupModel copy = g;
    // Startup index 1 is the plain script "s1", after the delay at 0, with the alias appended at
    // 2. Excluding it still leaves the shutdown "s1".
    EXPECT_EQ(GUI_GroupCheckScriptName(copy, "s1", {gui_ARDSeq_Startup, 1}),
              "Script Name \"s1\" already used in group.");
    g.shutdown.pop_back();
    // Once the shutdown "s1" is gone, excluding the startup one leaves no other holder, and this
    // works on a temporary copy too.
    EXPECT_EQ(GUI_GroupCheckScriptName(GUI_GroupModel(g), "s1", {gui_ARDSeq_Startup, 1}), "");
    // A shutdown position that does not hold the script excludes nothing, so the startup "s1"
    // still clashes.
    EXPECT_EQ(GUI_GroupCheckScriptName(g, "s1", {gui_ARDSeq_Shutdown, 1}),
              "Script Name \"s1\" already used in group.");
    g.shutdown.push_back(script(ARD_OBJECT_TARGETED_SCRIPT, "s1", "exit (0);\n"));
    // A name no object uses passes even while two objects share "s1".
    EXPECT_EQ(GUI_GroupCheckScriptName(g, "s9"), "");

    // Renaming the shutdown script ends the clash. Its new body calls a rule function without the
    // include lines, so validation now returns the targeted-script refusal; the rfind at 0 checks
    // only that prefix. The plain startup script without an exit line passed earlier, so the
    // content check applies to targeted scripts.
    strcpy(g.shutdown.back().u.script.name, "s2");
    strcpy(g.shutdown.back().u.script.text, "zr'x();\nexit (0);\n");
    EXPECT_EQ(GUI_GroupValidate(g, false).message.rfind("Can not save script, it contains", 0), 0u);

    g.shutdown.clear();
    g.validNodes = {"--------"};
    // With only the separator as a valid node, validation reports NoNodes unless its second
    // argument is true.
    EXPECT_EQ(GUI_GroupValidate(g, false).kind, GUI_GroupCheck::NoNodes);
    EXPECT_EQ(GUI_GroupValidate(g, true).kind, GUI_GroupCheck::Ok);
}

TEST(GroupModel, GroupNames) {
    // The name check counts characters, so 16 passes and 17 is refused with the name quoted. An
    // empty name, a leading digit and a space are each refused with their own sentence.
    EXPECT_EQ(GUI_GroupCheckName("web_1234567890ab"), ""); // 16
    EXPECT_EQ(GUI_GroupCheckName("web_1234567890abc"),
              "Name \"web_1234567890abc\" longer than 16 characters");
    EXPECT_EQ(GUI_GroupCheckName(""), "Can not save, rule name is missing.");
    EXPECT_EQ(GUI_GroupCheckName("1web"), "Name may not start with a numeric character.");
    EXPECT_EQ(GUI_GroupCheckName("we b"), "Name \"we b\" contains illegal character \" \".");
}

// Each row is 48 characters: a 16-character label column, then 32 characters of object text padded
// with spaces. "Event Message" plus 3 spaces is 16, and "short..." plus 24 spaces is 32. A
// 31-character process name plus one space fills the text column, and the class name is not shown.
// Post messages get "..." appended.
TEST(GroupModel, RowsAndLabels) {
    gui_ARDObject post = named(ARD_OBJECT_POST, "short");
    EXPECT_EQ(GUI_GroupObjectRowText(post), "Event Message   short..." + std::string(24, ' '));
    EXPECT_EQ(GUI_GroupObjectRowText(delay(7)), "Delay           7 seconds" + std::string(23, ' '));
    gui_ARDObject p = proc("AVeryLongClassName", "a_process_name_that_is_31_chars");
    EXPECT_EQ(GUI_GroupObjectRowText(p), "Process         a_process_name_that_is_31_chars ");
    EXPECT_EQ(GUI_GroupObjectRowText(named(ARD_OBJECT_UTIL_PROC, "u")).size(), 48u);
}

// The order is NodeState, then the process-like objects, then IPs, then data sources, then the six
// group-wide triggers. Processes and services share the ProcState numbering, counted in the order
// they were added. When picking names for deletion, only per-object names with the exact "web_"
// prefix are kept, and their order is kept. "web_ProcState3" is kept by its form alone, while
// group-wide names, "webx_" names and unrelated names are dropped.
TEST(GroupModel, GeneratedTriggersInCreationOrder) {
    GUI_GroupModel g;
    g.validNodes = {"alpha", "--------", "beta"};
    GUI_GroupAddStartupObject(&g, named(ARD_OBJECT_DATA_SOURCE, "ds1"));
    GUI_GroupAddStartupObject(&g, proc("C", "p1"));
    GUI_GroupAddStartupObject(&g, named(ARD_OBJECT_IP, "10.0.0.1"));
    GUI_GroupAddStartupObject(&g, proc("C", "s1", ARD_OBJECT_SERVICE));
    std::vector<std::string> ids;
    for (const GUI_GroupTrigger& t : GUI_GroupTriggers("web", g))
        ids.push_back(t.id);
    const std::vector<std::string> expected = {
        "web_NodeState",        "web_ProcState1",  "web_ProcState2",  "web_IP_AddressState1",
        "web_DataSourceState1", "web_Rehost",      "web_RetryStart",  "web_RetryCheck",
        "web_TakeOffline",      "web_BringOnline", "web_TotalFailure"};
    EXPECT_EQ(ids, expected);

    const std::vector<GUI_GroupTrigger> all = GUI_GroupTriggers("web", g);
    // The node trigger's scope lists the valid nodes with the separator left out, so "beta" is at
    // index 1 of 2. Its value fields are compared only against the fixed numbers shown.
    sam_monitorDef node = all[0].Definition();
    EXPECT_STREQ(node.sensor.name, "zr_NodeState");
    EXPECT_EQ(node.value2 & 1, 1);
    EXPECT_EQ(node.value3, 10);
    ASSERT_EQ(node.scope.kind, SAM_SCOPE_NODES);
    ASSERT_EQ(node.scope.count, 2); // separator left out
    EXPECT_STREQ(node.scope.nodes[1].name, "beta");
    // The fourth trigger is the IP one. Its scope holds one entry whose procName carries the
    // address.
    sam_monitorDef ip = all[3].Definition();
    EXPECT_STREQ(ip.sensor.name, "zr_IP_AddressState");
    ASSERT_EQ(ip.scope.count, 1);
    EXPECT_STREQ(ip.scope.procs[0].procName, "10.0.0.1");
    // Index 5 is the Rehost trigger, one of the group-wide ones, and it carries the shared
    // description.
    EXPECT_STREQ(all[5].Definition().description, "Auto-generated signalTrigger for Resource Group");

    // Only the rule's own per-object triggers are picked for deletion.
    EXPECT_EQ(GUI_GroupObjectTriggerNames("web", {"web_NodeState", "web_ProcState3", "web_DataSourceState1",
                                                  "webx_ProcState1", "web_Rehost", "other"}),
              (std::vector<std::string>{"web_ProcState3", "web_DataSourceState1"}));
}

// Every group name of up to 16 characters stays whole in every generated name; names of 14 to 16
// characters that share their start get distinct triggers. Names that fit stay as they were.
TEST(GroupModel, GeneratedTriggerNamesHoldTheWholeGroupName) {
    // Names are capped at 31 characters, and the long form is used only when it fits.
    // "ShopFrontGroup_IP_AddressState1" is 14 + 1 + 16 = 31 and fits, but number 10 would make 32,
    // so it becomes "ShopFrontGroup_IPState10". A 15-character group switches already at 1.
    // "ShopFrontGroupAB_DSState1234567" is exactly 31.
    struct Case {
        std::string got, expected;
    } cases[] = {
        {GUI_GetAvailRule_IPAddrStateTriggerID("ShopFrontGroup", 1), "ShopFrontGroup_IP_AddressState1"},
        {GUI_GetAvailRule_DSStateTriggerID("ShopFrontGroup", 9), "ShopFrontGroup_DataSourceState9"},
        {GUI_GetAvailRule_IPAddrStateTriggerID("ShopFrontGroup", 10), "ShopFrontGroup_IPState10"},
        {GUI_GetAvailRule_DSStateTriggerID("ShopFrontGroup", 10), "ShopFrontGroup_DSState10"},
        {GUI_GetAvailRule_IPAddrStateTriggerID("ShopFrontGroupA", 1), "ShopFrontGroupA_IPState1"},
        {GUI_GetAvailRule_DSStateTriggerID("ShopFrontGroupB", 1), "ShopFrontGroupB_DSState1"},
        {GUI_GetAvailRule_DSStateTriggerID("ShopFrontGroupAB", 1234567), "ShopFrontGroupAB_DSState1234567"},
        {GUI_GetAvailRule_ProcStateTriggerID("ShopFrontGroupAB", 12), "ShopFrontGroupAB_ProcState12"},
        {GUI_GetAvailRule_TotalFailureTriggerID("ShopFrontGroupAB"), "ShopFrontGroupAB_TotalFailure"},
        {GUI_GetAvailRule_IPAddrStateTriggerID("web", 3), "web_IP_AddressState3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);

    // Twelve of each resource kind push the per-object numbers to two digits, which forces the
    // short forms for the longer group names.
    GUI_GroupModel g;
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        GUI_GroupAddStartupObject(&g, proc("C", ("p" + n).c_str()));
        GUI_GroupAddStartupObject(&g, named(ARD_OBJECT_IP, ("10.0.0." + n).c_str()));
        GUI_GroupAddStartupObject(&g, named(ARD_OBJECT_DATA_SOURCE, ("ds" + n).c_str()));
    }
    const std::string full = "ShopFrontGroupAB";
    std::vector<std::string> all;
    size_t expected = 0;
    // The group names are the 13- to 16-character prefixes of one name, plus two names that share
    // its first 14 characters.
    for (const std::string& group : {full.substr(0, 13), full.substr(0, 14), full.substr(0, 15), full,
                                     std::string("ShopFrontGroupB"), std::string("ShopFrontGroupBA")}) {
        const std::vector<GUI_GroupTrigger> ts = GUI_GroupTriggers(group.c_str(), g);
        expected += ts.size();
        for (const GUI_GroupTrigger& t : ts) {
            // Every ID must fit 31 characters and start with the whole group name followed by "_",
            // never a cut-down prefix.
            EXPECT_LE(t.id.size(), 31u) << t.id;
            EXPECT_EQ(t.id.rfind(group + "_", 0), 0u) << t.id;
            all.push_back(t.id);
        }
    }
    std::sort(all.begin(), all.end());
    // After sorting, unique removes repeats. The remaining count must equal the total generated,
    // so no two of the six groups produce the same trigger name. The deletion check that follows
    // also claims the older long names cut to "ShopFrontGroup", but not "ShopFrontGroupB_" names.
    EXPECT_EQ(std::unique(all.begin(), all.end()) - all.begin(), std::ptrdiff_t(expected));

    // A group's own per-object triggers are found as named now and as the cut names of before.
    EXPECT_EQ(GUI_GroupObjectTriggerNames("ShopFrontGroupA",
                                          {"ShopFrontGroupA_NodeState", "ShopFrontGroup_IP_AddressState1",
                                           "ShopFrontGroupA_IPState2", "ShopFrontGroup_DataSourceState1",
                                           "ShopFrontGroupA_DSState3", "ShopFrontGroupA_ProcState1",
                                           "ShopFrontGroupB_IPState1", "ShopFrontGroupA_Rehost"}),
              (std::vector<std::string>{"ShopFrontGroup_IP_AddressState1", "ShopFrontGroupA_IPState2",
                                        "ShopFrontGroup_DataSourceState1", "ShopFrontGroupA_DSState3",
                                        "ShopFrontGroupA_ProcState1"}));
}

TEST(GroupLive, OperationChecksInOrder) {
    GUI_GroupLiveState running;
    running.saved = running.enabled = true;
    // Resource state 4, used for the offline copy below, is the value the group state mapping
    // shows as "Offline".
    running.resourceState = 2; // on-line
    running.runsOn = "alpha";
    GUI_GroupLiveState offline = running;
    offline.resourceState = 4;
    offline.runsOn.clear();
    // A default state is the unsaved group, with the saved flag left false.
    GUI_GroupLiveState unsaved;
    using Op = GUI_GroupLiveOp;
    // Each case gives the operation, the group state, the destination node (nullptr where none is
    // given), whether that node is active, and the expected refusal. An empty refusal means the
    // operation is allowed.
    struct Case {
        Op op;
        GUI_GroupLiveState state;
        const char* node;
        bool nodeActive;
        std::string message;
    } cases[] = {
        {Op::BringOnline, offline, "--------", true,
         "Select the destination node from the Preferred Nodes List."},
        {Op::BringOnline, offline, nullptr, true,
         "Select the destination node from the Preferred Nodes List."},
        {Op::BringOnline, running, "bravo", true, "Group is already online. Use relocate to move it."},
        {Op::BringOnline, unsaved, "bravo", true,
         "Can not bring on-line until the group definition is saved."},
        {Op::BringOnline, offline, "bravo", true, ""},
        {Op::Move, running, "alpha", true, "Resource Group is already running on \"alpha\"."},
        {Op::Move, running, "bravo", false, "Can not move group to \"bravo\", node is not available."},
        {Op::Move, offline, "bravo", true, "Group must be online to be moved."},
        {Op::Move, running, "bravo", true, ""},
        {Op::TakeOffline, unsaved, nullptr, true,
         "Can not take Off-line until the group definition is saved."},
        {Op::DisableMonitoring, unsaved, nullptr, true,
         "Resource Group must be saved before monitoring can be disabled."},
        {Op::EnableMonitoring, running, nullptr, true, "Resource Group monitoring is already enabled."},
        {Op::TraceOff, unsaved, nullptr, true, "Can not change tracing, rule must be saved first."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUI_GroupLiveCheck(c.op, c.state, c.node, c.nodeActive), c.message) << int(c.op);
    // Tracing needs the rule variable to exist. This call passes no node arguments.
    GUI_GroupLiveState noVar = running;
    noVar.traceVarDefined = false;
    EXPECT_EQ(GUI_GroupLiveCheck(Op::TraceOn, noVar),
              "Can not enable tracing, rule variable \"zr_Trace\" is not defined.");
    std::string title, text;
    // The Move confirmation takes the current node from runsOn and the destination from the
    // argument.
    ASSERT_TRUE(GUI_GroupLiveQuestion(Op::Move, running, "bravo", &title, &text));
    EXPECT_EQ(title, "Confirm Resource Group Move");
    EXPECT_EQ(text, "Are you sure you want to move the resource group?\nfrom \"alpha\" to \"bravo\"?");
    // A result code of an operation can map to a message. For TakeOffline, 6015 has one and 6014
    // has none.
    EXPECT_EQ(GUI_GroupLiveExpectedCode(Op::TakeOffline, 6015), "Group Already Offline.");
    EXPECT_EQ(GUI_GroupLiveExpectedCode(Op::TakeOffline, 6014), "");
    // The line number is inserted as given.
    EXPECT_EQ(GUI_GroupLiveSyntaxError(7), "Can not read Availability Rule, syntax error at line 7");
}

} // namespace
