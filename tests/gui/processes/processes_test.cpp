// The process console and its actions, the utility process box, the sensor and actuator views
// and the signaled-trigger window against zrsimd.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QWidget>

#include "gui_datachange.h"
#include "gui_eventLogConsole.h"
#include "gui_procConsole.h"
#include "gui_sensors.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "tk_services.h"
#include "tk_wm.h"
#include "upm_transport.h"
#include "nodes_fixture.h"

namespace {

using nodestest::deliver;
using nodestest::obj;
using nodestest::waitFor;

// app/web runs on n1 with two configurations (a: n1, b: n2); app/batch never started; app/boot is
// starting; app/lb is a proxy on n2; ntest/n1 is the node proxy of n1.
QJsonObject scenario() {
    // The keys set below replace whatever baseScenario() holds under the same names, since
    // QJsonObject::insert overwrites an existing key.
    QJsonObject s = nodestest::baseScenario();
    s.insert("classes", QJsonArray{obj({{"name", "app"}, {"folder", "main"}, {"desc", "Apps"}}),
                                   obj({{"name", "ntest"}, {"folder", "main"}, {"desc", "Node proxies"}})});
    // A null node leaves out node, config, pid and started together, which is why batch and boot
    // show "***" in their node and process id columns. Every placed process gets configuration
    // "a", pid 4242 and the same start time.
    auto proc = [](const char* cls, const char* name, int type, int state, const char* node) {
        QJsonObject p =
            obj({{"class", cls}, {"name", name}, {"type", type}, {"state", state}, {"desc", name}});
        if (node) {
            p.insert("node", node);
            p.insert("config", "a");
            p.insert("pid", 4242);
            p.insert("started", 1700000000.0);
        }
        return p;
    };
    // Type 4 marks the two proxies, app/lb and ntest/n1. So the console lists 3 rows while proxies
    // are hidden and 5 rows once they are shown.
    s.insert("procs", QJsonArray{proc("app", "web", 0, 3, "n1"), proc("app", "batch", 0, 2, nullptr),
                                 proc("app", "boot", 0, 7, nullptr), proc("app", "lb", 4, 3, "n2"),
                                 proc("ntest", "n1", 4, 3, "n1")});
    // anyNode is true exactly when the node list is empty, so batch's "only" and lb's "a" may run
    // on any node.
    auto config = [](const char* cls, const char* p, const char* name, QJsonArray nodes) {
        return obj({{"class", cls},
                    {"proc", p},
                    {"name", name},
                    {"start", "/bin/true"},
                    {"anyNode", nodes.isEmpty()},
                    {"nodes", nodes}});
    };
    // app/web has two configurations, one per node. Starting it on n2 must therefore pick "b", and
    // deleting it reports "its 2 Configuration(s)".
    s.insert("configs",
             QJsonArray{config("app", "web", "a", QJsonArray{"n1"}),
                        config("app", "web", "b", QJsonArray{"n2"}), config("app", "batch", "only", {}),
                        config("app", "lb", "a", {}), config("ntest", "n1", "a", QJsonArray{"n1"})});
    // "rows" carries a param and a description, so the sensor view marks it "Required" and refuses
    // to read it without a parameter. "load" has base value 40, and a read is checked against
    // 36..44.
    s.insert("sensors", QJsonArray{obj({{"class", "app"}, {"name", "load"}, {"desc", "Load"}, {"value", 40}}),
                                   obj({{"class", "app"},
                                        {"name", "rows"},
                                        {"desc", "Rows"},
                                        {"value", 5},
                                        {"param", 2},
                                        {"paramDesc", "Table name"}})});
    // "level" needs a parameter like the "rows" sensor, while "reload" needs none. Deleting
    // "level" leaves one actuator in the view.
    s.insert("actuators", QJsonArray{obj({{"class", "app"}, {"name", "reload"}, {"desc", "Reload"}}),
                                     obj({{"class", "app"},
                                          {"name", "level"},
                                          {"desc", "Log level"},
                                          {"param", 2},
                                          {"paramDesc", "debug or info"}})});
    // Only "maint" is offered in the signaled-trigger window: "grp_Rehost" has flags 1 and "hot"
    // watches a sensor. Because "hot" watches "load", deleting that sensor is refused.
    s.insert(
        "monitors",
        QJsonArray{
            obj({{"name", "maint"}, {"desc", "By hand"}, {"sensor", ""}, {"type", 3}, {"flags", 0}}),
            obj({{"name", "grp_Rehost"}, {"desc", "Generated"}, {"sensor", ""}, {"type", 3}, {"flags", 1}}),
            obj({{"name", "hot"}, {"desc", "Load high"}, {"sensor", "load"}, {"type", 0}, {"flags", 0}})});
    // The only utility process, with an empty node list.
    s.insert("utilprocs", QJsonArray{obj({{"name", "backup"},
                                          {"folder", "main"},
                                          {"desc", "Backup"},
                                          {"command", "/bin/backup"},
                                          {"nodes", QJsonArray{}}})});
    return s;
}

// Records the process state notices that reach the windows.
class ProcWatch : public gui_dataDisplayCallbacksBase_c {
public:
    // Registers with the global notifier for the lifetime of the object. Each test keeps one on
    // its stack, so recording starts where it is declared and stops when the test ends.
    ProcWatch() { gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this); }
    ~ProcWatch() override { gui_g_centralDataChangeNotifier.RemoveContainerDisplayCB_s(this); }
    void ProcRTStatus_Changed_CB(apm_procSummary* s) override {
        // Each entry reads "class/name=state", e.g. "app/web=4" once the simulator fails web.
        seen.push_back(UIConv_RecordKey(*s).toStdString() + "=" + std::to_string(s->state));
    }
    // Matches only a whole entry, so "app/web=4" does not match "app/web=3".
    bool Saw(const std::string& what) const {
        return std::find(seen.begin(), seen.end(), what) != seen.end();
    }
    std::vector<std::string> seen;
};

