/*
 * Live page of the availability-group wizard, which shows the current state of a saved group and
 * lets the user act on it. Refresh() reads the saved rule text from the server and parses it. It
 * then lists nodes with their states and the objects the group brings up, and shows the group's
 * state, monitoring and trace setting. Object rows are keyed "kind:name", so status callbacks from
 * the central change notifier can find a row and update it in place. Each operation first calls
 * Allowed(), which fetches the group summary into group_, checks the action and may ask for
 * confirmation, then calls the server and reports failures through ShowFailure().
 */
#include "gui_availWiz.h"

#include <QAbstractButton>
#include <QWidget>

#include <cstring>

#include "atm.h"
#include "gui_availTracking.h"
#include "gui_availWiz_codes.h"
#include "gui_connect.h"
#include "gui_relocationPreview.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_group_save.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "mm.h"
#include "rm.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_availWiz_livePg";

namespace {

using Summary = dynVtList_Button_WithLiveARDSummary_c::Summary;

// Fixed-width name fields may fill their whole width with no terminating NUL; strnlen caps the
// read at width.
std::string cstr(const char* s, size_t width) {
    return std::string(s, strnlen(s, width));
}

// Same column writer as the edit page's: pads the line to c+w, then writes v cut to w characters.
void put(std::string& line, size_t c, size_t w, const std::string& v) {
    if (line.size() < c + w) line.resize(c + w, ' ');
    line.replace(c, std::min(w, v.size()), v.substr(0, w));
}

// The live words of the page: addresses and aliases as the group sees them.
const char* ipWord(int32_t state) {
    // Maps the IP state number to a word; anything outside 0–5 reads "Unknown".
    switch (state) {
    case 0:
        return "Unknown IP";
    case 1:
        return "Assigning";
    case 2:
        return "Assigned";
    case 3:
        return "Unassigning";
    case 4:
        return "Unassigned";
    case 5:
        return "Path Failed";
    default:
        return "Unknown";
    }
}

const char* aliasWord(int32_t flags) {
    // Bits are checked from 4 down to 1, so the highest set bit wins. Example: flags 6 reads
    // "Unassigned", flags 3 reads "Assigned", and 0 reads "Unknown Node".
    if (flags & 4) return "Unassigned";
    if (flags & 2) return "Assigned";
    if (flags & 1) return "Assigning";
    return "Unknown Node";
}

QString objKey(ARD_OBJECT_Type kind, const QString& name) {
    // Key layout shared by AddLiveObject and the status callbacks. Example: kind value 3 and name
    // "db" give "3:db". A callback only finds a row if it builds the same kind and name.
    return QString::number(int(kind)) + QLatin1Char(':') + name;
}

QString rowText(ARD_OBJECT_Type kind, const std::string& label, const char* state) {
    // Fixed 65-column row: type in 0–14, label in 16–47, state in 49–64. Longer values are cut by
    // put().
    std::string line(65, ' ');
    put(line, 0, 15, GUI_MapARDObjectTypeToDisplayString(kind));
    put(line, 16, 32, label);
    put(line, 49, 16, state);
    return QString::fromStdString(line);
}

QString nodeRowText(const QString& name, const char* state) {
    // 31-column node row: name in 0–15, state in 17–30. A null state word leaves the state column
    // blank.
    std::string line(31, ' ');
    put(line, 0, 16, name.toStdString());
    put(line, 17, 14, state ? state : "");
    return QString::fromStdString(line);
}

} // namespace

// Every live object row uses GUI_WIZ_LIVE_OBJ_ROW as its code, which Event() accepts and ignores.
// The summary is stored with the row so it can be replaced later by SetLive.
dynVtList_Button_WithLiveARDSummary_c::dynVtList_Button_WithLiveARDSummary_c(
    const QString& text, ARD_OBJECT_Type kind, const Summary& summary, const QString& key,
    const UIConv_StaticBitmap_c* bitmap)
    : UIConv_dynVtList_Button_c(text, GUI_WIZ_LIVE_OBJ_ROW, 0, -1, bitmap, key), kind_(kind),
      summary_(summary) {}

// ---------------------------------------------------------------------------------------------
// Construction

