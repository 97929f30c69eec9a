// The registry of open data windows, the gated entry functions with their trace lines, and the
// row update, list rebuild and guarded rebuild shapes.
#include "shell_fixture.h"

#include "gui_datachange.h"
#include "gui_datachange_shapes.h"

#include "cam_records.h"
#include "dm_records.h"
#include "em_records.h"
#include "ipm_records.h"
#include "nm_records.h"
#include "rm_records.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Filled by every Recorder in the order callbacks run; cleared in SetUp and again before each
// case, so an expectation only sees the calls of the notice just raised.
std::vector<std::string> g_calls; // "<window>:<operation>" in delivery order

// Test window that joins the central notifier's registry when it is built and logs one
// "<name>:<operation>" entry per callback. Nothing in this class removes it, yet the tests expect
// the registry count to drop when a Recorder is deleted, so removal happens in the base class's
// destruction.
class Recorder : public gui_dataDisplayCallbacksBase_c {
public:
    explicit Recorder(std::string name) : name_(std::move(name)) {
        // Registering at construction makes construction order the delivery order; the first test
        // depends on this, expecting A before B.
        gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    }
    // Run only from NodeRTStatus_Changed_CB, after the entry is logged; the deletion test uses it
    // to delete windows or open new ones in the middle of a fan-out.
    std::function<void()> onNode; // side effect while handling a node notice

    void NotifyAllDisplays_CB() override { Log("NotifyAllDisplays"); }
    void DomainNodeList_Changed_CB() override { Log("DomainNodeList"); }
    void DomainClassList_Changed_CB() override { Log("DomainClassList"); }
    void DomainUtilProcList_Changed_CB() override { Log("DomainUtilProcList"); }
    void DomainDataSourceList_Changed_CB() override { Log("DomainDataSourceList"); }
    void DomainIPAddrList_Changed_CB() override { Log("DomainIPAddrList"); }
    void DomainAliasList_Changed_CB() override { Log("DomainAliasList"); }
    void DomainVolumeTypeList_Changed_CB() override { Log("DomainVolumeTypeList"); }
    void DomainTriggerList_Changed_CB() override { Log("DomainTriggerList"); }
    void DomainMonitorList_Changed_CB() override { Log("DomainMonitorList"); }
    void DomainRuleList_Changed_CB() override { Log("DomainRuleList"); }
    void ValidUserList_Changed_CB() override { Log("ValidUserList"); }
    void NodeRTStatus_Changed_CB(nm_nodeSummary* s) override {
        Log(std::string("NodeRTStatus ") + s->node.name);
        if (!onNode) return;
        // The callable is copied into a local before the call. If the handler deletes this
        // Recorder, the member std::function is destroyed while it runs, and the copy keeps the
        // code alive until it returns.
        std::function<void()> f = onNode; // the handler may delete this window
        f();
    }
    void ProcRTStatus_Changed_CB(apm_procSummary* s) override {
        Log(std::string("ProcRTStatus ") + s->proc.procName);
    }
    // Joins the source name and the node name with "@", so source "d1" on node "n2" logs
    // "DataSourceRTStatus d1@n2".
    void DataSourceRTStatus_Changed_CB(dm_sourceSummary* s, dm_nodeRT* n) override {
        Log(std::string("DataSourceRTStatus ") + s->source.name + "@" + n->node.name);
    }
    void IPAddrRTStatus_Changed_CB(ipm_ipSummary* s) override {
        Log(std::string("IPAddrRTStatus ") + s->ip.name);
    }
    void NICRTStatus_Changed_CB(ipm_nicDef* n) override {
        Log(std::string("NICRTStatus ") + n->target.interface.name);
    }
    void AliasRTStatus_Changed_CB(cam_aliasInfo* a) override {
        Log(std::string("AliasRTStatus ") + a->alias.name);
    }
    void RuleRTStatus_Changed_CB(rum_ruleSummary* r) override {
        Log(std::string("RuleRTStatus ") + r->rule.name);
    }
    void ProcListForClass_Changed_CB(rc_procClassID* c) override {
        Log(std::string("ProcListForClass ") + c->name);
    }
    void ConfigListForProc_Changed_CB(rc_procID* p) override {
        Log(std::string("ConfigListForProc ") + p->procName);
    }
    void SensorListForClass_Changed_CB(rc_procClassID* c) override {
        Log(std::string("SensorListForClass ") + c->name);
    }
    void ActuatorListForClass_Changed_CB(rc_procClassID* c) override {
        Log(std::string("ActuatorListForClass ") + c->name);
    }

private:
    // The window name set at construction prefixes each entry, which lets one shared vector show
    // which window got which notice.
    void Log(const std::string& op) { g_calls.push_back(name_ + ":" + op); }
    std::string name_;
};

