/*
 * Drives the managed IP address console and its two dialogs. The console fills its list through
 * gui_listFill_c, updates rows from pushed address state notices, and rebuilds its node and NIC
 * combos when the domain changes. Assign, release and delete call the agent directly under a wait
 * cursor and report failures on the error line. The address dialog, one per define or modify type
 * as tracked by Pair, validates its fields in Save and then adds or modifies the address. Its path
 * testing sub-window edits a PathTest that reaches the dialog only through SetTest on OK.
 */
#include "gui_liveIPAddrConsole.h"

#include <QAbstractButton>

#include <cstring>

#include "gui_connect.h"
#include "gui_defmod_open.h"
#include "gui_datachange_shapes.h"
#include "gui_network_common.h"
#include "gui_network_rows.h"
#include "gui_node_rows.h"
#include "gui_startup.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "ipm.h"
#include "mm.h"
#include "rc_netif.h"
#include "rc_ping.h"
#include "tk_services.h"
#include "tk_widgets.h"
#include "tk_wm.h"

static const char* const zem_unit = "gui_liveIPAddrConsole";

namespace {

// Event codes the controls of the three windows send; each window's Event switches on the ones it
// owns and passes the rest to tk_Window::Event.
enum : int {
    kRow = 25010,
    kNew = 25000,
    kDelete = 25001,
    kAssign = 25002,
    kRelease = 25003,
    kNodeChanged = 25004,
    kEdit = 25006,
    // the address dialog
    kNameSvc = 25101,
    kNodeRow = 25102,
    kGroupChanged = 25103,
    kAddTarget = 25104,
    kDeleteTarget = 25105,
    kPathTest = 25106,
    kInterfaceRow = 25107,
    kTargetRow = 25108,
    kOk = 25110,
    // the path testing sub-window
    kAddTest = 25120,
    kDeleteTest = 25121,
    kTestOk = 25122,
    kTestRow = 25123,
};

// Shared message texts; kUseDefault and kAllGroups are also the labels of the first combo entries,
// which carry no record.
const char* const kNoRow = "IP address must be selected in list.";
const char* const kUseDefault = "Use Default";
const char* const kAllGroups = "All NIC Groups";
// Cap on test addresses in the path testing list, checked in AddAddr; Save writes all ten entries
// of the definition's address array whatever the count.
const int kMaxTests = 10;

// Row shape for the address list: text from GUI_IPAddrRowText and a bitmap mapped from the address
// state. It carries kRow and kEdit, which Event ignores and turns into Edit respectively.
const gui_RowShape<ipm_ipSummary> kRows{
    nullptr,
    [](const ipm_ipSummary& s) { return QString::fromStdString(GUI_IPAddrRowText(s)); },
    [](const ipm_ipSummary& s) { return UIConv_ListBitmap(GUI_MapIPAddrStateToDisplayBitmap(s.state)); },
    kRow,
    kEdit,
    3};

// One target row's text, with the node name left-aligned in 16 columns and both names cut at 31
// characters. For example, node "alpha" and interface "eth0" give "alpha" plus 11 spaces, one more
// space, then "eth0". The longest result is 31 + 1 + 31 = 63 characters, which fits the 64-byte
// buffer with its terminator.
std::string targetText(const ipm_targetIf& t) {
    char line[64];
    snprintf(line, sizeof line, "%-16.31s %.31s", t.node.name, t.interface.name);
    return line;
}

} // namespace

// The open console, if any, and its remembered window place; ExternalOpen reuses instance_, and
// the destructor saves place_.
gui_liveIPAddrConsole_c* gui_liveIPAddrConsole_c::instance_ = nullptr;
UIConv_RememberedPlace gui_liveIPAddrConsole_c::place_;

// Returns the open console or opens a new one at the remembered place, so at most one console
// exists through this path.
gui_liveIPAddrConsole_c* gui_liveIPAddrConsole_c::ExternalOpen() {
    return GUI_OpenLiveConsole(instance_, &place_);
}

// Registers for data change notices before anything is filled, so notices arriving during
// construction reach this window. fill_ must exist before Pvt_RebuildIPAddrList runs, because that
// call does nothing while fill_ is null.
gui_liveIPAddrConsole_c::gui_liveIPAddrConsole_c() : tk_Window(QStringLiteral("BID_LIVEIP")) {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    instance_ = this;
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_LIVEIP");
    list_.Handle_Parent_Construct(this, "FID_IPADDR_DYNVTLIST_LIVEIP", 3, 0);
    find_.Construct(this, list_.List(), nullptr);
    list_->SetColumnWords(1, UIConv_MappedWords(GUI_MapIPAddrStateToDisplayString, 0, 6));
    list_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Key(), b.Key()); });
    nodeCombo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_NODE_COMBO_LIVEIP");
    nicCombo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_TARGET_NIC");
    GetField("FID_IP_TOOLBAR");
    SetTitle(QStringLiteral("Managed IP Address Console    Domain: %1").arg(QString::fromUtf8(DomainName)));
    fill_ = std::make_unique<gui_listFill_c<ipm_ipSummary, gui_ZEM_ipSummaryList>>(
        this, &kRows, [](auto done, uint64_t* ticket, zemError* err) {
            return ipm_ListIPsAwaited(std::move(done), ticket, err);
        });
    Pvt_RebuildNodeCombo();
    Pvt_RebuildIPAddrList();
}