gui_defModRule_AvailWiz_LivePg_c::gui_defModRule_AvailWiz_LivePg_c(gui_defModRule_AvailWiz_c* wizard)
    : UIConv_NoteBookPage_c(wizard, "FID_LIVEPG_RULEWIZ"), wizard_(wizard) {
    nodes_.Handle_Parent_Construct(wizard, "FID_NODES_VTLIST_RULEWIZ_LIVEPG", 3, 0);
    objs_.Handle_Parent_Construct(wizard, "FID_OBJS_VTLIST_RULEWIZ_LIVEPG", 3, 1);
    for (const char* f :
         {"FID_NODES_GROUP_RULEWIZ_LIVEPG", "FID_RG_STATE_BUTTON_RULEWIZ", "FID_TOGGLE_RG_STATE_BUT_RULEWIZ",
          "FID_RG_MON_STATE_RULEWIZ", "FID_TOGGLE_MON_BUT_RULEWIZ", "FID_TRACECHK_RULEWIZ_LIVEPG",
          "FID_AVAIL_TRACK_BUTTON"})
        wizard->GetField(f);
    // Zones are offered when the domain has replicated arrays.
    zemError err;
    // A failed zone-support lookup is only reported when the newest error is not 10047 and
    // GUI_InterceptSpecialZEMErrors does not take it.
    if (!GUI_GroupLookUpZoneSupport(&err) && !zem_newestIs(&err, 10047) &&
        !GUI_InterceptSpecialZEMErrors(&err))
        GUI_ZEM_ERROR(&err);
    // Registers the page for the *_CB notices below.
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
}

gui_defModRule_AvailWiz_LivePg_c::~gui_defModRule_AvailWiz_LivePg_c() = default;

void gui_defModRule_AvailWiz_LivePg_c::SetActive(bool active) {
    // active_ is also read in ShowGroupState, where Move is enabled only when the page is active
    // and the group is online.
    active_ = active;
    for (const char* f :
         {"FID_TOGGLE_RG_STATE_BUT_RULEWIZ", "FID_MOVE_BUT_RULEWIZ", "FID_PREVIEW_BUT_RULEWIZ",
          "FID_TOGGLE_MON_BUT_RULEWIZ", "FID_TRACECHK_RULEWIZ_LIVEPG", "FID_AVAIL_TRACK_BUTTON",
          "FID_NODES_VTLIST_RULEWIZ_LIVEPG", "FID_OBJS_VTLIST_RULEWIZ_LIVEPG"})
        wizard_->SetFieldEnabled(QString::fromLatin1(f), active);
}

void gui_defModRule_AvailWiz_LivePg_c::PageGotSelection() {
    // An unsaved group has nothing live to show, so only an info line is shown and no refresh
    // happens.
    if (!wizard_->Saved()) {
        wizard_->ErrorLine()->DisplayInfo(GUI_GroupLiveNotSaved);
        return;
    }
    wizard_->ConfirmLiveWithChanges();
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// Refresh

void gui_defModRule_AvailWiz_LivePg_c::RefreshIfShown() {
    if (wizard_->CurrentPage() == this) Refresh();
}

void gui_defModRule_AvailWiz_LivePg_c::Refresh() {
    // Refresh does nothing for an unsaved rule; callers need no check of their own.
    if (!wizard_->Saved()) return;
    const std::string name = wizard_->RuleName();
    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "%s", name.c_str());
    rum_ruleDef* def = nullptr;
    if (!GUI_GetRuleDefWrapper(wizard_->ErrorLine(), &id, &def)) return;
    // The rule text is copied before rc_free releases def.
    const std::string text = def->ruleText ? def->ruleText : "";
    rc_free(def);
    // Fetched before the objects are added because AddLiveObject reads group_.node for data-source
    // rows.
    FetchGroup();
    GUI_GroupModel g;
    GUI_GroupLoadError err;
    GUI_GroupLoadOptions options;
    // Rule text of any version is accepted.
    options.anyVersion = true;
    const bool ok = GUI_GroupLoadDescriptor(text.c_str(), &g, &err, options);
    nodes_->StartRebuild();
    objs_->StartRebuild();
    // If parsing fails no rows are added between the rebuild calls, and only an error line is
    // shown below.
    if (ok) {
        // With no scope nodes, only nodes whose state is active are listed.
        allNodes_ = GUI_GroupScopeNodes(g).empty();
        gui_ZEM_nodeSummaryList nodes;
        if (allNodes_) {
            // No preferred nodes: the group may run on any node that is up.
            for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode())
                if (GUI_NodeStateIsActive(n->state)) SetNodeRow(*n);
        } else {
            // Preferred nodes are listed in rule order, and separators become plain rows with no
            // key.
            for (const std::string& n : g.validNodes) {
                if (n == GUI_GroupNodeSeparator) {
                    nodes_->AddDynButton(std::make_unique<UIConv_dynVtList_Button_c>(
                        QString::fromLatin1(GUI_GroupNodeSeparator), GUI_WIZ_LIVE_NODE_ROW, 0));
                    continue;
                }
                nm_nodeSummary s{};
                snprintf(s.node.name, sizeof s.node.name, "%s", n.c_str());
                // Nodes not found in the domain summary keep state -1. When a summary matches, the
                // last match replaces s entirely.
                s.state = -1; // not a node of the domain
                for (nm_nodeSummary* x = nodes.GetFirstNode(); x; x = nodes.GetNextNode())
                    if (UIConv_RecordKey(x->node).toStdString() == n) s = *x;
                SetNodeRow(s);
            }
        }
        for (const gui_ARDObject& o : GUI_GroupLiveObjects(g))
            AddLiveObject(o);
    }
    nodes_->EndRebuild();
    objs_->EndRebuild();
    wizard_->SetFieldText(
        QStringLiteral("FID_NODES_GROUP_RULEWIZ_LIVEPG"),
        QString::fromLatin1(ok && !allNodes_ ? "Preferred Nodes" : GUI_GroupLiveNodesLabel(g)));
    if (!ok) {
        const std::string why =
            err.kind == GUI_GroupLoadError::SyntaxError ? GUI_GroupLiveSyntaxError(err.line) : err.message;
        wizard_->ErrorLine()->DisplayError(why.c_str());
    }
    ShowGroupState();
    // Tracing follows the group's variable.
    atm_attrObjId obj = GUI_AttrRuleObj(name.c_str());
    gui_ZEM_attrList attrs(&obj);
    bool on = false;
    traceKnown_ = false;
    // traceKnown_ is true if the trace attribute exists at all. The checkbox is on only when its
    // value is exactly "on", and a later match overrides an earlier one.
    while (rc_attrEntry* a = attrs.GetNextAttr())
        if (cstr(a->name, sizeof a->name) == GUI_GroupLiveVarTrace) {
            traceKnown_ = true;
            on = cstr(a->value, sizeof a->value) == "on";
        }
    if (auto* c = qobject_cast<QAbstractButton*>(
            wizard_->FindField(QStringLiteral("FID_TRACECHK_RULEWIZ_LIVEPG")))) {
        // Signals are blocked so setting the box from the server's value emits no toggle.
        QSignalBlocker quiet(c);
        c->setChecked(on);
    }
}

