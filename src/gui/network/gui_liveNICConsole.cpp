/*
 * Shows the network interfaces reported by the ipm list calls and acts on the selected one:
 * changing its usage, resetting it, showing its description, and opening the details box or the
 * NIC group notebook. SetFilter picks the filter kind, refills the value combo and then rebuilds
 * the list. The data-change callbacks repeat those rebuilds, and NICRTStatus_Changed_CB updates a
 * single row in place. The details box edits a copy of the record the agent currently holds,
 * checks and writes it in Save, then asks the open console through instance_ to rebuild. Console
 * errors go to its error line, while the details box reports in message boxes.
 */
#include "gui_liveNICConsole.h"

#include <QAbstractButton>

#include <cstring>

#include "gui_datachange_shapes.h"
#include "gui_network_common.h"
#include "gui_network_rows.h"
#include "gui_nicNotebook.h"
#include "gui_startup.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "ipm.h"
#include "mm.h"
#include "tk_services.h"
#include "tk_widgets.h"

namespace {

// Event codes of the window's controls, dispatched in Event; the last three come from the details
// box.
enum : int {
    kRow = 29520,
    kUsable = 29506,
    kStandby = 29507,
    kReserved = 29508,
    kDetails = 29509,
    kValueChanged = 29510,
    kDetailsRow = 29511,
    kReset = 29513,
    kRebuild = 29519,
    kGroups = 29505,
    kTesting = 29523,
    kDescription = 29524,
    // the details box
    kNic2Nic = 29530,
    kTestGroup = 29531,
    kDetailsOk = 29532,
};

const char* const kNoRow = "NIC must be selected in list.";
const char* const kAutoSelect = "Auto Select";
const char* const kNoGroup = "<None>";

// Builds one list row from the NIC's row text and state bitmap. kRow is its selection code, and
// kDetailsRow is a second code that Event handles like the Details button.
std::unique_ptr<dynVtList_Button_WithNICSummary_c> rowFor(const ipm_nicDef& n) {
    return std::make_unique<dynVtList_Button_WithNICSummary_c>(
        QString::fromStdString(GUI_NICRowText(n)), kRow, kDetailsRow, n,
        UIConv_ListBitmap(GUI_MapNICStateToDisplayBitmap(&n)), 3);
}

// Compares fixed-size name arrays over at most n bytes, so a name that fills its whole array
// without a terminator still compares correctly.
bool sameName(const char* a, const char* b, size_t n) {
    return strncmp(a, b, n) == 0;
}

// A null object, or one that is not a button, reads as unchecked, so a missing field counts as
// off.
bool isChecked(QObject* o) {
    auto* b = qobject_cast<QAbstractButton*>(o);
    return b && b->isChecked();
}

// Objects that are not buttons are left untouched.
void setChecked(QObject* o, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setChecked(on);
}

// A message box of the details box: beeps first for errors.
void box(tk_Window* owner, const char* title, const QString& text, tk_MsgKind kind) {
    if (kind == tk_MsgKind::Error) tk_Beep();
    tk_Ask(owner, QString::fromLatin1(title), text, tk_BTN_OK, kind);
}

} // namespace

// Set by each console constructor and cleared by that console's destructor; Instance() lets the
// details box reach the open console.
gui_liveNICConsole_c* gui_liveNICConsole_c::instance_ = nullptr;

gui_liveNICConsole_c* gui_liveNICConsole_c::ExternalOpen() {
    return GUI_OpenLiveConsole(instance_);
}

// Registers for data-change callbacks and then builds the controls. find_ is attached after the
// list exists, and valueCombo_ and radio_ must exist before the final SetFilter, which fills the
// combo and then the list.
gui_liveNICConsole_c::gui_liveNICConsole_c() : tk_Window(QStringLiteral("BID_LIVENIC")) {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    instance_ = this;
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_LIVENIC");
    list_.Handle_Parent_Construct(this, "FID_NIC_DYNVTLIST_LIVENIC", 3, 0);
    find_.Construct(this, list_.List(), nullptr);
    list_->SetColumnWords(3, UIConv_MappedWords(GUI_MapNICStateToDisplayString, 0, 4));
    list_->SetColumnWords(4, UIConv_MappedWords(GUI_MapNICUsageToDisplayString, 1, 3));
    // Rows sort by plain string comparison of their record keys.
    list_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Key(), b.Key()); });
    valueCombo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_TARGET_COMBO");
    radio_ = std::make_unique<UIConv_Radio_c>(this, "FID_FILTER_NIC_GROUP");
    GetField("FID_FIELD3_PROMPT");
    GetField("FID_NIC_STANDBY");
    GetField("MENUHDR_LIVEIP");
    GetField("FID_STANDBY_PD");
    SetTitle(QStringLiteral("NIC Console    Domain: %1").arg(QString::fromUtf8(DomainName)));
    // Does the first fill of the combo and list. This runs even though filter_ already defaults to
    // the node kind, because SetFilter does not skip a kind equal to the current one.
    SetFilter(GUI_NIC_FILTER_NODE);
}

