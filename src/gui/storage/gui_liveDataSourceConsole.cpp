/*
 * A console that lists the domain's data sources, narrowed by a node filter, and beside them the
 * valid nodes of the selected source with their runtime state. From it the user attaches,
 * detaches, queries or runs the type-specific commands on one source and one node, defines,
 * modifies or deletes sources, and opens the shared disk console. Rebuilds run in a chain: the
 * node filter can rebuild the source list, the source list always rebuilds the node list, and the
 * node list always refreshes the type-specific menu items and buttons. Runtime changes arrive
 * through DataSourceRTStatus_Changed_CB, which patches rows in place instead of rebuilding. The
 * static instance_ and place_ are shared by every console object.
 */
#include "gui_liveDataSourceConsole.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstring>

#include "dm.h"
#include "gui_connect.h"
#include "gui_dataSourceDefine.h"
#include "gui_datachange_shapes.h"
#include "gui_sharedDiskConsole.h"
#include "gui_startup.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "mm.h"
#include "tk_resources.h"
#include "tk_services.h"
#include "tk_widgets.h"

static const char* const zem_unit = "gui_liveDataSourceConsole";

namespace {

// Event codes of this console. Each source row carries kSourceSelected and kDefinition, and each
// node row carries kNodeRowSelect; Event handles all of them.
enum : int {
    kNodeRowSelect = 10003,
    kDefinition = 24900,
    kSourceSelected = 24901,
    kAttach = 24902,
    kDetach = 24903,
    kQuery = 24904,
    kRebuild = 24905,
    kDefine = 24906,
    kModify = 24907,
    kDelete = 24908,
    kSharedDisks = 24909,
    kRefresh = 24910,
    kUnlock = 24911,
    kBackfresh = 24912,
    kGetInfo = 24913,
};

// Record names are fixed-size char arrays that need not end in a terminator. strnlen stops at n,
// so a name that fills the whole array is copied in full without reading past its end.
std::string nameOf(const char* t, size_t n) {
    return std::string(t, strnlen(t, n));
}

// Any code not listed here, kQuery included, maps to Query, so an unknown code still yields a
// valid command.
GUI_DSCommand commandFor(int code) {
    switch (code) {
    case kAttach:
        return GUI_DSCommand::Attach;
    case kDetach:
        return GUI_DSCommand::Detach;
    case kRefresh:
        return GUI_DSCommand::Refresh;
    case kUnlock:
        return GUI_DSCommand::Unlock;
    case kBackfresh:
        return GUI_DSCommand::Backfresh;
    case kGetInfo:
        return GUI_DSCommand::GetInfo;
    default:
        return GUI_DSCommand::Query;
    }
}

// The row keeps a copy of the summary. Its bitmap comes from attached and maxAttaches, the same
// mapping DataSourceRTStatus_Changed_CB uses when it updates the row.
std::unique_ptr<dynVtList_Button_WithDSSummary_c> sourceRow(const dm_sourceSummary& s) {
    return std::make_unique<dynVtList_Button_WithDSSummary_c>(
        QString::fromStdString(GUI_DataSourceRowText(s)), kSourceSelected, kDefinition, s,
        UIConv_ListBitmap(GUI_MapDataSourceStateToDisplayBitmap(s.attached, s.maxAttaches)), 3);
}

// Node rows send kNodeRowSelect and have no second code (0).
std::unique_ptr<dynVtList_Button_WithDSNodeRT_c> nodeRow(const gui_ZEM_nodeRTEntry& e) {
    return std::make_unique<dynVtList_Button_WithDSNodeRT_c>(
        QString::fromStdString(GUI_DSNodeRowText(e)), kNodeRowSelect, 0, e,
        UIConv_ListBitmap(GUI_MapDSNodeRTStateToDisplayBitmap(e.state)), 3);
}

// The entries of the type-specific commands: menu item and tool button of each.
struct TypeEntry {
    GUI_DSCommand cmd;
    const char* menuItem;
    const char* button;
};
// UpdateTypeCommands enables each pair only when GUI_DSCommandText has text for that command and
// the selected source's type.
const TypeEntry kTypeEntries[] = {
    {GUI_DSCommand::Refresh, "FID_BACKFRESH_PD", "FID_BACKFRESH_BUTTON"},
    {GUI_DSCommand::Unlock, "FID_UNLOCK_PD", "FID_UNLOCK_BUTTON"},
    {GUI_DSCommand::Backfresh, "FID_BACKFRESH2_PD", "FID_BACKFRESH2_BUTTON"},
    {GUI_DSCommand::GetInfo, "FID_GETINFO_PD", "FID_GETINFO_BUTTON"},
};

// A field may be a menu action or a widget, so the action cast is tried first. Any other object,
// or a null field, is left alone.
void setEnabled(QObject* o, bool on) {
    if (auto* a = qobject_cast<QAction*>(o))
        a->setEnabled(on);
    else if (auto* w = qobject_cast<QWidget*>(o))
        w->setEnabled(on);
}

} // namespace

