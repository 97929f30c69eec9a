/*
 * Runs the node console and two read-only boxes it opens. The console lists the domain's nodes
 * through a radio filter, and its Event switch turns menu and toolbar codes into define, modify,
 * delete, promote, demote, shutdown and view commands on the selected row. Commands that depend on
 * a node's role read its definition fresh through NodeTypeOf, count primaries from new summary
 * lists, ask the user to confirm, then send one request under a wait cursor. A success that
 * changes the node list is announced through the central notifier, which calls back into the
 * rebuild. The properties and agent-status boxes read their data in Open before they are shown.
 */
#include "gui_liveNodeConsole.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "adm.h"
#include "gui_attr_subord.h"
#include "gui_connect.h"
#include "gui_datachange_shapes.h"
#include "gui_nodeDefine.h"
#include "gui_node_rows.h"
#include "gui_rgConsole.h"
#include "gui_startup.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "hc_string.h"
#include "mm.h"
#include "nm.h"
#include "tk_resources.h"
#include "tk_services.h"
#include "tk_widgets.h"
#include "tk_wm.h"

static const char* const zem_unit = "gui_liveNodeConsole";

namespace {

// The console's texts.
const char* const kModifyNoRow = "Node to modify must be selected in list.";
const char* const kNoRow = "Node must be selected in list.";
const char* const kNotDefined = "Node \"%s\" is not defined.";
// Shown at most once per run, guarded by singlePrimaryNoticeShown_, until ResetRunState clears the
// flag.
const char* const kSinglePrimary = "Only one primary agent defined! A secondary should be promoted.";
const char* const kNodeFailed = "Node \"%s\" failed.";
const char* const kDeleteNoRow = "Node to delete must be selected.";
const char* const kDeletePrimary = "Node with Primary Agent can not be deleted.";
const char* const kPromoteNoRow = "Agent to promote must be selected.";
const char* const kAlreadyPrimary = "Node's Agent is already Primary, can not be promoted.";
const char* const kNotPrimary = "Node's Agent is not a Primary, can not be demoted.";
const char* const kPrimariesMustRun = "All Primary Nodes MUST be running to perform this operation.";
const char* const kOnePrimaryRequired = "At least One Primary Agent is required.";
const char* const kShutdownNoRow = "Node where Agent should be shutdown must be selected in list.";
// Used when the selected row's state is not active. kNoAgentOnNode below is used for error 15001
// from the shutdown request.
const char* const kNoAgentOn = "No Agent is running on node \"%s\".";
const char* const kNoAgentOnNode = "No Agent is running on Node \"%s\".";

// kModify is the same code that Event handles as opening the modify box. It is handed to the row
// shape along with the selection code.
enum : int { kRowSelect = 10003, kModify = 20400 };

// Joins the given texts with newlines. The " " entries give lines that look empty inside the
// dialogs.
QString lines(std::initializer_list<const char*> l) {
    QStringList v;
    for (const char* s : l)
        v << QString::fromUtf8(s);
    return v.join(QLatin1Char('\n'));
}

std::string nameOf(const nm_nodeSummary& s) {
    return std::string(s.node.name, strnlen(s.node.name, sizeof s.node.name));
}

// Zero-filled first. A name longer than the field is cut so that it still ends in a zero.
rc_nodeID idOf(const char* name) {
    rc_nodeID id{};
    snprintf(id.name, sizeof id.name, "%s", name);
    return id;
}

// Whether the node passes the filter; a bad filter is reported and passes nothing.
bool passes(const nm_nodeSummary& s, int filter) {
    // Any result other than Pass or BadRadio simply excludes the node, without a message.
    const GUI_NodeFilterResult r = GUI_NodeOKForFilter(s, filter);
    if (r == GUI_NodeFilterResult::BadRadio)
        UICONV_INTERNAL_ERROR("Pvt_NodeOKForFilter: Bad radio_button_id");
    return r == GUI_NodeFilterResult::Pass;
}

} // namespace

