/*
 * Runs the security manager window, which has at most one instance, tracked in g_secMgr. The
 * window lists the domain's users, system users left out, and edits one user through three text
 * fields and an access radio. Selecting a row copies its record into the fields. Add and Modify
 * read the fields back, validate them and send sec_CreateUser or sec_ModifyUser. Delete sends
 * sec_DeleteUser for the selected row. Each accepted change is told to the central data-change
 * notifier, whose callbacks rebuild the list under the list's lock.
 */
#include "gui_secMgr.h"

#include <cstdio>
#include <cstring>

#include "gui_connect.h"
#include "gui_rgConsole.h"
#include "gui_secusers.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "hc_string.h"
#include "sec.h"

static const char* const zem_unit = "gui_secMgr";

namespace {

// Set by the constructor and cleared by the destructor or by the close event, so Open makes a new
// window only when none is registered.
gui_secMgr_c* g_secMgr = nullptr;

// Record fields may fill their whole width without a terminator. strnlen stops at width, so the
// string never reads past the field.
std::string text(const char* s, size_t width) {
    return std::string(s, strnlen(s, width));
}

std::string fieldText(tk_Window* w, const char* field) {
    // Surrounding blanks are trimmed, so a field holding only spaces counts as empty in the checks
    // below.
    return w->FieldText(QString::fromLatin1(field)).trimmed().toStdString();
}

// "Name \"%s\" longer than %d characters" for the limits the records set below the validators'.
bool fitsRecord(UIConv_ErrorLine_c* line, const char* what, const std::string& value, size_t max) {
    // Example: with max 30, a 30-character value passes. A 31-character one shows the message and
    // returns false.
    if (value.size() <= max) return true;
    char msg[160];
    snprintf(msg, sizeof msg, "%s \"%s\" longer than %d characters", what, TruncateString(value.c_str()),
             int(max));
    line->DisplayError(msg);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening

gui_secMgr_c* gui_secMgr_c::Instance() {
    return g_secMgr;
}

gui_secMgr_c* gui_secMgr_c::Open() {
    // The constructor stores itself in g_secMgr, so the result of new need not be kept here.
    if (!g_secMgr) new gui_secMgr_c();
    UIConv_ShowWindow(g_secMgr);
    return g_secMgr;
}

void gui_secMgr_c::RegisterOpener() {
    // The console and rule summary are ignored. Opener id 20018 opens or raises this window.
    gui_rgConsole_c::SetOpener(20018, [](gui_rgConsole_c*, const rum_ruleSummary*) { Open(); });
}

gui_secMgr_c::gui_secMgr_c() : tk_Window(QStringLiteral("BID_SECMGR")) {
    g_secMgr = this;
    // Registers this window for the central notifier's callbacks, NotifyAllDisplays_CB and
    // ValidUserList_Changed_CB, which both rebuild the list.
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_SECMGR");
    GetField("FID_DOMAIN_TEXTLINE_SECMGR");
    GetField("FID_USERNAME_TEXTLINE_SECMGR");
    GetField("FID_DESC_TEXTLINE_SECMGR");
    access_ = std::make_unique<UIConv_Radio_c>(this, "FID_ACCESS_RADIO_SECMGR");
    // A new user defaults to restricted access until a row is selected or the radio is changed.
    access_->SetSelectedButton(SEC_RIGHTS_RESTRICTED);
    list_.Handle_Parent_Construct(this, "FID_USER_DYNVTLIST_SECMGR", 3, 0);
    find_.Construct(this, list_.List(), "FID_LISTLABEL_LABEL_SECMGR");
    SetTitle(QStringLiteral("Security Manager"));
    // The first fill runs through the locked path, like every later rebuild. The error line is
    // then cleared, so the window opens with no message.
    Pvt_RebuildUserList_Locked();
    errLine_.Clear();
}

gui_secMgr_c::~gui_secMgr_c() {
    // Only the registered instance clears the pointer, so a stale window's destructor leaves a
    // newer one registered.
    if (g_secMgr == this) g_secMgr = nullptr;
}

void gui_secMgr_c::NotifyAllDisplays_CB() {
    Pvt_RebuildUserList_Locked();
}
void gui_secMgr_c::ValidUserList_Changed_CB() {
    Pvt_RebuildUserList_Locked();
}

// ---------------------------------------------------------------------------------------------
// The list

void gui_secMgr_c::Pvt_RebuildUserList_Locked() {
    UIConv_dynVtList_c* l = list_.List();
    // If the lock cannot be taken, nothing is rebuilt here.
    if (!l->TakeLock()) return;
    // The rebuild repeats for as long as LockDoPending reports true, and the lock is released only
    // after the last pass.
    do
        Pvt_RebuildUserList();
    while (l->LockDoPending());
    l->ReleaseLock();
}

void gui_secMgr_c::Pvt_RebuildUserList() {
    UIConv_dynVtList_c* l = list_.List();
    // Without a held lock the list is left untouched, so callers must go through
    // Pvt_RebuildUserList_Locked.
    if (!l->ValidateLock()) return;
    l->StartRebuild();
    gui_ZEM_secUserSummaryList users;
    while (sec_userSummary* u = users.GetNextUser()) {
        // System users, as GUI_SecIsSystemUser tells them, never get a row and so cannot be
        // selected, modified or deleted here.
        if (GUI_SecIsSystemUser(*u)) continue;
        // Each row keeps a copy of its user summary, which ShowSelected, Modify and Delete read
        // back. Selecting the row raises GUI_SECMGR_CMD_SELECT.
        l->AddDynButton(std::make_unique<dynVtList_Button_WithSecUserSummary_c>(
            QString::fromStdString(GUI_SecUserRowText(*u)), GUI_SECMGR_CMD_SELECT, 0, *u));
    }
    l->EndRebuild();
}

void gui_secMgr_c::ShowSelected() {
    auto* row = dynamic_cast<dynVtList_Button_WithSecUserSummary_c*>(list_->GetSelectedButton());
    // A selection that is not a user row leaves the fields as they are.
    if (!row) return;
    const sec_userSummary& u = row->Record();
    SetFieldText(QStringLiteral("FID_DOMAIN_TEXTLINE_SECMGR"),
                 QString::fromStdString(text(u.user.node.name, sizeof u.user.node.name)));
    SetFieldText(QStringLiteral("FID_USERNAME_TEXTLINE_SECMGR"),
                 QString::fromStdString(text(u.user.user, sizeof u.user.user)));
    SetFieldText(QStringLiteral("FID_DESC_TEXTLINE_SECMGR"),
                 QString::fromStdString(text(u.description, sizeof u.description)));
    // Any rights value other than restricted shows as full access.
    access_->SetSelectedButton(u.value2 == SEC_RIGHTS_RESTRICTED ? SEC_RIGHTS_RESTRICTED : SEC_RIGHTS_FULL);
}

// ---------------------------------------------------------------------------------------------
// Add, modify, delete

void gui_secMgr_c::ReportFailure(const zemError& err, const char* user, bool deleting) {
    const zemErrorCode* newest = zem_newestError(&err);
    // OS-kind errors never get a window sentence. Other codes get one only when
    // GUI_SecUserFailureText knows them, worded for deleting or for adding and modifying.
    if (const char* sentence = newest && newest->kind != ZEM_ERRKIND_OS
                                   ? GUI_SecUserFailureText(newest->code, deleting)
                                   : nullptr) {
        // The sentence is a format that takes the user name.
        errLine_.DisplayError(sentence, user);
        return;
    }
    if (GUI_InterceptSpecialZEMErrors(&err, &errLine_)) return;
    GUI_ZEM_ERROR(&err);
}

bool gui_secMgr_c::Pvt_AddModifyUser(bool modify) {
    const std::string domain = fieldText(this, "FID_DOMAIN_TEXTLINE_SECMGR");
    const std::string user = fieldText(this, "FID_USERNAME_TEXTLINE_SECMGR");
    const std::string desc = fieldText(this, "FID_DESC_TEXTLINE_SECMGR");
    if (domain.empty()) {
        errLine_.DisplayError("Domain/Node name must be specified. Use '*' to specify all nodes.");
        return false;
    }
    // The domain is checked only for emptiness and length here.
    if (!GUI_ValidateObjectNameLength(&errLine_, domain.c_str())) return false;
    if (user.empty()) {
        errLine_.DisplayError("User name must be supplied.");
        return false;
    }
    // User names may carry a dot (first.last); the record holds 30 characters of them and 62 of
    // the description, so longer texts are refused rather than cut.
    if (!GUI_ValidateObjectName(&errLine_, user.c_str(), true)) return false;
    if (!fitsRecord(&errLine_, "Name", user, sizeof(sec_userID::user) - 2)) return false;
    if (!GUI_ValidateDescription(&errLine_, desc.c_str())) return false;
    if (!fitsRecord(&errLine_, "Description", desc, sizeof(sec_userDef::description) - 2)) return false;

    sec_userID id{};
    // At most size-1 characters are copied into the zero-initialised records, so each text keeps a
    // terminator.
    HC_String_SafeSTRNCPY(id.user, user.c_str(), int(sizeof id.user) - 1);
    HC_String_SafeSTRNCPY(id.node.name, domain.c_str(), int(sizeof id.node.name) - 1);
    sec_userDef def{};
    HC_String_SafeSTRNCPY(def.description, desc.c_str(), int(sizeof def.description) - 1);
    def.value = 0;
    // Any radio choice other than restricted is sent as full rights.
    def.rights =
        access_->GetSelectedButton() == SEC_RIGHTS_RESTRICTED ? SEC_RIGHTS_RESTRICTED : SEC_RIGHTS_FULL;
    zemError err;
    const int rc = modify ? sec_ModifyUser(&id, &def, &err) : sec_CreateUser(&id, &def, &err);
    if (rc != 0) {
        // The false flag selects the add/modify wording of the failure sentence.
        ReportFailure(err, user.c_str(), false);
        return false;
    }
    // The selected row shows the new definition at once; every open window then rebuilds.
    if (auto* row = dynamic_cast<dynVtList_Button_WithSecUserSummary_c*>(list_->GetSelectedButton());
        row && modify && UIConv_RecordKey(row->Record().user) == UIConv_RecordKey(id)) {
        // Only on Modify of the selected row with the same key does the row take the new
        // description and rights and get new text. Its other fields stay as read.
        sec_userSummary s = row->Record();
        memcpy(s.description, def.description, sizeof s.description);
        s.value2 = def.rights;
        row->SetRecord(s);
        row->SetText(QString::fromStdString(GUI_SecUserRowText(s)));
    }
    gui_g_centralDataChangeNotifier.ValidUserList_Changed();
    // After the notification the user's row, found by key, is selected again. A rebuild otherwise
    // leaves no selection on it.
    if (auto* row = list_->FindButtonByKey(UIConv_RecordKey(id))) list_->SetSelectedButton(row);
    return true;
}

bool gui_secMgr_c::Pvt_DeleteUser() {
    auto* row = dynamic_cast<dynVtList_Button_WithSecUserSummary_c*>(list_->GetSelectedButton());
    if (!row) {
        errLine_.DisplayError("User to delete must be selected.");
        return false;
    }
    sec_userID id = row->Record().user;
    // The user name comes bounded by the record's field, because the field need not be terminated.
    const std::string user = text(id.user, sizeof id.user);
    zemError err;
    if (sec_DeleteUser(&id, &err) != 0) {
        ReportFailure(err, user.c_str(), true);
        // Deleted meanwhile by another client: the list is read again, so that its row goes too.
        const zemErrorCode* newest = zem_newestError(&err);
        if (newest && newest->kind != ZEM_ERRKIND_OS && newest->code == 10034)
            gui_g_centralDataChangeNotifier.ValidUserList_Changed();
        return false;
    }
    // The list's position is taken before the row goes and handed back afterwards.
    const int pos = list_->PreAction_OnDeletingItem();
    list_->SubtractDynButton(row); // handed back and deleted here
    list_->PostAction_OnDeletingItem(pos);
    // Other open windows learn of the deletion through the notifier.
    gui_g_centralDataChangeNotifier.ValidUserList_Changed();
    return true;
}

int gui_secMgr_c::Event(const tk_Event& ev) {
    // The error line may be cleared by any event, depending on the event code, before the command
    // runs.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    // The results of these commands are ignored; their failures show on the error line or in an
    // error box.
    case GUI_SECMGR_CMD_ADD:
        Pvt_AddModifyUser(false);
        return 0;
    case GUI_SECMGR_CMD_MODIFY:
        Pvt_AddModifyUser(true);
        return 0;
    case GUI_SECMGR_CMD_DELETE:
        Pvt_DeleteUser();
        return 0;
    case GUI_SECMGR_CMD_SELECT:
        ShowSelected();
        return 0;
    case tk_EV_CLOSED:
        if (g_secMgr == this) g_secMgr = nullptr; // the next opening makes a new window
        return tk_Window::Event(ev);
    default:
        return tk_Window::Event(ev);
    }
}