// instance_ is cleared only when it still names this window, so a newer console is not forgotten.
gui_liveIPAddrConsole_c::~gui_liveIPAddrConsole_c() {
    fill_.reset(); // its reply, when it comes, is dropped
    place_.Save(this);
    if (instance_ == this) instance_ = nullptr;
}

// A notice for all displays rebuilds the combos and the list; the node combo goes first because
// the NIC combo reads its selection.
void gui_liveIPAddrConsole_c::NotifyAllDisplays_CB() {
    Pvt_RebuildNodeCombo();
    Pvt_RebuildIPAddrList();
}

// The NIC combo is rebuilt after every node rebuild because the node selection it depends on may
// have changed.
void gui_liveIPAddrConsole_c::Pvt_RebuildNodeCombo() {
    nodeCombo_->StartRebuild();
    GUI_AddDomainNodeRows(nodeCombo_.get());
    nodeCombo_->EndRebuild();
    Pvt_RebuildNICCombo();
}

// "Use Default" (tag 0) is always the first entry. The selected node's NICs follow with tag 1, but
// only when the selected node entry carries a node record and its NIC list can be read; otherwise
// the combo holds "Use Default" alone.
void gui_liveIPAddrConsole_c::Pvt_RebuildNICCombo() {
    nicCombo_->StartRebuild();
    nicCombo_->AddDynButton(std::make_unique<UIConv_dynCombo_Button_c>(QString::fromLatin1(kUseDefault), 0));
    if (auto* node = dynamic_cast<dynCombo_Button_WithNodeID_c*>(nodeCombo_->GetSelectedButton())) {
        GUI_NICList nics;
        if (nics.ByNode(node->Record(), nullptr))
            for (const ipm_nicDef& n : nics.Items())
                nicCombo_->AddDynButton(std::make_unique<dynCombo_Button_WithNICSummary_c>(
                    GUI_NICName(n.target.interface), n, 1));
    }
    nicCombo_->EndRebuild();
}

// Starts an asynchronous read of the address list; the rows are made when the reply comes back
// through fill_.
void gui_liveIPAddrConsole_c::Pvt_RebuildIPAddrList() {
    if (fill_) fill_->Rebuild(list_.List(), true);
}

// A pushed state notice updates or adds the matching row at once without reading the whole list
// again; a null summary is ignored.
void gui_liveIPAddrConsole_c::IPAddrRTStatus_Changed_CB(ipm_ipSummary* s) {
    if (s && fill_) fill_->Notice(list_.List(), *s);
}

// The record behind the selected row, or null when no row is selected.
const ipm_ipSummary* gui_liveIPAddrConsole_c::Selected() const {
    return GUI_SelectedRecord<ipm_ipSummary>(list_.List());
}

// Any event first clears the error line as ClearOnEvent decides, so a message from a previous
// action does not outlive the next one.
int gui_liveIPAddrConsole_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    case kRow:
        return 0;
    case kNew:
        gui_addIPAddrConsole_c::ExternalOpen(DefModType_Define, nullptr, &errLine_);
        return 0;
    case kEdit:
        Edit();
        return 0;
    case kDelete:
        Delete();
        return 0;
    case kAssign:
        Assign();
        return 0;
    case kRelease:
        Release();
        return 0;
    case kNodeChanged:
        Pvt_RebuildNICCombo();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// Opens the modify dialog for the selected address; a read failure is reported on this console's
// error line.
void gui_liveIPAddrConsole_c::Edit() {
    const ipm_ipSummary* sel = Selected();
    if (!sel) {
        errLine_.DisplayError(kNoRow);
        return;
    }
    const std::string ip = GUI_IPName(sel->ip);
    gui_addIPAddrConsole_c::ExternalOpen(DefModType_Modify, ip.c_str(), &errLine_);
}