// Set by the constructor. The destructor clears it only while it still points at that object.
gui_liveDataSourceConsole_c* gui_liveDataSourceConsole_c::instance_ = nullptr;
UIConv_RememberedPlace gui_liveDataSourceConsole_c::place_;

gui_liveDataSourceConsole_c* gui_liveDataSourceConsole_c::ExternalOpen() {
    return GUI_OpenLiveConsole(instance_, &place_);
}

// Order matters here: the node filter is built before the source list, because the list reads
// FilterNode, and the source list is built before the node list, because the node list reads the
// selected source.
gui_liveDataSourceConsole_c::gui_liveDataSourceConsole_c() : tk_Window(QStringLiteral("BID_LIVEDS")) {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    instance_ = this;
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_LIVEDS");
    dsList_.Handle_Parent_Construct(this, "FID_DS_DYNVTLIST_LIVEDS", 3, 0);
    // Source rows are ordered by their record key.
    dsList_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Key(), b.Key()); });
    nodeList_.Handle_Parent_Construct(this, "FID_NODE_DYNVTLIST_LIVEDS", 3, 0);
    find_.Construct(this, dsList_.List(), "LBL_DS_LIVEDS");
    // The valid nodes' title as tall as the row of the field beside it: both lists start level.
    if (auto* nodesTitle = qobject_cast<QWidget*>(FindField(QStringLiteral("LBL_NODE_LIVEDS")));
        nodesTitle && find_.Field())
        nodesTitle->setMinimumHeight(find_.Field()->sizeHint().height());
    // A find that hides the selected source takes its nodes away too.
    find_.OnShownChanged([this] {
        const dm_sourceSummary* s = SelectedSource();
        // nodesOf_ holds the key of the source whose nodes are shown. The node list is rebuilt
        // only when the source still visible as selected differs from it; with no selection the
        // key is empty.
        if ((s ? UIConv_RecordKey(*s) : QString()) != nodesOf_) Pvt_RebuildNodeList();
    });
    filter_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_NODE_COMBO_LIVEDS");
    GetField("FID_DS_TOOLBAR");
    GetField("MENUHDR_DATASOURCE_LIVEDS");
    GetField("FID_SHARED_DISKS_PD");
    GetField("SEP3");
    GetField("FID_SHARED_DISK");
    for (const TypeEntry& t : kTypeEntries) {
        GetField(t.menuItem);
        GetField(t.button);
    }
    SetTitle(QStringLiteral("Data Source Console    Domain: %1").arg(QString::fromUtf8(DomainName)));
    Pvt_RebuildNodeFilter();
    Pvt_RebuildDataSourceList();
    if (Root()) Root()->resize(UIConv_WindowWidthForLists({dsList_.List(), nodeList_.List()}, 100, 820), 480);
}

// Saves the window's place for the next ExternalOpen and closes an open definition dialog along
// with the console.
gui_liveDataSourceConsole_c::~gui_liveDataSourceConsole_c() {
    place_.Save(this);
    if (instance_ == this) instance_ = nullptr;
    if (defBox_) defBox_->Close();
}

// ---------------------------------------------------------------------------------------------
// Lists

