// Agent-call wrappers and their messages, the agent error box, the start-error interpreter, the
// first process box, the define/modify pair, generated trigger names and built-in sensors.
#include "shell_fixture.h"

#include "gui_uiconv_field.h"
#include "gui_zem_conven.h"
#include "tk_services.h"

#include "apm_records.h"
#include "nm_records.h"
#include "rm_records.h"
#include "sam_records.h"

#include <QLineEdit>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace wire;
using zr::test::errorBody;
using zr::test::PeerConnection;
using zr::test::Request;

// Fixture that gives every test a fresh QLineEdit bound to an error line, so a test can clear the
// field, make a call and then read back through Shown() exactly what that call displayed.
class ConvenTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The interceptor is cleared both here and in TearDown, because one test installs a
        // capturing lambda that would otherwise take over error display in the tests run after it.
        GUI_SetSpecialErrorInterceptor(nullptr);
        edit = std::make_unique<QLineEdit>();
        // line keeps only the raw pointer from edit.get(), so edit must outlive every display
        // through line; line is declared after edit and is destroyed first.
        line.SetField(edit.get());
    }
    void TearDown() override {
        // Undo this fixture's own state before the base teardown, in reverse of SetUp's order.
        GUI_SetSpecialErrorInterceptor(nullptr);
        ShellTest::TearDown();
    }
    std::string Shown() const { return edit->text().toStdString(); }
    std::unique_ptr<QLineEdit> edit;
    UIConv_ErrorLine_c line;
};

// Connects the client to a scripted AgentPeer, so the wrapper functions send real requests and get
// back replies chosen per test through Answer.
class WrapperTest : public ConvenTest {
protected:
    void SetUp() override {
        ConvenTest::SetUp();
        zemError err;
        // An ASSERT in SetUp stops the test before its body can run without a connected agent.
        ASSERT_EQ(zr::test::connectClient(peer, &err), 0);
    }
    void TearDown() override {
        // Disconnect before the base teardown, mirroring SetUp, where the connection is made after
        // the base setup.
        zr::test::disconnectClient();
        ConvenTest::TearDown();
    }
    // The next requests of (component, request) fail with code (0: succeed).
    void Answer(int32_t component, int32_t request, int32_t code) {
        // code is captured by value. A nonzero code replies with an error whose text is "agent
        // text " plus the code, so 8009 becomes "agent text 8009", which appears as "ERROR: agent
        // text 8009" when a wrapper has no sentence for that code.
        peer.on(component, request, [code](const Request& rq, PeerConnection& c) {
            if (code)
                c.replyError(rq, errorBody({{code, "agent text " + std::to_string(code)}}));
            else
                c.reply(rq, {});
        });
    }
    zr::test::AgentPeer peer;
};

// Each case gives the agent code, the wrapper's return and the sentence expected in the line.
// Success returns 1 and leaves the line empty. Every failure returns 0, and the code either
// becomes a sentence naming trigger "g1_Rehost" or opens one agent error box with the line left
// empty.
TEST_F(WrapperTest, DeleteTriggerTurnsExpectedCodesIntoSentences) {
    rc_monitorID t{};
    strcpy(t.name, "g1_Rehost");
    struct Case {
        int32_t code;
        int result;
        const char* shown; // null: agent error box
    } cases[] = {
        {0, 1, ""},
        {10038, 0, "ERROR: Trigger is being used by a Rule, can not delete it."},
        {10022, 0, "ERROR: Trigger \"g1_Rehost\" is not defined."},
        {5009, 0, "ERROR: Rule using Trigger is enabled, you must disable Rule first."},
        {8006, 0, "ERROR: You do not have proper access to perform this operation."},
        {14002, 0, nullptr},
    };
    for (const Case& c : cases) {
        Answer(SAM_COMPONENT, SAM_REQ_DELETE_MONITOR, c.code);
        edit->clear();
        // Boxes are counted before each call because boxes from earlier cases stay open; the check
        // is on the increase only.
        const int boxes = AgentBoxes();
        EXPECT_EQ(GUI_DeleteTriggerDefWrapper(&line, &t), c.result) << c.code;
        EXPECT_EQ(Shown(), c.shown ? c.shown : "") << c.code;
        EXPECT_EQ(AgentBoxes(), boxes + (c.shown ? 0 : 1)) << c.code;
    }
    // Silent callers see nothing for an expected code; skipping the checks uses the other request.
    Answer(SAM_COMPONENT, SAM_REQ_DELETE_MONITOR_NO_VERIFY, 10022);
    edit->clear();
    // With no line and the third argument true, the wrapper sends the NO_VERIFY request. The count
    // of 1 is the box left by the 14002 case, so this silent failure showed nothing and opened no
    // box.
    EXPECT_EQ(GUI_DeleteTriggerDefWrapper(nullptr, &t, true), 0);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(AgentBoxes(), 1);
}