void gui_defModRule_AvailWiz_LivePg_c::SetNodeRow(const nm_nodeSummary& node) {
    const QString name = UIConv_RecordKey(node.node);
    const QString text = nodeRowText(name, GUI_MapNodeStateToDisplayString(node.state));
    const UIConv_StaticBitmap_c* bitmap = UIConv_ListBitmap(GUI_MapNodeStateToDisplayBitmap(node.state));
    // Node rows are keyed by node name, so an existing row is updated in place and a new one is
    // appended.
    if (auto* row = nodes_->FindButtonByKey(name)) {
        row->SetTextAndBitmap(text, bitmap);
        return;
    }
    nodes_->AddDynButton(
        std::make_unique<UIConv_dynVtList_Button_c>(text, GUI_WIZ_LIVE_NODE_ROW, 0, -1, bitmap, name));
}

void gui_defModRule_AvailWiz_LivePg_c::AddLiveObject(const gui_ARDObject& o) {
    Summary live;
    // Zeroed so fields that are never filled read as zero, and rows whose status can't be fetched
    // keep "Unknown" and the unknown bitmap.
    memset(&live, 0, sizeof live);
    QString key;
    const char* word = "Unknown";
    const UIConv_StaticBitmap_c* bitmap = UIConv_ListBitmap(GUI_BITMAP_UNKNOWN);
    const ARD_OBJECT_Type kind = o.objectType;
    switch (kind) {
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE: {
        rc_procClassID cls{};
        snprintf(cls.name, sizeof cls.name, "%s", o.u.proc.className);
        const std::string name = cstr(o.u.proc.procName, sizeof o.u.proc.procName);
        rc_procID id{};
        snprintf(id.procClass.name, sizeof id.procClass.name, "%s", o.u.proc.className);
        snprintf(id.procName, sizeof id.procName, "%s", name.c_str());
        apm_procSummary p{};
        if (GUI_ZEM_GetProcSummary(&id, &p)) {
            const int32_t want = kind == ARD_OBJECT_SERVICE ? APM_TYPE_SERVICE : APM_TYPE_PROCESS;
            // A summary whose type does not match the object's kind is reported as an internal
            // error, and no row is added.
            if (p.procType != want) {
                UICONV_INTERNAL_ERROR(kind == ARD_OBJECT_SERVICE ? "procType not apm_procService"
                                                                 : "procType not apm_procStandard");
                return;
            }
            live.proc = p;
            word = GUI_MapProcStateToDisplayString(p.state);
            bitmap = UIConv_ListBitmap(GUI_MapProcStateToDisplayBitmap(p.state));
        }
        // The id is written after the summary copy, so the row keeps its process id even when no
        // summary was fetched.
        live.proc.proc = id;
        key = objKey(kind, UIConv_RecordKey(id));
        break;
    }
    case ARD_OBJECT_IP: {
        const std::string addr = cstr(o.u.ip.address, sizeof o.u.ip.address);
        live.ip.state = 0;
        ipm_ipSummary ip{};
        if (GUI_ZEM_GetIPSummaryByAddr(addr.c_str(), &ip)) {
            live.ip = ip;
            word = ipWord(ip.state);
            bitmap = UIConv_ListBitmap(GUI_MapIPAddrStateToDisplayBitmap(ip.state));
        }
        // An empty IP name, including when no summary was fetched, shows as "Unknown IP".
        if (live.ip.ip.name[0] == '\0') word = ipWord(0);
        snprintf(live.ip.addr.addr, sizeof live.ip.addr.addr, "%s", addr.c_str());
        key = objKey(kind, QString::fromStdString(addr));
        break;
    }
    case ARD_OBJECT_NODE_ALIAS: {
        const std::string name = cstr(o.u.nodeAlias.name, sizeof o.u.nodeAlias.name);
        // Starts as "Unknown Node" until alias info is fetched.
        word = aliasWord(0);
        rc_nodeID id{};
        snprintf(id.name, sizeof id.name, "%s", name.c_str());
        cam_aliasInfo a{};
        if (GUI_ZEM_GetAliasInfo(&id, &a)) {
            live.alias = a;
            word = aliasWord(a.stateFlags);
            bitmap = UIConv_ListBitmap(GUI_MapAliasStateToDisplayBitmap(a.stateFlags));
        }
        snprintf(live.alias.alias.name, sizeof live.alias.alias.name, "%s", name.c_str());
        key = objKey(kind, QString::fromStdString(name));
        break;
    }
    case ARD_OBJECT_DATA_SOURCE: {
        const std::string name = cstr(o.u.dataSource.name, sizeof o.u.dataSource.name);
        gui_ZEM_dataSourceSummaryList sources;
        // The last data source with the same name supplies the summary; the name is then written
        // back into it.
        for (dm_sourceSummary* s = sources.GetFirstDataSource(); s; s = sources.GetNextDataSource())
            if (cstr(s->source.name, sizeof s->source.name) == name) live.source = *s;
        snprintf(live.source.source.name, sizeof live.source.source.name, "%s", name.c_str());
        // The data source's state on the node the group runs on.
        const std::string node = haveGroup_ ? cstr(group_.node, sizeof group_.node) : std::string();
        int32_t bits = 0;
        gui_ZEM_nodeRTListforDataSource rts(&live.source.source);
        // With a known node, that node's entry supplies the state. Without one, the first entry
        // with a bit above bit 0 is used. Example: states 1, 4, 8 and no node give 4. Nothing
        // found falls back to 1.
        for (gui_ZEM_nodeRTEntry* e = rts.GetFirstNodeRT(); e; e = rts.GetNextNodeRT())
            if (node.empty() ? (e->state & ~1) != 0 && bits == 0 : cstr(e->node, sizeof e->node) == node)
                bits = e->state;
        if (bits == 0) bits = 1;
        word = GUI_MapDSNodeRTStateToDisplayString(bits);
        bitmap = UIConv_ListBitmap(GUI_MapDSNodeRTStateToDisplayBitmap(bits));
        key = objKey(kind, QString::fromStdString(name));
        break;
    }
    default:
        // Other kinds get no row in the live list.
        return; // only what the group brings up and watches is live
    }
    objs_->AddDynButton(std::make_unique<dynVtList_Button_WithLiveARDSummary_c>(
        rowText(kind, GUI_GroupObjectLabel(o), word), kind, live, key, bitmap));
}

