/*
 * Opens, fills and submits the state monitor definition box, and runs the script editor that feeds
 * it. ExternalOpen keeps one box per box type through a shared instance pair: an open define box
 * is shown again, while an open modify box is closed and rebuilt. For modify, the definition is
 * fetched from the agent and copied into the fields by Load. The box holds the script as text. The
 * editor gets a copy, and its OK hands the edited text back through SetScript. Pvt_Execute checks
 * the fields in a fixed order, builds the record and sends the create or modify request.
 */
#include "gui_defModMonitorBox.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstring>

#include "gui_connect.h"
#include "gui_datachange.h"
#include "gui_defModRule_Common.h"
#include "gui_ruleCodeEdit.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "mm.h"
#include "rc_password.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_defModMonitorBox";

namespace {

// Event codes posted by the forms. kOK and kEditScript come from the monitor box; the kEd codes
// come from the script editor, which also posts kEdGoto itself when Return is pressed in the goto
// field.
enum : int {
    kOK = 28601,
    kEditScript = 28602,
    kEdOK = 28701,
    kEdImport = 28702,
    kEdExport = 28703,
    kEdCheck = 28704,
    kEdGoto = 28705,
    kEdCopy = 28706,
};

// A function-local static, so the pair is built on first use. It holds the open box of each box
// type: the constructor stores it, ExternalOpen reads it and the destructor clears it.
gui_DefModBoxInstPair_c& openBoxes() {
    static gui_DefModBoxInstPair_c pair;
    return pair;
}

// Fixed-width record fields may lack a terminating NUL. strnlen stops at width, so a 64-byte name
// filled to the end gives 64 characters instead of reading past the array.
QString text(const char* s, size_t width) {
    return QString::fromUtf8(s, qsizetype(strnlen(s, width)));
}

// Returns -1 when the field is missing or is not a combo box. Callers treat that like no
// selection: Pvt_Execute rejects any scriptType <= 0.
int comboIndex(const tk_Window* w, const char* name) {
    auto* c = qobject_cast<QComboBox*>(w->FindField(QString::fromLatin1(name)));
    return c ? c->currentIndex() : -1;
}
// Out-of-range indexes are ignored, so a stored value with no matching item leaves the combo as
// the form set it.
void setComboIndex(tk_Window* w, const char* name, int i) {
    if (auto* c = qobject_cast<QComboBox*>(w->FindField(QString::fromLatin1(name)));
        c && i >= 0 && i < c->count())
        c->setCurrentIndex(i);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// State monitor box

gui_DefModMonitorBox_c::gui_DefModMonitorBox_c(int boxType)
    : tk_Window(QStringLiteral("BID_STATE_MON_DEFMOD")), boxType_(boxType) {
    // Bound before anything else, because every later check and message in this box goes through
    // errLine_.
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_STMON");
    SetTitle(boxType == DefModType_Define ? QStringLiteral("New State Monitor")
                                          : QStringLiteral("Edit State Monitor"));
    // Registers this box under its type so ExternalOpen can find it; the destructor clears the
    // same slot.
    openBoxes().SetPointer(boxType, this);
    // Counted here and uncounted in the destructor, so each box adds exactly one to the open
    // window count while it exists.
    UIConv_OpenWindowCountInc();
    // script_ is still empty here, so a new box shows "<None>" until Load or SetScript supplies a
    // script.
    ShowScriptState();
}

gui_DefModMonitorBox_c::~gui_DefModMonitorBox_c() {
    // Closes the script editor together with its box. editor_ is a QPointer, so an editor that was
    // already destroyed reads as null and is skipped.
    if (editor_) editor_->Close();
    openBoxes().ClearPointer(boxType_, this);
    UIConv_OpenWindowCountDec();
}

gui_DefModMonitorBox_c* gui_DefModMonitorBox_c::ExternalOpen(int boxType, const char* name,
                                                             UIConv_ErrorLine_c* line) {
    // Only the define and modify types are accepted; anything else is an internal error and opens
    // nothing.
    if (boxType != DefModType_Define && boxType != DefModType_Modify) {
        UICONV_INTERNAL_ERROR("ExternalOpen: Incorrect arg_box_type");
        return nullptr;
    }
    // An open define box is brought forward with what was already typed in it. An open modify box
    // is closed and dropped from the pair, so the requested monitor is loaded fresh into a new
    // box.
    if (auto* open = static_cast<gui_DefModMonitorBox_c*>(openBoxes().GetPointer(boxType))) {
        if (boxType == DefModType_Define) {
            open->Show();
            return open;
        }
        open->Close();
        openBoxes().ClearPointer(boxType, open);
    }
    // Stays null for define, so Load is skipped and the box opens empty.
    sam_stateMonitorDef* def = nullptr;
    if (boxType == DefModType_Modify) {
        sam_stateMonID id{};
        // snprintf truncates to the id field and always terminates it. A null name becomes the
        // empty name.
        snprintf(id.name, sizeof id.name, "%s", name ? name : "");
        // On failure, the wrapper reports on line (the caller's error line, possibly null) and no
        // box is created.
        if (!GUI_GetMonitorDefWrapper(line, &id, &def)) return nullptr;
    }
    auto* box = new gui_DefModMonitorBox_c(boxType);
    if (def) {
        box->Load(name, *def);
        // The agent's record is freed right after Load has copied what it needs. Load clears the
        // script pointer in its copy, so nothing is left pointing into the freed record.
        rc_free(def);
    }
    box->Show();
    return box;
}

void gui_DefModMonitorBox_c::Load(const char* name, const sam_stateMonitorDef& def) {
    // The whole record is kept so that a modify sends back fields this form does not show, such as
    // the stored password. The script pointer is cleared because the record it points into is
    // freed once Load returns.
    loaded_ = def;
    loaded_.script.text = nullptr;
    SetFieldText(QStringLiteral("FID_NAME_TLINE_STMON"), QString::fromUtf8(name));
    // The name is the key of the definition, so it is shown but cannot be edited on modify.
    SetFieldEnabled(QStringLiteral("FID_NAME_TLINE_STMON"), false);
    SetFieldText(QStringLiteral("FID_DESC_TLINE_STMON"), text(def.description, sizeof def.description));
    // A stored 2 selects item 1 and any other value selects item 0. Pvt_Execute maps back item 1
    // to 2 and everything else to 1, so a stored 0 is saved as 1.
    setComboIndex(this, "FID_TYPE_COMBO_STMON", def.value1 == 2 ? 1 : 0);
    // value2 is used directly as the index. Item 0 means no script type, and Pvt_Execute refuses
    // it.
    setComboIndex(this, "FID_SCRIPT_TYPE_COMBO_STMON", def.value2);
    setComboIndex(this, "FID_SCOPE_COMBO_STMON", def.value3 == 1 ? 1 : 0);
    SetFieldText(QStringLiteral("FID_USER_TLINE_STMON"), text(def.text3, sizeof def.text3));
    SetFieldText(QStringLiteral("FID_GROUP_TLINE_STMON"), text(def.text2, sizeof def.text2));
    // A zero or negative interval or timeout leaves the field as the form set it. On save an empty
    // field reads as 0 through toInt.
    if (def.value4 > 0) SetFieldText(QStringLiteral("FID_INTERVAL_TLINE_STMON"), QString::number(def.value4));
    if (def.value5 > 0) SetFieldText(QStringLiteral("FID_TIMEOUT_TLINE_STMON"), QString::number(def.value5));
    // The stored password stays as it is unless a new one is typed.
    for (const char* f : {"FID_PASSWD_TLINE_STMON", "FID_PASSWD2_TLINE_STMON"})
        if (auto* e = Field<QLineEdit>(f)) e->setPlaceholderText(QStringLiteral("(unchanged)"));
    // The script is kept with line feeds only, in the same form it is saved and compared in.
    script_ = QString::fromStdString(GUI_CanonicalNewlines(def.script.text));
    ShowScriptState();
}

void gui_DefModMonitorBox_c::ShowScriptState() {
    // Only presence is shown, not the text. An empty script_ reads "<None>".
    SetFieldText(QStringLiteral("FID_SCRIPT_STATUS_STMON"),
                 script_.isEmpty() ? QStringLiteral("<None>") : QStringLiteral("<Defined>"));
}

// Called from the script editor's OK. The status field is refreshed at once, so the box reflects
// the new script before it is saved.
void gui_DefModMonitorBox_c::SetScript(const QString& t) {
    script_ = t;
    ShowScriptState();
}

// Runs the checks in order. The first failure is shown on the error line and returns false, and no
// request is sent. Only a passing form builds the record and calls the agent.
bool gui_DefModMonitorBox_c::Pvt_Execute() {
    // The name, user and group are trimmed, but the description is taken as typed.
    const QByteArray name = FieldText(QStringLiteral("FID_NAME_TLINE_STMON")).trimmed().toUtf8();
    const QByteArray desc = FieldText(QStringLiteral("FID_DESC_TLINE_STMON")).toUtf8();
    if (name.isEmpty()) {
        errLine_.DisplayError("Monitor name must be specified.");
        return false;
    }
    if (!GUI_ValidateObjectName(&errLine_, name.constData())) return false;
    if (!GUI_ValidateDescription(&errLine_, desc.constData())) return false;
    // Refuses index 0 (no type) and -1 (combo missing).
    const int scriptType = comboIndex(this, "FID_SCRIPT_TYPE_COMBO_STMON");
    if (scriptType <= 0) {
        errLine_.DisplayError("Script type must be selected.");
        return false;
    }
    const QByteArray user = FieldText(QStringLiteral("FID_USER_TLINE_STMON")).trimmed().toUtf8();
    if (user.isEmpty()) {
        errLine_.DisplayError("Username must be specfied.");
        return false;
    }
    // The limit is one less than the field size, which leaves room for the terminating NUL that
    // snprintf writes below.
    if (!GUI_ValidateLength(&errLine_, "User name", user.constData(),
                            int(sizeof(sam_stateMonitorDef::text3) - 1)))
        return false;
    const QByteArray group = FieldText(QStringLiteral("FID_GROUP_TLINE_STMON")).trimmed().toUtf8();
    if (group.isEmpty()) {
        errLine_.DisplayError("NT Domain name or Unix group name must be specified.");
        return false;
    }
    if (!GUI_ValidateLength(&errLine_, "NT Domain or Unix group name", group.constData(),
                            int(sizeof(sam_stateMonitorDef::text2) - 1)))
        return false;
    const QByteArray pw = FieldText(QStringLiteral("FID_PASSWD_TLINE_STMON")).toUtf8();
    const QByteArray pw2 = FieldText(QStringLiteral("FID_PASSWD2_TLINE_STMON")).toUtf8();
    // Two empty fields match. On modify, an empty password means the stored one is kept (see the
    // encoding step below).
    if (pw != pw2) {
        errLine_.DisplayError("Passwords do not match.");
        return false;
    }
    // Compares the UTF-8 byte length, so multibyte characters count more than once.
    if (pw.size() > int(RC_PW_MAXLEN)) {
        errLine_.DisplayError("Password must be at most %d characters.", int(RC_PW_MAXLEN));
        return false;
    }
    const QByteArray interval = FieldText(QStringLiteral("FID_INTERVAL_TLINE_STMON")).trimmed().toUtf8();
    const QByteArray timeout = FieldText(QStringLiteral("FID_TIMEOUT_TLINE_STMON")).trimmed().toUtf8();
    if (!GUI_ValidateNumericString(&errLine_, interval.constData()) ||
        !GUI_ValidateNumericString(&errLine_, timeout.constData()))
        return false;
    // Counted in QString units, the same measure the script editor's OK uses with the same limit.
    if (script_.size() > GUI_MAX_SCRIPT_LEN) {
        errLine_.DisplayError("Script must not be longer than %d characters.", GUI_MAX_SCRIPT_LEN);
        return false;
    }

    // Modify starts from the loaded record, so fields the form does not show are sent back
    // unchanged. Define starts from a zeroed record.
    sam_stateMonitorDef d = boxType_ == DefModType_Modify ? loaded_ : sam_stateMonitorDef{};
    // Zeroing first means a shorter new text leaves no bytes of the longer old value behind it in
    // the field.
    memset(d.description, 0, sizeof d.description);
    snprintf(d.description, sizeof d.description, "%s", desc.constData());
    // The inverse of Load's mapping: item 1 gives 2, and anything else (including -1) gives 1.
    d.value1 = comboIndex(this, "FID_TYPE_COMBO_STMON") == 1 ? 2 : 1;
    d.value2 = scriptType;
    d.value3 = comboIndex(this, "FID_SCOPE_COMBO_STMON") == 1 ? 1 : 0;
    memset(d.text2, 0, sizeof d.text2);
    snprintf(d.text2, sizeof d.text2, "%s", group.constData());
    memset(d.text3, 0, sizeof d.text3);
    snprintf(d.text3, sizeof d.text3, "%s", user.constData());
    // A password is encoded when a new monitor is created, even an empty one, or when a new one
    // was typed. Otherwise the encoded password from loaded_ is kept.
    if (boxType_ == DefModType_Define || !pw.isEmpty()) {
        // One byte beyond the encoded length leaves room for the terminating NUL.
        char encoded[RC_PW_ENCODED_LEN + 1] = {};
        rc_NewEncryptPW(pw.constData(), encoded);
        memset(d.password, 0, sizeof d.password);
        snprintf(d.password, sizeof d.password, "%s", encoded);
    }
    d.value4 = interval.toInt();
    d.value5 = timeout.toInt();
    // d.script.text points into body, so body must live until the create or modify call returns.
    // It does, because it is local to this function.
    std::string body = GUI_CanonicalNewlines(script_.toUtf8().constData());
    d.script.id = rc_id{};
    snprintf(d.script.id.name, sizeof d.script.id.name, "%s", name.constData());
    d.script.value = 1;
    d.script.text = body.data();
    sam_stateMonID id{};
    snprintf(id.name, sizeof id.name, "%s", name.constData());
    // The wait cursor covers only the blocking agent call and is cleared whatever the outcome.
    UIConv_WaitCursor_Set(this);
    const int ok = boxType_ == DefModType_Define ? GUI_CreateMonitorDefWrapper(&errLine_, &id, &d)
                                                 : GUI_ModifyMonitorDefWrapper(&errLine_, &id, &d);
    UIConv_WaitCursor_Clear(this);
    // Any nonzero result announces a change to the monitor list, but only 1 counts as success for
    // the caller.
    if (ok) gui_g_centralDataChangeNotifier.DomainMonitorList_Changed();
    return ok == 1;
}

int gui_DefModMonitorBox_c::Event(const tk_Event& ev) {
    // Lets the error line decide from the event code whether the last message should be cleared.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case kOK:
        // On failure the box stays open, so the error message and the typed values remain visible.
        if (Pvt_Execute()) Close();
        return 0;
    case kEditScript: {
        // One editor per box. Later clicks show the existing editor, so its type, name and text
        // stay as they were when it was first opened.
        if (!editor_) {
            const int t = comboIndex(this, "FID_SCRIPT_TYPE_COMBO_STMON");
            auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_SCRIPT_TYPE_COMBO_STMON")));
            // The editor's header shows the combo's item text, or "<Undefined>" when no script
            // type is chosen.
            const QString type = c && t > 0 ? c->itemText(t) : QStringLiteral("<Undefined>");
            QString name = FieldText(QStringLiteral("FID_NAME_TLINE_STMON")).trimmed();
            editor_ = new gui_script_editor_c(this, gui_script_editor_c::MonitorScript, type,
                                              name.isEmpty() ? QStringLiteral("<Undefined>") : name, script_);
        }
        editor_->Show();
        return 0;
    }
    default:
        return tk_Window::Event(ev);
    }
}

// ---------------------------------------------------------------------------------------------
// Script editor

gui_script_editor_c::gui_script_editor_c(gui_DefModMonitorBox_c* owner, Kind kind, const QString& scriptType,
                                         const QString& monitorName, const QString& t)
    : tk_Window(QStringLiteral("BID_EDIT_STATE_MON")), owner_(owner), monitorName_(monitorName) {
    // Assigned before editor_ is built, because the edit wrapper keeps a pointer to errLine_ for
    // its messages.
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_EDSTMON");
    editor_ = std::make_unique<gui_defModRule_CoreEditWin_c>(this, "FID_TEXT_EDSTMON", &errLine_);
    // Keeps the current-line field in step with the cursor in the text.
    editor_->Buffer().SetLineChangedCallback(
        [this](int line) { SetFieldText(QStringLiteral("FID_CURRLINE_EDSTMON"), QString::number(line)); });
    if (auto* go = Field<QLineEdit>("FID_GOLINE_EDSTMON"))
        QObject::connect(go, &QLineEdit::returnPressed, this, [this] { Post(kEdGoto); });
    // The kind only chooses the title; the editor behaves the same for every kind.
    SetTitle(kind == StartStopScript   ? QStringLiteral("Start/Stop Script Editor")
             : kind == IsolationScript ? QStringLiteral("Isolation Script Editor")
                                       : QStringLiteral("Monitor Script Editor"));
    SetFieldText(QStringLiteral("FID_SCRIPT_TYPE_TLINE_EDSTMON"), scriptType);
    SetFieldText(QStringLiteral("FID_MONNAME_TLINE_EDSTMON"), monitorName);
    // SetText clears the undo history, so undo cannot go back past the loaded script.
    editor_->SetText(t);
    editor_->GotoLine(1);
    // The copy list holds every monitor except the one being edited. It is read once, when the
    // editor opens.
    if (auto* c = Field<QComboBox>("FID_COPY_COMBO_EDSTMON")) {
        gui_ZEM_monitorSummaryList monitors;
        while (sam_stateMonitorSummary* m = monitors.GetNextMonitor()) {
            const QString n = text(m->stateMon.name, sizeof m->stateMon.name);
            if (n != monitorName) c->addItem(n);
        }
    }
    UIConv_OpenWindowCountInc();
}

gui_script_editor_c::~gui_script_editor_c() {
    // Destroyed before the count is dropped; its destructor also closes any syntax report it
    // opened.
    editor_.reset();
    UIConv_OpenWindowCountDec();
}

void gui_script_editor_c::CopyFromMonitor() {
    auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_COPY_COMBO_EDSTMON")));
    // An empty list means there is no other monitor to copy from.
    if (!c || c->count() == 0) {
        errLine_.DisplayError("No monitors to copy from");
        return;
    }
    const QString from = c->currentText();
    // Any answer but Yes leaves the text untouched.
    if (tk_Ask(this, QStringLiteral("Confirm State Monitor Copy"),
               QStringLiteral("Replace the script with the script of monitor \"%1\"?").arg(from),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    sam_stateMonID id{};
    snprintf(id.name, sizeof id.name, "%s", from.toUtf8().constData());
    sam_stateMonitorDef* def = nullptr;
    // A fetch failure is reported on the editor's own error line, and the text is kept.
    if (!GUI_GetMonitorDefWrapper(&errLine_, &id, &def)) return;
    // The text is converted before rc_free releases the record it points into.
    editor_->SetText(QString::fromStdString(GUI_CanonicalNewlines(def->script.text)));
    rc_free(def);
    editor_->GotoLine(1);
    // id.name is the name as it was truncated into the id, which is the name that was actually
    // fetched.
    errLine_.DisplayInfo("Script of monitor \"%s\" was copied.", id.name);
}

// Handles the editor form's events. OK hands the text to the owning box; the other codes import,
// export, check, go to a line or copy another monitor's script.
int gui_script_editor_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case kEdOK: {
        const QString t = editor_->GetText();
        // The same limit as Pvt_Execute. The editor stays open so the text can be shortened.
        if (t.size() > GUI_MAX_SCRIPT_LEN) {
            errLine_.DisplayError("Script must not be longer than %d characters.", GUI_MAX_SCRIPT_LEN);
            return 0;
        }
        // owner_ is null once the box is gone, so the text is then dropped and the editor just
        // closes.
        if (owner_) owner_->SetScript(t);
        Close();
        return 0;
    }
    case kEdImport:
        editor_->ImportText(false, QStringLiteral("Import Script Text"));
        return 0;
    case kEdExport:
        editor_->ExportText(false, QStringLiteral("Export Script Text"));
        return 0;
    case kEdCheck: {
        // Checks only the script text, not a whole rule, and shows warnings too. The result is 2
        // for errors and 1 for warnings, and 0 also when the check itself failed, which
        // LastCheckFailed tells apart so that "OK" is not shown after a failure.
        const int r = editor_->CheckSyntax(monitorName_.toUtf8().constData(), false, true);
        if (r == 2)
            errLine_.DisplayError("Script has syntax errors...");
        else if (r == 1)
            errLine_.DisplayInfo("Script has syntax warnings...");
        else if (!editor_->LastCheckFailed())
            errLine_.DisplayInfo("Script syntax is OK...");
        return 0;
    }
    case kEdGoto: {
        const QString t = FieldText(QStringLiteral("FID_GOLINE_EDSTMON")).trimmed();
        bool number = false;
        const int n = t.toInt(&number);
        // toInt needs the whole text to be a number, so "12a" is refused like an empty field.
        if (t.isEmpty() || !number) {
            errLine_.DisplayError("Line number must be supplied.");
            return 0;
        }
        // GotoLine returns false for a line outside the text, for example 40 in a 30-line script.
        if (!editor_->GotoLine(n)) errLine_.DisplayError("Line %d is not in the text.", n);
        return 0;
    }
    case kEdCopy:
        CopyFromMonitor();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}