class Processes : public nodestest::Console {
protected:
    // The run state is reset before the console starts, because settings such as the proxies
    // switch outlive a console. Every test expects to open on the three-row default.
    void SetUp() override {
        nodestest::Console::SetUp();
        gui_liveProcConsole_c::ResetRunState();
        ASSERT_NO_FATAL_FAILURE(startConsole(scenario()));
    }
    // The family's windows outlive a console session: each test ends with its own.
    void TearDown() override {
        // Cleared first, so a test that stops on a failed assertion while rows are held cannot
        // leave the next test's fills stuck.
        GUI_ListRowsHeldForTests() = false;
        // Instance() is null when a window is not open, so only the windows that exist are closed.
        for (tk_Window* w : std::initializer_list<tk_Window*>{gui_liveProcConsole_c::Instance(),
                                                              gui_startUtilProcBox_c::Instance(),
                                                              gui_fireSignaledTrigs_c::Instance()})
            if (w) w->Close();
        // Carries out the deferred deletions queued so far before the base teardown runs, so these
        // windows are gone by then.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        nodestest::Console::TearDown();
    }
    // The process list is read and shown from the event loop: commands return once it is in.
    static void command(tk_Window* w, int code) {
        // Commands on any window go through here. The wait that follows ends at once when no
        // process console is open.
        nodestest::Console::command(w, code);
        waitForRows();
    }
    static void waitForRows() {
        // Returns when there is no console or its fill has finished; waitFor reports whether that
        // happened in time.
        waitFor([] {
            auto* c = gui_liveProcConsole_c::Instance();
            return !c || !c->Filling();
        });
    }
    gui_liveProcConsole_c* openConsole() {
        // Sending 20008 to the main console opens the process console, or brings back the existing
        // one (RowsFiltersAndProxies checks the same pointer comes back).
        command(mainConsoleP, 20008);
        return gui_liveProcConsole_c::Instance();
    }
    static std::string row(gui_liveProcConsole_c* c, const char* key) {
        // Rows are keyed "class/name". A missing row yields "<no row>", so comparisons fail
        // readably instead of dereferencing null.
        auto* r = c->List()->FindButtonByKey(QString::fromLatin1(key));
        return r ? r->Text().toStdString() : std::string("<no row>");
    }
    static void select(gui_liveProcConsole_c* c, const char* key) { selectKey(c->List(), key); }
    QJsonObject simProc(const char* key) {
        // Asks the simulator for a JSON dump of its state and searches its procs for a matching
        // "class/name". An empty object means the process is gone, which is how deletion is
        // checked.
        QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(sim.ctl("dump"))).object();
        for (const QJsonValue& v : all.value("procs").toArray()) {
            QJsonObject o = v.toObject();
            if (o.value("class").toString() + "/" + o.value("name").toString() == QLatin1String(key))
                return o;
        }
        return {};
    }
    static QWidget* shownWindow(const char* resource) {
        // Windows are found by their resource name as objectName. The first visible match is
        // returned, so two windows of one resource must not be open together.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(resource) && w->isVisible()) return w;
        return nullptr;
    }
    std::string lastQuestion() const {
        // An empty string when nothing has been asked yet.
        return answers.asked.empty() ? "" : answers.asked.back().text.toStdString();
    }
};

TEST_F(Processes, RowsFiltersAndProxies) {
    // The main console must have an opener for 20008 before the console can be opened through it.
    ASSERT_TRUE(gui_rgConsole_c::HasOpener(20008));
    gui_liveProcConsole_c* c = openConsole();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(openConsole(), c); // one console
    // Proxies stay hidden until they are asked for.
    EXPECT_EQ(rows(c->List()).size(), 3u);
    EXPECT_EQ(row(c, "app/lb"), "<no row>");
    const std::string web = row(c, "app/web");
    // Rows are fixed columns: the name is padded to 23 characters, the state occupies 23..33 and
    // the node starts at 35, followed by the process id. For example "web" plus 20 spaces, then
    // "Running" plus 4 spaces, then "n1" padded to 15 and "4242".
    EXPECT_EQ(web.substr(0, 34), "web                    Running    ");
    EXPECT_EQ(web.substr(35, 20), "n1             4242 ");
    // A never started process shows "***" for node and process id, and "<Never Started>" in the
    // time column.
    EXPECT_EQ(row(c, "app/batch").substr(35, 36), "***            ***   <Never Started>");
    // Starting: no node, no process id, no time yet.
    EXPECT_EQ(row(c, "app/boot").substr(23, 52), "Starting    ***            ***                      ");

    // 20104 switches proxies on. ShowProxies() is static, which is what lets the setting survive
    // the console below.
    command(c, 20104);
    EXPECT_TRUE(gui_liveProcConsole_c::ShowProxies());
    EXPECT_EQ(rows(c->List()).size(), 5u);
    // A process proxy's name is shown in angle brackets, and a node proxy as "[<node>Proxy]".
    EXPECT_EQ(row(c, "app/lb").substr(0, 5), "<lb> ");
    EXPECT_EQ(row(c, "ntest/n1").substr(0, 10), "[n1Proxy] ");

    command(c, 20013); // active: running and starting
    // Of 5 rows only batch is stopped, leaving web, boot, lb and ntest/n1.
    EXPECT_EQ(rows(c->List()).size(), 4u);
    EXPECT_EQ(row(c, "app/batch"), "<no row>");
    // The node choice takes effect only with the rebuild command 20020. With the active filter
    // still on, only lb runs on n2.
    c->NodeCombo()->SetSelectedButton(QStringLiteral("n2"));
    command(c, 20020);
    ASSERT_EQ(rows(c->List()).size(), 1u);
    EXPECT_EQ(row(c, "app/lb").substr(0, 4), "<lb>");

    // The setting outlives the console.
    c->Close();
    // Closing does not clear Instance() at once, so the test waits for it before reopening.
    ASSERT_TRUE(waitFor([] { return gui_liveProcConsole_c::Instance() == nullptr; }));
    c = openConsole();
    EXPECT_TRUE(gui_liveProcConsole_c::ShowProxies());
    // All 5 rows are back: the proxies switch persisted, while the active and node filters did
    // not.
    EXPECT_EQ(rows(c->List()).size(), 5u);
}