gui_liveNodeConsole_c* gui_liveNodeConsole_c::instance_ = nullptr;
UIConv_RememberedPlace gui_liveNodeConsole_c::place_;
// Static, so the single-primary notice stays suppressed across consoles opened in the same run.
bool gui_liveNodeConsole_c::singlePrimaryNoticeShown_ = false;

// Forgets the remembered window place and allows the single-primary notice to appear again.
void gui_liveNodeConsole_c::ResetRunState() {
    place_ = {};
    singlePrimaryNoticeShown_ = false;
}

gui_liveNodeConsole_c* gui_liveNodeConsole_c::ExternalOpen() {
    return GUI_OpenLiveConsole(instance_, &place_);
}

// The filter lambda reads filter_ each time it is called, so changing filter_ changes which nodes
// the next rebuild lists.
gui_liveNodeConsole_c::gui_liveNodeConsole_c()
    : tk_Window(QStringLiteral("BID_LIVEND")),
      rows_{
          [this](const nm_nodeSummary& s) { return passes(s, filter_); },
          [](const nm_nodeSummary& s) { return QString::fromStdString(GUI_NodeRowText(s)); },
          [](const nm_nodeSummary& s) { return UIConv_ListBitmap(GUI_MapNodeStateToDisplayBitmap(s.state)); },
          kRowSelect,
          kModify,
          3} {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    instance_ = this;
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_LIVEND");
    radio_ = std::make_unique<UIConv_Radio_c>(this, "FID_FILTER_RADIO_LIVEND");
    list_.Handle_Parent_Construct(this, "FID_NODE_DYNVTLIST_LIVEND", 3, 0);
    find_.Construct(this, list_.List(), "FID_NODE_DYNLABEL_LIVEND");
    list_->SetColumnWords(1, UIConv_MappedWords(GUI_MapNodeStateToDisplayString, 0, 4));
    list_->SetColumnWords(2, UIConv_MappedWords(GUI_MapNodeTypeToDisplayString, 0, 1));
    list_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Key(), b.Key()); });
    GetField("FID_NODE_TOOLBAR");
    GetField("MENUHDR_CONSOLE_LIVEND");
    GetField("MENUHDR_DISPLAY_LIVEND");
    GetField("MENUHDR_SHUTDOWN_LIVEND");
    GetField("MENUHDR_HELP_LIVEND");
    GUI_SetSmallMenuTexts(this, {{"MENUHDR_CONSOLE_LIVEND", " Nodes"},
                                 {"MENUHDR_DISPLAY_LIVEND", " View"},
                                 {"MENUHDR_SHUTDOWN_LIVEND", " Shutdown"},
                                 {"MENUHDR_HELP_LIVEND", " Help"}});
    SetTitle(QStringLiteral("Node Console    Domain: %1").arg(QString::fromUtf8(DomainName)));
    // The radio button and filter_ start on the same code. This must happen before the label and
    // the list are built, because both read filter_.
    radio_->SetSelectedButton(20402);
    filter_ = 20402;
    Pvt_UpdateLabelToMatchFilter();
    Pvt_RebuildNodeList();
    // Sized only when the root widget exists: the width is worked out from the list with 80 and
    // 760 passed along, and the height is 480.
    if (Root()) Root()->resize(UIConv_WindowWidthForLists({list_.List()}, 80, 760), 480);
}

// Saves the place, clears instance_ only if it is this console, and closes a definition box that
// is still open.
gui_liveNodeConsole_c::~gui_liveNodeConsole_c() {
    place_.Save(this);
    if (instance_ == this) instance_ = nullptr;
    if (defBox_) defBox_->Close();
}

// ---------------------------------------------------------------------------------------------
// List

const nm_nodeSummary* gui_liveNodeConsole_c::Selected() const {
    return GUI_SelectedRecord<nm_nodeSummary>(list_.List());
}