// instance_ is cleared only while it still points here, so a newer console's pointer survives.
// details_ is a QPointer, so it is null if the box was already destroyed.
gui_liveNICConsole_c::~gui_liveNICConsole_c() {
    if (instance_ == this) instance_ = nullptr;
    if (details_) details_->Close();
}

void gui_liveNICConsole_c::NotifyAllDisplays_CB() {
    Pvt_RebuildValueList();
    Pvt_RebuildNICList();
}

// Only the node filter's value list depends on the domain's node list, so the other filter kinds
// ignore this change.
void gui_liveNICConsole_c::DomainNodeList_Changed_CB() {
    if (filter_ != GUI_NIC_FILTER_NODE) return;
    Pvt_RebuildValueList();
    Pvt_RebuildNICList();
}

// Kinds outside the node to usage range are ignored. The prompt is taken at offset kind −
// GUI_NIC_FILTER_NODE, so the four kinds follow the order of prompts; for example, the group kind
// shows "NIC Group:".
void gui_liveNICConsole_c::SetFilter(int kind) {
    if (kind < GUI_NIC_FILTER_NODE || kind > GUI_NIC_FILTER_USAGE) return;
    filter_ = kind;
    // The radio is set only when it differs, so a change that came from the radio itself is not
    // set again.
    if (radio_->GetSelectedButton() != kind) radio_->SetSelectedButton(kind);
    static const char* const prompts[] = {"Node:", "NIC Group:", "State:", "Usage:"};
    SetFieldText(QStringLiteral("FID_FIELD3_PROMPT"),
                 QString::fromLatin1(prompts[kind - GUI_NIC_FILTER_NODE]));
    // The value combo is refilled first because the NIC list rebuild reads the combo's selected
    // button.
    Pvt_RebuildValueList();
    Pvt_RebuildNICList();
}

// Between StartRebuild and EndRebuild the combo gets the domain nodes, one button per NIC group
// carrying its group id, or the fixed state or usage words, depending on filter_.
void gui_liveNICConsole_c::Pvt_RebuildValueList() {
    valueCombo_->StartRebuild();
    switch (filter_) {
    case GUI_NIC_FILTER_NODE:
        GUI_AddDomainNodeRows(valueCombo_.get());
        break;
    case GUI_NIC_FILTER_GROUP: {
        std::vector<ipm_nicGroupDef> groups;
        GUI_ListNICGroups(&groups);
        for (const ipm_nicGroupDef& g : groups)
            valueCombo_->AddDynButton(std::make_unique<dynCombo_Button_WithNICGrp_c>(
                QString::fromStdString(GUI_GroupName(g.group)), g.group));
        break;
    }
    case GUI_NIC_FILTER_STATE:
        for (const char* w : GUI_NICStateFilterWords)
            valueCombo_->AddDynButton(std::make_unique<UIConv_dynCombo_Button_c>(QString::fromLatin1(w)));
        break;
    default:
        for (const char* w : GUI_NICUsageFilterWords)
            valueCombo_->AddDynButton(std::make_unique<UIConv_dynCombo_Button_c>(QString::fromLatin1(w)));
        break;
    }
    valueCombo_->EndRebuild();
}

// With nothing selected in the value combo every NIC passes. Otherwise the selected button's text
// is matched by GUI_NICPassesFilter for the current kind.
bool gui_liveNICConsole_c::Passes(const ipm_nicDef& n) const {
    UIConv_dynCombo_Button_c* v = valueCombo_->GetSelectedButton();
    if (!v) return true;
    return GUI_NICPassesFilter(n, filter_, v->Text().toUtf8().constData());
}