// The list is read and its rows made from the event loop, with the busy pointer on. Notices that
// come after the list's reply, while its rows are still being made, are not lost and keep their
// order: the rows show what the last of them said, not the older reply.
TEST_F(Processes, NoticesDuringAFillAreAppliedAfterItsRowsInTheirOrder) {
    gui_liveProcConsole_c* c = openConsole();
    // The record behind boot's row, copied so it can be replayed with other states below.
    const apm_procSummary boot = static_cast<dynVtList_Button_WithProcSummary_c*>(
                                     c->List()->FindButtonByKey(QStringLiteral("app/boot")))
                                     ->Record();
    ASSERT_EQ(boot.state, 7);
    // Declared after the console is open, so it sees only the notices sent from here on.
    ProcWatch watch;
    // With rows held, a fill stops after the list's reply has arrived and before its rows are
    // made.
    GUI_ListRowsHeldForTests() = true;
    // Post() rather than command(): command() waits for the fill to end, which cannot happen while
    // rows are held.
    c->Post(20020); // a rebuild: the list is read again
    ASSERT_TRUE(waitFor([&] { return c->FillReplied(); }));
    // The busy pointer is taken once for the fill and stays on until its rows are made.
    EXPECT_EQ(tk_BusyDepth(), 1);
    // From the agent: web fails.
    ASSERT_EQ(sim.ctl("failproc app/web").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return watch.Saw("app/web=4"); }));
    // boot runs, then fails (as the dispatcher hands them over, in this order).
    apm_procSummary s = boot;
    // Two notices for boot sent straight through the notifier, running (3) then failed (4). If
    // order were lost, boot would end on Running, or on Starting from the older reply.
    for (int32_t state : {3, 4}) {
        s.state = state;
        gui_g_centralDataChangeNotifier.ProcRTStatus_Changed(&s);
    }
    // The notices did not end the fill; they wait for its rows.
    EXPECT_TRUE(c->Filling());
    GUI_ListRowsHeldForTests() = false;
    ASSERT_TRUE(waitFor([&] { return !c->Filling(); }));
    EXPECT_EQ(tk_BusyDepth(), 0);
    // The notices changed states only, not the number of rows.
    EXPECT_EQ(rows(c->List()).size(), 3u);
    EXPECT_EQ(row(c, "app/web").substr(23, 11), "Failed     ");
    EXPECT_EQ(row(c, "app/boot").substr(23, 11), "Failed     ");
    // batch received no notice, so it keeps the reply's state.
    EXPECT_EQ(row(c, "app/batch").substr(23, 11), "Stopped    ");
}

// Closing the console while its list is on its way, or while its rows are being made, is safe:
// the reply is dropped, the busy pointer goes, and a new console fills as usual.
TEST_F(Processes, ClosingDuringAFillIsSafe) {
    // false: the console is closed before its reply is read. true: it is closed after the reply,
    // while rows are held.
    for (bool replied : {false, true}) {
        SCOPED_TRACE(replied ? "rows being made" : "reply on its way");
        GUI_ListRowsHeldForTests() = replied;
        // ExternalOpen() returns before the event loop runs, so the fill has started but nothing
        // has been read yet.
        gui_liveProcConsole_c* c = gui_liveProcConsole_c::ExternalOpen(); // the event loop has not run
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->Filling());
        if (replied) {
            ASSERT_TRUE(waitFor([&] { return c->FillReplied(); }));
        }
        // The busy pointer is on in both cases, so the close must be what takes it off.
        EXPECT_EQ(tk_BusyDepth(), 1);
        c->Close();
        ASSERT_TRUE(waitFor([] { return gui_liveProcConsole_c::Instance() == nullptr; }));
        EXPECT_EQ(tk_BusyDepth(), 0);
        // Released only after the close, so the held rows are never made for the closed console.
        GUI_ListRowsHeldForTests() = false;
        // The dropped reply is taken off the stream; the connection goes on.
        ASSERT_TRUE(waitFor([] { return UPM_awaitedCount() == 0; }));
        EXPECT_TRUE(UPM_isProxyConnected());
    }
    // command() waits for the fill, so Filling() is already false here.
    gui_liveProcConsole_c* c = openConsole();
    EXPECT_FALSE(c->Filling());
    EXPECT_EQ(rows(c->List()).size(), 3u);
    EXPECT_EQ(tk_BusyDepth(), 0);
}