// An unknown filter code keeps the old label and reports an internal error.
void gui_liveNodeConsole_c::Pvt_UpdateLabelToMatchFilter() {
    const char* text = GUI_NodeFilterLabel(filter_);
    if (!text) {
        UICONV_INTERNAL_ERROR("Pvt_UpdateLabelToMatchFilter: Bad radio_button_id");
        return;
    }
    find_.SetTitle(QString::fromLatin1(text));
}

// The locked rebuild runs inside GUI_GuardedRebuild.
void gui_liveNodeConsole_c::Pvt_RebuildNodeList() {
    GUI_GuardedRebuild(list_.List(), [this] { Pvt_RebuildNodeList_Locked(); });
}

void gui_liveNodeConsole_c::Pvt_RebuildNodeList_Locked() {
    // Does nothing when the list's lock does not validate. rebuilds_ counts only the rebuilds that
    // actually run.
    if (!list_->ValidateLock()) return;
    rebuilds_++;
    gui_ZEM_nodeSummaryList nodes;
    // Fires when more than one node exists and exactly one is primary. For example, 3 nodes with 1
    // primary show it, but a single-node domain never does.
    if (!singlePrimaryNoticeShown_ && nodes.Count() > 1 && nodes.NumberOfPrimaries() == 1) {
        singlePrimaryNoticeShown_ = true;
        errLine_.DisplayNotice(kSinglePrimary, true);
    }
    // Each node is checked against the current filter before its row is added. The selection is
    // kept across the rebuild.
    GUI_RebuildKeepingSelection(list_.List(), [&] {
        for (nm_nodeSummary* s = nodes.GetFirstNode(); s; s = nodes.GetNextNode())
            if (rows_.passes(*s)) list_->AddDynButton(GUI_NewRow(rows_, *s));
    });
}

// A node that enters the failed state is announced on the main console, when one exists. The row
// is then updated with the same shape the rebuild uses.
void gui_liveNodeConsole_c::NodeRTStatus_Changed_CB(nm_nodeSummary* s) {
    if (!s) return;
    if (s->state == NM_NODE_FAILED && mainConsoleP)
        mainConsoleP->ErrorLine()->DisplayNotice(
            QString::asprintf(kNodeFailed, nameOf(*s).c_str()).toUtf8().constData(), !gui_devo_flag);
    GUI_UpdateRowForRecord(list_.List(), *s, rows_);
}

// ---------------------------------------------------------------------------------------------
// Commands