// A window that shows nothing: every notice reaches it and changes nothing.
class Quiet : public gui_dataDisplayCallbacksBase_c {
public:
    // Overrides no callback, so every notice runs the base class's versions and adds nothing to
    // g_calls. It still counts in the registry.
    Quiet() { gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this); }
};

// Points the entry functions' trace flag at traceOn, so a test turns tracing on or off just by
// assigning the int.
class FanoutTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_calls.clear();
        // traceOn starts at 0, so no entry writes trace lines until a test sets it to 1.
        GUI_AsyncEntry_SetTraceFlag(&traceOn);
        GUI_AsyncEntry_SetEventLog(nullptr);
    }
    void TearDown() override {
        // The flag pointer is cleared before the fixture and its traceOn member are destroyed, so
        // later code can't read through a pointer to a dead object.
        GUI_AsyncEntry_SetTraceFlag(nullptr);
        GUI_AsyncEntry_SetEventLog(nullptr);
        ShellTest::TearDown();
    }
    int traceOn = 0;
};

TEST_F(FanoutTest, EveryNoticeReachesEveryWindowInRegistrationOrder) {
    // Zero-initialised records leave every field but the name at zero. Each strcpy name must fit
    // its fixed char array.
    nm_nodeSummary node{};
    strcpy(node.node.name, "n1");
    apm_procSummary proc{};
    strcpy(proc.proc.procName, "p1");
    dm_sourceSummary ds{};
    strcpy(ds.source.name, "d1");
    dm_nodeRT rt{};
    strcpy(rt.node.name, "n2");
    ipm_ipSummary ip{};
    strcpy(ip.ip.name, "ip1");
    ipm_nicDef nic{};
    strcpy(nic.target.interface.name, "eth0");
    cam_aliasInfo alias{};
    strcpy(alias.alias.name, "a1");
    rum_ruleSummary rule{};
    strcpy(rule.rule.name, "g1");
    rc_procClassID cls{};
    strcpy(cls.name, "c1");

    gui_dataChangeNotifier_c& n = gui_g_centralDataChangeNotifier;
    // Each case pairs a call that raises one notice with the operation text a window should log.
    // For record notices that text includes the record's name, e.g. "ProcRTStatus p1".
    struct Case {
        std::function<void()> raise;
        std::string op;
    } cases[] = {
        {[&] { n.NotifyAllDisplays(); }, "NotifyAllDisplays"},
        {[&] { n.DomainNodeList_Changed(); }, "DomainNodeList"},
        {[&] { n.DomainClassList_Changed(); }, "DomainClassList"},
        {[&] { n.DomainUtilProcList_Changed(); }, "DomainUtilProcList"},
        {[&] { n.DomainTriggerList_Changed(); }, "DomainTriggerList"},
        {[&] { n.DomainMonitorList_Changed(); }, "DomainMonitorList"},
        {[&] { n.DomainDataSourceList_Changed(); }, "DomainDataSourceList"},
        {[&] { n.DomainIPAddrList_Changed(); }, "DomainIPAddrList"},
        {[&] { n.DomainAliasList_Changed(); }, "DomainAliasList"},
        {[&] { n.DomainVolumeTypeList_Changed(); }, "DomainVolumeTypeList"},
        {[&] { n.DomainRuleList_Changed(); }, "DomainRuleList"},
        {[&] { n.ValidUserList_Changed(); }, "ValidUserList"},
        {[&] { n.NodeRTStatus_Changed(&node); }, "NodeRTStatus n1"},
        {[&] { n.ProcRTStatus_Changed(&proc); }, "ProcRTStatus p1"},
        {[&] { n.DataSourceRTStatus_Changed(&ds, &rt); }, "DataSourceRTStatus d1@n2"},
        {[&] { n.IPAddrRTStatus_Changed(&ip); }, "IPAddrRTStatus ip1"},
        {[&] { n.NICRTStatus_Changed(&nic); }, "NICRTStatus eth0"},
        {[&] { n.AliasRTStatus_Changed(&alias); }, "AliasRTStatus a1"},
        {[&] { n.RuleRTStatus_Changed(&rule); }, "RuleRTStatus g1"},
        {[&] { n.ProcListForClass_Changed(&cls); }, "ProcListForClass c1"},
        {[&] { n.ConfigListForProc_Changed(&proc.proc); }, "ConfigListForProc p1"},
        {[&] { n.SensorListForClass_Changed(&cls); }, "SensorListForClass c1"},
        {[&] { n.ActuatorListForClass_Changed(&cls); }, "ActuatorListForClass c1"},
    };
    // Quiet sits between the two Recorders to show that a window with no overrides neither breaks
    // the fan-out nor reorders it.
    Recorder a("A");
    Quiet q;
    Recorder b("B");
    // Quiet counts in the registry, so three windows are registered even though only two log
    // anything.
    EXPECT_EQ(n.Count(), 3);
    for (const Case& c : cases) {
        g_calls.clear();
        c.raise();
        // Exactly two entries, A then B: Quiet is silent and nothing is delivered twice.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"A:" + c.op, "B:" + c.op}));
    }
}