// Only a released or failed address can be assigned. Its node comes from the node combo, and its
// interface comes either from the chosen NIC or, for "Use Default", from the definition.
void gui_liveIPAddrConsole_c::Assign() {
    const ipm_ipSummary* sel = Selected();
    if (!sel) {
        errLine_.DisplayError(kNoRow);
        return;
    }
    // Copies the selected record so the state check, the name and the agent calls below all use
    // one unchanging set of values.
    const ipm_ipSummary s = *sel;
    const std::string ip = GUI_IPName(s.ip);
    if (s.state != IPM_ADDR_RELEASED && s.state != IPM_ADDR_FAILED) {
        errLine_.DisplayError("\"%s\" is already assigned.", ip.c_str());
        return;
    }
    // A node entry without a node record is treated as an internal error rather than an operator
    // mistake.
    auto* target = dynamic_cast<dynCombo_Button_WithNodeID_c*>(nodeCombo_->GetSelectedButton());
    if (!target) {
        UICONV_INTERNAL_ERROR("Null first item back from Node ComboField");
        return;
    }
    UIConv_dynCombo_Button_c* nic = nicCombo_->GetSelectedButton();
    if (!nic) {
        errLine_.DisplayError("NIC must be selected from the list.");
        return;
    }
    ipm_ipID id = s.ip;
    rc_nodeID node = target->Record();
    // Stays zeroed when "Use Default" finds no usable interface, and is sent that way to
    // ipm_AssignIP.
    ipm_interfaceID iface{};
    zemError err;
    UIConv_WaitCursor_Set(this);
    // The definition gives the address and MAC address, and for "Use Default" the interface
    // recorded for the address on that node, when that node still has it.
    ipm_ipDef* def = nullptr;
    int rc = ipm_GetIP(&id, &def, &err);
    if (rc == 0) {
        // An explicitly chosen NIC wins. With "Use Default", only the first target recorded for
        // the chosen node is tried, and its interface is used only when ipm_GetNIC still finds
        // that NIC.
        if (auto* chosen = dynamic_cast<dynCombo_Button_WithNICSummary_c*>(nic)) {
            iface = chosen->Record().target.interface;
        } else {
            for (uint16_t i = 0; i < def->targets.count; i++) {
                const ipm_targetIf& t = def->targets.targets[i];
                if (strncmp(t.node.name, node.name, sizeof node.name) != 0) continue;
                ipm_targetIf probe = t;
                ipm_nicDef* found = nullptr;
                zemError nicErr;
                if (ipm_GetNIC(&probe, &found, &nicErr) == 0) {
                    iface = t.interface;
                    rc_free(found);
                }
                // Stops at the first target on this node, whether its NIC was found or not.
                break;
            }
        }
        // Address and MAC address come from the stored definition, not from the list row. def is
        // freed here because it exists only when ipm_GetIP succeeded.
        rc = ipm_AssignIP(&id, &node, &iface, &def->addr, &def->mac, 0, &err);
        rc_free(def);
    }
    UIConv_WaitCursor_Clear(this);
    // rc carries either the read failure or the assign failure, and err holds the matching error;
    // the table turns known codes into operator messages.
    if (rc != 0)
        GUI_IPFailure(err, &errLine_, "OS error [%d] seen when assigning IP address.",
                      {{15014, "Agent on selected node is not responding."},
                       {16003, "Selected node is not currently running."},
                       {16004, "IP address can not be assigned while in its current state."},
                       {16005, "IP address \"%s\" is already assigned."},
                       {16010, "Selected node was not found in the database."}},
                      ip.c_str());
}

// Release is refused unless the address is assigned, not responding, or failed.
void gui_liveIPAddrConsole_c::Release() {
    const ipm_ipSummary* sel = Selected();
    if (!sel) {
        errLine_.DisplayError(kNoRow);
        return;
    }
    const ipm_ipSummary s = *sel;
    const std::string ip = GUI_IPName(s.ip);
    if (s.state != IPM_ADDR_ASSIGNED && s.state != IPM_ADDR_NO_RESPONSE && s.state != IPM_ADDR_FAILED) {
        errLine_.DisplayError("\"%s\" is not currently assigned.", ip.c_str());
        return;
    }
    ipm_ipID id = s.ip;
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = ipm_ReleaseIP(&id, 0, 0, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0)
        GUI_IPFailure(err, &errLine_, "OS error [%d] seen when deleting IP address.",
                      {{16003, "Agent on target node is not currently running."},
                       {16004, "IP address can not be assigned while in its current state."},
                       {16006, "IP address is not currently assigned."},
                       {16009, "IP address \"%s\" can not be found in the database."}},
                      ip.c_str());
}