// For node and group, the query runs only when the selected button has the matching type.
// Otherwise nics stays empty and ok stays true, so the list empties without an error. For state
// and usage, every NIC is fetched and Passes filters each one. Rows are added inside
// GUI_RebuildKeepingSelection.
void gui_liveNICConsole_c::Pvt_RebuildNICList() {
    GUI_RebuildKeepingSelection(list_.List(), [this] {
        GUI_NICList nics;
        zemError err;
        bool ok = true;
        UIConv_dynCombo_Button_c* v = valueCombo_->GetSelectedButton();
        if (filter_ == GUI_NIC_FILTER_NODE) {
            if (auto* node = dynamic_cast<dynCombo_Button_WithNodeID_c*>(v))
                ok = nics.ByNode(node->Record(), &err);
        } else if (filter_ == GUI_NIC_FILTER_GROUP) {
            if (auto* group = dynamic_cast<dynCombo_Button_WithNICGrp_c*>(v))
                ok = nics.ByGroup(group->Record(), &err);
        } else {
            ok = nics.All(&err);
        }
        // An agent may answer an empty list with "NIC does not exist".
        const zemErrorCode* e = ok ? nullptr : zem_newestError(&err);
        // An IPMERR_NO_SUCH_NIC failure is treated as an empty answer and shows no error; any
        // items are still added either way.
        if (!ok && !(e && e->code == IPMERR_NO_SUCH_NIC))
            errLine_.DisplayError("An Error occurred obtaining NIC information.");
        for (const ipm_nicDef& n : nics.Items())
            if (Passes(n)) list_->AddDynButton(rowFor(n));
    });
}

// Updates only a row already in the list, found by the record key. A NIC with no row is ignored
// rather than added.
void gui_liveNICConsole_c::NICRTStatus_Changed_CB(ipm_nicDef* n) {
    if (!n) return;
    const QString key = UIConv_RecordKey(*n);
    auto* row = static_cast<dynVtList_Button_WithNICSummary_c*>(list_->FindButtonByKey(key));
    if (!row) return;
    // A row that no longer passes the state or usage filter goes at the next rebuild; it shows
    // the new state meanwhile.
    row->SetTextAndBitmap(QString::fromStdString(GUI_NICRowText(*n)),
                          UIConv_ListBitmap(GUI_MapNICStateToDisplayBitmap(n)));
    row->SetRecord(*n, key);
}

const ipm_nicDef* gui_liveNICConsole_c::Selected() const {
    return GUI_SelectedRecord<ipm_nicDef>(list_.List());
}