TEST_F(Processes, FindWorksOnTheRowsTheFiltersLeaveAndFollowsTheAgents) {
    gui_liveProcConsole_c* c = openConsole();
    ASSERT_NE(c, nullptr);
    // The find belongs to the console's list, and its field must exist before it is focused.
    UIConv_ListFind* f = c->Find();
    ASSERT_NE(f->Field(), nullptr);
    // While a find is active the title gains "(n of m shown)". Here m counts the rows the filters
    // leave: 3 for all, 2 for active, 5 with proxies.
    auto title = [&] { return c->FieldText("FID_PRC_SVC_LABEL_LIVEPROC").toStdString(); };
    ASSERT_NO_FATAL_FAILURE(pressFind(c));
    EXPECT_EQ(c->Root()->focusWidget(), f->Field());
    // The match ignores case: "bO" finds boot but not batch, which has no "bo".
    find(f, "bO");
    EXPECT_EQ(shown(c->List()), (std::vector<std::string>{"boot"}));
    EXPECT_EQ(title(), "Managed Processes and Services (1 of 3 shown)");

    // The state filter and the find together.
    command(c, 20013); // active
    // batch would match "ba", but the active filter has already removed it: 0 of the 2 active
    // rows.
    find(f, "ba");
    EXPECT_TRUE(shown(c->List()).empty());
    EXPECT_EQ(title(), "Managed Processes and Services (0 of 2 shown)");
    // "web" also contains "b", so both active rows match.
    find(f, "b");
    EXPECT_EQ(shown(c->List()), (std::vector<std::string>{"boot", "web"}));
    command(c, 20012); // all

    // A process that fails while the find looks for failed ones comes at once.
    find(f, "FAIL");
    EXPECT_TRUE(shown(c->List()).empty());
    ASSERT_EQ(sim.ctl("failproc app/web").rfind("OK", 0), 0u);
    // The failed row shows up under the find that is still set, without typing again.
    ASSERT_TRUE(waitFor([&] { return shown(c->List()) == std::vector<std::string>{"web"}; }));
    EXPECT_TRUE(waitFor([&] { return title() == "Managed Processes and Services (1 of 3 shown)"; }))
        << title();

    // The selection stays while its row matches.
    select(c, "app/web");
    // "WEB" still matches the selected row, so the selection stays; "boot" does not, so it is
    // dropped.
    find(f, "WEB");
    ASSERT_NE(c->List()->Selected(), nullptr);
    EXPECT_EQ(c->List()->Selected()->Key(), QStringLiteral("app/web"));
    find(f, "boot");
    EXPECT_EQ(c->List()->Selected(), nullptr);

    // Proxies shown: the find takes them in.
    command(c, 20104);
    // Only lb's row contains "lb", shown with its proxy brackets, out of 5 rows.
    find(f, "lb");
    EXPECT_EQ(shown(c->List()), (std::vector<std::string>{"<lb>"}));
    EXPECT_EQ(title(), "Managed Processes and Services (1 of 5 shown)");
    // Escape ends the find. deliver() runs the pending events so the list and title are restored
    // before they are read.
    key(f->Field(), Qt::Key_Escape);
    deliver();
    EXPECT_EQ(shown(c->List()).size(), 5u);
    EXPECT_EQ(title(), "Managed Processes and Services");
}

TEST_F(Processes, NewAndEditOpenTheDefinitionWindows) {
    gui_liveProcConsole_c* c = openConsole();
    // 20015 edits the selected process; with nothing selected it only sets the error line.
    command(c, 20015);
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(), "ERROR: Process to edit must be selected in list.");
    select(c, "app/batch");
    command(c, 20015);
    QWidget* box = shownWindow("BID_PROCDEFMOD");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->windowTitle().startsWith("Edit Process")) << box->windowTitle().toStdString();
    // Closed and delivered before the next box opens, since both use the BID_PROCDEFMOD resource
    // and shownWindow returns the first visible one.
    box->close();
    deliver();
    // 20102 opens the same definition box titled for a new proxy.
    command(c, 20102);
    box = shownWindow("BID_PROCDEFMOD");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->windowTitle().startsWith("New Proxy Process")) << box->windowTitle().toStdString();
    box->close();
    deliver();
}

TEST_F(Processes, FailureNoticeOnTheMainWindowOnlyWhileTheConsoleIsOpen) {
    ProcWatch watch;
    // lb fails before the console is open: the notice reaches the windows but not the main error
    // line.
    ASSERT_EQ(sim.ctl("failproc app/lb").rfind("OK", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return watch.Saw("app/lb=4"); }));
    EXPECT_EQ(mainConsoleP->ErrorLine()->Text().toStdString().find("failed on"), std::string::npos);

    gui_liveProcConsole_c* c = openConsole();
    ASSERT_NE(c, nullptr);
    // Failing lb again is refused as not running, so its failure from above still stands.
    EXPECT_NE(sim.ctl("failproc app/lb").find("not running"), std::string::npos);
    // With the console open, a failure is announced on the main window, naming the process and its
    // node.
    ASSERT_EQ(sim.ctl("failproc app/web").rfind("OK", 0), 0u);
    ASSERT_TRUE(
        waitFor([&] { return mainConsoleP->ErrorLine()->Text().contains(QStringLiteral("failed on")); }));
    EXPECT_EQ(mainConsoleP->ErrorLine()->Text().toStdString(), "NOTICE: Process \"web\" failed on n1");
    EXPECT_EQ(row(c, "app/web").substr(23, 11), "Failed     ");
}