// The sentences take their names from the ids set up here: "oracle" and class "db" for the
// process, "node2" for the configuration, "g1" for the rule, "n7" for the node. The same code can
// read differently per request: 10014 names a Configuration for APM but a Node for NM. No case
// opens a box.
TEST_F(WrapperTest, MessagesNameTheObjectAndItsType) {
    rc_procID proc{};
    strcpy(proc.procClass.name, "db");
    strcpy(proc.procName, "oracle");
    apm_procDef pdef{};
    apm_configID cfg{};
    cfg.proc = proc;
    strcpy(cfg.configName, "node2");
    apm_configDef cdef{};
    rum_ruleID rule{};
    strcpy(rule.name, "g1");
    rc_nodeID node{};
    strcpy(node.name, "n7");
    nm_nodeDef ndef{};
    // got starts non-null, pointing at node, so the final check shows that GUI_GetNodeDefWrapper
    // writes null into it on failure instead of leaving it unchanged.
    nm_nodeDef* got = reinterpret_cast<nm_nodeDef*>(&node); // must be reset to null on failure

    struct Case {
        int32_t component, request, code;
        std::function<int()> call;
        const char* shown;
    } cases[] = {
        {APM_COMPONENT, APM_REQ_CREATE_PROC, 10000,
         [&] { return GUI_CreateProcWrapper(&line, &proc, &pdef, 1); },
         "ERROR: Service \"oracle\" is already defined."},
        {APM_COMPONENT, APM_REQ_CREATE_PROC, 10008,
         [&] { return GUI_CreateProcWrapper(&line, &proc, &pdef, 0); },
         "ERROR: Class \"db\" is not defined."},
        {APM_COMPONENT, APM_REQ_MODIFY_PROC, 2013,
         [&] { return GUI_ModifyProcWrapper(&line, &proc, &pdef, 0); },
         "ERROR: Process \"oracle\" is active, stop it before modifying it."},
        {APM_COMPONENT, APM_REQ_CREATE_CONFIG, 2007,
         [&] { return GUI_CreateConfigWrapper(&line, &cfg, &cdef, true); },
         "ERROR: Service \"node2\" has undefined Node in Valid Node list."},
        {APM_COMPONENT, APM_REQ_MODIFY_CONFIG, 10014,
         [&] { return GUI_ModifyConfigWrapper(&line, &cfg, &cdef, false); },
         "ERROR: Configuration \"node2\" has undefined Node in Valid Node list."},
        {RUM_COMPONENT, RUM_REQ_ACTIVATE_RULE, 10051,
         [&] { return GUI_EnableDisableRuleWrapper(&line, &rule, true); },
         "ERROR: Can not enable \"g1\", it has no Triggers."},
        {RUM_COMPONENT, RUM_REQ_DEACTIVATE_RULE, 6000,
         [&] { return GUI_EnableDisableRuleWrapper(&line, &rule, false); },
         "ERROR: Rule \"g1\" is already disabled."},
        {RUM_COMPONENT, RUM_REQ_DELETE_RULE, 10069, [&] { return GUI_DeleteRuleDefWrapper(&line, &rule); },
         "ERROR: Cannot Delete Resource Group, Still Referenced By A Trigger"},
        {NM_COMPONENT, NM_REQ_GET_NODE_DEF, 10014, [&] { return GUI_GetNodeDefWrapper(&line, &node, &got); },
         "ERROR: Node \"n7\" is not defined."},
        {NM_COMPONENT, NM_REQ_CREATE_NODE, 8009,
         [&] { return GUI_CreateNodeDefWrapper(&line, &node, &ndef); }, "ERROR: agent text 8009"},
    };
    for (const Case& c : cases) {
        Answer(c.component, c.request, c.code);
        edit->clear();
        // Streaming c.shown identifies the failing case, since every case expects 0.
        EXPECT_EQ(c.call(), 0) << c.shown;
        EXPECT_EQ(Shown(), c.shown);
    }
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(AgentBoxes(), 0);
}