// Asks for confirmation before deleting. A refusal returns without calling the agent.
void gui_liveIPAddrConsole_c::Delete() {
    const ipm_ipSummary* sel = Selected();
    if (!sel) {
        errLine_.DisplayError(kNoRow);
        return;
    }
    // Name and ID are copied before the question is asked, so the call after it does not read the
    // selected row.
    const std::string ip = GUI_IPName(sel->ip);
    ipm_ipID id = sel->ip;
    if (tk_Ask(this, QStringLiteral("Confirmation of Deleting Managed IP address"),
               QStringLiteral("Are you sure you want to delete IP address \"%1\"?")
                   .arg(QString::fromStdString(ip)),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = ipm_DeleteIP(&id, &err);
    UIConv_WaitCursor_Clear(this);
    // On failure the list is left as it is, and the known codes are mapped to messages.
    if (rc != 0) {
        GUI_IPFailure(err, &errLine_, "OS error [%d] seen when deleting IP address.",
                      {{16004, "IP address can not be deleted while in its current state."},
                       {16005, "IP address can not be deleted while in its current state."},
                       {16009, "IP address \"%s\" can not be found in the database."}},
                      ip.c_str());
        return;
    }
    // No asynchronous message says an address is gone: the list is read again.
    gui_g_centralDataChangeNotifier.DomainIPAddrList_Changed();
}

// ---------------------------------------------------------------------------------------------
// The address dialog

gui_DefModBoxInstPair_c& gui_addIPAddrConsole_c::Pair() {
    // Function-local static holding the open define and modify dialogs; it is created on first
    // use.
    static gui_DefModBoxInstPair_c pair;
    return pair;
}

// Returns an open dialog of the type, or reads the definition and builds a new one. The lambdas
// capture by reference and are used only during this call.
gui_addIPAddrConsole_c* gui_addIPAddrConsole_c::ExternalOpen(int defModType, const char* ip,
                                                             UIConv_ErrorLine_c* owner) {
    return GUI_OpenDefModBox<gui_addIPAddrConsole_c, ipm_ipDef>(
        Pair(), defModType,
        [&](ipm_ipDef** def) {
            ipm_ipID id{};
            // A null ip becomes an empty name, so the read simply fails and reports through owner.
            snprintf(id.name, sizeof id.name, "%s", ip ? ip : "");
            zemError err;
            if (ipm_GetIP(&id, def, &err) == 0) return true;
            GUI_IPFailure(err, owner, "OS error [%d] seen when getting IP address.",
                          {{16009, "IP address \"%s\" can not be found in the database."}}, id.name);
            return false;
        },
        [&](const ipm_ipDef* def) { return new gui_addIPAddrConsole_c(defModType, ip, def); });
}

// Registers itself in Pair under its type and bumps the open window count, which the destructor
// lowers again.
gui_addIPAddrConsole_c::gui_addIPAddrConsole_c(int defModType, const char* ip, const ipm_ipDef* def)
    : tk_Window(QStringLiteral("BID_IP_ADDR_ADD")), type_(defModType) {
    Pair().SetPointer(type_, this);
    UIConv_OpenWindowCountInc();
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_IPDEFMOD");
    addrField_ = GetField("FID_IP_ADDRESS");
    prompt_ = GetField("FID_IP_ADDR_PROMPT");
    nameSvc_ = GetField("FID_IP_USE_NAME_SVC_CB");
    descField_ = GetField("FID_IP_DESCRIPTION");
    maskField_ = GetField("FID_IP_SUBNET_MASK");
    macField_ = GetField("FID_IP_MAC_ADDR");
    GetField("FID_IP_MAC_ADDR_PROMPT");
    GetField("FID_LIVEIP_ADD_ADD");
    GetField("FID_IP_OPTIONAL1");
    groupCombo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_IP_TARGET_GROUP");
    nodeList_.Handle_Parent_Construct(this, "FID_IP_NODE_LIST", 3, 0);
    intList_.Handle_Parent_Construct(this, "FID_IP_INT_LIST", 3, 0);
    targetList_.Handle_Parent_Construct(this, "FID_IP_TARGETIF_LIST", 3, 0);
    // The group combo and node list are filled before the modify branch because
    // TargetsStillInDomain looks target nodes up in nodeList_.
    RebuildGroupCombo();
    RebuildNodeList();
    if (type_ == DefModType_Modify && def) {
        base_ = *def;
        base_.targets = ipm_targetIfList{}; // the reply's scope goes: the copy keeps no pointers
        const std::string name = ip ? ip : "";
        tk_SetText(addrField_, QString::fromStdString(name));
        tk_SetReadOnly(addrField_, true);
        // A name that is not a dotted address is a name service entry.
        if (auto* cb = qobject_cast<QAbstractButton*>(nameSvc_)) {
            // Checked when the name is not a dotted address; the box is locked because the name of
            // an existing address cannot change.
            cb->setChecked(!rc_IsIPAddress(name.c_str()));
            cb->setEnabled(false);
        }
        // strnlen keeps the read within the array when a description fills it without a
        // terminator.
        tk_SetText(descField_, QString::fromUtf8(def->description,
                                                 int(strnlen(def->description, sizeof def->description))));
        const std::string mask = GUI_AddrText(def->addr2);
        tk_SetText(maskField_, QString::fromStdString(mask));
        tk_SetText(macField_, QString::fromStdString(GUI_MACText(def->mac)));
        targetList_->StartRebuild();
        for (uint16_t i = 0; i < def->targets.count; i++)
            targetList_->AddDynButton(std::make_unique<dynVtList_Button_WithTargetIf_c>(
                QString::fromStdString(targetText(def->targets.targets[i])), kTargetRow, 0,
                def->targets.targets[i]));
        targetList_->EndRebuild();
        // Per the record layout in the header, value3 and value4 hold the test interval and the
        // operation time-out.
        test_.interval = def->value3;
        test_.timeout = def->value4;
        // Entries whose text comes back empty are skipped, so only real test addresses reach the
        // sub-window.
        for (const rc_inetAddr& a : def->addrs) {
            const std::string t = GUI_AddrText(a);
            if (!t.empty()) test_.addrs.push_back(t);
        }
        SetTitle(QStringLiteral("Edit Managed IP Address"));
        TargetsStillInDomain();
    } else {
        for (rc_inetAddr& a : base_.addrs)
            snprintf(a.addr, sizeof a.addr, "0.0.0.0");
        snprintf(base_.addr2.addr, sizeof base_.addr2.addr, "0.0.0.0");
        SetTitle(QStringLiteral("New Managed IP Address"));
    }
    ShowPrompt();
}

gui_addIPAddrConsole_c::~gui_addIPAddrConsole_c() {
    // Clears the Pair entry only when it still points here; the QPointer ipsBox_ is null if the
    // sub-window is already gone.
    if (Pair().GetPointer(type_) == this) Pair().ClearPointer(type_, this);
    UIConv_OpenWindowCountDec();
    if (ipsBox_) ipsBox_->Close();
}

int gui_addIPAddrConsole_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        nodeList_.Handle_Parent_S_CREATE();
        return 0;
    case kNameSvc:
        ShowPrompt();
        return 0;
    case kNodeRow:
    case kGroupChanged:
        RebuildInterfaceList();
        return 0;
    case kInterfaceRow:
    case kTargetRow:
        return 0;
    case kAddTarget:
        AddTarget();
        return 0;
    case kDeleteTarget:
        DeleteTarget();
        return 0;
    case kPathTest:
        OpenPathTest();
        return 0;
    // The dialog closes only after Save succeeds; on failure it stays open with the message
    // showing.
    case kOk:
        if (Save()) PostClose();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// The prompt follows the name service box: "Name Svc. Entry" when checked, otherwise "IP Address".
void gui_addIPAddrConsole_c::ShowPrompt() {
    auto* cb = qobject_cast<QAbstractButton*>(nameSvc_);
    tk_SetText(prompt_,
               cb && cb->isChecked() ? QStringLiteral("Name Svc. Entry") : QStringLiteral("IP Address"));
}

// "All NIC Groups" (tag 0) comes first, with no group record, which RebuildInterfaceList reads as
// "no filter". The group array is freed only when the call returned one.
void gui_addIPAddrConsole_c::RebuildGroupCombo() {
    groupCombo_->StartRebuild();
    groupCombo_->AddDynButton(std::make_unique<UIConv_dynCombo_Button_c>(QString::fromLatin1(kAllGroups), 0));
    int32_t n = 0;
    ipm_nicGroupDef* groups = nullptr;
    zemError err;
    if (ipm_ListNicGroups(&n, &groups, &err) == 0) {
        for (int i = 0; i < n; i++)
            groupCombo_->AddDynButton(std::make_unique<dynCombo_Button_WithNICGrp_c>(
                QString::fromStdString(GUI_GroupName(groups[i].group)), groups[i].group, 1));
        if (groups) rc_free(groups);
    }
    groupCombo_->EndRebuild();
}

// Lists every node of the domain; the row key comes from the node record, which
// TargetsStillInDomain matches against.
void gui_addIPAddrConsole_c::RebuildNodeList() {
    nodeList_->StartRebuild();
    gui_ZEM_nodeSummaryList nodes;
    for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode())
        nodeList_->AddDynButton(
            std::make_unique<dynVtList_Button_WithNodeID_c>(UIConv_RecordKey(n->node), kNodeRow, 0, n->node));
    nodeList_->EndRebuild();
    // The first node's interfaces are there to choose from at once.
    if (!nodeList_->GetSelectedButton() && nodeList_->Count() > 0)
        nodeList_->SetSelectedButton(nodeList_->FindButtonInListByPos(0), false);
    // The interface list always follows, because the node selection may have changed.
    RebuildInterfaceList();
}

// Shows the selected node's NICs, limited to the chosen group unless "All NIC Groups" is selected.
// With no node selected, or when the NIC list cannot be read, the list stays empty.
void gui_addIPAddrConsole_c::RebuildInterfaceList() {
    intList_->StartRebuild();
    auto* node = dynamic_cast<dynVtList_Button_WithNodeID_c*>(nodeList_->GetSelectedButton());
    // Null for the "All NIC Groups" entry, since that entry is a plain button without a group
    // record.
    auto* group = dynamic_cast<dynCombo_Button_WithNICGrp_c*>(groupCombo_->GetSelectedButton());
    GUI_NICList nics;
    if (node && nics.ByNode(node->Record(), nullptr))
        for (const ipm_nicDef& n : nics.Items()) {
            if (group && strncmp(group->Record().name, n.group.name, sizeof n.group.name) != 0) continue;
            // Rows carry kAddTarget as their second code, the event that runs AddTarget.
            intList_->AddDynButton(std::make_unique<dynVtList_Button_WithTargetIf_c>(
                GUI_NICName(n.target.interface), kInterfaceRow, kAddTarget, n.target));
        }
    intList_->EndRebuild();
}

// Adds the selected interface to the targets; an interface already listed (same key) is ignored
// without a message.
void gui_addIPAddrConsole_c::AddTarget() {
    auto* row = dynamic_cast<dynVtList_Button_WithTargetIf_c*>(intList_->GetSelectedButton());
    if (!row) {
        errLine_.DisplayError("A Network Interface must be specified.");
        return;
    }
    const ipm_targetIf t = row->Record();
    if (targetList_->FindButtonByKey(UIConv_RecordKey(t))) return; // already a target
    targetList_->AddDynButton(std::make_unique<dynVtList_Button_WithTargetIf_c>(
        QString::fromStdString(targetText(t)), kTargetRow, 0, t));
    targetList_->RedisplayIfShown();
}

// PreAction/PostAction around the removal keep the selection at a sensible position in the
// shortened list.
void gui_addIPAddrConsole_c::DeleteTarget() {
    UIConv_dynVtList_Button_c* row = targetList_->GetSelectedButton();
    if (!row) {
        errLine_.DisplayError("Target Interface to delete must be selected.");
        return;
    }
    const int pos = targetList_->PreAction_OnDeletingItem();
    targetList_->SubtractDynButton(row);
    targetList_->PostAction_OnDeletingItem(pos);
}

// Selects the first target whose node is missing from the node list and reports it. An empty
// target list passes.
bool gui_addIPAddrConsole_c::TargetsStillInDomain() {
    for (int i = 0; i < targetList_->Count(); i++) {
        auto* row = static_cast<dynVtList_Button_WithTargetIf_c*>(targetList_->FindButtonInListByPos(i));
        if (!nodeList_->FindButtonByKey(UIConv_RecordKey(row->Record().node))) {
            targetList_->SetSelectedButton(row, true);
            errLine_.DisplayError("Node associated with Interface no longer in Domain.");
            return false;
        }
    }
    return true;
}

// Creates the sub-window once and shows it again on later requests; the QPointer becomes null when
// it is destroyed, so a new one is made next time.
void gui_addIPAddrConsole_c::OpenPathTest() {
    if (!ipsBox_) ipsBox_ = new gui_addIPAddrIPS_c(this);
    UIConv_ShowWindow(ipsBox_);
}

// Checks the name, description, mask, MAC address and targets in that order, stopping at the first
// failure with its message. A new address must also not answer a ping.
bool gui_addIPAddrConsole_c::Save() {
    const std::string text = tk_Text(addrField_).trimmed().toStdString();
    if (text.empty()) {
        errLine_.DisplayError("IP Address must be specified.");
        return false;
    }
    // Leaves room for the terminator in ipm_ipID::name; one byte less than its size is the longest
    // name accepted.
    if (text.size() >= sizeof(ipm_ipID::name)) {
        errLine_.DisplayError("IP Address must not be longer than %d characters.",
                              int(sizeof(ipm_ipID::name) - 1));
        return false;
    }
    if (!GUI_ValidateDescription(&errLine_, tk_Text(descField_).toUtf8().constData())) return false;
    const std::string mask = tk_Text(maskField_).trimmed().toStdString();
    if (!mask.empty() && !GUI_IsDottedAddress(mask.c_str())) {
        errLine_.DisplayError("Subnet Mask not \"a.d.c.d\": %s", mask.c_str());
        return false;
    }
    const std::string mac = tk_Text(macField_).trimmed().toStdString();
    // GUI_CheckMACAddress returns the reason the text is rejected, or an empty string when it is
    // accepted.
    if (const std::string why = GUI_CheckMACAddress(mac.c_str()); !why.empty()) {
        errLine_.DisplayError(why.c_str());
        return false;
    }
    if (!TargetsStillInDomain()) return false;
    const bool define = type_ == DefModType_Define;
    auto* cb = qobject_cast<QAbstractButton*>(nameSvc_);
    std::string address;
    // With the name service box checked, the text must be a host name, and the address stored is
    // what it resolves to; otherwise the text itself must be a dotted address.
    if (cb && cb->isChecked()) {
        if (rc_IsIPAddress(text.c_str())) {
            errLine_.DisplayError("You can not specify an IP address for the Name Svc. Entry");
            return false;
        }
        address = GUI_ResolveHostName(text.c_str());
        if (address.empty()) {
            errLine_.DisplayError("Name Service Entry could not be resolved to an IP address");
            return false;
        }
        // Only a new definition is pinged; rc_Ping below zero means no ICMP socket, and zero means
        // the address answered and is in use.
        if (define) {
            UIConv_WaitCursor_Set(this);
            const int ping = rc_Ping(address.c_str(), 1, 1);
            UIConv_WaitCursor_Clear(this);
            if (ping < 0) {
                errLine_.DisplayError(GUI_kNoICMPSocket);
                return false;
            }
            if (ping == 0) {
                errLine_.DisplayError("Name Service Entry resolves to an active IP address");
                return false;
            }
        }
    } else {
        if (!GUI_IsDottedAddress(text.c_str())) {
            errLine_.DisplayError("IP Address not \"a.d.c.d\": %s", text.c_str());
            return false;
        }
        address = text;
        if (define) {
            // The info message is cleared as soon as the ping returns, so only its result is left
            // showing.
            errLine_.DisplayInfo("Verifying the IP Address...");
            UIConv_WaitCursor_Set(this);
            const int ping = rc_Ping(address.c_str(), 1, 1);
            UIConv_WaitCursor_Clear(this);
            errLine_.Clear();
            if (ping < 0) {
                errLine_.DisplayError(GUI_kNoICMPSocket);
                return false;
            }
            if (ping == 0) {
                errLine_.DisplayError("You can not specify an active IP address");
                return false;
            }
        }
    }
    const QByteArray desc = tk_Text(descField_).toUtf8();

    // Starts from base_, so fields the dialog does not edit keep the values that were read (or the
    // zeroed defaults of a new definition).
    ipm_ipDef def = base_;
    snprintf(def.description, sizeof def.description, "%s", desc.constData());
    snprintf(def.addr.addr, sizeof def.addr.addr, "%s", address.c_str());
    snprintf(def.mac.name, sizeof def.mac.name, "%s", mac.c_str());
    snprintf(def.addr2.addr, sizeof def.addr2.addr, "%s", mask.empty() ? "0.0.0.0" : mask.c_str());
    // The vector owns the target array that def.targets points into; it lives until the end of
    // Save, past the agent call that reads it.
    std::vector<ipm_targetIf> targets;
    for (int i = 0; i < targetList_->Count(); i++)
        targets.push_back(
            static_cast<dynVtList_Button_WithTargetIf_c*>(targetList_->FindButtonInListByPos(i))->Record());
    def.targets.count = uint16_t(targets.size());
    def.targets.targets = targets.empty() ? nullptr : targets.data();
    def.value3 = test_.interval;
    def.value4 = test_.timeout;
    for (int i = 0; i < 10; i++)
        snprintf(def.addrs[i].addr, sizeof def.addrs[i].addr, "%s",
                 i < int(test_.addrs.size()) ? test_.addrs[size_t(i)].c_str() : "0.0.0.0");

    ipm_ipID id{};
    // The ID is the text as typed (a name service entry keeps its name), while def.addr holds the
    // resolved address.
    snprintf(id.name, sizeof id.name, "%s", text.c_str());
    zemError err;
    UIConv_WaitCursor_Set(this);
    // The same definition goes to add or modify depending on the dialog type; the wait cursor
    // covers only the agent call.
    const int rc = define ? ipm_AddIP(&id, &def, &err) : ipm_ModifyIP(&id, &def, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) {
        GUI_IPFailure(err, &errLine_, nullptr,
                      {{16007, "Managed IP Address \"%s\" already defined."},
                       {16009, "IP address \"%s\" can not be found in the database."},
                       {16010, "Node associated with Interface no longer in Domain."}},
                      text.c_str());
        return false;
    }
    // The sub-window closes only once the definition is saved, and the notice makes the console
    // read the list again.
    if (ipsBox_) ipsBox_->Close();
    gui_g_centralDataChangeNotifier.DomainIPAddrList_Changed();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Network path testing

gui_addIPAddrIPS_c::gui_addIPAddrIPS_c(gui_addIPAddrConsole_c* owner)
    : tk_Window(QStringLiteral("BID_IP_ADDR_ADD_IPS")), owner_(owner) {
    // Starts from the dialog's current test settings, or from zeros and no addresses when there is
    // no owner.
    list_.Handle_Parent_Construct(this, "FID_IP_TESTLIST", 3, 0);
    GetField("FID_IP_TEST");
    const gui_addIPAddrConsole_c::PathTest t = owner ? owner->Test() : gui_addIPAddrConsole_c::PathTest{};
    tk_SetText(GetField("FID_TEST_INTER"), QString::number(t.interval));
    tk_SetText(GetField("FID_OP_TO"), QString::number(t.timeout));
    list_->StartRebuild();
    // Each row's key is its address text, which AddAddr uses to detect duplicates.
    for (const std::string& a : t.addrs)
        list_->AddDynButton(std::make_unique<UIConv_dynVtList_Button_c>(
            QString::fromStdString(a), kTestRow, 0, 3, nullptr, QString::fromStdString(a)));
    list_->EndRebuild();
}

int gui_addIPAddrIPS_c::Event(const tk_Event& ev) {
    // Messages go to the dialog's error line; once the dialog is gone ErrorLine is null and the
    // messages are dropped.
    if (UIConv_ErrorLine_c* l = ErrorLine()) l->ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    case kTestRow:
        return 0;
    case kAddTest:
        AddAddr();
        return 0;
    case kDeleteTest:
        DeleteAddr();
        return 0;
    case kTestOk:
        // OK closes only after Apply accepts both numbers.
        if (Apply()) PostClose();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// Accepts only a dotted address and ignores one already listed. The cap is checked after the
// duplicate check, so re-entering a listed address at ten makes no message. The field is cleared
// only after a successful add.
void gui_addIPAddrIPS_c::AddAddr() {
    QObject* f = FindField(QStringLiteral("FID_IP_TEST"));
    const std::string a = tk_Text(f).trimmed().toStdString();
    UIConv_ErrorLine_c* line = ErrorLine();
    if (!GUI_IsDottedAddress(a.c_str())) {
        if (line) line->DisplayError("IP Address not \"a.d.c.d\": %s", a.c_str());
        return;
    }
    if (list_->FindButtonByKey(QString::fromStdString(a))) return;
    if (list_->Count() >= kMaxTests) {
        if (line) line->DisplayError("At most %d test IP Addresses can be set.", kMaxTests);
        return;
    }
    list_->AddDynButton(std::make_unique<UIConv_dynVtList_Button_c>(QString::fromStdString(a), kTestRow, 0, 3,
                                                                    nullptr, QString::fromStdString(a)));
    list_->RedisplayIfShown();
    tk_SetText(f, QString());
}

// Removes the selected test address; nothing is saved until Apply runs.
void gui_addIPAddrIPS_c::DeleteAddr() {
    UIConv_dynVtList_Button_c* row = list_->GetSelectedButton();
    if (!row) {
        if (UIConv_ErrorLine_c* line = ErrorLine())
            line->DisplayError("Select IP Address to delete from the list");
        return;
    }
    const int pos = list_->PreAction_OnDeletingItem();
    list_->SubtractDynButton(row);
    list_->PostAction_OnDeletingItem(pos);
}

// Both numbers must parse as non-negative, and a failure keeps the window open. The test addresses
// are taken in list order, and the dialog's test is replaced only when everything passes.
bool gui_addIPAddrIPS_c::Apply() {
    gui_addIPAddrConsole_c::PathTest t;
    UIConv_ErrorLine_c* line = ErrorLine();
    if (!GUI_ParseNonNegative(FieldText(QStringLiteral("FID_TEST_INTER")), &t.interval)) {
        if (line) line->DisplayError("Enter only non-negative values for the Test Interval.");
        return false;
    }
    if (!GUI_ParseNonNegative(FieldText(QStringLiteral("FID_OP_TO")), &t.timeout)) {
        if (line) line->DisplayError("Enter only non-negative values for the Operation Timeout.");
        return false;
    }
    for (int i = 0; i < list_->Count(); i++)
        t.addrs.push_back(list_->FindButtonInListByPos(i)->Text().toStdString());
    // A dialog that is already gone leaves owner_ null, so the settings are dropped.
    if (owner_) owner_->SetTest(t);
    return true;
}
