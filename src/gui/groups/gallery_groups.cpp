// The gallery's windows of the resource group family: the main window (as it opens, narrow and
// scrolled, with a message), the event log, and the main window's questions.
#include "gui_gallery.h"

#include <QAbstractItemView>
#include <QScrollBar>

#include <QPointer>

#include "gui_availTracking.h"
#include "gui_commandLog.h"
#include "gui_availWiz.h"
#include "gui_eventLogConsole.h"
#include "gui_relocationPreview.h"
#include "gui_rgConsole.h"
#include "gui_startup.h"
#include "gui_uiconv_rows.h"
#include "tk_widgets.h"

namespace {

// The first group in one of the states, or the first row.
UIConv_dynVtList_Button_c* groupRow(std::initializer_list<int32_t> states) {
    // Without the main console or its group list there is no row. Rows of other kinds are skipped;
    // when no group is in any of the states, the row at position 0 is returned whatever its state.
    UIConv_dynVtList_c* l = mainConsoleP ? mainConsoleP->GroupList() : nullptr;
    if (!l) return nullptr;
    for (int i = 0; i < l->Count(); i++) {
        auto* r = dynamic_cast<dynVtList_Button_WithRuleSummary_c*>(l->FindButtonInListByPos(i));
        if (!r) continue;
        for (int32_t s : states)
            if (r->Record().resourceState == s) return r;
    }
    return l->FindButtonInListByPos(0);
}

// The wizard of a demo group with the first startup row of that kind selected (or the first row).
gui_defModRule_AvailWiz_c* wizardOn(const char* group, ARD_OBJECT_Type kind, bool live = false) {
    // live is passed through to ExternalOpen. Start rows are searched before shutdown rows, and
    // the first row of the kind is selected; with none, the wizard comes back without this code
    // selecting anything.
    auto* w = gui_defModRule_AvailWiz_c::ExternalOpen(group, live, nullptr);
    if (!w) return nullptr;
    for (UIConv_dynVtList_c* l : {w->EditPage()->StartList(), w->EditPage()->ShutList()})
        for (int i = 0; i < l->Count(); i++) {
            auto* r = dynamic_cast<dynVtList_Button_WithARDObject_c*>(l->At(i));
            if (r && r->Object().objectType == kind) {
                l->SetSelectedButton(r, true);
                return w;
            }
        }
    return w;
}

// The modify box of the selected row of the group's wizard; both close after the picture.
GUI_GalleryShot objectBox(GUI_Gallery& g, const char* group, ARD_OBJECT_Type kind) {
    gui_defModRule_AvailWiz_c* w = wizardOn(group, kind);
    if (!w) return g.Window(nullptr);
    // Nothing selected in the start list means the row was found among the shutdown rows (or not
    // at all), so the shutdown sequence's object is modified.
    const bool shut = !w->EditPage()->StartList()->GetSelectedButton();
    w->EditPage()->ModifyObject(shut ? gui_ARDSeq_Shutdown : gui_ARDSeq_Startup);
    // Guarded pointers let the close step skip a window that has already gone. When no box came up
    // the wizard is closed here, since the gallery is given nothing to close.
    QPointer<tk_Window> wiz(w), box(w->EditPage()->ObjectBox());
    if (!box) {
        w->Close();
        return g.Window(nullptr);
    }
    return g.Window(box, [wiz, box] {
        if (box) box->Close();
        if (wiz) wiz->Close();
    });
}

// Assumes mainConsoleP is set; each caller checks it first. The short settle lets the command's
// effects reach the windows before the next step.
void command(int code) {
    mainConsoleP->Post(code);
    GUI_Gallery::Settle(100);
}

} // namespace

// Also pictured for the second brand. The empty close step leaves the main window open for the
// entries after it; the selection is the first group in state 2.
GUI_GALLERY_BRANDED_ENTRY(main_window, "Main window", "BID_RG_MAIN_CONSOLE") {
    if (!mainConsoleP) return g.Window(nullptr);
    mainConsoleP->Root()->resize(1000, 640);
    if (auto* r = groupRow({2})) mainConsoleP->GroupList()->SetSelectedButton(r, true);
    return g.Window(mainConsoleP, [] {});
}

// The size before is restored when the window is closed, so later entries see the main window as
// it was.
GUI_GALLERY_ENTRY(main_window_narrow, "Main window, 800 pixels wide, scrolled sideways",
                  "BID_RG_MAIN_CONSOLE") {
    if (!mainConsoleP) return g.Window(nullptr);
    QWidget* root = mainConsoleP->Root();
    const QSize before = root->size();
    root->resize(800, 520);
    // Settled before scrolling so the list has laid out and its horizontal scroll range exists for
    // the value 80.
    GUI_Gallery::Settle();
    if (auto* v = mainConsoleP->GroupList()->View()) v->horizontalScrollBar()->setValue(80);
    return g.Window(mainConsoleP, [root, before] { root->resize(before); });
}