TEST_F(WrapperTest, RuleExistsAndTheInterceptionComesFirst) {
    // With code 10023 the existence check just answers false and opens no agent box.
    Answer(RUM_COMPONENT, RUM_REQ_GET_RULE_DEF, 10023);
    EXPECT_FALSE(GUI_RuleDefExists("g1"));
    EXPECT_EQ(AgentBoxes(), 0);

    // The lambda captures nothing, so it records into a static vector. seen is cleared first
    // because static storage lasts across repeated runs of the test.
    static std::vector<int32_t> seen;
    seen.clear();
    GUI_SetSpecialErrorInterceptor([](const zemError* e, UIConv_ErrorLine_c* l) {
        seen.push_back(zem_newestError(e)->code);
        // DisplayError adds the "ERROR: " prefix, as the check on Shown() shows. With the
        // interceptor returning 1, the line holds only its text, and the wrapper's own sentence
        // for 6001 does not appear.
        if (l) l->DisplayError("intercepted");
        return 1;
    });
    rum_ruleID rule{};
    strcpy(rule.name, "g1");
    Answer(RUM_COMPONENT, RUM_REQ_DELETE_RULE, 6001);
    EXPECT_EQ(GUI_DeleteRuleDefWrapper(&line, &rule), 0);
    EXPECT_EQ(Shown(), "ERROR: intercepted");
    EXPECT_EQ(seen, std::vector<int32_t>{6001});
}

TEST_F(WrapperTest, DeletesOnlyTheRulesGeneratedStateTriggers) {
    std::vector<std::string> deleted;
    // The handler reads the trigger name as a C string at the start of the request body, records
    // it and replies with success.
    peer.on(SAM_COMPONENT, SAM_REQ_DELETE_MONITOR, [&deleted](const Request& rq, PeerConnection& c) {
        deleted.push_back(reinterpret_cast<const char*>(rq.body.data()));
        c.reply(rq, {});
    });
    const char* names[] = {"web_ProcState1",       "web_ProcState12", "web_DataSourceState2",
                           "web_IP_AddressState1", "web_NodeState",   "web_Rehost",
                           "other_ProcState1",     "web_ProcState",   "webx_ProcState1"};
    // def.triggers.monitors points into ids, so ids must stay alive and unresized until the delete
    // call returns.
    std::vector<rc_monitorID> ids(std::size(names));
    for (size_t i = 0; i < ids.size(); ++i)
        strcpy(ids[i].name, names[i]);
    rum_ruleDef def{};
    def.ruleType = 2;
    def.triggers.count = uint16_t(ids.size());
    def.triggers.monitors = ids.data();
    rum_ruleID rule{};
    strcpy(rule.name, "web");
    // Only names made of the rule name, an underscore, a state stem and a number are deleted: four
    // of nine. web_NodeState, web_Rehost and web_ProcState (no number) are kept, and so are other_
    // and webx_ names, which carry a different prefix.
    EXPECT_EQ(GUI_DeleteRulesTriggersSilently(&rule, &def), 4);
    EXPECT_EQ(deleted, (std::vector<std::string>{"web_ProcState1", "web_ProcState12", "web_DataSourceState2",
                                                 "web_IP_AddressState1"}));
}