const dm_sourceSummary* gui_liveDataSourceConsole_c::SelectedSource() const {
    return GUI_SelectedRecord<dm_sourceSummary>(dsList_.List());
}

const gui_ZEM_nodeRTEntry* gui_liveDataSourceConsole_c::SelectedNode() const {
    return GUI_SelectedRecord<gui_ZEM_nodeRTEntry>(nodeList_.List());
}

// Empty when no row is selected or the selected row does not hold a node ID.
QString gui_liveDataSourceConsole_c::FilterNode() const {
    auto* row = dynamic_cast<dynCombo_Button_WithNodeID_c*>(filter_->GetSelectedButton());
    return row ? UIConv_RecordKey(row->Record()) : QString();
}

// The filter is rebuilt from scratch as "All Nodes" followed by the domain's nodes. The previous
// choice is kept only if the combo still selects it afterwards.
void gui_liveDataSourceConsole_c::Pvt_RebuildNodeFilter() {
    const QString chosen = FilterNode();
    filter_->StartRebuild();
    filter_->AddDynButton(
        std::make_unique<dynCombo_Button_WithNodeID_c>(QStringLiteral("All Nodes"), rc_nodeID{}));
    GUI_AddDomainNodeRows(filter_.get());
    filter_->EndRebuild();
    // A node that left the domain leaves the filter at all nodes: the list follows.
    if (FilterNode() != chosen) Pvt_RebuildDataSourceList();
}

// The node list is rebuilt even when the guarded rebuild did nothing, since the selected source
// may have changed or gone.
void gui_liveDataSourceConsole_c::Pvt_RebuildDataSourceList() {
    GUI_GuardedRebuild(dsList_.List(), [this] { Pvt_RebuildDataSourceList_Locked(); });
    Pvt_RebuildNodeList();
}

void gui_liveDataSourceConsole_c::Pvt_RebuildDataSourceList_Locked() {
    // When the list cannot be locked, its rows stay as they are.
    if (!dsList_->ValidateLock()) return;
    const QString node = FilterNode();
    gui_ZEM_dataSourceSummaryList sources;
    // A source is listed only when GUI_DataSourceOKForNodeFilter accepts it for the filter node,
    // so every source passes when the filter is empty.
    GUI_RebuildKeepingSelection(dsList_.List(), [&] {
        for (dm_sourceSummary* s = sources.GetFirstDataSource(); s; s = sources.GetNextDataSource())
            if (GUI_DataSourceOKForNodeFilter(s->source, node)) dsList_->AddDynButton(sourceRow(*s));
    });
}

// Every change of the selected source passes through here. nodesOf_ is updated first so the find
// callback compares against the list that is being built.
void gui_liveDataSourceConsole_c::Pvt_RebuildNodeList() {
    const dm_sourceSummary* selected = SelectedSource();
    nodesOf_ = selected ? UIConv_RecordKey(*selected) : QString();
    GUI_RebuildKeepingSelection(nodeList_.List(), [this] {
        if (const dm_sourceSummary* s = SelectedSource()) {
            gui_ZEM_nodeRTListforDataSource rts(&s->source);
            for (gui_ZEM_nodeRTEntry* e = rts.GetFirstNodeRT(); e; e = rts.GetNextNodeRT())
                nodeList_->AddDynButton(nodeRow(*e));
        }
    });
    UpdateTypeCommands();
}

// The type-specific entries are offered for the types that accept them.
void gui_liveDataSourceConsole_c::UpdateTypeCommands() {
    const dm_sourceSummary* s = SelectedSource();
    // With no selection the type stays empty, and every entry is turned off because s is null.
    const std::string type = s ? nameOf(s->volumeType.name, sizeof s->volumeType.name) : std::string();
    for (const TypeEntry& t : kTypeEntries) {
        const bool on = s && GUI_DSCommandText(t.cmd, type.c_str());
        setEnabled(FindField(QString::fromLatin1(t.menuItem)), on);
        setEnabled(FindField(QString::fromLatin1(t.button)), on);
    }
}