// Typing into the focused find field and settling shows the list filtered as it would be while
// typing; the close step clears the field so later entries see every group.
GUI_GALLERY_ENTRY(main_window_find, "Main window finding \"web\" as it is typed", "BID_RG_MAIN_CONSOLE") {
    if (!mainConsoleP || !mainConsoleP->GroupFind()) return g.Window(nullptr);
    mainConsoleP->Root()->resize(1000, 640);
    tk_FindField* find = mainConsoleP->GroupFind();
    find->setFocus();
    find->setText(QStringLiteral("web"));
    GUI_Gallery::Settle();
    return g.Window(mainConsoleP, [] {
        if (mainConsoleP && mainConsoleP->GroupFind()) mainConsoleP->GroupFind()->clear();
    });
}

// With the selection cleared, the command has no group to act on, which puts its error on the
// message line.
GUI_GALLERY_ENTRY(main_window_message, "Main window with an error on its message line",
                  "BID_RG_MAIN_CONSOLE") {
    if (!mainConsoleP) return g.Window(nullptr);
    mainConsoleP->GroupList()->ClearSelectedButton();
    command(26003); // bring on-line with nothing selected
    return g.Window(mainConsoleP, [] {});
}

GUI_GALLERY_ENTRY(event_log, "Event log", "BID_EVTLOG_TEXT") {
    if (!gui_event_log_windowP) return g.Window(nullptr);
    // Five events with kinds 0 to 4 and a long one that wraps; the log is hidden again after the
    // picture, not closed.
    gui_event_log_windowP->AddNewEvent(0, "Agent on node charlie stopped unexpectedly");
    gui_event_log_windowP->AddNewEvent(1, "Resource group web_frontend failed on node bravo");
    gui_event_log_windowP->AddNewEvent(
        2, "Node charlie does not answer its failure detection heartbeat; the node "
           "is marked failed when two more heartbeats are missed");
    gui_event_log_windowP->AddNewEvent(3, "Resource group billing is on-line on node alpha");
    gui_event_log_windowP->AddNewEvent(4, "rule billing: condition NODE_UP(alpha) is true");
    gui_event_log_windowP->Show();
    return g.Window(gui_event_log_windowP, [] { gui_event_log_windowP->Hide(); });
}

// Names no layout: the picture is the question box, taken while the command asks and answered No.
GUI_GALLERY_ENTRY(question_take_offline, "Question: take a group off-line") {
    if (!mainConsoleP) return g.Window(nullptr);
    if (auto* r = groupRow({2})) mainConsoleP->GroupList()->SetSelectedButton(r, true);
    return g.Question([] { command(26004); });
}

GUI_GALLERY_ENTRY(question_delete_group, "Question: delete a group") {
    if (!mainConsoleP) return g.Window(nullptr);
    // The first group in state 4 or 5, or the first row.
    if (auto* r = groupRow({4, 5})) mainConsoleP->GroupList()->SetSelectedButton(r, true);
    return g.Question([] {
        // Reset only around the command and restored straight after, so the question is asked and
        // later entries see the flag as before.
        const int saved = gui_devo_flag; // developer mode deletes without asking
        gui_devo_flag = 0;
        command(26002);
        gui_devo_flag = saved;
    });
}

GUI_GALLERY_ENTRY(availability_tracking, "Availability tracking of the group web", "BID_AVAIL_TRACKING") {
    // Open failing gives an empty shot.
    if (!gui_AvailTracking_Console_c::Open("web")) return g.Window(nullptr);
    return g.Window(gui_AvailTracking_Console_c::Instance());
}

GUI_GALLERY_ENTRY(availability_event, "Availability tracking: an event's details",
                  "BID_AVAIL_TRACKING_EVT_DETAILS") {
    if (!gui_AvailTracking_Console_c::Open("web")) return g.Window(nullptr);
    gui_AvailTracking_Console_c* console = gui_AvailTracking_Console_c::Instance();
    // The details box needs at least one event; the first event is shown, and both windows are
    // closed after the picture.
    if (!console || console->Events().empty()) return g.Window(nullptr);
    auto* box = new gui_AvailTracking_EvtDetails_c(console, console->Events().front());
    QPointer<tk_Window> c(console), b(box);
    return g.Window(box, [c, b] {
        if (b) b->Close();
        if (c) c->Close();
    });
}

GUI_GALLERY_ENTRY(relocation_preview, "Preview of moving the group web to the next node",
                  "BID_RELOC_PREVIEW") {
    return g.Window(gui_relocationPreview_c::Open("web", GUI_PreviewOp::Move, std::string()));
}