TEST_F(FanoutTest, WindowsLeaveTheRegistryWhenDeletedAndUnknownOnesAreReported) {
    {
        Recorder a("A");
        // Allocated on the heap so it can be deleted while A stays registered.
        auto b = std::make_unique<Recorder>("B");
        EXPECT_EQ(gui_g_centralDataChangeNotifier.Count(), 2);
        // After B is deleted the next notice reaches only A, so deletion took B out of the
        // registry.
        b.reset();
        gui_g_centralDataChangeNotifier.DomainRuleList_Changed();
        EXPECT_EQ(g_calls, std::vector<std::string>{"A:DomainRuleList"});
    }
    // Both windows have left the registry, and no error is logged, so each removal on destruction
    // found its window.
    EXPECT_EQ(gui_g_centralDataChangeNotifier.Count(), 0);
    EXPECT_EQ(LoggedError(), "");

    gui_dataDisplayCallbacksBase_c stranger; // never registered
    // Removing a window that was never added writes an error to zr_error.log. LoggedError returns
    // the log without its first line, so the expected text starts at the "File" line.
    gui_g_centralDataChangeNotifier.RemoveContainerDisplayCB_s(&stranger);
    EXPECT_EQ(LoggedError(), "File \"gui_notify\", line 89:\n   RemoveContainerDisplayCB_s: cbsP not found");
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(&stranger); // its destructor finds it again
}

TEST_F(FanoutTest, AWindowDeletedDuringAFanOutIsSkippedAndTheOthersStillServed) {
    nm_nodeSummary node{};
    strcpy(node.node.name, "n1");
    auto a = std::make_unique<Recorder>("A");
    auto b = std::make_unique<Recorder>("B");
    auto c = std::make_unique<Recorder>("C");
    auto d = std::make_unique<Recorder>("D");
    // A deletes B (its successor); C deletes itself; a window opened meanwhile is served too.
    std::unique_ptr<Recorder> e;
    // A runs before B, so B is deleted before its turn and must be skipped rather than called.
    a->onNode = [&] { b.reset(); };
    // C registers E, which joins after D, and then deletes itself. Deleting itself is only
    // possible because Recorder calls a copy of onNode.
    c->onNode = [&] {
        e = std::make_unique<Recorder>("E");
        c.reset();
    };
    // Trace: A logs and deletes B; B is skipped; C logs, adds E and deletes itself; D logs; E,
    // added during the fan-out, logs last.
    gui_g_centralDataChangeNotifier.NodeRTStatus_Changed(&node);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:NodeRTStatus n1", "C:NodeRTStatus n1",
                                                 "D:NodeRTStatus n1", "E:NodeRTStatus n1"}));
    // The windows left are A, D and E.
    EXPECT_EQ(gui_g_centralDataChangeNotifier.Count(), 3);
}