void gui_defModRule_AvailWiz_LivePg_c::UpdateObjectRow(const QString& key, const QString& text,
                                                       const UIConv_StaticBitmap_c* bitmap,
                                                       const Summary& live) {
    auto* row = dynamic_cast<dynVtList_Button_WithLiveARDSummary_c*>(objs_->FindButtonByKey(key));
    // Notices about objects that have no row on this page are dropped.
    if (!row) return;
    // Summary and text are replaced together, so a row's stored summary matches what it shows.
    row->SetLive(live);
    row->SetTextAndBitmap(text, bitmap);
}

bool gui_defModRule_AvailWiz_LivePg_c::FetchGroup() {
    // Cleared first so that a failed fetch leaves haveGroup_ false.
    haveGroup_ = false;
    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "%s", wizard_->RuleName().c_str());
    haveGroup_ = GUI_ZEM_GetRuleSummary(1, &id, &group_);
    return haveGroup_;
}

void gui_defModRule_AvailWiz_LivePg_c::ShowGroupState() {
    QObject* state = wizard_->FindField(QStringLiteral("FID_RG_STATE_BUTTON_RULEWIZ"));
    QObject* mon = wizard_->FindField(QStringLiteral("FID_RG_MON_STATE_RULEWIZ"));
    // With no summary, both the state button and the monitor button show "Unknown" with unknown
    // icons.
    if (!haveGroup_) {
        tk_SetText(state, QStringLiteral("Unknown"));
        UIConv_SetBitmap(state, &staticBitmap_BUTTON_ICON_RG_UNKNOWN);
        tk_SetText(mon, QStringLiteral("Unknown"));
        UIConv_SetBitmap(mon, &staticBitmap_BUTTON_ICON_RG_MON_UNKNOWN);
        return;
    }
    const bool enabled = GUI_RuleStateIsEnabled(group_.stateFlags);
    QString word =
        QString::fromLatin1(enabled ? GUI_MapRGStateToDisplayString(group_.resourceState) : "Disabled");
    const std::string node = cstr(group_.node, sizeof group_.node);
    if (enabled && !node.empty() && GUI_GroupStateIsOnline(group_.resourceState))
        word += QStringLiteral(" on %1").arg(QString::fromStdString(node));
    tk_SetText(state, word);
    const UIConv_StaticBitmap_c* bmp = &staticBitmap_BUTTON_ICON_RG_UNKNOWN;
    if (!enabled)
        bmp = &staticBitmap_BUTTON_ICON_DISABLED;
    else
        switch (group_.resourceState) {
        case 1:
            bmp = &staticBitmap_BUTTON_ICON_RG_ONLINE_PENDING;
            break;
        case 2:
            // For resource state 2, the icon depends on monitoring: flag 1 gives the monitored
            // icon and any other value gives the no-monitor icon.
            bmp = group_.flag == 1 ? &staticBitmap_BUTTON_ICON_RG_ONLINE
                                   : &staticBitmap_BUTTON_ICON_RG_ONLINE_NOMONITOR;
            break;
        case 3:
            bmp = &staticBitmap_BUTTON_ICON_RG_OFFLINE_PENDING;
            break;
        case 4:
            bmp = &staticBitmap_BUTTON_ICON_RG_OFFLINE;
            break;
        case 5:
            bmp = &staticBitmap_LIST_BUTTON_FAILED;
            break;
        default:
            break;
        }
    UIConv_SetBitmap(state, bmp);
    const bool online = GUI_GroupStateIsOnline(group_.resourceState);
    wizard_->SetFieldText(QStringLiteral("FID_TOGGLE_RG_STATE_BUT_RULEWIZ"),
                          online ? QStringLiteral("Take Group Offline")
                                 : QStringLiteral("Bring Group Online"));
    // Moving requires both an active page and an online group.
    wizard_->SetFieldEnabled(QStringLiteral("FID_MOVE_BUT_RULEWIZ"), active_ && online);
    // Monitoring counts as on only when flag is exactly 1, the same test used by LiveState and
    // Event.
    const bool monitored = group_.flag == 1;
    tk_SetText(mon, monitored ? QStringLiteral("Monitored") : QStringLiteral("Not Monitored"));
    UIConv_SetBitmap(mon,
                     monitored ? &staticBitmap_BUTTON_ICON_RG_MON_ON : &staticBitmap_BUTTON_ICON_RG_MON_OFF);
    wizard_->SetFieldText(QStringLiteral("FID_TOGGLE_MON_BUT_RULEWIZ"),
                          monitored ? QStringLiteral("Disable Monitoring")
                                    : QStringLiteral("Enable Monitoring"));
}