// ---------------------------------------------------------------------------------------------

TEST_F(ConvenTest, AgentErrorBoxListsLevelsDeepestFirstAndLogsThem) {
    // Three levels are pushed. The box lists the last pushed first as "level 2" and the first
    // pushed last as "level 0". That gives 2 header lines plus 5 lines per level, 17 in all, and
    // the same lines go to zr_agent_error.log.
    zemError err;
    zem_clearError(&err);
    zem_pushError(&err, 2, "Connection refused", 111, "upm_socket", 40);
    zem_pushError(&err, 0, "Unable to connect to node", 13005, "upm_connect", 77);
    zem_pushError(&err, 0, "Request failed", 15014, "nm_requests", 12);
    GUI_ZEM_ERROR_PRIVATE(&err, "gui_node", 321);

    UIConv_ZEM_ERROR_DISPLAY_c* box = AgentBox();
    ASSERT_NE(box, nullptr);
    const QStringList lines = box->Lines();
    ASSERT_EQ(lines.size(), 2 + 3 * 5);
    // The header names the source file and line passed to GUI_ZEM_ERROR_PRIVATE, not the location
    // stored inside the error levels.
    EXPECT_EQ(lines[1], "zrConsole: Agent Error at source file \"gui_node\", line 321");
    const QStringList deepest{"level 2", "   t Error Type - 0", "   t Msg - Request failed",
                              "   t Error Code - 15014", "   t Location - nm_requests, line 12"};
    EXPECT_EQ(lines.mid(2, 5), deepest);
    EXPECT_EQ(lines[12], "level 0");
    EXPECT_EQ(lines[13], "   t Error Type - 2");
    EXPECT_EQ(ReadLines("zr_agent_error.log"), lines);

    const int open = UIConv_OpenWindowCount();
    tk_PostEvent(box, 20500); // OK
    Pump();
    EXPECT_EQ(AgentBox(), nullptr);
    // Closing the box with OK removes it and lowers the open-window count by exactly one.
    EXPECT_EQ(UIConv_OpenWindowCount(), open - 1);

    zem_clearError(&err);
    // A cleared error with no levels still opens a box, holding the two header lines and one line
    // reporting the bad level count.
    GUI_ZEM_ERROR_PRIVATE(&err, "gui_node", 1);
    ASSERT_NE(AgentBox(), nullptr);
    EXPECT_EQ(AgentBox()->Lines().size(), 3);
    EXPECT_EQ(AgentBox()->Lines()[2], "errorLevel was incorrectly set to 0");
}

// The type argument picks the wording. With 2022, type 0 speaks of a missing Configuration for the
// node, while type 3 speaks of Utility_Process and the Valid Node list. Kind 2 makes code 13 an OS
// error, and the unmatched 2099 opens an agent box with nothing in the line.
TEST_F(ConvenTest, StartErrorsOfProcessesAndUtilityProcesses) {
    struct Case {
        int32_t kind, code, type;
        const char* shown; // null: agent error box
    } cases[] = {
        {2, 13, 0, "ERROR: OS error [13] encountered when starting Process \"oracle\"."},
        {0, 2013, 1, "ERROR: Service \"oracle\" is already running, can not be started."},
        {0, 2022, 0, "ERROR: Can not start oracle, it has no Configuration defined for Node \"n2\" ."},
        {0, 2022, 3, "ERROR: Can not start Utility_Process, \"n2\" is not in Valid Node list."},
        {0, 2031, 0, "ERROR: Process's Configuration for Node \"n2\" contains invalid User Name."},
        {0, 2031, 3, "ERROR: Utility_Process definition contains invalid User Name."},
        {0, 2025, 0, "ERROR: Unable to Create Process on Node \"n2\""},
        {0, 10020, 3, "ERROR: Utility_Process \"oracle\" does not exist."},
        {0, 15014, 0, "ERROR: Agent on Node \"n2\" is not responding."},
        {0, 15021, 1, "ERROR: Can not start \"oracle\", its NT Service is already started on \"n2\"."},
        {0, 15031, 0, "ERROR: EXE File in Process's Configuration for Node \"n2\" could not be found."},
        {0, 2099, 0, nullptr},
    };
    for (const Case& c : cases) {
        zemError err;
        zem_clearError(&err);
        zem_pushError(&err, c.kind, "start failed", c.code, "apm", 1);
        edit->clear();
        const int boxes = AgentBoxes();
        GUI_StartProc_UtilProc_ErrorWrapper(&err, c.type, "n2", "oracle", &line);
        EXPECT_EQ(Shown(), c.shown ? c.shown : "") << c.code;
        EXPECT_EQ(AgentBoxes(), boxes + (c.shown ? 0 : 1)) << c.code;
    }
}