TEST_F(FanoutTest, GateDropsNoticesButTracesThem) {
    Recorder a("A");
    std::vector<std::pair<int, std::string>> events;
    // Static, so the lambda below can reach the vector without capturing anything.
    static std::vector<std::pair<int, std::string>>* sink;
    sink = &events;
    GUI_AsyncEntry_SetEventLog([](int sev, const char* t) { sink->emplace_back(sev, t); });

    nm_nodeSummary node{};
    strcpy(node.node.name, "n1");
    char traceText[] = "rule g1 fired";
    char eventText[] = "Node n1 failed";
    em_event ev{};
    ev.severity = 1;
    ev.message = eventText;

    // Read through the pointer given in SetUp; the entry functions check it at each call.
    traceOn = 1;
    // The gate starts closed, so the three entries below are dropped but still traced.
    ASSERT_EQ(gui_async_enabled_flag, 0);
    GUI_AsyncEntry_NodeChangeCB(&node);
    GUI_AsyncEntry_EventLogCB(&ev);
    GUI_AsyncEntry_RuleTraceCB(traceText);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(events.empty());
    // One trace line per entry, named after the entry function. The rule trace entry also appends
    // its text after a colon.
    EXPECT_EQ(TraceText(), "TRACE: GUI_AsyncEntry_NodeChangeCB\nTRACE: GUI_AsyncEntry_EventLogCB\n"
                           "TRACE: GUI_AsyncEntry_RuleTraceCB: rule g1 fired\n");

    // With the gate open and tracing off, the same entries are delivered and leave no trace.
    GUI_AsyncEntry_Enable();
    traceOn = 0;
    TraceText().clear();
    GUI_AsyncEntry_NodeChangeCB(&node);
    GUI_AsyncEntry_EventLogCB(&ev);
    GUI_AsyncEntry_RuleTraceCB(traceText);
    // The node entry fans out as NodeRTStatus. The event goes to the event log with its own
    // severity 1, and the rule trace text goes there with severity 4.
    EXPECT_EQ(g_calls, std::vector<std::string>{"A:NodeRTStatus n1"});
    EXPECT_EQ(events,
              (std::vector<std::pair<int, std::string>>{{1, "Node n1 failed"}, {4, "rule g1 fired"}}));
    EXPECT_EQ(TraceText(), "");

    // Without an event log window events are dropped silently.
    GUI_AsyncEntry_SetEventLog(nullptr);
    // A null event log drops the event: the sink stays at two entries and no error is logged.
    GUI_AsyncEntry_EventLogCB(&ev);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(LoggedError(), "");
}