// ---------------------------------------------------------------------------------------------
// Notices

void gui_defModRule_AvailWiz_LivePg_c::NotifyAllDisplays_CB() {
    // A general change notice refreshes the page only while it is the wizard's current page.
    RefreshIfShown();
}

void gui_defModRule_AvailWiz_LivePg_c::NodeRTStatus_Changed_CB(nm_nodeSummary* node) {
    if (!node || !wizard_->Saved()) return;
    const QString name = UIConv_RecordKey(node->node);
    // Rows already listed are updated. In all-nodes mode a node that becomes active is added, and
    // one that stops being active is removed below.
    if (nodes_->FindButtonByKey(name)) {
        SetNodeRow(*node);
    } else if (allNodes_ && GUI_NodeStateIsActive(node->state)) {
        SetNodeRow(*node); // a node that came up joins the running nodes
    }
    if (allNodes_ && !GUI_NodeStateIsActive(node->state))
        if (auto* row = nodes_->FindButtonByKey(name)) nodes_->Remove(row);
}

void gui_defModRule_AvailWiz_LivePg_c::ProcRTStatus_Changed_CB(apm_procSummary* p) {
    if (!p) return;
    // Any process type other than service is treated as a standard process when building the key.
    const ARD_OBJECT_Type kind = p->procType == APM_TYPE_SERVICE ? ARD_OBJECT_SERVICE : ARD_OBJECT_PROCESS;
    // The key uses the same record key as AddLiveObject, so the matching row is found.
    const QString key = objKey(kind, UIConv_RecordKey(p->proc));
    Summary live;
    memset(&live, 0, sizeof live);
    live.proc = *p;
    UpdateObjectRow(key,
                    rowText(kind, cstr(p->proc.procName, sizeof p->proc.procName),
                            GUI_MapProcStateToDisplayString(p->state)),
                    UIConv_ListBitmap(GUI_MapProcStateToDisplayBitmap(p->state)), live);
}

