/*
 * Edits one NIC group at a time in a single notebook window with two pages. The group page holds
 * the description, subnet, mask, rename and member NICs; the testing page holds the interval,
 * timeout, repetitions and up to ten test addresses. The group page reads the record and the
 * domain's NICs, and the testing page loads from that same record. On Save, both pages store into
 * one copy of the record, which is written and renamed; each NIC whose membership changed is then
 * rewritten, and everything reloads. Events reach the window first, then the group page, then the
 * testing page.
 */
#include "gui_nicNotebook.h"

#include <QAbstractButton>
#include <QTabWidget>

#include <cstring>

#include "gui_liveNICConsole.h"
#include "gui_network_common.h"
#include "gui_node_rows.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "ipm.h"
#include "mm.h"
#include "tk_resources.h"
#include "tk_services.h"
#include "tk_widgets.h"

static const char* const zem_unit = "gui_nicNotebook";

namespace {

// Event codes carried by layout fields. The window handles kOk itself and passes the rest to the
// group page, then to the testing page.
enum : int {
    kOk = 29801,
    // the group page
    kGroupChosen = 29601,
    kDeleteGroup = 29602,
    kAddMember = 29603,
    kRemoveMember = 29604,
    kOutRow = 29605,
    kInRow = 29606,
    kRename = 29607,
    // the testing page
    kAddTest = 29611,
    kDeleteTest = 29612,
    kTestRow = 29613,
};

// Matches the ten address slots that Store writes into the record.
const int kMaxTests = 10;
// Test intervals offered, in seconds; 0 means the group is not tested.
const int kIntervals[] = {0, 5, 10, 30, 60, 120, 300};

const char* const kSubnetWarning =
    "Changing the subnet or the subnet mask of a NIC Group changes the network\n"
    "on which its NICs and the managed IP addresses placed on them are tested\n"
    "and chosen.\n"
    "\n"
    "Do you wish to save the new subnet settings?";

// False when the field is missing or is not a button.
bool checked(tk_Window* w, const char* name) {
    auto* b = qobject_cast<QAbstractButton*>(w->FindField(QString::fromLatin1(name)));
    return b && b->isChecked();
}

std::string field(tk_Window* w, const char* name) {
    return w->FieldText(QString::fromLatin1(name)).trimmed().toStdString();
}

// Beeps, then shows a modal box with a single OK button.
void errorBox(tk_Window* owner, const char* title, const QString& text) {
    tk_Beep();
    tk_Ask(owner, QString::fromLatin1(title), text, tk_BTN_OK, tk_MsgKind::Error);
}

// Identifies a NIC by its target; membership is compared between the loaded and the shown lists by
// this key.
std::string nicKey(const ipm_nicDef& n) {
    return UIConv_RecordKey(n.target).toStdString();
}

// The interface name is left-aligned in 16 columns (the negative width), followed by the node
// name.
QString nicText(const ipm_nicDef& n) {
    return QStringLiteral("%1 %2")
        .arg(GUI_NICName(n.target.interface), -16)
        .arg(QString::fromStdString(GUI_NodeName(n.target.node)));
}

// Puts a page layout into a tab of the notebook and wires its fields as the window's own.
void addPage(UIConv_NoteBookWin_c* w, const char* layout, const QString& title) {
    QString why;
    QWidget* page = tk_LoadLayout(QString::fromLatin1(layout), &why);
    // A page that fails to load is reported and left out; the window is still built without that
    // tab.
    if (!page) {
        UICONV_INTERNAL_ERROR(QStringLiteral("Unable to load page \"%1\": %2")
                                  .arg(QString::fromLatin1(layout), why)
                                  .toUtf8()
                                  .constData());
        return;
    }
    // Names the page after its layout, which is the name each page object is constructed with.
    page->setObjectName(QString::fromLatin1(layout));
    if (w->Tabs()) w->Tabs()->addTab(page, title);
    QList<QObject*> all = page->findChildren<QObject*>();
    // Layout fields mark themselves with properties. A bitmap property gets its image set, and an
    // eventCode property makes the field's events reach this window's Event, which is how page
    // buttons reach the pages.
    for (QObject* o : all) {
        const QVariant bitmap = o->property("bitmap");
        if (bitmap.isValid()) tk_SetBitmap(o, bitmap.toString());
        if (o->property("eventCode").isValid()) tk_ConnectEventSource(w, o);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The notebook

gui_nic_notebookwin_c* gui_nic_notebookwin_c::instance_ = nullptr;

// Returns the single notebook, building it on first use. Returns null when the groups cannot be
// listed or none exist.
gui_nic_notebookwin_c* gui_nic_notebookwin_c::Open(bool testingPage, const char* group,
                                                   UIConv_ErrorLine_c* line) {
    std::vector<ipm_nicGroupDef> groups;
    zemError err;
    if (!GUI_ListNICGroups(&groups, &err)) {
        // A no-such-group error is treated as an empty list, so it ends in the "No NIC Groups
        // created." message rather than an error report.
        const zemErrorCode* e = zem_newestError(&err);
        if (!(e && e->code == IPMERR_NO_SUCH_NIC_GROUP)) {
            GUI_IPFailure(err, line, nullptr, {}, nullptr);
            return nullptr;
        }
    }
    if (groups.empty()) {
        if (line) line->DisplayError("No NIC Groups created.");
        return nullptr;
    }
    gui_nic_notebookwin_c* nb = instance_;
    if (!nb) {
        nb = new gui_nic_notebookwin_c();
        // A null or unknown name falls back to the first group listed.
        if (!nb->ChooseGroup(group ? group : "")) nb->ChooseGroup(GUI_GroupName(groups.front().group));
    } else if (group && *group && group != nb->GroupPage()->Current() && nb->OfferSave()) {
        nb->ChooseGroup(group);
    }
    nb->ShowWindow(testingPage ? static_cast<UIConv_NoteBookPage_c*>(nb->TestPage())
                               : static_cast<UIConv_NoteBookPage_c*>(nb->GroupPage()));
    return nb;
}

gui_nic_notebookwin_c::gui_nic_notebookwin_c()
    : UIConv_NoteBookWin_c(QStringLiteral("BID_NIC_NOTEBOOK"), "FID_NIC_NOTEBOOK") {
    // Set before the pages are built, so Open and the destructor see this window.
    instance_ = this;
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_NIC_NOTEBOOK");
    GetField("FID_OK_BUTTON_NIC");
    GetField("FID_CANCEL_BUTTON_NIC");
    GetField("FID_TIPS_NIC");
    // The page layouts are loaded before their consoles are built, so the fields the consoles look
    // up already exist.
    addPage(this, "BID_NIC_GROUP", QStringLiteral("NIC Group"));
    addPage(this, "BID_NIC_GROUP_TESTING", QStringLiteral("NIC Group Testing"));
    group_ = std::make_unique<gui_NICgroupConsole_c>(this);
    test_ = std::make_unique<gui_NICgrptstConsole_c>(this);
    // Fills the group combo only; no group is loaded until Open calls ChooseGroup.
    group_->RebuildGroups();
    SetTitle(QStringLiteral("NIC Groups"));
}

gui_nic_notebookwin_c::~gui_nic_notebookwin_c() {
    // Cleared only when it still points to this window.
    if (instance_ == this) instance_ = nullptr;
}

// The testing page loads from the record the group page just read, so both pages show the same
// group. Returns false when the name is not in the combo or the record cannot be read; the testing
// page is then left as it was.
bool gui_nic_notebookwin_c::ChooseGroup(const std::string& name) {
    if (!group_->Load(name)) return false;
    test_->Load(group_->Def());
    SetTitle(QStringLiteral("NIC Group: %1").arg(QString::fromStdString(name)));
    return true;
}

// False while no group is loaded; otherwise true when either page differs from the loaded record.
bool gui_nic_notebookwin_c::Changed() const {
    return !group_->Current().empty() && (group_->Changed() || test_->Changed(group_->Def()));
}

// True lets the caller go on: nothing changed, the user answered No, or the save succeeded. False
// only when the save failed.
bool gui_nic_notebookwin_c::OfferSave() {
    if (!Changed()) return true;
    if (tk_Ask(this, QStringLiteral("NIC Group Modification"),
               QStringLiteral("Do you wish to save the changes made to the NIC Group \"%1\"?")
                   .arg(QString::fromStdString(group_->Current())),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return true;
    return Save();
}

int gui_nic_notebookwin_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case kOk:
        // The window closes only after a successful save.
        if (Save()) Close();
        return 0;
    case tk_EV_CLOSED:
        if (OfferSave()) Close();
        return 0;
    default:
        // A page returns 0 when it handled the event and -1 otherwise; events neither page handles
        // fall to the base notebook.
        if (group_ && group_->Event(ev) == 0) return 0;
        if (test_ && test_->Event(ev) == 0) return 0;
        return UIConv_NoteBookWin_c::Event(ev);
    }
}

// Validates both pages, merges their fields into one copy, confirms a subnet change and an
// untested group, then writes, renames, saves membership and reloads. Returns false on any failure
// or when the user stops it.
bool gui_nic_notebookwin_c::Save() {
    const std::string name = group_->Current();
    if (name.empty()) return false;
    if (!group_->Validate()) {
        // Shows the page whose check failed, so its message sits next to the field.
        ShowWindow(group_.get());
        return false;
    }
    if (!test_->Validate()) {
        ShowWindow(test_.get());
        return false;
    }
    // The copy starts from the loaded record, so fields neither page stores keep their values.
    ipm_nicGroupDef def = group_->Def();
    group_->Store(&def);
    test_->Store(&def);
    const ipm_nicGroupDef& old = group_->Def();
    // Compares the merged subnet and mask with the loaded ones; answering No to the warning
    // cancels the whole save.
    if ((strncmp(def.addrs3[0].addr, old.addrs3[0].addr, sizeof def.addrs3[0].addr) != 0 ||
         strncmp(def.addrs3[1].addr, old.addrs3[1].addr, sizeof def.addrs3[1].addr) != 0) &&
        tk_Ask(this, QStringLiteral("Modification Verification"), QString::fromLatin1(kSubnetWarning),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Warning) != tk_Answer::Yes)
        return false;
    // value1 is the interval. A tested group with no test addresses offers to add them: Yes stops
    // the save and shows the testing page, No saves anyway.
    if (def.value1 > 0 && test_->AddressCount() == 0 &&
        tk_Ask(this, QStringLiteral("NIC Group Testing Warning"),
               QStringLiteral(
                   "NIC Group %1 has no test IP Addresses set for the NIC Group Test.  Do you wish to add "
                   "them now?")
                   .arg(QString::fromStdString(name)),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Warning) == tk_Answer::Yes) {
        ShowWindow(test_.get());
        return false;
    }
    // The record is addressed by its current name, so the new settings are written under the old
    // name before any rename.
    ipm_nicGrpID id{};
    snprintf(id.name, sizeof id.name, "%s", name.c_str());
    zemError err;
    UIConv_WaitCursor_Set(this);
    int rc = ipm_ModNicGroup(&id, &def, &err);
    std::string saved = name;
    const std::string newName = group_->NewName();
    // The rename runs only after the modify succeeded, and only when a different new name was
    // given.
    if (rc == 0 && !newName.empty() && newName != name) {
        ipm_nicGrpID to{};
        snprintf(to.name, sizeof to.name, "%s", newName.c_str());
        rc = ipm_RenNicGroup(&id, &to, &err);
        // saved follows the name the record ends up with, so membership and the reload use it.
        if (rc == 0) saved = newName;
    }
    UIConv_WaitCursor_Clear(this);
    // A failed modify or rename shows one box, and membership is then not saved.
    if (rc != 0) {
        errorBox(this, "Modify NIC Group Error",
                 QStringLiteral("Error modifying the NIC Group database entry."));
        return false;
    }
    // Membership is saved under the final name. A member failure still lets the reload run and is
    // reported only through the return value.
    const bool members = group_->SaveMembers(saved);
    group_->RebuildGroups();
    // Reloading resets the loaded record and membership to what was stored, so Changed becomes
    // false.
    ChooseGroup(saved);
    // The live NIC console shows group names, so its value list and rows are rebuilt.
    if (auto* c = gui_liveNICConsole_c::Instance()) {
        c->Pvt_RebuildValueList();
        c->Pvt_RebuildNICList();
    }
    return members;
}

// ---------------------------------------------------------------------------------------------
// The group page

gui_NICgroupConsole_c::gui_NICgroupConsole_c(gui_nic_notebookwin_c* window)
    : UIConv_NoteBookPage_c(window, "BID_NIC_GROUP"), nb_(window) {
    combo_ = std::make_unique<UIConv_dynCombo_c>(window, "FID_GROUP_COMBO");
    outList_.Handle_Parent_Construct(window, "FID_NICNOT_LIST", 3, 0);
    inList_.Handle_Parent_Construct(window, "FID_NICIN_LIST", 3, 0);
    for (const char* f : {"FID_NEW_ID_PROMPT", "FID_NEW_ID", "FID_RENAME_CHECKBOX", "FID_GROUP_DESCRIPTION",
                          "FID_GROUP_SUBNET", "FID_SUBMASK", "FID_DEL_NIC_GROUP"})
        window->GetField(f);
    // Disabled until the rename box is checked (see kRename).
    window->SetFieldEnabled(QStringLiteral("FID_NEW_ID"), false);
}

// Rebuilds the combo from whatever the list returned, each button keeping its group ID. Returns
// whether the listing succeeded.
bool gui_NICgroupConsole_c::RebuildGroups() {
    std::vector<ipm_nicGroupDef> groups;
    const bool ok = GUI_ListNICGroups(&groups);
    combo_->StartRebuild();
    for (const ipm_nicGroupDef& g : groups)
        combo_->AddDynButton(std::make_unique<dynCombo_Button_WithNICGrp_c>(
            QString::fromStdString(GUI_GroupName(g.group)), g.group));
    combo_->EndRebuild();
    return ok;
}

bool gui_NICgroupConsole_c::Load(const std::string& name) {
    // The name must already be in the combo; selecting it there is part of loading.
    if (name.empty() || !combo_->SetSelectedButton(QString::fromStdString(name))) return false;
    ipm_nicGrpID id{};
    snprintf(id.name, sizeof id.name, "%s", name.c_str());
    ipm_nicGroupDef* def = nullptr;
    zemError err;
    if (ipm_GetNicGroup(&id, &def, &err) != 0) {
        GUI_IPFailure(err, nb_->ErrorLine(), nullptr, {}, nullptr);
        return false;
    }
    // The record is copied and the returned one freed. def_ is then the baseline that Changed and
    // Store compare against.
    def_ = *def;
    rc_free(def);
    current_ = name;
    nb_->SetFieldText(
        QStringLiteral("FID_GROUP_DESCRIPTION"),
        QString::fromUtf8(def_.description, int(strnlen(def_.description, sizeof def_.description))));
    nb_->SetFieldText(QStringLiteral("FID_GROUP_SUBNET"),
                      QString::fromStdString(GUI_AddrText(def_.addrs3[0])));
    nb_->SetFieldText(QStringLiteral("FID_SUBMASK"), QString::fromStdString(GUI_AddrText(def_.addrs3[1])));
    // Every load ends any pending rename.
    nb_->SetFieldText(QStringLiteral("FID_NEW_ID"), QString());
    if (auto* b = qobject_cast<QAbstractButton*>(nb_->FindField(QStringLiteral("FID_RENAME_CHECKBOX"))))
        b->setChecked(false);
    nb_->SetFieldEnabled(QStringLiteral("FID_NEW_ID"), false);
    // Reads every NIC of the domain; a failed read leaves both member lists empty, with no report.
    GUI_NICList all;
    all.All(nullptr);
    nics_ = all.Items();
    members_.clear();
    // members_ is membership as stored, keyed by NIC. SaveMembers writes only the NICs whose
    // membership differs from it.
    for (const ipm_nicDef& n : nics_)
        if (GUI_GroupName(n.group) == current_) members_.insert(nicKey(n));
    FillMembers();
    return true;
}

// Each NIC row goes into the member or the non-member list. Its row and action codes tell which
// way the add and remove actions move it.
void gui_NICgroupConsole_c::FillMembers() {
    outList_->StartRebuild();
    inList_->StartRebuild();
    for (const ipm_nicDef& n : nics_) {
        const bool in = members_.count(nicKey(n)) != 0;
        auto row = std::make_unique<dynVtList_Button_WithNICSummary_c>(nicText(n), in ? kInRow : kOutRow,
                                                                       in ? kRemoveMember : kAddMember, n);
        (in ? inList_ : outList_)->AddDynButton(std::move(row));
    }
    outList_->EndRebuild();
    inList_->EndRebuild();
}

// Keys of the rows now in the member list, i.e. membership as shown.
std::set<std::string> gui_NICgroupConsole_c::MemberKeys() const {
    std::set<std::string> keys;
    for (int i = 0; i < inList_->Count(); i++)
        keys.insert(inList_->FindButtonInListByPos(i)->Key().toStdString());
    return keys;
}

// Moves the selected row of the source list and swaps its codes, so the same row can later move
// back with the other button.
void gui_NICgroupConsole_c::Move(bool intoGroup) {
    UIConv_dynVtList_c* from = intoGroup ? outList_.List() : inList_.List();
    UIConv_dynVtList_c* to = intoGroup ? inList_.List() : outList_.List();
    UIConv_dynVtList_Button_c* row = from->GetSelectedButton();
    if (!row) {
        nb_->ErrorLine()->DisplayError("NIC must be selected in list.");
        return;
    }
    from->MoveDynButtonToNewList(to, intoGroup ? kInRow : kOutRow, intoGroup ? kRemoveMember : kAddMember,
                                 row);
}

bool gui_NICgroupConsole_c::Changed() const {
    if (current_.empty()) return false;
    ipm_nicGroupDef now = def_;
    Store(&now);
    // Storing the page into a copy of def_ and comparing bytes catches field edits; a requested
    // rename or a different member set also counts as a change.
    return memcmp(&now, &def_, sizeof now) != 0 || !NewName().empty() || MemberKeys() != members_;
}

// Empty while the rename box is off, even if the field holds text.
std::string gui_NICgroupConsole_c::NewName() const {
    if (!checked(nb_, "FID_RENAME_CHECKBOX")) return {};
    return field(nb_, "FID_NEW_ID");
}

// Checks run in page order and stop at the first failure. Missing values go to the error line;
// malformed addresses go to a box.
bool gui_NICgroupConsole_c::Validate() {
    UIConv_ErrorLine_c* line = nb_->ErrorLine();
    // A new name is checked only when a rename is asked for.
    if (checked(nb_, "FID_RENAME_CHECKBOX")) {
        const std::string n = field(nb_, "FID_NEW_ID");
        if (n.empty()) {
            line->DisplayError("You must supply a new NIC Group name.");
            return false;
        }
        if (!GUI_ValidateObjectName(line, n.c_str())) return false;
    }
    if (!GUI_ValidateDescription(
            line, nb_->FieldText(QStringLiteral("FID_GROUP_DESCRIPTION")).toUtf8().constData()))
        return false;
    const std::string subnet = field(nb_, "FID_GROUP_SUBNET");
    if (subnet.empty()) {
        line->DisplayError("You must supply a Subnet Address for the NIC Group.");
        return false;
    }
    if (!GUI_IsDottedAddress(subnet.c_str())) {
        errorBox(nb_, "Subnet Address Error",
                 QStringLiteral("The Subnet Address for the NIC Group is not \"a.d.c.d\": %1")
                     .arg(QString::fromStdString(subnet)));
        return false;
    }
    const std::string mask = field(nb_, "FID_SUBMASK");
    if (!GUI_IsDottedAddress(mask.c_str())) {
        errorBox(nb_, "Subnet Mask Error",
                 QStringLiteral("The Subnet Mask for the NIC Group is not \"a.d.c.d\": %1")
                     .arg(QString::fromStdString(mask)));
        return false;
    }
    return true;
}

// Writes the description, subnet and mask into def; text longer than a field is cut by snprintf.
void gui_NICgroupConsole_c::Store(ipm_nicGroupDef* def) const {
    const QByteArray desc = nb_->FieldText(QStringLiteral("FID_GROUP_DESCRIPTION")).toUtf8();
    memset(def->description, 0, sizeof def->description);
    snprintf(def->description, sizeof def->description, "%s", desc.constData());
    const std::string subnet = field(nb_, "FID_GROUP_SUBNET");
    const std::string mask = field(nb_, "FID_SUBMASK");
    // Clearing first leaves no bytes of a longer old value behind the new one.
    memset(def->addrs3[0].addr, 0, sizeof def->addrs3[0].addr);
    memset(def->addrs3[1].addr, 0, sizeof def->addrs3[1].addr);
    // An address the record had as "0.0.0.0" and the page shows empty stays as it was.
    if (!(subnet.empty() && GUI_AddrText(def_.addrs3[0]).empty()))
        snprintf(def->addrs3[0].addr, sizeof def->addrs3[0].addr, "%s", subnet.c_str());
    else
        def->addrs3[0] = def_.addrs3[0];
    if (!(mask.empty() && GUI_AddrText(def_.addrs3[1]).empty()))
        snprintf(def->addrs3[1].addr, sizeof def->addrs3[1].addr, "%s", mask.c_str());
    else
        def->addrs3[1] = def_.addrs3[1];
}

// Rewrites only NICs whose membership changed, each from a fresh read so its other fields are
// current. A NIC that leaves gets an empty group name; one that joins gets groupName. A failing
// NIC shows a box and the rest still run; returns false when any failed.
bool gui_NICgroupConsole_c::SaveMembers(const std::string& groupName) {
    const std::set<std::string> now = MemberKeys();
    bool ok = true;
    for (const ipm_nicDef& n : nics_) {
        const std::string key = nicKey(n);
        const bool was = members_.count(key) != 0, is = now.count(key) != 0;
        if (was == is) continue;
        ipm_targetIf t = n.target;
        ipm_nicDef* current = nullptr;
        zemError err;
        int rc = ipm_GetNIC(&t, &current, &err);
        if (rc == 0) {
            ipm_nicDef def = *current;
            rc_free(current);
            // An empty group name leaves the NIC in no group.
            memset(def.group.name, 0, sizeof def.group.name);
            if (is) snprintf(def.group.name, sizeof def.group.name, "%s", groupName.c_str());
            rc = ipm_ModNIC(&t, &def, &err);
        }
        if (rc != 0) {
            errorBox(nb_, "Modify NIC Error",
                     QStringLiteral("Error modifying the database entry for NIC \"%1\".")
                         .arg(GUI_NICName(n.target.interface)));
            ok = false;
        }
    }
    return ok;
}

// Deletes the current group after confirmation, then loads the first remaining group, or closes
// the window when none is left.
void gui_NICgroupConsole_c::Delete() {
    if (current_.empty()) return;
    const std::string name = current_;
    if (tk_Ask(
            nb_, QStringLiteral("Delete NIC Group Verification"),
            QStringLiteral("Do you wish to delete the NIC Group \"%1\"?").arg(QString::fromStdString(name)),
            tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    ipm_nicGrpID id{};
    snprintf(id.name, sizeof id.name, "%s", name.c_str());
    zemError err;
    UIConv_WaitCursor_Set(nb_);
    const int rc = ipm_DelNicGroup(&id, &err);
    UIConv_WaitCursor_Clear(nb_);
    if (rc != 0) {
        errorBox(nb_, "Delete NIC Group Error",
                 QStringLiteral("Error deleting the NIC Group database entry."));
        return;
    }
    // Cleared first so Changed is false, and the close or switch that follows offers no save of
    // the deleted group.
    current_.clear();
    RebuildGroups();
    if (auto* c = gui_liveNICConsole_c::Instance()) {
        c->Pvt_RebuildValueList();
        c->Pvt_RebuildNICList();
    }
    if (combo_->Count() == 0) {
        nb_->PostClose();
        return;
    }
    // The combo was rebuilt without the deleted group, so its first entry is a group that exists.
    nb_->ChooseGroup(combo_->At(0)->Text().toStdString());
}

// Returns 0 when the event belongs to this page, -1 to pass it on.
int gui_NICgroupConsole_c::Event(const tk_Event& ev) {
    switch (ev.code) {
    case kGroupChosen: {
        const std::string chosen = ev.text.toStdString();
        if (chosen == current_) return 0;
        const std::string before = current_;
        // The combo already shows the new choice; it is put back while OfferSave asks, so the
        // question refers to the group shown.
        combo_->SetSelectedButton(QString::fromStdString(before)); // while asking, the old group shows
        // A failed save keeps the old group.
        if (!nb_->OfferSave()) return 0;
        // If the chosen group cannot be loaded, the previous one is loaded again.
        if (!nb_->ChooseGroup(chosen)) nb_->ChooseGroup(before);
        return 0;
    }
    case kRename:
        nb_->SetFieldEnabled(QStringLiteral("FID_NEW_ID"), checked(nb_, "FID_RENAME_CHECKBOX"));
        return 0;
    case kDeleteGroup:
        Delete();
        return 0;
    case kAddMember:
        Move(true);
        return 0;
    case kRemoveMember:
        Move(false);
        return 0;
    case kOutRow:
    case kInRow:
        // Row clicks need no action but are taken so the base notebook does not get them.
        return 0;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------
// The testing page

gui_NICgrptstConsole_c::gui_NICgrptstConsole_c(gui_nic_notebookwin_c* window)
    : UIConv_NoteBookPage_c(window, "BID_NIC_GROUP_TESTING"), nb_(window) {
    interval_ = std::make_unique<UIConv_dynCombo_c>(window, "FID_INTERVAL_COMBO");
    list_.Handle_Parent_Construct(window, "FID_IP_TEST_LIST", 3, 0);
    for (const char* f : {"FID_OPERATION_TIMEOUT", "FID_REPETITIONS", "FID_TEST_IP"})
        window->GetField(f);
    // Button IDs are the intervals in seconds; 0 is shown as "No Testing".
    interval_->StartRebuild();
    for (int s : kIntervals)
        interval_->AddDynButton(std::make_unique<UIConv_dynCombo_Button_c>(
            s == 0 ? QStringLiteral("No Testing") : QStringLiteral("%1 seconds").arg(s), s));
    interval_->EndRebuild();
}

// value1 is the interval, value2 the ping timeout and value3 the repetitions before failure.
void gui_NICgrptstConsole_c::Load(const ipm_nicGroupDef& def) {
    if (!interval_->SetSelectedButton(int(def.value1))) {
        // An interval the list does not offer is shown as it is.
        interval_->AddDynButton(std::make_unique<UIConv_dynCombo_Button_c>(
            QStringLiteral("%1 seconds").arg(def.value1), def.value1));
        // The extra entry, e.g. "45 seconds", stays in the combo for later groups, since the combo
        // is built only in the constructor.
        interval_->SetSelectedButton(int(def.value1));
    }
    nb_->SetFieldText(QStringLiteral("FID_OPERATION_TIMEOUT"), QString::number(def.value2));
    nb_->SetFieldText(QStringLiteral("FID_REPETITIONS"), QString::number(def.value3));
    // The entry field for a new test address starts empty.
    nb_->SetFieldText(QStringLiteral("FID_TEST_IP"), QString());
    list_->StartRebuild();
    for (const rc_inetAddr& a : def.addrs) {
        const std::string t = GUI_AddrText(a);
        if (t.empty()) continue;
        // Each row's key is its address text, which AddAddr uses to reject duplicates.
        list_->AddDynButton(std::make_unique<UIConv_dynVtList_Button_c>(
            QString::fromStdString(t), kTestRow, 0, 3, nullptr, QString::fromStdString(t)));
    }
    list_->EndRebuild();
}

// Row texts in list order, which Store writes into the slots in that same order.
std::vector<std::string> gui_NICgrptstConsole_c::Addrs() const {
    std::vector<std::string> v;
    for (int i = 0; i < list_->Count(); i++)
        v.push_back(list_->FindButtonInListByPos(i)->Text().toStdString());
    return v;
}

bool gui_NICgrptstConsole_c::Changed(const ipm_nicGroupDef& def) const {
    ipm_nicGroupDef now = def;
    int32_t v = 0;
    // A timeout or repetition count that does not parse counts as a change, so Save runs and its
    // Validate reports the field.
    if (!GUI_ParseNonNegative(nb_->FieldText(QStringLiteral("FID_OPERATION_TIMEOUT")), &v) || v != def.value2)
        return true;
    if (!GUI_ParseNonNegative(nb_->FieldText(QStringLiteral("FID_REPETITIONS")), &v) || v != def.value3)
        return true;
    // The remaining fields, the interval and the addresses, are compared by storing into a copy.
    Store(&now);
    return memcmp(&now, &def, sizeof now) != 0;
}

bool gui_NICgrptstConsole_c::Validate() {
    int32_t v = 0;
    if (!GUI_ParseNonNegative(nb_->FieldText(QStringLiteral("FID_OPERATION_TIMEOUT")), &v)) {
        nb_->ErrorLine()->DisplayError("Enter only non-negative values for the Test IP Ping Timeout.");
        return false;
    }
    if (!GUI_ParseNonNegative(nb_->FieldText(QStringLiteral("FID_REPETITIONS")), &v)) {
        nb_->ErrorLine()->DisplayError(
            "Enter only non-negative values for the Test Repetitions before failure.");
        return false;
    }
    return true;
}

void gui_NICgrptstConsole_c::Store(ipm_nicGroupDef* def) const {
    const qint64 interval = interval_->GetSelectedButtonID();
    // A negative ID (nothing selected) keeps the record's interval.
    def->value1 = interval < 0 ? def->value1 : int32_t(interval);
    // Results are ignored: Save calls Validate first, which rejects text that does not parse.
    GUI_ParseNonNegative(nb_->FieldText(QStringLiteral("FID_OPERATION_TIMEOUT")), &def->value2);
    GUI_ParseNonNegative(nb_->FieldText(QStringLiteral("FID_REPETITIONS")), &def->value3);
    const std::vector<std::string> addrs = Addrs();
    for (size_t i = 0; i < 10; i++) {
        memset(def->addrs[i].addr, 0, sizeof def->addrs[i].addr);
        snprintf(def->addrs[i].addr, sizeof def->addrs[i].addr, "%s",
                 i < addrs.size() ? addrs[i].c_str() : "0.0.0.0");
    }
}

void gui_NICgrptstConsole_c::AddAddr() {
    const std::string a = field(nb_, "FID_TEST_IP");
    // A malformed address is refused with a box.
    if (!GUI_IsDottedAddress(a.c_str())) {
        errorBox(nb_, "IP Address Error",
                 QStringLiteral("IP Address not \"a.d.c.d\": %1").arg(QString::fromStdString(a)));
        return;
    }
    // An address already in the list is ignored without a message.
    if (list_->FindButtonByKey(QString::fromStdString(a))) return;
    // The limit keeps the list within the ten slots that Store writes.
    if (list_->Count() >= kMaxTests) {
        errorBox(nb_, "IP Address Error",
                 QStringLiteral("At most %1 test IP Addresses can be set.").arg(kMaxTests));
        return;
    }
    list_->AddDynButton(std::make_unique<UIConv_dynVtList_Button_c>(QString::fromStdString(a), kTestRow, 0, 3,
                                                                    nullptr, QString::fromStdString(a)));
    list_->RedisplayIfShown();
    // Cleared only after the address was added, so a refused entry stays in the field for editing.
    nb_->SetFieldText(QStringLiteral("FID_TEST_IP"), QString());
}

void gui_NICgrptstConsole_c::DeleteAddr() {
    UIConv_dynVtList_Button_c* row = list_->GetSelectedButton();
    if (!row) {
        errorBox(nb_, "IP Address Error", QStringLiteral("Select IP Address to delete from the list"));
        return;
    }
    // The removal is bracketed by the list's delete hooks, with the position from the first passed
    // to the second.
    const int pos = list_->PreAction_OnDeletingItem();
    list_->SubtractDynButton(row);
    list_->PostAction_OnDeletingItem(pos);
}

int gui_NICgrptstConsole_c::Event(const tk_Event& ev) {
    switch (ev.code) {
    case kAddTest:
        AddAddr();
        return 0;
    case kDeleteTest:
        DeleteAddr();
        return 0;
    // Row clicks are taken with no action.
    case kTestRow:
        return 0;
    default:
        return -1;
    }
}
