/*
 * Implements three windows: the domain's failure-detection settings, a dialog for custom time
 * values, and the network-path editor for one node. Only one settings window exists at a time.
 * Opening it reads the domain info and fills the time-pair combo, the isolation-address list, the
 * script and the node list. Its Save reads the domain info again and writes back only the fields
 * the window edits. Choosing custom times opens the dialog, which returns its values through a
 * callback into SetCustomTimes. Choosing paths opens one editor per selected node, and the
 * settings window closes both child windows when it is destroyed.
 */
#include "gui_failDet.h"

#include <QPlainTextEdit>

#include <cstring>

#include "fdm.h"
#include "gui_connect.h"
#include "gui_startup.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "mm.h"
#include "nm.h"
#include "rc_text.h"
#include "tk_services.h"
#include "tk_widgets.h"

static const char* const zem_unit = "gui_failDet";

// A path row is found by its source and destination.
inline QString UIConv_RecordKey(const fdm_addrInfo& p) {
    // Source and destination together make the key, so paths that share a source but have
    // different destinations are separate rows. The duplicate checks in AddPath and ModifyPath
    // depend on this.
    return UIConv_KeyJoin(UIConv_RecordKey(p.addr), UIConv_RecordKey(p.addr2));
}

using dynCombo_Button_WithFailDetTimePair_c = UIConv_dynCombo_Button_With<GUI_FailDetTimePair>;
using dynVtList_Button_WithFailDetPath_c = UIConv_dynVtList_Button_With<fdm_addrInfo>;
using dynVtList_Button_WithInetAddr_c = UIConv_dynVtList_Button_With<rc_inetAddr>;