void gui_defModRule_AvailWiz_LivePg_c::IPAddrRTStatus_Changed_CB(ipm_ipSummary* ip) {
    if (!ip) return;
    Summary live;
    memset(&live, 0, sizeof live);
    live.ip = *ip;
    const std::string addr = cstr(ip->addr.addr, sizeof ip->addr.addr);
    UpdateObjectRow(objKey(ARD_OBJECT_IP, QString::fromStdString(addr)),
                    rowText(ARD_OBJECT_IP, addr, ipWord(ip->state)),
                    UIConv_ListBitmap(GUI_MapIPAddrStateToDisplayBitmap(ip->state)), live);
}

void gui_defModRule_AvailWiz_LivePg_c::AliasRTStatus_Changed_CB(cam_aliasInfo* a) {
    if (!a) return;
    Summary live;
    memset(&live, 0, sizeof live);
    live.alias = *a;
    const std::string name = cstr(a->alias.name, sizeof a->alias.name);
    UpdateObjectRow(objKey(ARD_OBJECT_NODE_ALIAS, QString::fromStdString(name)),
                    rowText(ARD_OBJECT_NODE_ALIAS, name, aliasWord(a->stateFlags)),
                    UIConv_ListBitmap(GUI_MapAliasStateToDisplayBitmap(a->stateFlags)), live);
}

void gui_defModRule_AvailWiz_LivePg_c::DataSourceRTStatus_Changed_CB(dm_sourceSummary* s, dm_nodeRT* rt) {
    if (!s || !rt) return;
    // Only the state on the node the group runs on (or, while it runs nowhere, any news) counts.
    const std::string node = haveGroup_ ? cstr(group_.node, sizeof group_.node) : std::string();
    // A notice from another node is ignored when the group runs on a known node; with no known
    // node every notice is applied.
    if (!node.empty() && cstr(rt->node.name, sizeof rt->node.name) != node) return;
    Summary live;
    memset(&live, 0, sizeof live);
    live.source = *s;
    const std::string name = cstr(s->source.name, sizeof s->source.name);
    UpdateObjectRow(objKey(ARD_OBJECT_DATA_SOURCE, QString::fromStdString(name)),
                    rowText(ARD_OBJECT_DATA_SOURCE, name, GUI_MapDSNodeRTStateToDisplayString(rt->state)),
                    UIConv_ListBitmap(GUI_MapDSNodeRTStateToDisplayBitmap(rt->state)), live);
}

void gui_defModRule_AvailWiz_LivePg_c::RuleRTStatus_Changed_CB(rum_ruleSummary* s) {
    // Only availability rules with this wizard's rule name update the stored summary.
    if (!s || !wizard_->Saved() || s->ruleType != RUM_RULE_AVAIL) return;
    if (cstr(s->rule.name, sizeof s->rule.name) != wizard_->RuleName()) return;
    group_ = *s;
    haveGroup_ = true;
    ShowGroupState();
}

// ---------------------------------------------------------------------------------------------
// Operations

GUI_GroupLiveState gui_defModRule_AvailWiz_LivePg_c::LiveState() {
    GUI_GroupLiveState s;
    s.saved = wizard_->Saved();
    // Fetches a fresh summary; when unsaved or the fetch fails, the enabled, state, node and
    // monitoring fields keep their defaults.
    if (s.saved && FetchGroup()) {
        s.enabled = GUI_RuleStateIsEnabled(group_.stateFlags);
        s.resourceState = group_.resourceState;
        s.runsOn = cstr(group_.node, sizeof group_.node);
        s.monitored = group_.flag == 1;
    }
    // The cached trace flag is used here, so SetTracing refreshes traceKnown_ before calling
    // Allowed.
    s.traceVarDefined = traceKnown_;
    return s;
}