GUI_GALLERY_ENTRY(command_log, "Command log: a refused request and two that leave the group as it was",
                  "BID_COMMAND_LOG") {
    if (!mainConsoleP) return g.Window(nullptr);
    // The cast fails when groupRow falls back to a row of another kind, and the entry then shows
    // nothing. The record's flag being 1 decides which command the group's current state refuses.
    auto* r = dynamic_cast<dynVtList_Button_WithRuleSummary_c*>(groupRow({2}));
    if (!r) return g.Window(nullptr);
    const bool monitored = r->Record().flag == 1;
    mainConsoleP->GroupList()->SetSelectedButton(r, true);
    // Asking for the state the group is in is refused; the other two switch it and back.
    command(monitored ? 26005 : 26006);
    command(monitored ? 26006 : 26005);
    command(monitored ? 26005 : 26006);
    // All rows are selected so the picture shows the selection across the three logged requests.
    gui_commandLog_c* w = gui_commandLog_c::Open();
    w->SelectAll();
    return g.Window(w);
}
GUI_GALLERY_ENTRY(wizard_edit, "Resource group wizard: the edit view of the group web",
                  "BID_RULEDEFMOD_AVAILWIZ") {
    // The first node is selected only when the wizard opened.
    gui_defModRule_AvailWiz_c* w = wizardOn("web", ARD_OBJECT_PROCESS);
    if (w)
        w->EditPage()->NodeList()->SetSelectedButton(w->EditPage()->NodeList()->FindButtonInListByPos(0),
                                                     true);
    return g.Window(w);
}

GUI_GALLERY_ENTRY(wizard_live, "Resource group wizard: the live view of the group web",
                  "BID_RULEDEFMOD_AVAILWIZ") {
    gui_defModRule_AvailWiz_c* w = wizardOn("web", ARD_OBJECT_PROCESS, true);
    // Settled before the live node list is read so it has filled; a node is selected only if the
    // list has one.
    GUI_Gallery::Settle();
    // A node chosen, as for on-line, move or preview.
    if (w && w->LivePage()->NodeList()->Count() > 0)
        w->LivePage()->NodeList()->SetSelectedButton(w->LivePage()->NodeList()->FindButtonInListByPos(0),
                                                     true);
    return g.Window(w);
}

GUI_GALLERY_ENTRY(wizard_new, "Resource group wizard: a new group", "BID_RULEDEFMOD_AVAILWIZ") {
    return g.Window(gui_defModRule_AvailWiz_c::ExternalOpen());
}

GUI_GALLERY_ENTRY(wizard_select_nodes, "Resource group wizard: preferred nodes of the group db",
                  "BID_WIZ_SELNODE") {
    // SelectNodes brings up the preferred-nodes box; the box is closed first, then the wizard.
    gui_defModRule_AvailWiz_c* w = gui_defModRule_AvailWiz_c::ExternalOpen("db", false, nullptr);
    if (!w) return g.Window(nullptr);
    w->EditPage()->SelectNodes();
    QPointer<tk_Window> wiz(w), box(w->EditPage()->NodesBox());
    return g.Window(box, [wiz, box] {
        if (box) box->Close();
        if (wiz) wiz->Close();
    });
}

GUI_GALLERY_ENTRY(wizard_process, "Resource group wizard: a process of the group web", "BID_WIZ_AM_PROC") {
    // Each of these entries pairs a demo group with the object type whose modify box its named
    // layout is; the group must hold an object of that type for its row to be selected.
    return objectBox(g, "web", ARD_OBJECT_PROCESS);
}
GUI_GALLERY_ENTRY(wizard_service, "Resource group wizard: a service of the group mail", "BID_WIZ_AM_SVC") {
    return objectBox(g, "mail", ARD_OBJECT_SERVICE);
}
GUI_GALLERY_ENTRY(wizard_ip, "Resource group wizard: an IP address of the group web", "BID_WIZ_AM_IP") {
    return objectBox(g, "web", ARD_OBJECT_IP);
}
GUI_GALLERY_ENTRY(wizard_alias, "Resource group wizard: a node alias of the group web", "BID_WIZ_AM_ALIAS") {
    return objectBox(g, "web", ARD_OBJECT_NODE_ALIAS);
}
GUI_GALLERY_ENTRY(wizard_data_source, "Resource group wizard: a data source of the group web",
                  "BID_WIZ_AM_DS") {
    return objectBox(g, "web", ARD_OBJECT_DATA_SOURCE);
}
GUI_GALLERY_ENTRY(wizard_utility, "Resource group wizard: a utility process of the group batch",
                  "BID_WIZ_AM_UPROC") {
    return objectBox(g, "batch", ARD_OBJECT_UTIL_PROC);
}
GUI_GALLERY_ENTRY(wizard_delay, "Resource group wizard: a delay of the group db", "BID_WIZ_AM_DLY") {
    return objectBox(g, "db", ARD_OBJECT_DELAY);
}
GUI_GALLERY_ENTRY(wizard_message, "Resource group wizard: an event message of the group batch",
                  "BID_WIZ_AM_POST") {
    return objectBox(g, "batch", ARD_OBJECT_POST);
}
GUI_GALLERY_ENTRY(wizard_script, "Resource group wizard: the script of the group files", "BID_WIZ_AM_SCR") {
    return objectBox(g, "files", ARD_OBJECT_TARGETED_SCRIPT);
}