// When a filter node is set and the change is for that node, the node's new state decides whether
// the source's row exists. A failing state removes a listed row, and a passing state adds a
// missing one. In every other case only an existing row is refreshed, and so is the matching node
// row if the source is selected.
void gui_liveDataSourceConsole_c::DataSourceRTStatus_Changed_CB(dm_sourceSummary* s, dm_nodeRT* rt) {
    if (!s) return;
    const QString key = UIConv_RecordKey(*s);
    const QString node = FilterNode();
    auto* row = static_cast<dynVtList_Button_WithDSSummary_c*>(dsList_->FindButtonByKey(key));
    // A change on the filtered node decides whether the source is listed.
    if (!node.isEmpty() && rt && UIConv_RecordKey(rt->node) == node) {
        const bool pass = GUI_DSNodeStatePassesFilter(rt->state);
        if (row && !pass) {
            const bool selected = dsList_->GetSelectedButton() == row;
            dsList_->Remove(row);
            dsList_->RedisplayIfShown();
            // Removing the selected row leaves no selected source, so the node list must follow.
            if (selected) Pvt_RebuildNodeList();
            return;
        }
        if (!row && pass) {
            dsList_->AddDynButton(sourceRow(*s));
            dsList_->RedisplayIfShown();
            return;
        }
    }
    if (!row) return;
    row->SetTextAndBitmap(
        QString::fromStdString(GUI_DataSourceRowText(*s)),
        UIConv_ListBitmap(GUI_MapDataSourceStateToDisplayBitmap(s->attached, s->maxAttaches)));
    row->SetRecord(*s, key);
    // Node rows exist only for the selected source, so a change for any other source has nothing
    // more to update.
    if (!rt || dsList_->GetSelectedButton() != row) return;
    gui_ZEM_nodeRTEntry e{};
    // The node's name is copied into a fresh entry so that UIConv_RecordKey(e) matches the key of
    // the row nodeRow built for the same node. At most 31 characters are copied, fewer if e.node
    // is smaller.
    snprintf(e.node, sizeof e.node, "%.31s", rt->node.name);
    e.state = rt->state;
    if (auto* n =
            static_cast<dynVtList_Button_WithDSNodeRT_c*>(nodeList_->FindButtonByKey(UIConv_RecordKey(e)))) {
        n->SetTextAndBitmap(QString::fromStdString(GUI_DSNodeRowText(e)),
                            UIConv_ListBitmap(GUI_MapDSNodeRTStateToDisplayBitmap(e.state)));
        n->SetRecord(e);
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

int gui_liveDataSourceConsole_c::Event(const tk_Event& ev) {
    // Each event first lets the error line clear itself, so a message lasts only until the next
    // relevant event.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        dsList_.Handle_Parent_S_CREATE();
        nodeList_.Handle_Parent_S_CREATE();
        return 0;
    case kNodeRowSelect:
        // Selecting a node needs no action: IssueCommand reads SelectedNode when a command runs.
        return 0;
    case kDefinition:
        UIConv_WaitCursor_Set(this);
        OpenDefinition(true);
        UIConv_WaitCursor_Clear(this);
        return 0;
    case kSourceSelected:
        Pvt_RebuildNodeList();
        return 0;
    case kAttach:
    case kDetach:
    case kQuery:
    case kRefresh:
    case kUnlock:
    case kBackfresh:
    case kGetInfo:
        IssueCommand(ev.code);
        return 0;
    case kRebuild:
        Pvt_RebuildDataSourceList();
        return 0;
    case kDefine:
        OpenDefinition(false);
        return 0;
    case kModify:
        // kDefinition does not need this check, since OpenDefinition returns quietly when nothing
        // is selected.
        if (!SelectedSource()) {
            errLine_.DisplayError("Data Source to modify must be selected in list.");
            return 0;
        }
        OpenDefinition(true);
        return 0;
    case kDelete:
        DeleteSource();
        return 0;
    case kSharedDisks:
        gui_sharedDiskConsole_c::ExternalOpen();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// defBox_ holds whatever ExternalOpen returns. For a modify this is null when the source could not
// be read, and the reason is then already shown on errLine_.
void gui_liveDataSourceConsole_c::OpenDefinition(bool modify) {
    if (!modify) {
        defBox_ = gui_DefModDataSourceBox_c::ExternalOpen(DefModType_Define, nullptr, &errLine_);
        return;
    }
    const dm_sourceSummary* s = SelectedSource();
    if (!s) return;
    const std::string name = nameOf(s->source.name, sizeof s->source.name);
    defBox_ = gui_DefModDataSourceBox_c::ExternalOpen(DefModType_Modify, name.c_str(), &errLine_);
}

// The checks run in order, and the first failure stops with a message: a selected source, a
// command its type supports, a selected node, then Attach and Detach against the node's current
// state. GetInfo also re-reads the definition before anything is sent.
void gui_liveDataSourceConsole_c::IssueCommand(int code) {
    const dm_sourceSummary* s = SelectedSource();
    if (!s) {
        errLine_.DisplayError("Data Source must be selected in list.");
        return;
    }
    const GUI_DSCommand cmd = commandFor(code);
    const std::string ds = nameOf(s->source.name, sizeof s->source.name);
    std::string type = nameOf(s->volumeType.name, sizeof s->volumeType.name);
    if (!GUI_DSCommandText(cmd, type.c_str())) {
        errLine_.DisplayError("Operation not available on the selected Data Source.");
        return;
    }
    const gui_ZEM_nodeRTEntry* e = SelectedNode();
    if (!e) {
        errLine_.DisplayError("Node must be selected in Valid Nodes list.");
        return;
    }
    const std::string node = nameOf(e->node, sizeof e->node);
    // The state bits are tested separately, so a state with neither bit set lets both Attach and
    // Detach through.
    if (cmd == GUI_DSCommand::Attach && (e->state & DM_STATE_ATTACHED)) {
        errLine_.DisplayError("\"%s\" is already attached.", ds.c_str());
        return;
    }
    if (cmd == GUI_DSCommand::Detach && (e->state & DM_STATE_DETACHED)) {
        errLine_.DisplayError("\"%s\" is already detached.", ds.c_str());
        return;
    }
    dm_sourceID id{};
    snprintf(id.name, sizeof id.name, "%s", ds.c_str());
    // The type is replaced by the definition's own type, and availability is checked again against
    // it. GUI_DSGetInfoField picks text1 for 1 and text2 for 2; any other result gives an empty
    // value. The info text goes to the error line before the command is issued.
    if (cmd == GUI_DSCommand::GetInfo) {
        // The device group or mount point comes from the definition as the agent has it now.
        dm_sourceDef* def = nullptr;
        if (!GUI_GetDataSourceDefWrapper(&errLine_, &id, &def)) return;
        type = nameOf(def->volumeType.name, sizeof def->volumeType.name);
        const int field = GUI_DSGetInfoField(type.c_str());
        const std::string value = field == 1   ? nameOf(def->text1, sizeof def->text1)
                                  : field == 2 ? nameOf(def->text2, sizeof def->text2)
                                               : std::string();
        // The value is already copied into a std::string, so the definition can be freed here.
        rc_free(def);
        if (!GUI_DSCommandText(cmd, type.c_str())) {
            errLine_.DisplayError("Operation is not available for this Data Source Type");
            return;
        }
        errLine_.DisplayInfo(GUI_DSGetInfoText(type.c_str(), value.c_str()).c_str());
    }
    rc_nodeID nid{};
    snprintf(nid.name, sizeof nid.name, "%s", node.c_str());
    // No environment variables are passed. The agent's output, when there is any, is released with
    // rc_free below.
    rc_envVar env{};
    dm_output* out = nullptr;
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = dm_IssueDataSourceCmd(GUI_DSCommandText(cmd, type.c_str()), &id, &nid, &env, &out, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) {
        CommandFailed(err, cmd, ds, type, node);
        return;
    }
    // A missing output counts as exit status 0 with no text.
    const int32_t status = out ? out->status : 0;
    const QString output = out && out->text ? QString::fromUtf8(out->text).trimmed() : QString();
    if (out) rc_free(out);
    if (status != 0) {
        errLine_.DisplayError(GUI_DSToolExitText(status).c_str());
        return;
    }
    // GetInfo output appears in a dialog. For other commands, any output goes to the error line as
    // info.
    if (cmd == GUI_DSCommand::GetInfo) {
        tk_Ask(this, QStringLiteral("Data Source Information: %1").arg(QString::fromStdString(ds)),
               output.isEmpty() ? QStringLiteral("No information was returned.") : output, tk_BTN_OK,
               tk_MsgKind::Info);
        return;
    }
    if (!output.isEmpty()) errLine_.DisplayInfo(output.toUtf8().constData());
}

// Special errors are handled by GUI_InterceptSpecialZEMErrors first. Without a newest error code,
// or when GUI_DSCommandFailureText returns empty text, the generic error display is used.
void gui_liveDataSourceConsole_c::CommandFailed(const zemError& err, GUI_DSCommand cmd, const std::string& ds,
                                                const std::string& type, const std::string& node) {
    if (GUI_InterceptSpecialZEMErrors(&err, &errLine_)) return;
    const zemErrorCode* e = zem_newestError(&err);
    if (!e) {
        GUI_ZEM_ERROR(&err);
        return;
    }
    int seconds = 0;
    // Attach reads values[2] and every other command reads values[3]. If the definition cannot be
    // read, seconds stays 0.
    if (e->code == 2050) { // the time-out of the operation as the definition has it
        dm_sourceID id{};
        snprintf(id.name, sizeof id.name, "%s", ds.c_str());
        dm_sourceDef* def = nullptr;
        // The null error line keeps a failed re-read silent, since the command's own failure is
        // what gets reported.
        if (GUI_GetDataSourceDefWrapper(nullptr, &id, &def) && def) {
            seconds = cmd == GUI_DSCommand::Attach ? def->values[2] : def->values[3];
            rc_free(def);
        }
    }
    const std::string text = GUI_DSCommandFailureText(e->kind, e->code, cmd, ds, type, node, seconds);
    if (text.empty())
        GUI_ZEM_ERROR(&err);
    else
        errLine_.DisplayError(text.c_str());
}

// A source is deleted only when it is selected, none of its nodes is in the no-response state, and
// the user confirms. A successful delete is announced through the central change notifier.
void gui_liveDataSourceConsole_c::DeleteSource() {
    const dm_sourceSummary* s = SelectedSource();
    if (!s) {
        errLine_.DisplayError("Data Source to delete must be selected.");
        return;
    }
    const std::string ds = nameOf(s->source.name, sizeof s->source.name);
    dm_sourceID id{};
    snprintf(id.name, sizeof id.name, "%s", ds.c_str());
    {
        gui_ZEM_nodeRTListforDataSource rts(&id);
        for (gui_ZEM_nodeRTEntry* e = rts.GetFirstNodeRT(); e; e = rts.GetNextNodeRT())
            if (e->state & DM_STATE_NO_RESPONSE) {
                errLine_.DisplayError("Can not delete Data Source in No Response State.");
                return;
            }
    }
    if (tk_Ask(this, QStringLiteral("Confirmation of Deleting Data Source"),
               QStringLiteral("Are you sure you want to delete data source \"%1\"?")
                   .arg(QString::fromStdString(ds)),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = dm_DeleteDataSource(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc == 0) {
        gui_g_centralDataChangeNotifier.DomainDataSourceList_Changed();
        return;
    }
    if (GUI_InterceptSpecialZEMErrors(&err, &errLine_)) return;
    switch (zem_newestTableCode(&err)) {
    // The source is already gone on the agent, so the change notice is sent here too, letting the
    // list drop the stale row.
    case 10045:
        errLine_.DisplayError("Data Source \"%s\" is not defined.", ds.c_str());
        gui_g_centralDataChangeNotifier.DomainDataSourceList_Changed();
        break;
    case 10046:
    case 14002:
        errLine_.DisplayError("Can not delete \"%s\", node(s) are still attached or pending.", ds.c_str());
        break;
    case 10070:
        errLine_.DisplayError("Data Source \"%s\" is in a trigger.", ds.c_str());
        break;
    default:
        GUI_ZEM_ERROR(&err);
    }
}