TEST_F(ConvenTest, FirstProcessBoxText) {
    tk_ScriptedResponder script;
    // The scripted responder stands in only for the call; the old one is restored before any
    // ASSERT, so a failing check cannot leave the script installed for later tests.
    tk_Responder* old = tk_SetResponder(&script);
    rc_procID proc{};
    strcpy(proc.procClass.name, "db");
    strcpy(proc.procName, "oracle");
    GUI_DisplayFirstPrcSvcInfoBox(&proc, 1);
    tk_SetResponder(old);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].title, "Info: First Process/Service For Class");
    EXPECT_EQ(script.asked[0].text, "\"oracle\" is the first Service defined for Class \"db\".\n"
                                    "If the Service is aware and has application-defined Sensors\n"
                                    "and Actuators, they will only be created after you run this Service\n"
                                    "for the first time. Until you do this, you will not be able to define\n"
                                    "any Triggers which monitor those application-defined Sensors.\n"
                                    "To start the Service, go to the Main Console, select the new\n"
                                    "Service and click on \"Start Process/Service\".");
}

// Every misuse must log its message and leave both slots unchanged. A slot that is already set
// cannot be overwritten, a null or mismatched pointer is refused, and types 5 and 2 are rejected.
// Only ClearPointer with the matching pointer empties a slot.
TEST_F(ConvenTest, DefineModifyPairRefusesMisuseAndKeepsItsPointers) {
    gui_DefModBoxInstPair_c pair;
    tk_Window a("BID_UICONV_TEST"), b("BID_UICONV_TEST");
    pair.SetPointer(DefModType_Define, &a);
    pair.SetPointer(DefModType_Modify, &b);
    struct Case {
        std::function<void()> misuse;
        const char* message;
    } cases[] = {
        {[&] { pair.SetPointer(DefModType_Define, &b); },
         "gui_DefModBoxInstPair_c::SetPointer: current_open_def_boxP_ is non-NULL"},
        {[&] { pair.SetPointer(DefModType_Modify, &a); },
         "gui_DefModBoxInstPair_c::SetPointer: current_open_mod_boxP_ is non-NULL"},
        {[&] { pair.SetPointer(DefModType_Define, nullptr); },
         "gui_DefModBoxInstPair_c::SetPointer: arg_current_open_boxP is NULL"},
        {[&] { pair.SetPointer(5, &a); }, "gui_DefModBoxInstPair_c::SetPointer: Bad arg_box_type"},
        {[&] { pair.ClearPointer(DefModType_Define, &b); },
         "gui_DefModBoxInstPair_c::ClearPointer current_open_def_boxP_ != arg_current_open_boxP"},
        {[&] { pair.ClearPointer(DefModType_Modify, nullptr); },
         "gui_DefModBoxInstPair_c::ClearPointer arg_current_open_boxP is NULL"},
        {[&] { pair.GetPointer(2); }, "gui_DefModBoxInstPair_c::GetPointer Bad arg_box_type"},
    };
    for (const Case& c : cases) {
        // The log is removed before each case, so a message left by an earlier case cannot satisfy
        // this case's check.
        std::remove("zr_error.log");
        c.misuse();
        EXPECT_NE(LoggedError().find(c.message), std::string::npos) << c.message;
        EXPECT_EQ(pair.GetPointer(DefModType_Define), &a);
        EXPECT_EQ(pair.GetPointer(DefModType_Modify), &b);
    }
    pair.ClearPointer(DefModType_Define, &a);
    EXPECT_EQ(pair.GetPointer(DefModType_Define), nullptr);
    EXPECT_EQ(pair.GetPointer(DefModType_Modify), &b);
}