namespace {

// Event codes posted by the windows' controls and handled in the three Event methods. kPathRow is
// the code a click on a path row posts.
enum : int {
    kOk = 21011,
    kCustom = 21012,
    kIsolAdd = 21013,
    kIsolDelete = 21014,
    kStandard = 21015,
    kEnhanced = 21016,
    kPaths = 21017,
    kNodeRow = 21018,
    kIsolRow = 21019,
    kOtherOk = 21021,
    kPathAdd = 21031,
    kPathModify = 21032,
    kPathDelete = 21033,
    kPathOk = 21034,
    kPathRow = 21035,
    kMulticast = 21036,
    kPointToPoint = 21037,
};
// The combo value of the custom time entry. It is kept apart from the default pairs, whose values
// are their positions counting from 0.
constexpr int kCustomValue = 100;

// Field text with surrounding blanks trimmed, as UTF-8, for the address and time checks that take
// C strings.
QByteArray text8(QObject* f) {
    return tk_Text(f).trimmed().toUtf8();
}

// The whole buffer is zeroed first, so every byte after the terminator is zero. snprintf cuts text
// that is too long and keeps the terminator.
void setAddr(rc_inetAddr& a, const char* text) {
    memset(a.addr, 0, sizeof a.addr);
    snprintf(a.addr, sizeof a.addr, "%s", text);
}

// strnlen bounds the copy, so a node name that fills the whole field without a terminator is still
// read correctly.
std::string name8(const rc_nodeID& id) {
    return std::string(id.name, strnlen(id.name, sizeof id.name));
}

// Gives "<pair text>   [Custom]", or "<Not Set>   [Custom]" when no custom pair is defined yet.
QString customText(bool set, const GUI_FailDetTimePair& p) {
    return QStringLiteral("%1   [Custom]")
        .arg(set ? GUI_FailDetPairText(p.minDetect, p.heartbeat) : QStringLiteral("<Not Set>"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Failure detection settings

gui_failDetMaster_c* gui_failDetMaster_c::instance_ = nullptr;

// Returns the open window if there is one. Otherwise the constructor stores itself in instance_,
// and info is freed once the window has copied what it needs. Returns null when the domain info
// cannot be read.
gui_failDetMaster_c* gui_failDetMaster_c::ExternalOpen() {
    if (!instance_) {
        fdm_domainInfo* info = nullptr;
        if (!GUI_GetFdDomainInfoWrapper(&info)) return nullptr;
        new gui_failDetMaster_c(*info);
        rc_free(info);
    }
    UIConv_ShowWindow(instance_);
    return instance_;
}

gui_failDetMaster_c::gui_failDetMaster_c(const fdm_domainInfo& info)
    : tk_Window(QStringLiteral("BID_FAILDET_MASTER")) {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    instance_ = this;
    UIConv_OpenWindowCountInc();
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_FAILDET");
    // Both lists are built here; their part of window creation runs later, on tk_EV_CREATE in
    // Event.
    nodes_.Handle_Parent_Construct(this, "FID_NODES_DYNVTLIST_FAILDET", 3, 0);
    isol_.Handle_Parent_Construct(this, "FID_ISOL_DYNVTLIST_FAILDET", 3, 0);
    times_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_TIMES_COMBO_FAILDET");
    isolField_ = GetField("FID_ISOL_TLINE_FAILDET");
    scriptField_ = GetField("FID_SCRIPT_TEXT_FAILDET");
    SetTitle(QStringLiteral("Failure Detection    Domain: %1").arg(QString::fromUtf8(DomainName)));
    FillTimes(info);
    isol_->StartRebuild();
    // The loop is bounded by the reported count and by the array size, and skips slots that hold
    // no address.
    for (int i = 0; i < info.isolationCount && i < FDM_MAX_ISOLATION_ADDRS; i++)
        if (GUI_FailDetAddrIsSet(info.isolation[i].addr))
            isol_->AddDynButton(std::make_unique<dynVtList_Button_WithInetAddr_c>(
                UIConv_RecordKey(info.isolation[i].addr), kIsolRow, 0, info.isolation[i].addr));
    isol_->EndRebuild();
    // The script is shown only when the field is a plain text editor. A null script text is shown
    // as empty.
    if (auto* e = qobject_cast<QPlainTextEdit*>(scriptField_))
        e->setPlainText(QString::fromUtf8(info.script.text ? info.script.text : ""));
    RebuildNodes();
}

gui_failDetMaster_c::~gui_failDetMaster_c() {
    if (instance_ == this) instance_ = nullptr;
    UIConv_OpenWindowCountDec();
    if (other_) other_->Close();
    if (paths_) paths_->Close();
}

// Each default pair becomes one row whose value is its position. The row matching the domain's
// pair is noted for selection, and the custom row is always added last.
void gui_failDetMaster_c::FillTimes(const fdm_domainInfo& info) {
    times_->StartRebuild();
    int selected = -1, i = 0;
    for (const GUI_FailDetTimePair& p : GUI_FailDetDefaultPairs) {
        if (p.minDetect == info.timePair[0] && p.heartbeat == info.timePair[1]) selected = i;
        times_->AddDynButton(std::make_unique<dynCombo_Button_WithFailDetTimePair_c>(
            GUI_FailDetPairText(p.minDetect, p.heartbeat), p, i));
        i++;
    }
    // A pair of the domain's that is not one of ours is the custom one.
    customSet_ = selected < 0 && info.timePair[0] > 0 && info.timePair[1] > 0;
    if (customSet_) custom_ = {info.timePair[0], info.timePair[1]};
    times_->AddDynButton(std::make_unique<dynCombo_Button_WithFailDetTimePair_c>(
        customText(customSet_, custom_), custom_, kCustomValue));
    times_->EndRebuild();
    // Selection order is: the custom row if a custom pair was found, then the matching default,
    // then the row with value 2. For example, a domain pair of (0, 0) matches no default, is not
    // taken as custom, and so selects row 2.
    times_->SetSelectedButton(customSet_ ? kCustomValue : (selected < 0 ? 2 : selected));
}

// Called by the custom dialog on OK. It replaces the custom row with one showing the new times and
// selects it, so a later Save uses custom_.
void gui_failDetMaster_c::SetCustomTimes(int32_t minDetectMs, int32_t heartbeatMs) {
    custom_ = {minDetectMs, heartbeatMs};
    customSet_ = true;
    for (int i = 0; i < times_->Count(); i++)
        if (times_->At(i)->Value() == kCustomValue) times_->Remove(times_->At(i));
    times_->AddDynButton(std::make_unique<dynCombo_Button_WithFailDetTimePair_c>(customText(true, custom_),
                                                                                 custom_, kCustomValue));
    times_->SetSelectedButton(kCustomValue);
}

// Remembers the selected row's key, rebuilds one row per node summary, and selects the same key
// again if it is still listed. A node whose definition cannot be read is shown with type 0.
void gui_failDetMaster_c::RebuildNodes() {
    QString remembered;
    if (auto* r = nodes_->GetSelectedButton()) remembered = r->Key();
    nodes_->ClearSelectedButton();
    nodes_->StartRebuild();
    gui_ZEM_nodeSummaryList nodes;
    for (nm_nodeSummary* s = nodes.GetFirstNode(); s; s = nodes.GetNextNode()) {
        rc_nodeID id = s->node;
        nm_nodeDef* def = nullptr;
        zemError err;
        int32_t type = 0;
        if (nm_GetNodeDef(&id, &def, &err) == 0) {
            type = def->fdmType;
            rc_free(def);
        }
        // The name is padded, or cut, to 21 characters so that the type text lines up in one
        // column.
        const QString text = QString::fromStdString(name8(id)).leftJustified(21, QLatin1Char(' '), true) +
                             QString::fromLatin1(GUI_MapNodeFailDetTypeToDisplayString(type));
        nodes_->AddDynButton(std::make_unique<dynVtList_Button_WithNodeID_c>(text, kNodeRow, 0, id));
    }
    nodes_->EndRebuild();
    if (!remembered.isEmpty())
        if (auto* r = nodes_->FindButtonByKey(remembered)) nodes_->SetSelectedButton(r, true);
}

int gui_failDetMaster_c::Event(const tk_Event& ev) {
    // Clears any earlier message before each event is handled.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        nodes_.Handle_Parent_S_CREATE();
        isol_.Handle_Parent_S_CREATE();
        return 0;
    case kOk:
        if (Save()) PostClose();
        return 0;
    case kCustom:
        // An open custom dialog is shown again rather than created twice. The callback captures
        // this, and the destructor closes other_.
        if (other_) {
            UIConv_ShowWindow(other_);
        } else {
            other_ =
                new gui_failDetOther_c(customSet_ ? custom_.minDetect : 0, customSet_ ? custom_.heartbeat : 0,
                                       [this](int32_t m, int32_t h) { SetCustomTimes(m, h); });
            UIConv_ShowWindow(other_);
        }
        return 0;
    case kIsolAdd:
        AddIsolation();
        return 0;
    case kIsolDelete:
        DeleteIsolation();
        return 0;
    case kStandard:
        SetNodeType(NM_FDM_STANDARD);
        return 0;
    case kEnhanced:
        SetNodeType(NM_FDM_ENHANCED);
        return 0;
    case kPaths: {
        auto* row = dynamic_cast<dynVtList_Button_WithNodeID_c*>(nodes_->GetSelectedButton());
        if (!row) {
            errLine_.DisplayError("Node to edit must be selected in list.");
            return 0;
        }
        // Only one path editor is kept: the previous one is closed before the selected node's
        // editor opens. Open returns null and writes its message on errLine_ when the node's paths
        // cannot be listed.
        if (paths_) paths_->Close();
        paths_ = gui_failDetModNode_c::Open(name8(row->Record()).c_str(), &errLine_);
        return 0;
    }
    case kNodeRow:
    case kIsolRow:
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// Checks run in this order: a value is present, it is dotted, it is not a duplicate, and the list
// is not full. A failed check leaves the field and list unchanged.
void gui_failDetMaster_c::AddIsolation() {
    const QByteArray a = text8(isolField_);
    if (a.isEmpty()) {
        errLine_.DisplayError("Isolation Address must be supplied.");
        return;
    }
    if (!GUI_IsDottedAddress(a.constData())) {
        errLine_.DisplayError("Isolation Addr not \"a.b.c.d\": %s", TruncateString(a.constData()));
        return;
    }
    // The typed text is used as the lookup key, so the same address typed again is found as a
    // duplicate.
    if (isol_->FindButtonByKey(QString::fromUtf8(a))) {
        errLine_.DisplayError("Isolation Address already exists in list.");
        return;
    }
    if (isol_->Count() >= FDM_MAX_ISOLATION_ADDRS) {
        errLine_.DisplayError("No more than %d Isolation Addresses can be defined.", FDM_MAX_ISOLATION_ADDRS);
        return;
    }
    rc_inetAddr addr{};
    setAddr(addr, a.constData());
    isol_->SetSelectedButton(isol_->AddDynButton(std::make_unique<dynVtList_Button_WithInetAddr_c>(
                                 QString::fromUtf8(a), kIsolRow, 0, addr)),
                             true);
    // The field is cleared only after a successful add, so rejected text stays visible for
    // correction.
    tk_SetText(isolField_, QString());
}

void gui_failDetMaster_c::DeleteIsolation() {
    auto* row = isol_->GetSelectedButton();
    if (!row) {
        errLine_.DisplayError("Isolation Address to delete must be selected in list.");
        return;
    }
    // The position taken before the removal is used afterwards to reposition the selection in the
    // list.
    const int pos = isol_->PreAction_OnDeletingItem();
    isol_->SubtractDynButton(row);
    isol_->PostAction_OnDeletingItem(pos);
}

// Reads the selected node's definition fresh from the server, refuses a type it already has, and
// writes the changed definition back.
void gui_failDetMaster_c::SetNodeType(int32_t fdmType) {
    auto* row = dynamic_cast<dynVtList_Button_WithNodeID_c*>(nodes_->GetSelectedButton());
    if (!row) {
        errLine_.DisplayError("Node to edit must be selected in list.");
        return;
    }
    rc_nodeID id = row->Record();
    nm_nodeDef* def = nullptr;
    if (!GUI_GetNodeDefWrapper(&errLine_, &id, &def)) return;
    if (def->fdmType == fdmType) {
        rc_free(def);
        errLine_.DisplayError(fdmType == NM_FDM_STANDARD ? "Node is already set to Standard."
                                                         : "Node is already set to Enhanced.");
        return;
    }
    def->fdmType = fdmType;
    UIConv_WaitCursor_Set(this);
    const int ok = GUI_ModifyNodeDefWrapper(&errLine_, &id, def);
    UIConv_WaitCursor_Clear(this);
    rc_free(def);
    if (!ok) return;
    // Announces the node-list change to the central notifier, which this window registered with in
    // its constructor.
    gui_g_centralDataChangeNotifier.DomainNodeList_Changed();
}

// Resolves the chosen time pair. The custom row is valid only once a positive custom pair is set.
// All other fields of the domain info are kept as read, because out starts as a copy of the
// current info.
bool gui_failDetMaster_c::Save() {
    auto* row = dynamic_cast<dynCombo_Button_WithFailDetTimePair_c*>(times_->GetSelectedButton());
    if (!row) {
        errLine_.DisplayError("Min Detection/Interval times must be set to numeric value.");
        return false;
    }
    GUI_FailDetTimePair pair = row->Record();
    if (row->Value() == kCustomValue) {
        if (!customSet_) {
            errLine_.DisplayError(
                "Can not choose this option until a time is defined via \"Set Custom Times...\"");
            return false;
        }
        pair = custom_;
        if (pair.minDetect <= 0 || pair.heartbeat <= 0) {
            errLine_.DisplayError("Custom Min Detection/Interval times are not set to numeric value.");
            return false;
        }
    } else if (pair.minDetect <= 0 || pair.heartbeat <= 0) {
        errLine_.DisplayError("Min Detection/Interval times must be set to numeric value.");
        return false;
    }
    fdm_domainInfo* info = nullptr;
    if (!GUI_GetFdDomainInfoWrapper(&info)) return false;
    fdm_domainInfo out = *info;
    out.timePair[0] = pair.minDetect;
    out.timePair[1] = pair.heartbeat;
    // With the list longer than the array, only the first FDM_MAX_ISOLATION_ADDRS rows are saved.
    out.isolationCount = std::min(isol_->Count(), FDM_MAX_ISOLATION_ADDRS);
    for (int i = 0; i < FDM_MAX_ISOLATION_ADDRS; i++) {
        fdm_addrInfo& slot = out.isolation[i];
        slot.netType = FDM_NET_ISOLATION;
        // All ten slots travel: a slot freed by a deletion names no address any more.
        if (i < out.isolationCount)
            slot.addr = static_cast<dynVtList_Button_WithInetAddr_c*>(isol_->At(i))->Record();
        else
            setAddr(slot.addr, FDM_ADDR_NOT_SET);
        setAddr(slot.addr2, FDM_ADDR_NOT_SET);
    }
    // The script in canonical newline form, with a cleared identifier and the value 1.
    QString script = scriptField_ ? tk_Text(scriptField_) : QString();
    script.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // scriptBytes must outlive fdm_SetFdDomainInfo, because out.script.text points into its
    // buffer.
    QByteArray scriptBytes = script.toUtf8();
    out.script.id = rc_id{};
    out.script.value = 1;
    out.script.text = scriptBytes.data();
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = fdm_SetFdDomainInfo(&out, &err);
    UIConv_WaitCursor_Clear(this);
    // info is freed only after the call, because out is a member-wise copy and may still share
    // pointer fields with info.
    rc_free(info);
    if (rc == 0) return true;
    // Errors the shared interceptor recognizes are reported on the error line; any other error
    // goes to the general error display.
    if (!GUI_InterceptSpecialZEMErrors(&err, &errLine_)) GUI_ZEM_ERROR(&err);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Custom times

gui_failDetOther_c::gui_failDetOther_c(int32_t minDetectMs, int32_t heartbeatMs, Done done)
    : tk_Window(QStringLiteral("BID_FAILDET_OTHER")), done_(std::move(done)) {
    UIConv_OpenWindowCountInc();
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_FAILDET_OTHER");
    QObject* mn = GetField("FID_TIMEOUT_TLINE_FAILDET_OTHER");
    QObject* hb = GetField("FID_HBINT_TLINE_FAILDET_OTHER");
    // Milliseconds are shown as seconds: 6000 becomes "6" and 1500 becomes "1.5". A zero or
    // negative value leaves the field empty.
    if (minDetectMs > 0) tk_SetText(mn, QString::number(minDetectMs / 1000.0, 'g', 10));
    if (heartbeatMs > 0) tk_SetText(hb, QString::number(heartbeatMs / 1000.0, 'g', 10));
}

gui_failDetOther_c::~gui_failDetOther_c() {
    UIConv_OpenWindowCountDec();
}

int gui_failDetOther_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    if (ev.code == kOtherOk) {
        if (Ok()) PostClose();
        return 0;
    }
    return tk_Window::Event(ev);
}

// GUI_FailDetCheckCustomTimes returns an empty message when both fields are acceptable, and then
// fills the values in milliseconds. The window stays open on any message.
bool gui_failDetOther_c::Ok() {
    const QByteArray mn = text8(FindField(QStringLiteral("FID_TIMEOUT_TLINE_FAILDET_OTHER")));
    const QByteArray hb = text8(FindField(QStringLiteral("FID_HBINT_TLINE_FAILDET_OTHER")));
    int32_t minMs = 0, hbMs = 0;
    const std::string msg = GUI_FailDetCheckCustomTimes(mn.constData(), hb.constData(), &minMs, &hbMs);
    if (!msg.empty()) {
        errLine_.DisplayError(msg.c_str());
        return false;
    }
    if (done_) done_(minMs, hbMs);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Node network paths

gui_failDetModNode_c* gui_failDetModNode_c::Open(const char* node, UIConv_ErrorLine_c* line) {
    // Builds the node id from the name, cut to fit. Error 10014 reports an undefined node, and
    // other errors go to the general error display, in both cases with a null result.
    rc_nodeID id{};
    snprintf(id.name, sizeof id.name, "%s", node);
    int32_t count = 0;
    fdm_addrInfo* addrs = nullptr;
    zemError err;
    if (fdm_ListNodeAddrs(&id, &count, &addrs, &err) != 0) {
        if (GUI_InterceptSpecialZEMErrors(&err, line)) return nullptr;
        if (zem_newestIs(&err, 10014))
            line->DisplayError("Node \"%s\" is not defined.", node);
        else
            GUI_ZEM_ERROR(&err);
        return nullptr;
    }
    // A null address array gives an empty list whatever count says.
    std::vector<fdm_addrInfo> paths(addrs, addrs + (addrs ? count : 0));
    if (addrs) rc_free(addrs);
    auto* box = new gui_failDetModNode_c(node, paths);
    UIConv_ShowWindow(box);
    return box;
}

gui_failDetModNode_c::gui_failDetModNode_c(const char* node, const std::vector<fdm_addrInfo>& paths)
    : tk_Window(QStringLiteral("BID_FAILDET_NODE")), node_(node), original_(paths) {
    UIConv_OpenWindowCountInc();
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_FAILDET_ND");
    tk_SetText(GetField("FID_NAME_TEXTLINE_FAILDET_NODE"), QString::fromUtf8(node));
    list_.Handle_Parent_Construct(this, "FID_PATHS_DYNVTLIST_FAILDET_ND", 3, 0);
    GetField("FID_SRC_ADP_ADDR_TLINE_FAILDET");
    GetField("FID_DST_P2P_ADDR_TLINE_FAILDET");
    GetField("FID_MULTI_RADBUT_FAILDET_ND");
    GetField("FID_P2P_RADBUT_FAILDET_ND");
    dst_ = std::make_unique<UIConv_Radio_c>(this, "FID_DST_RADIO_FAILDET_ND");
    netType_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_NETTYPE_COMBO_FAILDET_NODE");
    netType_->StartRebuild();
    // Each row's value is the net type constant itself, which lets ShowPath select the row from
    // p.netType.
    for (int t : {FDM_NET_DOMAIN, FDM_NET_VERIFICATION, FDM_NET_ISOLATION})
        netType_->AddDynButton(std::make_unique<UIConv_dynCombo_Button_c>(
            QString::fromLatin1(GUI_MapFailDetNetTypeToDisplayString(t)), t));
    netType_->EndRebuild();
    // New entries start as multicast paths.
    dst_->SetSelectedButton(kMulticast);
    list_->StartRebuild();
    for (const fdm_addrInfo& p : paths)
        list_->AddDynButton(std::make_unique<dynVtList_Button_WithFailDetPath_c>(
            QString::fromStdString(GUI_FailDetPathText(p)), kPathRow, 0, p));
    list_->EndRebuild();
    SetTitle(QStringLiteral("Node Network Paths: %1").arg(QString::fromUtf8(node)));
}

gui_failDetModNode_c::~gui_failDetModNode_c() {
    UIConv_OpenWindowCountDec();
}

// Collects the rows' paths in list order; this is what Save sends to the server.
std::vector<fdm_addrInfo> gui_failDetModNode_c::Paths() const {
    std::vector<fdm_addrInfo> v;
    for (int i = 0; i < list_->Count(); i++)
        v.push_back(static_cast<dynVtList_Button_WithFailDetPath_c*>(list_->At(i))->Record());
    return v;
}

int gui_failDetModNode_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    case kPathAdd:
        AddPath();
        return 0;
    case kPathModify:
        ModifyPath();
        return 0;
    case kPathDelete:
        DeletePath();
        return 0;
    case kPathOk:
        if (Save()) PostClose();
        return 0;
    case kPathRow:
        if (auto* r = dynamic_cast<dynVtList_Button_WithFailDetPath_c*>(list_->GetSelectedButton()))
            ShowPath(r->Record());
        return 0;
    case kMulticast:
    case kPointToPoint:
        // The destination address field is editable only while point-to-point is chosen.
        SetFieldEnabled(QStringLiteral("FID_DST_P2P_ADDR_TLINE_FAILDET"), ev.code == kPointToPoint);
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// Copies a path into the edit fields. An unset source shows as empty, and a set second address
// means point-to-point.
void gui_failDetModNode_c::ShowPath(const fdm_addrInfo& p) {
    SetFieldText(QStringLiteral("FID_SRC_ADP_ADDR_TLINE_FAILDET"),
                 GUI_FailDetAddrIsSet(p.addr) ? UIConv_RecordKey(p.addr) : QString());
    const bool p2p = GUI_FailDetAddrIsSet(p.addr2);
    dst_->SetSelectedButton(p2p ? kPointToPoint : kMulticast);
    SetFieldEnabled(QStringLiteral("FID_DST_P2P_ADDR_TLINE_FAILDET"), p2p);
    SetFieldText(QStringLiteral("FID_DST_P2P_ADDR_TLINE_FAILDET"),
                 p2p ? UIConv_RecordKey(p.addr2) : QString());
    netType_->SetSelectedButton(int(p.netType));
}

// Builds a path from the fields. The source must be a dotted address other than the not-set
// marker. addr2 stays not-set for multicast. With no net type chosen (id below 0), the path is a
// Domain path.
bool gui_failDetModNode_c::ReadFields(fdm_addrInfo* out) {
    const QByteArray src = FieldText(QStringLiteral("FID_SRC_ADP_ADDR_TLINE_FAILDET")).trimmed().toUtf8();
    if (src.isEmpty()) {
        errLine_.DisplayError("Source IP Address is missing.");
        return false;
    }
    if (!GUI_IsDottedAddress(src.constData())) {
        errLine_.DisplayError("IP Addr not \"nnn.nnn.nnn.nnn\": %s", TruncateString(src.constData()));
        return false;
    }
    if (src == FDM_ADDR_NOT_SET) {
        errLine_.DisplayError("Source IP Address is not set to valid address.");
        return false;
    }
    fdm_addrInfo p{};
    setAddr(p.addr, src.constData());
    setAddr(p.addr2, FDM_ADDR_NOT_SET);
    if (dst_->GetSelectedButton() == kPointToPoint) {
        const QByteArray dst = FieldText(QStringLiteral("FID_DST_P2P_ADDR_TLINE_FAILDET")).trimmed().toUtf8();
        if (dst.isEmpty()) {
            errLine_.DisplayError("Destination IP Address is missing.");
            return false;
        }
        if (!GUI_IsDottedAddress(dst.constData()) || dst == FDM_ADDR_NOT_SET) {
            errLine_.DisplayError("IP Addr not \"a.b.c.d\": %s", TruncateString(dst.constData()));
            return false;
        }
        setAddr(p.addr2, dst.constData());
    }
    const qint64 type = netType_->GetSelectedButtonID();
    p.netType = type < 0 ? FDM_NET_DOMAIN : int32_t(type);
    *out = p;
    return true;
}

void gui_failDetModNode_c::AddPath() {
    fdm_addrInfo p;
    if (!ReadFields(&p)) return;
    // The check uses the combined source and destination key, so the same source with a new
    // destination is allowed.
    if (list_->FindButtonByKey(UIConv_RecordKey(p))) {
        errLine_.DisplayError("Path with specified Source/Destination already exists in list.");
        return;
    }
    list_->SetSelectedButton(list_->AddDynButton(std::make_unique<dynVtList_Button_WithFailDetPath_c>(
                                 QString::fromStdString(GUI_FailDetPathText(p)), kPathRow, 0, p)),
                             true);
}

void gui_failDetModNode_c::ModifyPath() {
    auto* row = dynamic_cast<dynVtList_Button_WithFailDetPath_c*>(list_->GetSelectedButton());
    if (!row) {
        errLine_.DisplayError("Path to modify must be selected in list.");
        return;
    }
    fdm_addrInfo p;
    if (!ReadFields(&p)) return;
    const QString key = UIConv_RecordKey(p);
    // A match against the row being modified is allowed, so a row can keep its own source and
    // destination.
    if (auto* other = list_->FindButtonByKey(key); other && other != row) {
        errLine_.DisplayError("Path with specified Source/Destination already exists in list.");
        return;
    }
    row->SetText(QString::fromStdString(GUI_FailDetPathText(p)));
    // The key is replaced together with the record, so later duplicate lookups find this row under
    // its new addresses.
    row->SetRecord(p, key);
}

void gui_failDetModNode_c::DeletePath() {
    auto* row = list_->GetSelectedButton();
    if (!row) {
        errLine_.DisplayError("Path to delete must be selected in list.");
        return;
    }
    const int pos = list_->PreAction_OnDeletingItem();
    list_->SubtractDynButton(row);
    list_->PostAction_OnDeletingItem(pos);
}

// Requires at least one Domain path, asks before restarting the agent, notes whether the node is
// running, then sends every path. Error 1016 and error 11004 each get their own message.
bool gui_failDetModNode_c::Save() {
    std::vector<fdm_addrInfo> paths = Paths();
    bool domainLine = false;
    for (const fdm_addrInfo& p : paths)
        domainLine = domainLine || p.netType == FDM_NET_DOMAIN;
    if (!domainLine) {
        errLine_.DisplayError("Each Node must have at least one Domain Line configured.");
        return false;
    }
    const QString node = QString::fromUtf8(node_);
    if (tk_Ask(this, QStringLiteral("Confirmation of Agent Restart"),
               QStringLiteral(
                   "The changes you have made to the Domain Network settings\nrequire that the Agent on "
                   "node %1 be restarted.\nDo you wish to continue with this operation?.")
                   .arg(node),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return false;
    // The summary list lives only inside this block, just long enough to check whether the node is
    // running.
    bool running = false;
    {
        gui_ZEM_nodeSummaryList nodes;
        rc_nodeID id{};
        snprintf(id.name, sizeof id.name, "%s", node_.constData());
        running = nodes.NodeIsRunning(&id);
    }
    rc_nodeID id{};
    snprintf(id.name, sizeof id.name, "%s", node_.constData());
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc =
        fdm_DefineNodeAddrs(&id, int32_t(paths.size()), paths.empty() ? nullptr : paths.data(), 1, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) {
        if (GUI_InterceptSpecialZEMErrors(&err, &errLine_)) return false;
        if (zem_newestIs(&err, 1016)) {
            errLine_.DisplayError("Target Node Not Running.");
        } else if (zem_newestIs(&err, 11004)) {
            tk_Beep();
            tk_Ask(this, QStringLiteral("Error: Validation Of IP Address"),
                   QStringLiteral("A Source Adapter IP Address is invalid:\n%1")
                       .arg(QString::fromUtf8(zem_newestError(&err)->text)),
                   tk_BTN_OK, tk_MsgKind::Error);
        } else {
            GUI_ZEM_ERROR(&err);
        }
        return false;
    }
    // Whether the domain lines (the paths of type Domain) changed, for the trace.
    auto lines = [](const std::vector<fdm_addrInfo>& v) {
        std::vector<rc_domainLine> l;
        for (const fdm_addrInfo& p : v) {
            rc_domainLine d{};
            d.kind = p.netType;
            snprintf(d.addr, sizeof d.addr, "%s", p.addr.addr);
            l.push_back(d);
        }
        return l;
    };
    const auto before = lines(original_), after = lines(paths);
    if (rc_DomainLinesChanged(int(before.size()), before.data(), int(after.size()), after.data()))
        UIConv_Trace("TRACE: domain lines of node %s changed\n", node_.constData());
    // After a save, the next comparison is made against these paths rather than the ones first
    // read.
    original_ = paths;
    // Without a running agent the source addresses could not be checked, so the user is told what
    // may go wrong at the next agent start.
    if (!running)
        tk_Ask(this, QStringLiteral("Notice: Validation Of IP Address"),
               QStringLiteral(
                   "Notice: Because no Agent is currently running on node\n\"%1\", Can not validate Source "
                   "IP Addresses for\nthat node right now. If a specified Source IP Address is invalid,\n"
                   "the next time you start an Agent on that node:\n - An error will be posted to the Event "
                   "Log.\n - Failure detection for that node may not work correctly.\n \nIt is not possible "
                   "to validate Destination IP Addresses.")
                   .arg(node),
               tk_BTN_OK, tk_MsgKind::Info);
    return true;
}