TEST_F(Processes, StartIsRefusedForARunningProcessAndStartsWhereAConfigurationAllows) {
    gui_liveProcConsole_c* c = openConsole();
    select(c, "app/web");
    // 20008 on the console starts the selected process; a running one is refused locally without a
    // start box.
    command(c, 20008);
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(), "ERROR: Process \"web\" is already running.");
    EXPECT_EQ(shownWindow("BID_START_PROCESS"), nullptr);

    // Stopped first (asked), then started on the node only configuration "b" allows.
    answers.answers.push_back(tk_Answer::Yes);
    command(c, 20009);
    EXPECT_EQ(answers.asked.back().title.toStdString(), "Confirmation of Stopping Process/Service");
    EXPECT_EQ(lastQuestion(), "Are you sure you want to stop Process \"web\"?");
    // The stop completes asynchronously; the row is polled until its state column reads Stopped.
    ASSERT_TRUE(waitFor([&] { return row(c, "app/web").substr(23, 7) == "Stopped"; }));

    select(c, "app/web");
    command(c, 20008);
    gui_startPrcSvcBox_c* box = c->StartBox();
    ASSERT_NE(box, nullptr);
    // The node list offers the 3 running nodes, n1 to n3.
    EXPECT_EQ(box->Nodes()->Count(), 3); // the running nodes
    box->Nodes()->ClearSelectedButton();
    // 10001 submits the box; without a node it is refused, and the error is shown on the console's
    // line, not the box's.
    command(box, 10001);
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(), "ERROR: Node must be selected in list.");
    selectKey(box->Nodes(), "n2");
    // 23202 puts the box's parameter source on the typed line; the next box remembers it, as
    // checked below.
    command(box, 23202);
    type(box, "FID_STARTPARAMS_TLINE_STARTPROC", QStringLiteral("--fast"));
    // n2 is allowed only by configuration "b", so the simulator must record config "b" with the
    // typed parameters.
    command(box, 10001);
    ASSERT_TRUE(waitFor([&] { return c->StartBox() == nullptr; })); // closed on success
    ASSERT_TRUE(waitFor([&] { return simProc("app/web").value("state").toInt() == 3; }));
    EXPECT_EQ(simProc("app/web").value("node").toString().toStdString(), "n2");
    EXPECT_EQ(simProc("app/web").value("config").toString().toStdString(), "b");
    EXPECT_EQ(simProc("app/web").value("params").toString().toStdString(), "--fast");
    // State "Running" plus 5 spaces, then the node at column 35.
    ASSERT_TRUE(waitFor([&] { return row(c, "app/web").substr(23, 15) == "Running     n2 "; }));

    // The next start box offers the parameters the last start was given.
    answers.answers.push_back(tk_Answer::Yes);
    select(c, "app/web");
    command(c, 20009);
    ASSERT_TRUE(waitFor([&] { return row(c, "app/web").substr(23, 7) == "Stopped"; }));
    select(c, "app/web");
    command(c, 20008);
    box = c->StartBox();
    ASSERT_NE(box, nullptr);
    // The new box takes its parameter source and text from the last start of this process.
    EXPECT_EQ(box->Source(), 23202);
    EXPECT_EQ(box->FieldText(QStringLiteral("FID_STARTPARAMS_TLINE_STARTPROC")).toStdString(), "--fast");
    // 23200 switches the source back, which empties the parameter line.
    command(box, 23200);
    EXPECT_EQ(box->FieldText(QStringLiteral("FID_STARTPARAMS_TLINE_STARTPROC")).toStdString(), "");
    box->Close();
}

TEST_F(Processes, StopAsksAndExplains) {
    gui_liveProcConsole_c* c = openConsole();
    // 20009 stops the selected process; with nothing selected it only sets the error line.
    command(c, 20009);
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(),
              "ERROR: Process/Service to stop must be selected in list.");
    select(c, "app/batch");
    // A stopped process is refused before any question is asked.
    command(c, 20009);
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(),
              "ERROR: Process \"batch\" is not currently running, can not be stopped.");
    EXPECT_TRUE(answers.asked.empty());

    command(c, 20104);
    select(c, "app/lb");
    // "No" leaves the proxy running: only an INFO line is set and the simulator still has state 3.
    answers.answers.push_back(tk_Answer::No);
    command(c, 20009);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked.back().title.toStdString(), "Confirmation of Stopping Proxy");
    EXPECT_EQ(lastQuestion(),
              "Are you sure you want to stop proxy \"lb\"? Its sensors and actuators will be unavailable.");
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(), "INFO: Proxy \"lb\" will not be stopped.");
    EXPECT_EQ(simProc("app/lb").value("state").toInt(), 3);

    // The agent's own refusal: the row still says running while the process has stopped.
    select(c, "app/web");
    // One "Yes" for each of the two stop calls below.
    answers.answers.push_back(tk_Answer::Yes);
    answers.answers.push_back(tk_Answer::Yes);
    // The record is read once and reused, so the second call still believes web is running.
    const apm_procSummary running =
        static_cast<dynVtList_Button_WithProcSummary_c*>(c->List()->GetSelectedButton())->Record();
    gui_stopPrcSvc(c, c->ErrorLine(), running);
    ASSERT_TRUE(waitFor([&] { return simProc("app/web").value("state").toInt() == 2; }));
    // The local check passes on the stale record; the message comes from the agent's refusal, in
    // the same wording as the local one.
    gui_stopPrcSvc(c, c->ErrorLine(), running);
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(),
              "ERROR: Process \"web\" is not currently running, can not be stopped.");
}

TEST_F(Processes, DeleteCountsConfigurationsAndExplainsRefusals) {
    gui_liveProcConsole_c* c = openConsole();
    // 20103 deletes the selected process; with nothing selected it only sets the error line.
    command(c, 20103);
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(), "ERROR: Process to delete must be selected in list.");

    select(c, "app/web"); // running: the agent refuses
    answers.answers.push_back(tk_Answer::Yes);
    // The question is asked before the agent refuses, because the agent is what knows web is still
    // running.
    command(c, 20103);
    EXPECT_EQ(answers.asked.back().title.toStdString(), "Confirmation of Deleting Process");
    EXPECT_EQ(lastQuestion(), "Are you sure want to remove \"web\" as a managed process?");
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(), "ERROR: web can not be deleted, it is still running.");

    answers.answers.push_back(tk_Answer::Yes);
    command(c, 20009);
    ASSERT_TRUE(waitFor([&] { return row(c, "app/web").substr(23, 7) == "Stopped"; }));
    select(c, "app/web");
    // "No" leaves web in the simulator.
    answers.answers.push_back(tk_Answer::No);
    command(c, 20103);
    EXPECT_FALSE(simProc("app/web").isEmpty());
    answers.answers.push_back(tk_Answer::Yes);
    command(c, 20103);
    // The count includes both of web's configurations, "a" and "b".
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(), "INFO: \"web\" and its 2 Configuration(s) deleted.");
    EXPECT_TRUE(simProc("app/web").isEmpty());
    EXPECT_EQ(row(c, "app/web"), "<no row>");

    command(c, 20104);
    // A node proxy is refused by the agent after the confirmation, titled for a proxy.
    select(c, "ntest/n1");
    answers.answers.push_back(tk_Answer::Yes);
    command(c, 20103);
    EXPECT_EQ(answers.asked.back().title.toStdString(), "Confirmation of Deleting Proxy");
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(), "ERROR: n1 can not be deleted. It is a node proxy.");
}