// With tracing on, each record-carrying entry writes its name and then indented field lines. The
// expected text maps fields to labels: value1 to "act", attached to "cur", maxAttaches to "max",
// the NIC's usage to "status" and value1 to "testNic", and the alias name to "ip" with stateFlags
// as "state".
TEST_F(FanoutTest, TraceLinesOfTheRecordCarryingEntries) {
    traceOn = 1;
    dm_sourceSummary ds{};
    strcpy(ds.source.name, "vol1");
    ds.value1 = 1;
    ds.attached = 2;
    ds.maxAttaches = 3;
    dm_nodeRT rt{};
    strcpy(rt.node.name, "n2");
    rt.state = 4;
    ipm_ipSummary ip{};
    strcpy(ip.ip.name, "10.0.0.5");
    ip.state = 2;
    strcpy(ip.node.name, "n1");
    strcpy(ip.interface.name, "eth0");
    ipm_nicDef nic{};
    strcpy(nic.target.interface.name, "eth1");
    strcpy(nic.target.node.name, "n3");
    nic.usage = 1;
    nic.state = 3;
    strcpy(nic.group.name, "grp");
    nic.value1 = 1;
    cam_aliasInfo alias{};
    strcpy(alias.alias.name, "web");
    alias.stateFlags = 2;
    strcpy(alias.node.name, "n4");

    struct Case {
        std::function<void()> call;
        const char* lines;
    } cases[] = {
        {[&] { GUI_AsyncEntry_DataSourceChangeCB(&ds, &rt); },
         "TRACE: GUI_AsyncEntry_DataSourceChangeCB\n       ds:    vol1\n       act:   1\n       cur:   2\n"
         "       max:   3\n       node:  n2\n       state: 4\n"},
        {[&] { GUI_AsyncEntry_IPAddrChangeCB(&ip); }, "TRACE: GUI_AsyncEntry_IPAddrChangeCB\n       ip:    "
                                                      "10.0.0.5\n       state:   2\n       node:   n1\n"
                                                      "       interface:   eth0\n"},
        {[&] { GUI_AsyncEntry_NICChangeCB(&nic); },
         "TRACE: GUI_AsyncEntry_NICChangeCB\n       interface:    eth1\n       node:         n3\n"
         "       status:       1\n       state:        3\n       groupID:      grp\n       testNic:      "
         "1\n"},
        {[&] { GUI_AsyncEntry_AliasChangeCB(&alias); },
         "TRACE: GUI_AsyncEntry_AliasChangeCB\n       ip:    web\n       state:   2\n       node:   n4\n"},
    };
    for (const Case& c : cases) {
        TraceText().clear();
        c.call();
        EXPECT_EQ(TraceText(), c.lines);
    }
    // Clearing the flag pointer turns tracing off even though traceOn is still 1.
    GUI_AsyncEntry_SetTraceFlag(nullptr);
    TraceText().clear();
    GUI_AsyncEntry_AliasChangeCB(&alias);
    EXPECT_EQ(TraceText(), "");
}

// ---------------------------------------------------------------------------------------------
// Shapes

rum_ruleSummary Group(const char* name, int32_t resourceState) {
    // The rule name is the row key used by FindButtonByKey; ruleType is fixed at 2 and only
    // resourceState varies between calls.
    rum_ruleSummary r{};
    strcpy(r.rule.name, name);
    r.ruleType = 2;
    r.resourceState = resourceState;
    return r;
}

// Rule-summary rows in a list kept sorted by row text. A record passes the filter when onlineOnly
// is false or its resourceState is 2, and a row shows "name state", e.g. "g1 2".
class ShapesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Sets up the static bitmaps that the shape's bitmap function hands out; the row test
        // compares a row's bitmap with one of them by address.
        UIConv_StaticBitmap_InitAll("KORVEL", "SPLASH");
        // Sorting by the whole text puts "g1 2" before "g2 2" before "g3 2". A change of state
        // changes a row's text but not its key.
        list.SetCompare(
            [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Text(), b.Text()); });
        // Reads onlineOnly at each call, so a test can change the filter after SetUp.
        shape.passes = [this](const rum_ruleSummary& r) { return !onlineOnly || r.resourceState == 2; };
        shape.text = [](const rum_ruleSummary& r) {
            return QString("%1 %2").arg(r.rule.name).arg(r.resourceState);
        };
        shape.bitmap = [](const rum_ruleSummary& r) {
            return UIConv_ListBitmap(r.resourceState == 2 ? GUI_BITMAP_RUNNING : GUI_BITMAP_STOPPED);
        };
    }
    // Row texts in list order, i.e. in the comparator's sorted order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.At(i)->Text().toStdString());
        return out;
    }
    UIConv_dynVtList_c list{nullptr, nullptr};
    gui_RowShape<rum_ruleSummary> shape;
    bool onlineOnly = true;
};