// Each event first lets the error line clear itself, so an older message goes away at the next
// action. The filter kinds double as the radio's event codes, and choosing the current kind again
// does nothing.
int gui_liveNICConsole_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    case kRow:
        return 0;
    case GUI_NIC_FILTER_NODE:
    case GUI_NIC_FILTER_GROUP:
    case GUI_NIC_FILTER_STATE:
    case GUI_NIC_FILTER_USAGE:
        if (ev.code != filter_) SetFilter(ev.code);
        return 0;
    case kValueChanged:
    case kRebuild:
        Pvt_RebuildNICList();
        return 0;
    case kUsable:
        ChangeUsage(IPM_NIC_USABLE);
        return 0;
    case kStandby:
        ChangeUsage(IPM_NIC_STANDBY);
        return 0;
    case kReserved:
        ChangeUsage(IPM_NIC_RESERVED);
        return 0;
    case kDetails:
    case kDetailsRow:
        Details();
        return 0;
    case kReset:
        Reset();
        return 0;
    case kDescription:
        Description();
        return 0;
    case kGroups:
        OpenGroups(false);
        return 0;
    case kTesting:
        OpenGroups(true);
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// Works on a copy of the selected record so later steps do not depend on the row.
void gui_liveNICConsole_c::ChangeUsage(int32_t usage) {
    const ipm_nicDef* sel = Selected();
    if (!sel) {
        errLine_.DisplayError(kNoRow);
        return;
    }
    const ipm_nicDef nic = *sel;
    GUI_NICList peers;
    // Lists the NICs on the same node and refuses the change if any other NIC has a fixed
    // NIC-to-NIC fail target naming this interface. The selected NIC itself is skipped by name.
    if (!peers.ByNode(nic.target.node, nullptr)) {
        errLine_.DisplayError("An Error occurred obtaining NIC information.");
        return;
    }
    for (const ipm_nicDef& p : peers.Items()) {
        if (sameName(p.target.interface.name, nic.target.interface.name, sizeof p.target.interface.name))
            continue;
        if (p.nicToNic && p.fixedTarget &&
            sameName(p.failTarget.name, nic.target.interface.name, sizeof p.failTarget.name)) {
            errLine_.DisplayError(
                "NIC to NIC for \"%s\" is configured to use this NIC. Its usage can not be changed.",
                GUI_NICName(p.target.interface).toUtf8().constData());
            return;
        }
    }
    // An unmanaged interface has no usage to change, and one that fails over to another cannot
    // itself be the standby.
    if (nic.state == IPM_NIC_UNMANAGED || (usage == IPM_NIC_STANDBY && nic.nicToNic)) {
        errLine_.DisplayError("Usage is not valid for this NIC.");
        return;
    }
    const char* word = GUI_MapNICUsageToDisplayString(usage);
    if (tk_Ask(
            this, QStringLiteral("NIC Usage Verification"),
            QStringLiteral("Do you wish to modify the NIC Usage to \"%1\"?").arg(QString::fromLatin1(word)),
            tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    // Re-reads the agent's current record and changes only its usage, so other fields are written
    // back as the agent has them, not as the list row shows them. The wait cursor is cleared
    // before any error is shown.
    ipm_targetIf t = nic.target;
    ipm_nicDef* current = nullptr;
    zemError err;
    UIConv_WaitCursor_Set(this);
    int rc = ipm_GetNIC(&t, &current, &err);
    if (rc == 0) {
        ipm_nicDef def = *current;
        rc_free(current);
        def.usage = usage;
        rc = ipm_ModNIC(&t, &def, &err);
    }
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) errLine_.DisplayError("Error modifying NIC Usage");
}

// Refuses a NIC that has a base address, is already alive, or has an empty group name. Otherwise
// it writes the record back unchanged with ipm_ModNIC.
void gui_liveNICConsole_c::Reset() {
    const ipm_nicDef* sel = Selected();
    if (!sel) {
        errLine_.DisplayError(kNoRow);
        return;
    }
    const ipm_nicDef nic = *sel;
    if (ipm_nicHasBaseAddr(&nic)) {
        errLine_.DisplayError("Selected NIC must be unplumbed.");
        return;
    }
    if (nic.state == IPM_NIC_ALIVE) {
        errLine_.DisplayError("NIC selected is already Alive.");
        return;
    }
    if (!nic.group.name[0]) {
        errLine_.DisplayError("Selected NIC must be in a NIC Group.");
        return;
    }
    ipm_targetIf t = nic.target;
    ipm_nicDef def = nic;
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = ipm_ModNIC(&t, &def, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) errLine_.DisplayError("Error modifying NIC.");
}

void gui_liveNICConsole_c::Description() {
    const ipm_nicDef* sel = Selected();
    if (!sel) {
        errLine_.DisplayError(kNoRow);
        return;
    }
    // The description array may lack a terminator, so its length is bounded by strnlen.
    const std::string d(sel->description, strnlen(sel->description, sizeof sel->description));
    errLine_.DisplayInfo("NIC Description: %s", d.c_str());
}

// Opens the details box on a fresh read from the agent. Only one box is kept: any previous box is
// closed before the new one is made.
void gui_liveNICConsole_c::Details() {
    const ipm_nicDef* sel = Selected();
    if (!sel) {
        errLine_.DisplayError(kNoRow);
        return;
    }
    // The box edits the record as the agent has it now.
    ipm_targetIf t = sel->target;
    ipm_nicDef* current = nullptr;
    zemError err;
    if (ipm_GetNIC(&t, &current, &err) != 0) {
        errLine_.DisplayError("An Error occurred obtaining NIC information.");
        return;
    }
    const ipm_nicDef nic = *current;
    rc_free(current);
    if (details_) details_->Close();
    details_ = new gui_NICdetailsConsole_c(nic, &errLine_);
    UIConv_ShowWindow(details_);
}

void gui_liveNICConsole_c::OpenGroups(bool testing) {
    const ipm_nicDef* sel = Selected();
    // With no selection the notebook opens with an empty group name.
    const std::string group = sel ? GUI_GroupName(sel->group) : std::string();
    gui_nic_notebookwin_c::Open(testing, group.c_str(), &errLine_);
}

// ---------------------------------------------------------------------------------------------
// NIC details

gui_NICdetailsConsole_c::gui_NICdetailsConsole_c(const ipm_nicDef& nic, UIConv_ErrorLine_c* owner)
    : tk_Window(QStringLiteral("BID_NIC_DETAILS")), nic_(nic), owner_(owner) {
    // Fills the labels from the record. The group combo lists <None> and then each group. The fail
    // combo lists Auto Select and then each other NIC on the same node; if listing the node's NICs
    // fails, only Auto Select is offered. RestoreFailOver then selects the record's own values.
    failCombo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_NIC_FAIL_COMBO");
    groupCombo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_GROUP");
    nic2nic_ = GetField("FID_NIC2NIC_CHECK");
    move_ = GetField("FID_MOVE_CHECK");
    desc_ = GetField("FID_DESCRIPTION");
    GetField("FID_FAIL_PROMPT");
    GetField("FID_TEST_GROUP");
    const QString iface = GUI_NICName(nic.target.interface);
    tk_SetText(GetField("FID_NODE"), QString::fromStdString(GUI_NodeName(nic.target.node)));
    tk_SetText(GetField("FID_INTERFACE"), iface);
    const std::string base = GUI_AddrText(nic.baseAddr);
    tk_SetText(GetField("FID_BASEIP"),
               base.empty() ? QStringLiteral("<Unplumbed>") : QString::fromStdString(base));
    tk_SetText(desc_,
               QString::fromUtf8(nic.description, int(strnlen(nic.description, sizeof nic.description))));

    groupCombo_->StartRebuild();
    groupCombo_->AddDynButton(std::make_unique<UIConv_dynCombo_Button_c>(QString::fromLatin1(kNoGroup)));
    std::vector<ipm_nicGroupDef> groups;
    GUI_ListNICGroups(&groups);
    for (const ipm_nicGroupDef& g : groups)
        groupCombo_->AddDynButton(std::make_unique<dynCombo_Button_WithNICGrp_c>(
            QString::fromStdString(GUI_GroupName(g.group)), g.group));
    groupCombo_->EndRebuild();

    failCombo_->StartRebuild();
    failCombo_->AddDynButton(std::make_unique<UIConv_dynCombo_Button_c>(QString::fromLatin1(kAutoSelect)));
    GUI_NICList peers;
    if (peers.ByNode(nic.target.node, nullptr))
        for (const ipm_nicDef& p : peers.Items())
            if (!sameName(p.target.interface.name, nic.target.interface.name, sizeof p.target.interface.name))
                failCombo_->AddDynButton(std::make_unique<dynCombo_Button_WithNICSummary_c>(
                    GUI_NICName(p.target.interface), p, 1));
    failCombo_->EndRebuild();

    RestoreFailOver();
    SetTitle(QStringLiteral("NIC Details: %1 on %2")
                 .arg(iface, QString::fromStdString(GUI_NodeName(nic.target.node))));
}

// Decides both whether the fail-over controls are visible and whether Save touches the fail-over
// fields at all.
bool gui_NICdetailsConsole_c::FailOverShown() const {
    // A standby interface is where others fail over to; it has no fail-over of its own.
    return nic_.usage != IPM_NIC_STANDBY;
}

// Resets the group and fail-over controls from nic_. It runs at construction and again when Save
// refuses a group change. The group falls back to <None> when its name is empty or not in the
// combo. Without NIC-to-NIC, the move box is checked unless value2 is 1. The fail target is Auto
// Select unless fixedTarget is set and its name is in the combo.
void gui_NICdetailsConsole_c::RestoreFailOver() {
    const QString group = QString::fromStdString(GUI_GroupName(nic_.group));
    if (group.isEmpty() || !groupCombo_->SetSelectedButton(group))
        groupCombo_->SetSelectedButton(QString::fromLatin1(kNoGroup));
    setChecked(nic2nic_, nic_.nicToNic != 0);
    setChecked(move_, nic_.nicToNic ? nic_.moveOnFailure != 0 : nic_.value2 != 1);
    if (!nic_.fixedTarget || !failCombo_->SetSelectedButton(GUI_NICName(nic_.failTarget)))
        failCombo_->SetSelectedButton(QString::fromLatin1(kAutoSelect));
    ShowFailOverControls();
}

// A standby NIC hides all four fail-over fields. The prompt and the fail combo are enabled only
// while the NIC-to-NIC box is checked.
void gui_NICdetailsConsole_c::ShowFailOverControls() {
    const bool shown = FailOverShown();
    const bool on = shown && isChecked(nic2nic_);
    for (const char* f : {"FID_NIC2NIC_CHECK", "FID_MOVE_CHECK", "FID_FAIL_PROMPT", "FID_NIC_FAIL_COMBO"})
        if (auto* w = qobject_cast<QWidget*>(FindField(QString::fromLatin1(f)))) w->setVisible(shown);
    SetFieldEnabled(QStringLiteral("FID_NIC_FAIL_COMBO"), on);
    SetFieldEnabled(QStringLiteral("FID_FAIL_PROMPT"), on);
    // Outside the advanced mode the move flag follows the record's default.
    SetFieldEnabled(QStringLiteral("FID_MOVE_CHECK"), on && gui_advanced_flag);
}

int gui_NICdetailsConsole_c::Event(const tk_Event& ev) {
    // Errors from this box's actions that use owner_ appear on the console's error line, which is
    // cleared on each event here.
    if (owner_) owner_->ClearOnEvent(ev.code);
    switch (ev.code) {
    case kNic2Nic:
        ShowFailOverControls();
        return 0;
    case kTestGroup: {
        // <None> is a plain button, so the cast gives null and the notebook opens in testing mode
        // with an empty group name.
        auto* g = dynamic_cast<dynCombo_Button_WithNICGrp_c*>(groupCombo_->GetSelectedButton());
        const std::string name = g ? GUI_GroupName(g->Record()) : std::string();
        gui_nic_notebookwin_c::Open(true, name.c_str(), owner_);
        return 0;
    }
    case kDetailsOk:
        // The box closes only when Save succeeds.
        if (Save()) PostClose();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// Checks the description and any group change of a standby NIC, builds the new record, writes it,
// and then may set the fail target to standby or warn. It returns false, leaving the box open, on
// any refusal or failed write.
bool gui_NICdetailsConsole_c::Save() {
    // The description as typed, or a box that says why not.
    const QByteArray typedDesc = tk_Text(desc_).toUtf8();
    // The UTF-8 byte count must stay below the array size to leave room for the terminator. For a
    // 64-byte array, 63 bytes pass and 64 are refused.
    if (typedDesc.size() >= qsizetype(sizeof nic_.description)) {
        box(this, "Modify NIC Error",
            QStringLiteral("Description \"%1\" longer than %2 characters")
                .arg(QString::fromUtf8(TruncateString(typedDesc.constData())))
                .arg(int(sizeof nic_.description - 1)),
            tk_MsgKind::Error);
        return false;
    }
    // <None> is a plain button, so group stays zero-initialised and groupName is empty.
    auto* chosenGroup = dynamic_cast<dynCombo_Button_WithNICGrp_c*>(groupCombo_->GetSelectedButton());
    ipm_nicGrpID group{};
    if (chosenGroup) group = chosenGroup->Record();
    const std::string groupName = GUI_GroupName(group);
    const QString iface = GUI_NICName(nic_.target.interface);

    // 1. A standby interface that another one fails over to keeps its group.
    if (groupName != GUI_GroupName(nic_.group) && nic_.usage == IPM_NIC_STANDBY) {
        // Another NIC on the node whose fixed fail target is this interface blocks the change.
        // Refusing also puts the controls back through RestoreFailOver.
        GUI_NICList peers;
        if (peers.ByNode(nic_.target.node, nullptr))
            for (const ipm_nicDef& p : peers.Items())
                if (p.fixedTarget &&
                    sameName(p.failTarget.name, nic_.target.interface.name, sizeof p.failTarget.name) &&
                    !sameName(p.target.interface.name, nic_.target.interface.name,
                              sizeof p.target.interface.name)) {
                    box(this, "Modify NIC Error",
                        QStringLiteral("The NIC \"%1\" is using failing over to this NIC.  You cannot change "
                                       "the NIC Group.")
                            .arg(GUI_NICName(p.target.interface)),
                        tk_MsgKind::Error);
                    RestoreFailOver();
                    return false;
                }
    }

    // 2. Group and description.
    ipm_nicDef def = nic_;
    def.group = group;
    const QByteArray desc = tk_Text(desc_).toUtf8();
    // snprintf truncates to fit and terminates the array.
    snprintf(def.description, sizeof def.description, "%s", desc.constData());
    // The test flag: none without a group, else whether the chosen group is tested.
    def.value1 = 0;
    if (!groupName.empty()) {
        std::vector<ipm_nicGroupDef> groups;
        GUI_ListNICGroups(&groups);
        for (const ipm_nicGroupDef& g : groups)
            if (GUI_GroupName(g.group) == groupName) def.value1 = g.value1 > 0 ? 1 : 0;
    }

    // 3. Fail-over.
    const dynCombo_Button_WithNICSummary_c* target = nullptr;
    // While the controls are hidden, the copy keeps the fail-over fields it already had.
    if (FailOverShown()) {
        if (isChecked(nic2nic_)) {
            def.nicToNic = 1;
            // Outside advanced mode, moveOnFailure comes from value2: value2 equal to 1 gives 0,
            // and any other value gives 1.
            def.moveOnFailure = gui_advanced_flag ? (isChecked(move_) ? 1 : 0) : (def.value2 != 1 ? 1 : 0);
            // Auto Select is a plain button, so target is null, fixedTarget becomes 0 and
            // failTarget is cleared.
            target = dynamic_cast<dynCombo_Button_WithNICSummary_c*>(failCombo_->GetSelectedButton());
            def.fixedTarget = target ? 1 : 0;
            def.failTarget = target ? target->Record().target.interface : ipm_interfaceID {};
        } else {
            def.nicToNic = 0;
            def.moveOnFailure = 0;
            def.fixedTarget = 0;
            def.failTarget = ipm_interfaceID{};
        }
    }

    // 4. Save.
    ipm_targetIf t = nic_.target;
    zemError err;
    UIConv_WaitCursor_Set(this);
    int rc = ipm_ModNIC(&t, &def, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) {
        box(this, "Modify NIC Error", QStringLiteral("Error modifying the NIC database entry."),
            tk_MsgKind::Error);
        return false;
    }
    nic_ = def;

    // 5. A NIC-to-NIC fail-over needs a standby interface to go to.
    if (def.nicToNic) {
        if (target) {
            const ipm_nicDef& to = target->Record();
            // When neither this NIC nor its chosen target is standby, the target is re-read from
            // the agent and saved with usage set to standby.
            if (def.usage != IPM_NIC_STANDBY && to.usage != IPM_NIC_STANDBY) {
                ipm_targetIf tt = to.target;
                ipm_nicDef* current = nullptr;
                rc = ipm_GetNIC(&tt, &current, &err);
                if (rc == 0) {
                    ipm_nicDef standby = *current;
                    rc_free(current);
                    standby.usage = IPM_NIC_STANDBY;
                    rc = ipm_ModNIC(&tt, &standby, &err);
                }
                if (rc != 0) {
                    box(this, "Modify NIC Error", QStringLiteral("Error modifying the NIC database entry."),
                        tk_MsgKind::Error);
                    return false;
                }
            }
        } else {
            // With Auto Select, the NICs on this node are checked for a standby in the chosen
            // group. Finding none gives only a warning, and Save still succeeds.
            GUI_NICList peers;
            if (!peers.ByNode(nic_.target.node, nullptr)) {
                box(this, "Database Error", QStringLiteral("An Error occurred obtaining NIC information."),
                    tk_MsgKind::Error);
                return false;
            }
            bool standby = false;
            for (const ipm_nicDef& p : peers.Items())
                if (GUI_GroupName(p.group) == groupName && p.usage == IPM_NIC_STANDBY) standby = true;
            if (!standby)
                box(this, "NIC to NIC Configuration",
                    QStringLiteral("To properly enable NIC to NIC, at least one NIC within the group \"%1\" "
                                   "must be set to "
                                   "STANDBY.")
                        .arg(QString::fromStdString(groupName)),
                    tk_MsgKind::Warning);
        }
    }
    // Refreshes the console's list if a console is open.
    if (auto* c = gui_liveNICConsole_c::Instance()) c->Pvt_RebuildNICList();
    return true;
}