TEST_F(Processes, SensorsReadValuesAndKeepRequiredParameters) {
    gui_liveProcConsole_c* c = openConsole();
    // 20017 needs a selected process and only sets the error line without one.
    command(c, 20017);
    EXPECT_EQ(c->ErrorLine()->Text().toStdString(),
              "ERROR: Select the Process/Service whose Sensors you want to view.");
    select(c, "app/web");
    // Opened straight from the selected row's record.
    gui_viewSensors_c* v = gui_viewSensors_c::Open(
        static_cast<dynVtList_Button_WithProcSummary_c*>(c->List()->GetSelectedButton())->Record());
    EXPECT_EQ(v->Title().toStdString(), "View/Get Sensor for process web");
    // The two declared sensors plus zr_ProcState. The second column reads "Required" only for the
    // sensor that has a param.
    EXPECT_EQ(rows(v->List()),
              (std::vector<std::string>{"load                             None                ",
                                        "rows                             Required            ",
                                        "zr_ProcState                     None                "}));
    EXPECT_EQ(v->ValueText().toStdString(), "<none-selected-yet>");

    // A required parameter left empty: refused before anything is sent.
    selectKey(v->List(), "rows");
    // After a selection, 23402 fills the parameter description; 23400 then reads the value.
    command(v, 23402);
    EXPECT_EQ(v->FieldText(QStringLiteral("FID_PDESC_DYNLABEL2_VIEWSENSORS")).toStdString(), "Table name");
    // A refused read clears the value text rather than keeping the placeholder.
    command(v, 23400);
    EXPECT_EQ(v->ErrorLine()->Text().toStdString(),
              "ERROR: Sensor \"rows\" requires a parameter, see Parameter Description.");
    EXPECT_EQ(v->ValueText().toStdString(), "");
    // The same read succeeds once the parameter line is filled.
    type(v, "FID_PARAM_TLINE_VIEWSENSORS", QStringLiteral("orders"));
    command(v, 23400);
    EXPECT_EQ(v->ErrorLine()->Text().toStdString(), "INFO: Sensor Value successfully updated from \"rows\".");
    EXPECT_FALSE(v->ValueText().isEmpty());

    selectKey(v->List(), "zr_ProcState");
    command(v, 23402);
    command(v, 23400);
    // zr_ProcState reports web's state as text.
    EXPECT_EQ(v->ValueText().toStdString(), "Running");

    selectKey(v->List(), "load"); // read twice: a number near its base
    command(v, 23402);
    command(v, 23400);
    bool ok = false;
    const int value = v->ValueText().toInt(&ok);
    // Accepts 36..44, within 4 of the base value 40.
    EXPECT_TRUE(ok && value >= 36 && value <= 44) << v->ValueText().toStdString();

    // A sensor a trigger watches stays; the other goes, and the list follows.
    answers.answers.push_back(tk_Answer::Yes);
    // The "load" sensor is still selected: the confirmation is asked, then the agent refuses
    // because "hot" watches it.
    command(v, 23401);
    EXPECT_EQ(answers.asked.back().title.toStdString(), "Confirmation of Sensor Delete");
    EXPECT_EQ(v->ErrorLine()->Text().toStdString(),
              "ERROR: Sensor \"load\" can not be deleted, Trigger(s) depend on it.");
    selectKey(v->List(), "rows");
    command(v, 23402);
    answers.answers.push_back(tk_Answer::Yes);
    command(v, 23401);
    // Only "rows" is deleted; the list drops from 3 to 2 and the value text returns to its
    // placeholder.
    ASSERT_TRUE(waitFor([&] { return v->List()->Count() == 2; }));
    EXPECT_EQ(v->ValueText().toStdString(), "<none-selected-yet>");
    v->Close();

    // A node proxy's view leaves the node state sensor out.
    command(c, 20104);
    select(c, "ntest/n1");
    command(c, 20017);
    gui_viewSensors_c* np = gui_viewSensors_c::Open(
        static_cast<dynVtList_Button_WithProcSummary_c*>(c->List()->GetSelectedButton())->Record());
    // ntest declares no sensors, so zr_ProcState is the only row.
    EXPECT_EQ(rows(np->List()).size(), 1u);
    EXPECT_EQ(np->List()->FindButtonByKey(QStringLiteral("zr_NodeState")), nullptr);
    EXPECT_NE(np->List()->FindButtonByKey(QStringLiteral("zr_ProcState")), nullptr);
    np->Close();
}

TEST_F(Processes, ActuatorsFireWithTheirParameters) {
    gui_liveProcConsole_c* c = openConsole();
    select(c, "app/web");
    gui_viewActs_c* a = gui_viewActs_c::Open(
        static_cast<dynVtList_Button_WithProcSummary_c*>(c->List()->GetSelectedButton())->Record());
    // 23410 fires the selected actuator; with nothing selected it only sets the error line.
    command(a, 23410);
    EXPECT_EQ(a->ErrorLine()->Text().toStdString(), "ERROR: Actuator to fire must be selected in list.");
    selectKey(a->List(), "level");
    // 23412 takes the selection, like 23402 in the sensor view; without a parameter the fire is
    // refused.
    command(a, 23412);
    command(a, 23410);
    EXPECT_EQ(a->ErrorLine()->Text().toStdString(),
              "ERROR: Actuator \"level\" requires a parameter, see Parameter Description.");
    type(a, "FID_PARAM_TLINE_VIEWACTS", QStringLiteral("debug"));
    command(a, 23410);
    EXPECT_EQ(a->ErrorLine()->Text().toStdString(), "INFO: Actuator \"level\" fired.");
    // Waits until the first line of the event log names the fired actuator.
    ASSERT_TRUE(waitFor([] {
        return gui_event_log_windowP &&
               QString::fromUtf8(gui_event_log_windowP->Buffer().Line(0).Text().c_str()).contains("level");
    }));

    answers.answers.push_back(tk_Answer::Yes);
    command(a, 23411);
    EXPECT_EQ(answers.asked.back().title.toStdString(), "Confirmation of Actuator Delete");
    // "level" is deleted; only "reload" remains.
    ASSERT_TRUE(waitFor([&] { return a->List()->Count() == 1; }));
    a->Close();

    // A process that does not run has no actuator to fire.
    select(c, "app/batch");
    gui_viewActs_c* b = gui_viewActs_c::Open(
        static_cast<dynVtList_Button_WithProcSummary_c*>(c->List()->GetSelectedButton())->Record());
    selectKey(b->List(), "reload");
    command(b, 23412);
    command(b, 23410);
    // batch is not running, so even an actuator without a parameter cannot be fired.
    EXPECT_EQ(b->ErrorLine()->Text().toStdString(), "ERROR: Process \"batch\" is not running.");
    b->Close();
}