int gui_liveNodeConsole_c::Event(const tk_Event& ev) {
    // lastCode_ remembers the last non-system event. previous lets a repeated radio code skip a
    // rebuild. For example, 20403 then 20403 rebuilds once, while 20403, 20401, 20403 rebuilds
    // every time.
    errLine_.ClearOnEvent(ev.code);
    const int previous = lastCode_;
    if (!UIConv_IsSystemEvent(ev.code)) lastCode_ = ev.code;
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    case kRowSelect:
        return 0;
    case 20400:
        OpenDefinition(true);
        return 0;
    case 20401:
        Pvt_RebuildNodeList();
        return 0;
    // A new filter updates the find label before the list is rebuilt under that filter.
    case 20402:
    case 20403:
    case 20404:
        if (ev.code != previous) {
            filter_ = ev.code;
            Pvt_UpdateLabelToMatchFilter();
            Pvt_RebuildNodeList();
        }
        return 0;
    // Both codes shut the agent down. 20408 also stops the managed processes.
    case 20405:
    case 20408:
        Shutdown(ev.code == 20408);
        return 0;
    case 20406:
    case 20407: {
        const nm_nodeSummary* s = Selected();
        if (!s) {
            errLine_.DisplayError(kNoRow);
            return 0;
        }
        const std::string name = nameOf(*s);
        // The wait cursor covers the queries that each box's Open makes before it shows anything.
        UIConv_WaitCursor_Set(this);
        if (ev.code == 20406)
            gui_viewNodePropsBox_c::Open(name.c_str(), &errLine_);
        else
            gui_viewAgentStatusBox_c::Open(name.c_str(), &errLine_);
        UIConv_WaitCursor_Clear(this);
        return 0;
    }
    case 20409:
        OpenDefinition(false);
        return 0;
    case 20410:
        DeleteNode();
        return 0;
    // Opens the global attribute box for the selected node.
    case 20415: {
        const nm_nodeSummary* s = Selected();
        if (!s) {
            errLine_.DisplayError(kNoRow);
            return 0;
        }
        gui_attr_globalBox_c::ExternalOpen(GUI_AttrNodeObj(nameOf(*s).c_str()));
        return 0;
    }
    case 20416:
        Promote();
        return 0;
    case 20417:
        Demote();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// Modify needs a selected node, while Define opens an empty box. The result is kept in defBox_ so
// that the destructor can close it.
void gui_liveNodeConsole_c::OpenDefinition(bool modify) {
    if (modify) {
        const nm_nodeSummary* s = Selected();
        if (!s) {
            errLine_.DisplayError(kModifyNoRow);
            return;
        }
        defBox_ = gui_DefModNodeBox_Common_c::ExternalOpen(DefModType_Modify, nameOf(*s).c_str());
    } else {
        defBox_ = gui_DefModNodeBox_Common_c::ExternalOpen(DefModType_Define, nullptr);
    }
}

// Returns the node's type from a fresh read of its definition, or -1 after a message has been
// shown. Error 10014 means the node is not defined. The definition is freed once its type has been
// copied.
int gui_liveNodeConsole_c::NodeTypeOf(const char* node) {
    rc_nodeID id = idOf(node);
    nm_nodeDef* def = nullptr;
    zemError err;
    if (nm_GetNodeDef(&id, &def, &err) != 0) {
        if (GUI_InterceptSpecialZEMErrors(&err, &errLine_)) return -1;
        if (zem_newestIs(&err, 10014))
            errLine_.DisplayError(kNotDefined, node);
        else
            GUI_ZEM_ERROR(&err);
        return -1;
    }
    const int type = def->nodeType;
    rc_free(def);
    return type;
}

// A primary node is refused before the user is asked to confirm. The type comes from the
// definition, not from the summary row.
void gui_liveNodeConsole_c::DeleteNode() {
    const nm_nodeSummary* s = Selected();
    if (!s) {
        errLine_.DisplayError(kDeleteNoRow);
        return;
    }
    const std::string name = nameOf(*s);
    const int type = NodeTypeOf(name.c_str());
    if (type < 0) return;
    if (type == NM_NODE_PRIMARY) {
        errLine_.DisplayError(kDeletePrimary);
        return;
    }
    if (tk_Ask(
            this, QStringLiteral("Confirmation of Deleting Node"),
            QStringLiteral("Are you sure you want to delete node \"%1\"?").arg(QString::fromStdString(name)),
            tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    rc_nodeID id = idOf(name.c_str());
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = nm_DeleteNode(&id, &err);
    UIConv_WaitCursor_Clear(this);
    // After a success, the notifier rebuilds the node list, which drops the deleted row.
    if (rc == 0) {
        gui_g_centralDataChangeNotifier.DomainNodeList_Changed();
        return;
    }
    if (GUI_InterceptSpecialZEMErrors(&err, &errLine_)) return;
    const int32_t code = zem_newestTableCode(&err);
    switch (code) {
    case 1002:
        errLine_.DisplayError("Agent still running on Node, Can not delete node.");
        break;
    // The node no longer exists, so the list is read again as well as reporting the error.
    case 10014:
        errLine_.DisplayError(kNotDefined, name.c_str());
        gui_g_centralDataChangeNotifier.DomainNodeList_Changed();
        break;
    case 10017:
        errLine_.DisplayError("Node in Process Config's Valid Node List.  Can not delete node.");
        break;
    case 10039:
        errLine_.DisplayError("Node in Trigger's Scope List. Can not delete node.");
        break;
    case 10040:
        errLine_.DisplayError("Unable to delete node. In use by a resource group or rule trigger.");
        break;
    case 10049:
    case 10050:
        errLine_.DisplayError("Node in Data Source's Valid Node List. Can not delete node.");
        break;
    case 10058:
        errLine_.DisplayError("Managed IP addresses assigned to node. Can not delete node.");
        break;
    default:
        GUI_ZEM_ERROR(&err);
    }
}

// Failures of promotion and demotion.
static void roleFailure(const zemError& err, UIConv_ErrorLine_c* line) {
    if (GUI_InterceptSpecialZEMErrors(&err, line)) return;
    if (zem_newestIs(&err, 1019))
        line->DisplayError(kPrimariesMustRun);
    else if (zem_newestIs(&err, 1021))
        line->DisplayError(kOnePrimaryRequired);
    else
        GUI_ZEM_ERROR(&err);
}

// Runs its checks in order: the node must not already be primary, and every primary must be
// running. Only after that is the user asked to confirm, with wording that depends on the primary
// count.
void gui_liveNodeConsole_c::Promote() {
    const nm_nodeSummary* s = Selected();
    if (!s) {
        errLine_.DisplayError(kPromoteNoRow);
        return;
    }
    const std::string name = nameOf(*s);
    const int type = NodeTypeOf(name.c_str());
    if (type < 0) return;
    if (type == NM_NODE_PRIMARY) {
        errLine_.DisplayError(kAlreadyPrimary);
        return;
    }
    bool allRunning = false;
    int primaries = 0;
    {
        gui_ZEM_nodeSummaryList nodes;
        allRunning = nodes.AllPrimariesAreRunning();
        gui_ZEM_nodeSummaryList again; // the queries need a list whose iteration has not begun
        primaries = again.NumberOfPrimaries();
    }
    if (!allRunning) {
        tk_Ask(this, QStringLiteral("Promote Agent Warning"),
               lines({"", "Unable to promote a node at this time.", " ",
                      "All primary agents must be running to promote a node.",
                      "If a serious problem is preventing a primary agent from entering",
                      "the running state, you must first demote the problem primary agent",
                      "and then perform the promotion."}),
               tk_BTN_OK, tk_MsgKind::Warning);
        return;
    }
    // With 5 or more primaries a warning must be accepted. With 4 or fewer, a plain question is
    // asked.
    if (primaries > 4) {
        if (tk_Ask(this, QStringLiteral("Promote Agent Confirmation"),
                   lines({"Warning! This domain already has 5 or more primary agents.",
                          "It is not recommended under normal circumstances to have",
                          "more than 5 primary agents active at one time within a domain.", " ",
                          "Do you still wish to continue with the promotion?"}),
                   tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Warning) != tk_Answer::Yes)
            return;
    } else if (tk_Ask(this, QStringLiteral("Promote Agent Warning"),
                      QStringLiteral("Are you sure you want to promote the agent on this node?"),
                      tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes) {
        return;
    }
    rc_nodeID id = idOf(name.c_str());
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = nm_PromoteNode(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) {
        roleFailure(err, &errLine_);
        return;
    }
    // After a success the list is refreshed, and an information box explains that the role changes
    // after the agent restarts.
    gui_g_centralDataChangeNotifier.DomainNodeList_Changed();
    const QString n = QString::fromStdString(name);
    tk_Ask(this, QStringLiteral("Info: Promote Node Success"),
           QStringLiteral(
               "The agent on node \"%1\" is now a Primary.\n \nIf the agent on \"%1\" is currently "
               "running, it will take a\nmoment for the promotion to take effect.  This is because the\n"
               "agent must first shutdown and restart itself.\nNote:\nLet the New Primary transition to "
               "the Running state\nbefore demoting any Primary Agents.")
               .arg(n),
           tk_BTN_OK, tk_MsgKind::Info);
}

// The node must be primary. The running checks below then decide whether it may be demoted.
void gui_liveNodeConsole_c::Demote() {
    const nm_nodeSummary* s = Selected();
    if (!s) {
        errLine_.DisplayError(kPromoteNoRow);
        return;
    }
    const std::string name = nameOf(*s);
    const int type = NodeTypeOf(name.c_str());
    if (type < 0) return;
    if (type != NM_NODE_PRIMARY) {
        errLine_.DisplayError(kNotPrimary);
        return;
    }
    int notRunning = 0;
    bool thisRunning = false;
    {
        gui_ZEM_nodeSummaryList nodes;
        notRunning = nodes.NumPrimariesNotRunning();
        rc_nodeID id = idOf(name.c_str());
        gui_ZEM_nodeSummaryList again;
        thisRunning = again.NodeIsRunning(&id);
    }
    // Refused when two or more primaries are down, or when one is down and it is not this node.
    // For example, notRunning 1 with this node stopped is allowed, and notRunning 0 is always
    // allowed.
    if (notRunning > 1 || (notRunning == 1 && thisRunning)) {
        tk_Ask(this, QStringLiteral("Promote Agent Warning"),
               lines({"", "Unable to demote a node at this time.", " ",
                      "All primary agents must be running to demote a node,",
                      "or the primary you want to demote must be the only primary",
                      "not in the running state."}),
               tk_BTN_OK, tk_MsgKind::Warning);
        return;
    }
    if (tk_Ask(this, QStringLiteral("Demote Agent Confirmation"),
               QStringLiteral("Are you sure you want to demote the agent on this node?"),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    rc_nodeID id = idOf(name.c_str());
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = nm_DemoteNode(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) {
        roleFailure(err, &errLine_);
        return;
    }
    gui_g_centralDataChangeNotifier.DomainNodeList_Changed();
    tk_Ask(this, QStringLiteral("Info: Promote Node Success"),
           QStringLiteral(
               "The agent on node \"%1\" is now a Secondary.\n \nIf the agent on \"%1\" is currently "
               "running, it will take a\nmoment for the demotion to take effect.  This is because the\n"
               "agent must first shutdown and restart itself.")
               .arg(QString::fromStdString(name)),
           tk_BTN_OK, tk_MsgKind::Info);
}

// Needs a selected node whose state is active. The confirmation adds a warning when this node is
// the last running primary.
void gui_liveNodeConsole_c::Shutdown(bool stopProcs) {
    const nm_nodeSummary* s = Selected();
    if (!s) {
        errLine_.DisplayError(kShutdownNoRow);
        return;
    }
    const std::string name = nameOf(*s);
    if (!GUI_NodeStateIsActive(s->state)) {
        errLine_.DisplayError(kNoAgentOn, name.c_str());
        return;
    }
    const QString n = QString::fromStdString(name);
    QString text = stopProcs ? QStringLiteral("The Agent on %1 will be shut down and all\n"
                                              "managed processes currently running there will be\nstopped.\n")
                                   .arg(n)
                             : QStringLiteral("The Agent on %1 will be shut down.\n").arg(n);
    bool last = false;
    {
        gui_ZEM_nodeSummaryList nodes;
        rc_nodeID id = idOf(name.c_str());
        last = nodes.LastPrimaryNode(&id);
    }
    if (last)
        text +=
            QStringLiteral("%1 is the only running Primary Agent in domain \n%2.  Shutting it down will stop "
                           "all management\nin this domain.\n")
                .arg(n, QString::fromUtf8(DomainName));
    text += QStringLiteral(" \nContinue?");
    // Declining shows an information message and sends no request.
    if (tk_Ask(this, QStringLiteral("Confirmation of Agent Shutdown"), text, tk_BTN_YES | tk_BTN_NO,
               last ? tk_MsgKind::Warning : tk_MsgKind::Question) != tk_Answer::Yes) {
        errLine_.DisplayInfo("Agent will not be shutdown.");
        return;
    }
    rc_nodeID id = idOf(name.c_str());
    zemError err;
    UIConv_WaitCursor_Set(this);
    // The mode passed is 2 when managed processes should stop too, and 0 otherwise.
    const int rc = adm_ShutdownNode(&id, stopProcs ? 2 : 0, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc == 0) {
        errLine_.DisplayInfo("The Agent running on node \"%s\" will be shut down.", name.c_str());
        return;
    }
    if (GUI_InterceptSpecialZEMErrors(&err, &errLine_)) return;
    if (zem_newestIs(&err, 15001))
        errLine_.DisplayError(kNoAgentOnNode, name.c_str());
    else
        GUI_ZEM_ERROR(&err);
}

// ---------------------------------------------------------------------------------------------
// Node properties

gui_viewNodePropsBox_c* gui_viewNodePropsBox_c::Open(const char* node, UIConv_ErrorLine_c* line) {
    // Reads the node's definition. The box is built only when at least one of the OS name,
    // architecture and OS version fields is set, because all three empty means no agent has run
    // yet. The definition is freed on every path after it has been read.
    rc_nodeID id = idOf(node);
    nm_nodeDef* def = nullptr;
    zemError err;
    if (nm_GetNodeDef(&id, &def, &err) != 0) {
        if (GUI_InterceptSpecialZEMErrors(&err, line)) return nullptr;
        if (zem_newestIs(&err, 10014))
            line->DisplayError(kNotDefined, node);
        else
            GUI_ZEM_ERROR(&err);
        return nullptr;
    }
    if (!def->osName[0] && !def->architecture[0] && !def->osVersion[0]) {
        rc_free(def);
        line->DisplayError("Node's properties are not set, no Agent has been run yet.");
        return nullptr;
    }
    // The box is built while def is still valid, because the constructor reads from it.
    auto* box = new gui_viewNodePropsBox_c(*def, node);
    rc_free(def);
    UIConv_ShowWindow(box);
    return box;
}

gui_viewNodePropsBox_c::gui_viewNodePropsBox_c(const nm_nodeDef& def, const char* node)
    : tk_Window(QStringLiteral("BID_NODE_PROPS")) {
    // Counted as an open window. The destructor decrements the count.
    UIConv_OpenWindowCountInc();
    // Fields may lack a terminating zero, so each one is read only up to its array size.
    auto text = [](const char* t, size_t n) { return QString::fromUtf8(t, qsizetype(strnlen(t, n))); };
    // A negative size is shown as not available.
    auto mem = [](int32_t mb) {
        return mb < 0 ? QStringLiteral("<Not available>") : QString::asprintf("%d MB", mb);
    };
    tk_SetText(GetField("FID_NDNAME_DYNLABEL_NODE_PROPS"), QString::fromUtf8(node));
    tk_SetText(GetField("FID_ARCH_DYNLABEL_NODE_PROPS"), text(def.architecture, sizeof def.architecture));
    tk_SetText(GetField("FID_OSNAME_DYNLABEL_NODE_PROPS"), text(def.osName, sizeof def.osName));
    tk_SetText(GetField("FID_OSVERS_DYNLABEL_NODE_PROPS"), text(def.osVersion, sizeof def.osVersion));
    tk_SetText(GetField("FID_MAINMEM_DYNLABEL_NODE_PROPS"), mem(def.memoryMB));
    tk_SetText(GetField("FID_VIRTMEM_DYNLABEL_NODE_PROPS"), mem(def.virtualMB));
    // Addresses are added only when the list was created and the address array is present.
    // addrCount entries are read.
    if (UIConv_dynVtList_c* list =
            addrs_.Handle_Parent_Construct(this, "FID_IPADDRS_VTLIST_NODE_PROPS", 3, 0))
        for (uint32_t i = 0; def.addrs && i < def.addrCount; i++)
            list->AddDynButton(std::make_unique<UIConv_dynVtList_Button_c>(
                text(def.addrs[i].addr, sizeof def.addrs[i].addr)));
    SetTitle(QStringLiteral("Node Properties: %1").arg(QString::fromUtf8(node)));
}

gui_viewNodePropsBox_c::~gui_viewNodePropsBox_c() {
    UIConv_OpenWindowCountDec();
}

// ---------------------------------------------------------------------------------------------
// Agent status

gui_viewAgentStatusBox_c* gui_viewAgentStatusBox_c::Open(const char* node, UIConv_ErrorLine_c* line) {
    // Reads the domain's start time first, then the node's uptime statistics. Either failure ends
    // Open without creating a box.
    zemError err;
    int32_t domainStart = 0;
    if (adm_GetDomainUpTime(&domainStart, &err) != 0) {
        if (!GUI_InterceptSpecialZEMErrors(&err, line)) GUI_ZEM_ERROR(&err);
        return nullptr;
    }
    rc_nodeID id = idOf(node);
    adm_nodeUpTimeStats* st = nullptr;
    if (adm_GetNodeUpTimeStats(&id, &st, &err) != 0) {
        // 15001 is checked before the special-error interception and gets its own message.
        if (zem_newestIs(&err, 15001)) {
            line->DisplayError("Agent status is unavailable for that Node.");
            return nullptr;
        }
        if (!GUI_InterceptSpecialZEMErrors(&err, line)) GUI_ZEM_ERROR(&err);
        return nullptr;
    }
    auto* box = new gui_viewAgentStatusBox_c();
    // Both start times are shown twice: once as a date string and once as the time elapsed since.
    const time_t ds = time_t(domainStart), as = time_t(st->value5);
    tk_SetText(box->GetField("FID_DOMNAME_DYNLABEL_AGSTAT"), QString::fromUtf8(DomainName));
    tk_SetText(box->GetField("FID_DOMSTART_DYNLABEL_AGSTAT"),
               QString::fromUtf8(HC_String_GetTimeString(&ds)));
    tk_SetText(box->GetField("FID_DOMTIME_DYNLABEL_AGSTAT"),
               QString::fromUtf8(HC_String_TimeToDuration(&ds)));
    tk_SetText(box->GetField("FID_NDNAME_DYNLABEL_AGSTAT"), QString::fromUtf8(node));
    tk_SetText(box->GetField("FID_AGSTART_DYNLABEL_AGSTAT"), QString::fromUtf8(HC_String_GetTimeString(&as)));
    tk_SetText(box->GetField("FID_AGTIME_DYNLABEL_AGSTAT"), QString::fromUtf8(HC_String_TimeToDuration(&as)));
    tk_SetText(box->GetField("FID_AGCT_DYNLABEL_AGSTAT"), QString::number(st->value1));
    tk_SetText(box->GetField("FID_PMCT_DYNLABEL_AGSTAT"), QString::number(st->value2));
    tk_SetText(box->GetField("FID_RICT_DYNLABEL_AGSTAT"), QString::number(st->value3));
    tk_SetText(box->GetField("FID_SMCT_DYNLABEL_AGSTAT"), QString::number(st->value4));
    box->SetTitle(QStringLiteral("Agent Status: %1").arg(QString::fromUtf8(node)));
    // The statistics are freed only after every field has been filled from them.
    rc_free(st);
    UIConv_ShowWindow(box);
    return box;
}

gui_viewAgentStatusBox_c::gui_viewAgentStatusBox_c() : tk_Window(QStringLiteral("BID_NODE_AGSTAT")) {
    // Counted as an open window. The destructor decrements the count.
    UIConv_OpenWindowCountInc();
}

gui_viewAgentStatusBox_c::~gui_viewAgentStatusBox_c() {
    UIConv_OpenWindowCountDec();
}