bool gui_defModRule_AvailWiz_LivePg_c::Allowed(GUI_GroupLiveOp op, const char* node, bool nodeActive) {
    const GUI_GroupLiveState s = LiveState();
    // A non-empty refusal is shown as an error. After that an optional yes/no question decides,
    // and with no question the action is allowed.
    if (const std::string no = GUI_GroupLiveCheck(op, s, node, nodeActive); !no.empty()) {
        wizard_->ErrorLine()->DisplayError(no.c_str());
        return false;
    }
    std::string title, text;
    if (GUI_GroupLiveQuestion(op, s, node, &title, &text))
        return tk_Ask(wizard_, QString::fromStdString(title), QString::fromStdString(text),
                      tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) == tk_Answer::Yes;
    return true;
}

void gui_defModRule_AvailWiz_LivePg_c::ShowFailure(const zemError& err, GUI_GroupLiveOp op) {
    if (GUI_InterceptSpecialZEMErrors(&err, wizard_->ErrorLine())) return;
    // Uses the last error entry, or the fifth when there are more than five. Example: count 3
    // reads entries[2] and count 7 reads entries[4]. An empty error gives code 0.
    const int32_t code = err.count ? err.entries[std::min<int>(err.count, 5) - 1].code : 0;
    // Codes GUI_GroupLiveExpectedCode knows for the operation get its own text; anything else goes
    // to the generic error display.
    if (const std::string text = GUI_GroupLiveExpectedCode(op, code); !text.empty()) {
        wizard_->ErrorLine()->DisplayError(text.c_str());
        return;
    }
    GUI_ZEM_ERROR(&err);
}

std::string gui_defModRule_AvailWiz_LivePg_c::SelectedNode() const {
    UIConv_dynVtList_Button_c* row = nodes_->GetSelectedButton();
    // The selected row's key, which for node rows is the node name; empty when nothing is
    // selected.
    return row ? row->Key().toStdString() : std::string();
}

void gui_defModRule_AvailWiz_LivePg_c::BringOnline() {
    const std::string node = SelectedNode();
    if (!Allowed(GUI_GroupLiveOp::BringOnline, node.c_str())) return;
    // group_ was just filled by Allowed() through LiveState(), so Allowed must run before this
    // line.
    rum_ruleID id = group_.rule;
    rc_nodeID dest{};
    // An empty name is sent when no node is selected.
    snprintf(dest.name, sizeof dest.name, "%s", node.c_str());
    zemError err;
    UIConv_WaitCursor_Set(wizard_);
    const int rc = rum_BringGroupOnline(&id, &dest, &err);
    UIConv_WaitCursor_Clear(wizard_);
    if (rc != 0) ShowFailure(err, GUI_GroupLiveOp::BringOnline);
}

void gui_defModRule_AvailWiz_LivePg_c::TakeOffline() {
    if (!Allowed(GUI_GroupLiveOp::TakeOffline)) return;
    rum_ruleID id = group_.rule;
    zemError err;
    UIConv_WaitCursor_Set(wizard_);
    const int rc = rum_TakeGroupOffline(&id, &err);
    UIConv_WaitCursor_Clear(wizard_);
    if (rc != 0) ShowFailure(err, GUI_GroupLiveOp::TakeOffline);
}

void gui_defModRule_AvailWiz_LivePg_c::MoveGroup() {
    const std::string node = SelectedNode();
    rc_nodeID dest{};
    snprintf(dest.name, sizeof dest.name, "%s", node.c_str());
    bool active = false;
    // Only a named node is checked for being up; otherwise active stays false for the check.
    if (!node.empty()) {
        gui_ZEM_nodeSummaryList nodes;
        active = nodes.NodeIsRunning(&dest);
    }
    if (!Allowed(GUI_GroupLiveOp::Move, node.c_str(), active)) return;
    rc_monitorID trigger{};
    snprintf(trigger.name, sizeof trigger.name, "%s",
             GUI_GetAvailRule_RehostTriggerID(wizard_->RuleName().c_str()));
    UIConv_WaitCursor_Set(wizard_);
    // The move is requested by firing the group's rehost trigger with the target node name; no
    // return value is checked here.
    GUI_FireSigTriggerWrapper(&trigger, 0, node.c_str(), 0);
    UIConv_WaitCursor_Clear(wizard_);
}

void gui_defModRule_AvailWiz_LivePg_c::PreviewGroup() {
    const std::string node = SelectedNode();
    const GUI_GroupLiveState s = LiveState();
    // Preview only runs the check; there is no confirmation question.
    if (const std::string no = GUI_GroupLiveCheck(GUI_GroupLiveOp::Preview, s, node.c_str()); !no.empty()) {
        wizard_->ErrorLine()->DisplayError(no.c_str());
        return;
    }
    // Online or pending online previews a move, and any other state previews bringing the group
    // online.
    const bool runs = s.resourceState == RC_RES_ONLINE || s.resourceState == RC_RES_ONLINE_PENDING;
    gui_relocationPreview_c::Open(wizard_->RuleName(), runs ? GUI_PreviewOp::Move : GUI_PreviewOp::Online,
                                  node);
}