TEST_F(Processes, SignaledTriggersLeaveAvailabilityTriggersOutAndCheckTheNumber) {
    gui_fireSignaledTrigs_c* w = gui_fireSignaledTrigs_c::ExternalOpen();
    // Only "maint": "grp_Rehost" is excluded by its flags and "hot" by having a sensor.
    ASSERT_EQ(rows(w->List()).size(), 1u); // neither the group's trigger nor the sensor trigger
    EXPECT_EQ(rows(w->List())[0].substr(0, 30), "maint                  By hand");
    command(w, 23505);
    EXPECT_EQ(w->ErrorLine()->Text().toStdString(), "ERROR: Trigger to fire must be selected in list.");
    selectKey(w->List(), "maint");
    // Rejected inputs: a non-digit, a negative value, and 4294967296, one past the largest 32-bit
    // unsigned number. The error line quotes each one.
    for (const char* bad : {"12x", "-3", "4294967296"}) {
        type(w, "FID_TRIGVAL_INT_SIGTRIGS", QString::fromLatin1(bad));
        command(w, 23505);
        EXPECT_EQ(w->ErrorLine()->Text().toStdString(),
                  std::string("ERROR: \"") + bad + "\" is illegal number.");
    }
    // An accepted value; the signal is then looked for in the event log.
    type(w, "FID_TRIGVAL_INT_SIGTRIGS", QStringLiteral("7"));
    command(w, 23505);
    EXPECT_EQ(w->ErrorLine()->Text().toStdString(), "INFO: Trigger \"maint\" signaled.");
    ASSERT_TRUE(waitFor([] {
        return gui_event_log_windowP &&
               QString::fromUtf8(gui_event_log_windowP->Buffer().Line(0).Text().c_str())
                   .contains("\"maint\"");
    }));
}

TEST_F(Processes, UtilityProcessBoxStartsOnANode) {
    // The main console must open the utility box through 20029.
    ASSERT_TRUE(gui_rgConsole_c::HasOpener(20029));
    command(mainConsoleP, 20029);
    gui_startUtilProcBox_c* u = gui_startUtilProcBox_c::Instance();
    ASSERT_NE(u, nullptr);
    ASSERT_GE(u->UtilProcs()->Count(), 1);
    // n3, a node taken from the base scenario.
    selectKey(u->Nodes(), "n3");
    // 23302 takes the parameter line, and 23308 starts the selected utility process.
    command(u, 23302);
    type(u, "FID_STARTPARAMS_TLINE_STUPROC", QStringLiteral("--now"));
    command(u, 23308);
    // The message names whichever utility process the box has selected, so the name is read back
    // rather than assumed.
    const QString name = u->UtilProcs()->GetSelectedButton()->Key();
    EXPECT_EQ(u->ErrorLine()->Text(),
              QStringLiteral("INFO: Utility_Process \"%1\" will be started on node \"n3\".").arg(name));
}

// The lab class: probe runs on n1, halting is stopping, idle stopped, limbo in an unknown state;
// its sensors and actuators are refused by the agent with the code in their names, and "odd"
// reads a value of a type the console does not know.
QJsonObject faultScenario() {
    // Built on scenario(), so every earlier process, sensor and trigger is still present.
    QJsonObject s = scenario();
    // value() returns a copy, so each array is changed and then inserted back.
    QJsonArray classes = s.value("classes").toArray();
    classes.append(obj({{"name", "lab"}, {"folder", "main"}, {"desc", "Lab"}}));
    s.insert("classes", classes);
    QJsonArray procs = s.value("procs").toArray();
    procs.append(obj({{"class", "lab"},
                      {"name", "probe"},
                      {"type", 0},
                      {"state", 3},
                      {"node", "n1"},
                      {"config", "a"},
                      {"pid", 77},
                      {"started", 1700000000.0}}));
    // These three lab processes have no node, pid or configuration.
    for (auto [name, state] : {std::pair{"halting", 5}, std::pair{"idle", 2}, std::pair{"limbo", 1}})
        procs.append(obj({{"class", "lab"}, {"name", name}, {"type", 0}, {"state", state}}));
    s.insert("procs", procs);
    QJsonArray configs = s.value("configs").toArray();
    configs.append(
        obj({{"class", "lab"}, {"proc", "probe"}, {"name", "a"}, {"start", "/bin/true"}, {"anyNode", true}}));
    s.insert("configs", configs);
    QJsonArray sensors = s.value("sensors").toArray();
    // One sensor per error code, named "s" plus the code (e.g. "s5004" carries error 5004), so
    // each test case can select a refusal by name.
    for (int code : {5004, 5006, 5010, 10008, 10021, 15014})
        sensors.append(obj(
            {{"class", "lab"}, {"name", QStringLiteral("s%1").arg(code)}, {"value", 1}, {"error", code}}));
    sensors.append(obj({{"class", "lab"}, {"name", "odd"}, {"value", 1}, {"valueType", 9}}));
    s.insert("sensors", sensors);
    QJsonArray acts = s.value("actuators").toArray();
    // Actuators follow the same pattern, named "a" plus the code.
    for (int code : {5005, 5006, 10008, 10021, 15004, 15014})
        acts.append(obj({{"class", "lab"}, {"name", QStringLiteral("a%1").arg(code)}, {"error", code}}));
    s.insert("actuators", acts);
    return s;
}