TEST_F(ShapesTest, StatusNoticeUpdatesAddsOrRemovesExactlyOneRow) {
    std::vector<rum_ruleSummary> groups{Group("g1", 2), Group("g2", 4), Group("g3", 2)};
    size_t i = 0;
    // The generator hands out records one by one and ends the rebuild with nullptr. g2 has state
    // 4, fails the filter and gets no row.
    GUI_RebuildListFromRecords<rum_ruleSummary>(
        &list, [&]() -> const rum_ruleSummary* { return i < groups.size() ? &groups[i++] : nullptr; }, shape);
    ASSERT_EQ(Texts(), (std::vector<std::string>{"g1 2", "g3 2"}));

    struct Case {
        rum_ruleSummary notice;
        std::vector<std::string> rows;
    } cases[] = {
        {Group("g2", 5), {"g1 2", "g3 2"}},         // filtered out and not shown: unchanged
        {Group("g2", 2), {"g1 2", "g2 2", "g3 2"}}, // newly passes: one row, in order
        {Group("g1", 3), {"g2 2", "g3 2"}},         // stops passing: its row goes
        {Group("g3", 2), {"g2 2", "g3 2"}},         // passes again: updated in place
    };
    // The cases run in sequence, each on the rows the previous one left. g2 at 5 neither passes
    // nor is shown, so nothing changes; g2 at 2 is inserted at its sorted place; g1 at 3 loses its
    // row; g3 at 2 is already shown and is rewritten in place.
    for (const Case& c : cases) {
        GUI_UpdateRowForRecord(&list, c.notice, shape);
        EXPECT_EQ(Texts(), c.rows) << c.notice.rule.name;
    }
    // Looked up by key "g2", not by text, and cast to the rule-summary row type to reach its
    // bitmap and record.
    auto* row = static_cast<dynVtList_Button_WithRuleSummary_c*>(list.FindButtonByKey("g2"));
    ASSERT_NE(row, nullptr);
    // State 2 chooses the running bitmap.
    EXPECT_EQ(row->GetBitmap(), &staticBitmap_LIST_BUTTON_RUNNING);
    rum_ruleSummary changed = Group("g2", 2);
    changed.stateFlags = 1;
    GUI_UpdateRowForRecord(&list, changed, shape);
    // stateFlags appears neither in the text nor in the filter, so only a full copy of the record
    // could change it.
    EXPECT_EQ(row->Record().stateFlags, 1); // the whole record is copied over the row's
}

TEST_F(ShapesTest, RebuildReselectsByKeyEvenWhenTheTextChanged) {
    std::vector<rum_ruleSummary> groups{Group("g1", 2), Group("g2", 2)};
    // Restarts the generator index on each call. The value returned equals the number of rows in
    // these cases.
    auto rebuild = [&] {
        size_t i = 0;
        return GUI_RebuildListFromRecords<rum_ruleSummary>(
            &list, [&]() -> const rum_ruleSummary* { return i < groups.size() ? &groups[i++] : nullptr; },
            shape);
    };
    // With the filter off, g2 keeps its row after its state drops to 1.
    onlineOnly = false;
    rebuild();
    list.SetSelectedButton(list.FindButtonByKey("g2"));
    groups[1].resourceState = 1; // its text changes, its key does not
    groups.push_back(Group("g0", 2));
    // The rows become g0, g1 and g2. The selection is found again by key, so it lands on g2
    // although its text is now "g2 1".
    EXPECT_EQ(rebuild(), 3);
    ASSERT_NE(list.GetSelectedButton(), nullptr);
    EXPECT_EQ(list.GetSelectedButton()->Text(), "g2 1");

    groups.erase(groups.begin() + 1);
    // With g2 gone no row has its key, and the selection is left empty.
    EXPECT_EQ(rebuild(), 2);
    EXPECT_EQ(list.GetSelectedButton(), nullptr);
}

TEST_F(ShapesTest, GuardedRebuildOnceMoreForNoticesThatArriveMeanwhile) {
    int runs = 0;
    std::function<void()> notice;
    int nested = 3;
    // Rebuilds only when ValidateLock succeeds. While it runs it delivers the pending nested
    // notices, and each of them calls GUI_GuardedRebuild again while the list is already being
    // rebuilt.
    auto rebuildLocked = [&] {
        if (!list.ValidateLock()) return;
        ++runs;
        while (nested > 0) {
            --nested;
            notice(); // a notice delivered from a nested event loop
        }
    };
    notice = [&] { GUI_GuardedRebuild(&list, rebuildLocked); };
    // Runs: the first rebuild delivers all three nested notices, and they produce a single further
    // rebuild rather than three. nested is 0 by then, so that second run raises none, giving 2.
    notice();
    EXPECT_EQ(runs, 2);
    // Once nothing is pending, a notice causes exactly one rebuild.
    notice();
    EXPECT_EQ(runs, 3);
    // Notices that arrive during a rebuild are not logged as errors.
    EXPECT_EQ(LoggedError(), "");
}

} // namespace