void gui_defModRule_AvailWiz_LivePg_c::SetMonitoring(bool on) {
    const GUI_GroupLiveOp op = on ? GUI_GroupLiveOp::EnableMonitoring : GUI_GroupLiveOp::DisableMonitoring;
    if (!Allowed(op)) return;
    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "%s", wizard_->RuleName().c_str());
    zemError err;
    UIConv_WaitCursor_Set(wizard_);
    const int rc = on ? rum_EnableRuleMonitoring(&id, &err) : rum_DisableRuleMonitoring(&id, &err);
    UIConv_WaitCursor_Clear(wizard_);
    if (rc != 0) ShowFailure(err, op);
}

void gui_defModRule_AvailWiz_LivePg_c::SetTracing(bool on) {
    // Puts the checkbox back to its previous state without emitting signals, for use when the
    // change is refused or fails.
    auto restore = [this, on] {
        if (auto* c = qobject_cast<QAbstractButton*>(
                wizard_->FindField(QStringLiteral("FID_TRACECHK_RULEWIZ_LIVEPG")))) {
            QSignalBlocker quiet(c);
            c->setChecked(!on);
        }
    };
    atm_attrObjId obj = GUI_AttrRuleObj(wizard_->RuleName().c_str());
    // traceKnown_ is refreshed before Allowed() because LiveState() reports it as traceVarDefined.
    if (wizard_->Saved()) {
        // Whether the group has the variable, as the agent says now.
        traceKnown_ = false;
        gui_ZEM_attrList attrs(&obj);
        while (rc_attrEntry* a = attrs.GetNextAttr())
            traceKnown_ = traceKnown_ || cstr(a->name, sizeof a->name) == GUI_GroupLiveVarTrace;
    }
    const GUI_GroupLiveOp op = on ? GUI_GroupLiveOp::TraceOn : GUI_GroupLiveOp::TraceOff;
    // A refused change also restores the checkbox, so it keeps showing the server's setting.
    if (!Allowed(op)) return restore();
    rc_attrEntry e = GUI_MakeAttr(QString::fromLatin1(GUI_GroupLiveVarTrace),
                                  on ? QStringLiteral("on") : QStringLiteral("off"));
    zemError err;
    UIConv_WaitCursor_Set(wizard_);
    const int rc = atm_ModifyAttr(&obj, &e, &err);
    UIConv_WaitCursor_Clear(wizard_);
    if (rc != 0) {
        ShowFailure(err, op);
        return restore();
    }
    // An info notice appears only when GUI_GroupLiveTraceNotice returns text for the operation.
    if (const std::string notice = GUI_GroupLiveTraceNotice(op); !notice.empty())
        wizard_->ErrorLine()->DisplayInfo(notice.c_str());
}

// ---------------------------------------------------------------------------------------------
// Events

int gui_defModRule_AvailWiz_LivePg_c::Event(const tk_Event& ev) {
    switch (ev.code) {
    case GUI_WIZ_LIVE_TOGGLE_STATE:
        // The group is fetched to decide the direction; an unknown group is handled as offline and
        // gets Bring Online.
        FetchGroup();
        if (haveGroup_ && GUI_GroupStateIsOnline(group_.resourceState))
            TakeOffline();
        else
            BringOnline();
        return 0;
    case GUI_WIZ_LIVE_MOVE:
        MoveGroup();
        return 0;
    case GUI_WIZ_LIVE_PREVIEW:
        PreviewGroup();
        return 0;
    case GUI_WIZ_LIVE_TOGGLE_MON:
        FetchGroup();
        // Monitoring is switched to the opposite of its current state; an unknown group asks to
        // enable it.
        SetMonitoring(!(haveGroup_ && group_.flag == 1));
        return 0;
    case GUI_WIZ_LIVE_TRACE:
        // The checkbox's new state comes in ev.value.
        SetTracing(ev.value != 0);
        return 0;
    case GUI_WIZ_LIVE_TRACKING:
        if (!wizard_->Saved())
            wizard_->ErrorLine()->DisplayInfo(GUI_GroupLiveNotSaved);
        else if (!gui_AvailTracking_Console_c::Open(wizard_->RuleName().c_str()))
            wizard_->ErrorLine()->DisplayInfo("No Tracking Data Available for the selected Resource Group");
        return 0;
    case GUI_WIZ_LIVE_NODE_ROW:
    // Row clicks are acknowledged with no action.
    case GUI_WIZ_LIVE_OBJ_ROW:
        return 0;
    default:
        return -1;
    }
}