class ProcessFaults : public Processes {
protected:
    // Starts from the base fixture's SetUp rather than Processes::SetUp, so the console is started
    // only once, with the fault scenario.
    void SetUp() override {
        nodestest::Console::SetUp();
        gui_liveProcConsole_c::ResetRunState();
        ASSERT_NO_FATAL_FAILURE(startConsole(faultScenario()));
    }
    // Builds a record by hand: zeroed, class "lab", the given name truncated to its field, typed
    // as a process. This lets the tests name processes with no row, such as "ghost".
    static apm_procSummary summary(const char* name, int32_t state) {
        apm_procSummary s{};
        snprintf(s.proc.procClass.name, sizeof s.proc.procClass.name, "lab");
        snprintf(s.proc.procName, sizeof s.proc.procName, "%s", name);
        s.procType = APM_TYPE_PROCESS;
        s.state = state;
        return s;
    }
};

TEST_F(ProcessFaults, StopRefusalsOfTheAgentAreExplainedExactly) {
    gui_liveProcConsole_c* c = openConsole();
    // Each summary is stale (it says running): the agent refuses and says why.
    struct Case {
        const char* proc;
        const char* expected;
    } cases[] = {
        {"halting", "ERROR: Can not stop Process \"halting\", it is already stopping."},
        {"idle", "ERROR: Process \"idle\" is not currently running, can not be stopped."},
        {"limbo", "ERROR: Process \"limbo\" is in Unknown state, can not be stopped."},
        {"ghost", "ERROR: Process \"ghost\" does not exist."},
    };
    for (const Case& k : cases) {
        answers.answers.push_back(tk_Answer::Yes);
        // Every record claims running, so the local check passes and only the agent's refusal
        // decides the message.
        gui_stopPrcSvc(c, c->ErrorLine(), summary(k.proc, APM_PROC_RUNNING));
        EXPECT_EQ(c->ErrorLine()->Text().toStdString(), k.expected) << k.proc;
    }
    // The refused stop left "halting" in its stopping state, 5.
    EXPECT_EQ(simProc("lab/halting").value("state").toInt(), 5);
}

TEST_F(ProcessFaults, SensorAndActuatorRefusalsByCode) {
    gui_liveProcConsole_c* c = openConsole();
    select(c, "lab/probe");
    const apm_procSummary probe =
        static_cast<dynVtList_Button_WithProcSummary_c*>(c->List()->GetSelectedButton())->Record();
    gui_viewSensors_c* v = gui_viewSensors_c::Open(probe);
    struct Case {
        const char* member;
        const char* expected;
    } sensorCases[] = {
        {"s5004", "ERROR: Sensor \"s5004\" does not exist for Process \"probe\"."},
        {"s5006", "ERROR: Process \"probe\" is not running or is not aware."},
        {"s5010", "ERROR: Sensor \"s5010\" is not responding."},
        {"s10008", "ERROR: Class \"lab\" does not exist."},
        {"s10021", "ERROR: Process \"probe\" does not exist."},
        {"s15014", "ERROR: Agent on node where Process is running is not responding."},
    };
    for (const Case& k : sensorCases) {
        // Each case selects one sensor by name, takes it with 23402 and reads with 23400.
        selectKey(v->List(), k.member);
        command(v, 23402);
        command(v, 23400);
        EXPECT_EQ(v->ErrorLine()->Text().toStdString(), k.expected) << k.member;
        // A refusal leaves no value text.
        EXPECT_EQ(v->ValueText().toStdString(), "") << k.member;
    }
    v->Close();

    gui_viewActs_c* a = gui_viewActs_c::Open(probe);
    const Case actCases[] = {
        {"a5005", "ERROR: Actuator \"a5005\" does not exist."},
        {"a5006", "ERROR: Process \"probe\" is not running."},
        {"a10008", "ERROR: Class \"lab\" does not exist."},
        {"a10021", "ERROR: Process \"probe\" does not exist."},
        {"a15004", "ERROR: Process \"probe\" is not aware and defines no actuators."},
        {"a15014", "ERROR: Agent on node where Process is running is not responding."},
    };
    for (const Case& k : actCases) {
        selectKey(a->List(), k.member);
        // The actuator cases follow the same select, take and fire sequence as the sensor cases.
        command(a, 23412);
        command(a, 23410);
        EXPECT_EQ(a->ErrorLine()->Text().toStdString(), k.expected) << k.member;
    }
    a->Close();
}

TEST_F(ProcessFaults, AValueOfAnUnknownTypeIsOnlyReportedAsTheError) {
    gui_liveProcConsole_c* c = openConsole();
    select(c, "lab/probe");
    gui_viewSensors_c* v = gui_viewSensors_c::Open(
        static_cast<dynVtList_Button_WithProcSummary_c*>(c->List()->GetSelectedButton())->Record());
    std::vector<std::string> internal;
    // Collects internal error reports into the local vector. The previous observer is kept so it
    // can be restored.
    UIConv_InternalErrorObserver previous =
        UIConv_SetInternalErrorObserver([&](const std::string& text) { internal.push_back(text); });
    selectKey(v->List(), "odd");
    command(v, 23402);
    command(v, 23400);
    // Restored before any assertion, so a failed ASSERT cannot leave an observer that refers to
    // this test's local vector.
    UIConv_SetInternalErrorObserver(previous);
    // Exactly one internal report is expected for the single read.
    ASSERT_EQ(internal.size(), 1u);
    EXPECT_NE(internal[0].find("Pvt_GetSensorValue: Bad data value type"), std::string::npos) << internal[0];
    // No success, and no value claimed.
    EXPECT_EQ(v->ErrorLine()->Text().toStdString(), "");
    EXPECT_EQ(v->ValueText().toStdString(), "");
    v->Close();
}

} // namespace