// Names are the rule name, an underscore and a suffix. When that would pass 31 characters, the
// rule name is cut to fit. "_Rehost" has 7 characters, leaving 24 of the 30-character name.
// "_DataSourceState1" has 17, leaving 14. "_DataSourceState10" has 18, leaving 13, so the two
// data-source names stay distinct.
TEST_F(ConvenTest, GeneratedTriggerNamesStayWithin31CharactersAndDistinct) {
    const std::string longName = "ResourceGroupWithALongName_29c"; // 30 characters
    struct Case {
        std::string got, expected;
    } cases[] = {
        {GUI_GetAvailRule_NodeStateTriggerID("web"), "web_NodeState"},
        {GUI_GetAvailRule_OffLineTriggerID("web"), "web_TakeOffline"},
        {GUI_GetAvailRule_OnLineTriggerID("web"), "web_BringOnline"},
        {GUI_GetAvailRule_RehostTriggerID("web"), "web_Rehost"},
        {GUI_GetAvailRule_TotalFailureTriggerID("web"), "web_TotalFailure"},
        {GUI_GetAvailRule_RetryStartTriggerID("web"), "web_RetryStart"},
        {GUI_GetAvailRule_RetryCheckTriggerID("web"), "web_RetryCheck"},
        {GUI_GetAvailRule_DSStateTriggerID("web", 2), "web_DataSourceState2"},
        {GUI_GetAvailRule_IPAddrStateTriggerID("web", 1), "web_IP_AddressState1"},
        {GUI_GetAvailRule_ProcStateTriggerID("web", 12), "web_ProcState12"},
        {GUI_GetAvailRule_RehostTriggerID(longName.c_str()), "ResourceGroupWithALongNa_Rehost"},
        {GUI_GetAvailRule_DSStateTriggerID(longName.c_str(), 1), "ResourceGroupW_DataSourceState1"},
        {GUI_GetAvailRule_DSStateTriggerID(longName.c_str(), 10), "ResourceGroup_DataSourceState10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected);
        EXPECT_LE(c.got.size(), 31u);
    }
}

TEST_F(ConvenTest, BuiltInStateSensors) {
    // Matching is exact and case-sensitive: the lower-case spelling and a numbered variant fail,
    // and so do the empty string and null.
    for (const char* s : {"zr_ProcState", "zr_NodeState", "zr_DataSourceState", "zr_IP_AddressState",
                          "zr_NIC_State", "zr_RG_State"})
        EXPECT_TRUE(GUI_IsBuiltInStateSensor(s)) << s;
    for (const char* s : {"zr_procstate", "zr_ProcState2", "cpu_load", ""})
        EXPECT_FALSE(GUI_IsBuiltInStateSensor(s)) << s;
    EXPECT_FALSE(GUI_IsBuiltInStateSensor(nullptr));
}

TEST_F(ConvenTest, MemoryFailureTrace) {
    // The failure report goes to the trace as one fixed line, with no box and no line field
    // involved.
    GUI_MemAllocFailed();
    EXPECT_EQ(TraceText(), "Management Console: new memory alloc failed.\n");
}

} // namespace
