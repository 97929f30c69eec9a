/*
 * Provides the window for defining or editing a utility process: a notebook holding a general
 * page, an options page for standard-stream redirection, an environment-variable page and a script
 * page. ExternalOpen is the entry point. It reuses a box that is already open for the same type,
 * fetches and loads the stored definition for Modify, and saves a State() snapshot so that Cancel
 * can ask before discarding edits. OK runs the general page's Pvt_Execute, which validates the
 * fields of every page in turn, builds an apm_utilProcDef starting from the loaded copy, creates
 * or modifies it, and notifies the displays. The general page reaches the other pages only through
 * the notebook pointer, so each of those calls checks that the page already exists.
 */
#include "gui_utilProcDef.h"

#include <QCheckBox>
#include <QStringList>
#include <QLineEdit>
#include <QTabWidget>

#include <cstring>

#include "apm.h"
#include "gui_datachange.h"
#include "gui_nodescope.h"
#include "gui_procScriptPage.h"
#include "gui_startup.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "mm.h"
#include "rc_env.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_utilProcDef";

namespace {

// Event codes sent by this window's buttons and radio groups; both Event methods switch on them,
// and kScopeAll/kScopeList are also handed to the node-scope fields.
enum : int {
    kOk = 24401,
    kCancel = 24402,
    kCmd = 24411,
    kScript = 24412,
    kBrowse = 24413,
    kUnix = 24414,
    kNT = 24415,
    kScopeAll = 24416,
    kScopeList = 24417,
    kEditNodes = 24418,
};

// Holds the currently open Define box and the currently open Modify box, one per box type; the
// function-local static is built on first use.
gui_DefModBoxInstPair_c& utilBoxes() {
    static gui_DefModBoxInstPair_c pair;
    return pair;
}

// Returns a field's text with surrounding whitespace dropped; the password is read through
// FieldText directly, so it is kept untrimmed.
QString field(const tk_Window* w, const char* name) {
    return w->FieldText(QString::fromLatin1(name)).trimmed();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The notebook

gui_util_notebookwin_c::gui_util_notebookwin_c(int boxType)
    : tk_Window(QStringLiteral("BID_UTIL_TAB_DIALOG")), boxType_(boxType) {
    // The error line is set up before the pages because the general page's node scope and the
    // script editor are both handed a pointer to it.
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_UTIL");
    GetField("FID_TIPS_UTIL");
    GetField("FID_OK_BUTTON_UTIL");
    auto* tabs = Field<QTabWidget>("BID_UTIL_NOTEBOOK");
    auto page = [&](const char* name) {
        return qobject_cast<QWidget*>(FindField(QString::fromLatin1(name)));
    };
    // The general page is built first, and its constructor's ShowScriptState runs while there is
    // no script page yet, so it shows "<None>".
    general_ = std::make_unique<gui_defModUtilProcBox_Common_c>(page("FID_PAGE_GENERAL_UTIL"), this);
    options_ = std::make_unique<gui_utilProcRedirBox_c>(page("FID_PAGE_OPTIONS_UTIL"));
    env_ = std::make_unique<gui_EnvVar_SubordBox_c>(page("FID_PAGE_ENV_UTIL"), gui_EnvVarList{});
    script_ = std::make_unique<gui_script_editor2_c>(page("FID_PAGE_SCRIPT_UTIL"),
                                                     gui_script_editor2_c::StartScript,
                                                     QStringLiteral("Utility Process Script"), &errLine_);
    // Editing the script refreshes the general page's "<Defined>"/"<None>" indicator.
    script_->SetChangedCallback([this] { general_->ShowScriptState(); });
    if (tabs) tabs->setCurrentIndex(0);
    SetTitle(boxType == DefModType_Define ? QStringLiteral("New Utility Process")
                                          : QStringLiteral("Edit Utility Process"));
    // Runs after every page exists so the options page also gets the OS choice; NT is preselected
    // only in a domain with NT nodes and no Unix nodes, and a mixed or empty domain starts as
    // Unix.
    general_->SetNT(domain_hasNTNodes && !domain_hasUnixNodes);
    // Registers this box as the open one for its type, so ExternalOpen finds it; the destructor
    // removes it again.
    utilBoxes().SetPointer(boxType, this);
    UIConv_OpenWindowCountInc();
}

gui_util_notebookwin_c::~gui_util_notebookwin_c() {
    utilBoxes().ClearPointer(boxType_, this);
    // Pages are released in reverse order of creation, so the script page, whose change callback
    // calls into the general page, goes before the general page.
    script_.reset();
    env_.reset();
    options_.reset();
    general_.reset();
    UIConv_OpenWindowCountDec();
}

gui_util_notebookwin_c* gui_util_notebookwin_c::ExternalOpen(int boxType, const char* name,
                                                             UIConv_ErrorLine_c* line) {
    // Modify needs a name to fetch by; any other box type, or Modify without a name, is an
    // internal error and opens nothing.
    if ((boxType != DefModType_Define && boxType != DefModType_Modify) ||
        (boxType == DefModType_Modify && !name)) {
        UICONV_INTERNAL_ERROR("ExternalOpen: Incorrect arg_box_type");
        return nullptr;
    }
    if (auto* open = static_cast<gui_util_notebookwin_c*>(utilBoxes().GetPointer(boxType))) {
        // A Define box is always reused; a Modify box is reused only when its name field holds the
        // requested name. For example, with "backup" open, a request for "backup" shows it again,
        // while a request for "purge" first cancels it.
        if (boxType == DefModType_Define ||
            open->GeneralPage()->FieldText(QStringLiteral("FID_NAME_TEXTLINE_UPROCDEFMOD")) ==
                QString::fromUtf8(name)) {
            open->Show();
            return open;
        }
        // Another utility process: the open one goes, unless the operator keeps its changes.
        if (!open->Cancel()) return open;
        utilBoxes().ClearPointer(boxType, open);
    }
    apm_utilProcDef* def = nullptr;
    if (boxType == DefModType_Modify) {
        apm_utilProcID id{};
        GUI_PD_SetText(id.name, sizeof id.name, QString::fromUtf8(name));
        // On failure the error has already gone to the caller's line and nothing opens; on success
        // def must be released with rc_free.
        if (!GUI_GetUtilProcDefWrapper(line, &id, &def)) return nullptr;
    }
    auto* box = new gui_util_notebookwin_c(boxType);
    if (def) {
        // Load keeps its own copy, so the fetched definition can be freed right after.
        box->Load(name, *def);
        rc_free(def);
    }
    // The snapshot is taken after loading, so only the operator's edits make State() differ from
    // it.
    box->openedState_ = box->State();
    box->Show();
    return box;
}

QString gui_util_notebookwin_c::State() const {
    // Page states, the script kind and text, and one row per environment variable are joined by
    // newlines into a single string that Cancel compares as a whole.
    QStringList s{general_->State(), options_->State(), script_->Kind(), script_->Script()};
    for (const rc_envVarEntry& v : env_->Vars())
        s << GUI_EnvVarRowText(v);
    return s.join(QLatin1Char('\n'));
}

bool gui_util_notebookwin_c::Cancel() {
    // An unchanged box closes without asking; any answer other than Yes keeps the box open and
    // returns false.
    if (State() != openedState_ && tk_Ask(this, QStringLiteral("Confirmation of Utility Process Cancel"),
                                          QStringLiteral("Changes have been made to this Utility Process.\n"
                                                         "Are you sure you want to discard them?"),
                                          tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return false;
    Close();
    return true;
}

void gui_util_notebookwin_c::Load(const char* name, const apm_utilProcDef& def) {
    // loaded_ keeps the stored definition's fixed fields so Pvt_Execute can start from them; its
    // pointer members are cleared because the fetched definition is freed right after Load, and
    // Pvt_Execute rebuilds command, scope and environment anyway.
    loaded_ = def;
    loaded_.command.str = nullptr;
    loaded_.scope.nodes = nullptr;
    loaded_.scope.count = 0;
    loaded_.envVars = rc_envVar{};
    hasLoaded_ = true;
    general_->Load(name, def);
    options_->Load(def);
    env_->SetVars(GUI_EnvVarListFrom(def.envVars));
    // The stored command decides whether the script page gets script text; a plain command leaves
    // the script page empty.
    const gui_ProcOperation op = gui_ProcOperation::FromTarget(def.command);
    script_->SetScript(op.kind == gui_ProcOperation::Script ? op.script : QString(), op.scriptKind);
    script_->SetScriptName(QString::fromUtf8(name));
    general_->ShowScriptState();
}

int gui_util_notebookwin_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    // The box closes only when Pvt_Execute succeeds; otherwise its error stays on the error line
    // and the edits remain.
    case kOk:
        if (general_->Pvt_Execute()) Close();
        return 0;
    case kCancel:
    // Closing the window from its frame also goes through Cancel, so unsaved changes are asked
    // about there as well.
    case tk_EV_CLOSED:
        Cancel();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// ---------------------------------------------------------------------------------------------
// The general page

gui_defModUtilProcBox_Common_c::gui_defModUtilProcBox_Common_c(QWidget* container,
                                                               gui_util_notebookwin_c* book)
    : tk_Window(QStringLiteral("BID_UPROCDEFMOD")), book_(book) {
    kind_ = std::make_unique<UIConv_Radio_c>(this, "FID_START_GROUP_UTILPROC");
    os_ = std::make_unique<UIConv_Radio_c>(this, "FID_OS_TYPE_GROUP_UTILPROC");
    scope_ =
        std::make_unique<gui_NodeScope_SuperFields_c>(this, "FID_SCOPE_RAD_UTILPROC", kScopeAll, kScopeList,
                                                      "FID_NDLIST_DYNVTLIST_UPRCDEFMOD", book->ErrorLine());
    for (const char* f :
         {"FID_NAME_TEXTLINE_UPROCDEFMOD", "FID_DESC_TEXTLINE_UPROCDEFMOD", "FID_PARAM_UTILPROC",
          "FID_START_CMD_UTILPROC", "FID_START_CMD_PROMPT", "FID_START_BROWSE", "FID_SCRIPT_TEXT_UTILPROC",
          "FID_EXEC_ENV_GROUP_UTILPROC", "FID_USERNAME_TEXTLINE_UPRDEFMOD", "FID_LABEL_USERNAME_UPRCDEFMOD",
          "FID_GRPNAME_TEXTLINE_UPRCDEFMOD", "FID_LABEL_GROUPNAME_UPRCDEFMOD", "FID_WD_TEXTLINE_UPROCDEFMOD",
          "FID_OS_NT_UTILPROC", "FID_OS_UNIX_UTILPROC", "FID_EDITNDLIST_BUTTON_UPRDEFMOD"})
        GetField(f);
    // Defaults for a new definition: start by command, valid on all nodes, working directory "/".
    kind_->SetSelectedButton(kCmd);
    scope_->SetAllNodes(true);
    SetFieldText(QStringLiteral("FID_WD_TEXTLINE_UPROCDEFMOD"), QStringLiteral("/"));
    ShowOperationFields();
    GUI_PD_EmbedPage(container, this);
}

gui_defModUtilProcBox_Common_c::~gui_defModUtilProcBox_Common_c() = default;

bool gui_defModUtilProcBox_Common_c::IsNT() const {
    return os_->GetSelectedButton() == kNT;
}

// NT uses a "Domain\Username" login and a password, with no group; Unix shows the group and hides
// the password. The choice is passed on to the options page when it exists.
void gui_defModUtilProcBox_Common_c::SetNT(bool nt) {
    os_->SetSelectedButton(nt ? kNT : kUnix);
    SetFieldText(QStringLiteral("FID_LABEL_USERNAME_UPRCDEFMOD"),
                 nt ? QStringLiteral("Domain\\Username:") : QStringLiteral("User Name:"));
    GUI_PD_SetVisible(this, "FID_LABEL_GROUPNAME_UPRCDEFMOD", !nt);
    GUI_PD_SetVisible(this, "FID_GRPNAME_TEXTLINE_UPRCDEFMOD", !nt);
    GUI_PD_SetVisible(this, "FID_LABEL_PASSWD_UPRCDEFMOD", nt);
    GUI_PD_SetVisible(this, "FID_PASSWD_TEXTLINE_UPRCDEFMOD", nt);
    if (book_ && book_->OptionsPage()) book_->OptionsPage()->SetNT(nt);
}

void gui_defModUtilProcBox_Common_c::ShowOperationFields() {
    // Every selection other than kScript counts as a command, which enables the path field and its
    // browse button.
    const bool cmd = kind_->GetSelectedButton() != kScript;
    SetFieldText(QStringLiteral("FID_START_CMD_PROMPT"),
                 cmd ? QStringLiteral("File Path:") : QStringLiteral("Script Text"));
    for (const char* f : {"FID_START_CMD_UTILPROC", "FID_START_BROWSE"})
        SetFieldEnabled(QString::fromLatin1(f), cmd);
    ShowScriptState();
}

void gui_defModUtilProcBox_Common_c::ShowScriptState() {
    // "<Defined>" appears only when the script kind is chosen and the script page holds non-blank
    // text.
    const bool given = kind_->GetSelectedButton() == kScript && book_ && book_->ScriptPage() &&
                       !book_->ScriptPage()->Script().trimmed().isEmpty();
    SetFieldText(QStringLiteral("FID_SCRIPT_TEXT_UTILPROC"),
                 given ? QStringLiteral("<Defined>") : QStringLiteral("<None>"));
}

void gui_defModUtilProcBox_Common_c::Load(const char* name, const apm_utilProcDef& d) {
    SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_UPROCDEFMOD"), QString::fromUtf8(name));
    // The name is fixed once a definition is loaded, so Modify always writes back under the name
    // it was fetched by.
    SetFieldEnabled(QStringLiteral("FID_NAME_TEXTLINE_UPROCDEFMOD"), false);
    SetFieldText(QStringLiteral("FID_DESC_TEXTLINE_UPROCDEFMOD"),
                 GUI_PD_Text(d.description, sizeof d.description));
    const gui_ProcOperation op = gui_ProcOperation::FromTarget(d.command);
    kind_->SetSelectedButton(op.kind == gui_ProcOperation::Script ? kScript : kCmd);
    SetFieldText(QStringLiteral("FID_START_CMD_UTILPROC"), op.path);
    SetFieldText(QStringLiteral("FID_PARAM_UTILPROC"), op.parameters);
    // value1 carries the OS type; any value other than APM_OS_NT is shown as Unix.
    SetNT(d.value1 == APM_OS_NT);
    SetFieldText(QStringLiteral("FID_USERNAME_TEXTLINE_UPRDEFMOD"),
                 GUI_PD_Text(d.userName, sizeof d.userName));
    SetFieldText(QStringLiteral("FID_GRPNAME_TEXTLINE_UPRCDEFMOD"),
                 GUI_PD_Text(d.groupName, sizeof d.groupName));
    // The stored password is never shown: the field stays empty and means "unchanged".
    if (auto* pw = Field<QLineEdit>("FID_PASSWD_TEXTLINE_UPRCDEFMOD"))
        pw->setPlaceholderText(d.password[0] ? QStringLiteral("(unchanged)") : QString());
    SetFieldText(QStringLiteral("FID_WD_TEXTLINE_UPROCDEFMOD"), GUI_PD_Text(d.workDir, sizeof d.workDir));
    scope_->LoadFromProcScope(d.scope);
    // Runs after the start kind is set so that the enabled fields and the script indicator match
    // the loaded definition.
    ShowOperationFields();
}

QString gui_defModUtilProcBox_Common_c::State() const {
    QStringList s;
    // The password field is part of the state, so typing a new password counts as a change.
    for (const char* f :
         {"FID_NAME_TEXTLINE_UPROCDEFMOD", "FID_DESC_TEXTLINE_UPROCDEFMOD", "FID_PARAM_UTILPROC",
          "FID_START_CMD_UTILPROC", "FID_USERNAME_TEXTLINE_UPRDEFMOD", "FID_GRPNAME_TEXTLINE_UPRCDEFMOD",
          "FID_PASSWD_TEXTLINE_UPRCDEFMOD", "FID_WD_TEXTLINE_UPROCDEFMOD"})
        s << FieldText(QString::fromLatin1(f));
    // After the text fields come the start kind, the OS choice, the all-nodes flag and the node
    // list joined by commas.
    s << QString::number(kind_->GetSelectedButton()) << QString::number(os_->GetSelectedButton())
      << QString::number(scope_->AllNodes()) << scope_->Nodes().join(QLatin1Char(','));
    return s.join(QLatin1Char('\n'));
}

// Checks run in a fixed order and the first failure shows its message and returns false before
// anything is stored or sent.
bool gui_defModUtilProcBox_Common_c::Pvt_Execute() {
    UIConv_ErrorLine_c* line = book_->ErrorLine();
    const QString name = field(this, "FID_NAME_TEXTLINE_UPROCDEFMOD");
    if (name.isEmpty()) {
        line->DisplayError("Utility Process name must be supplied.");
        return false;
    }
    const QByteArray nameUtf8 = name.toUtf8();
    if (!GUI_ValidateObjectName(line, nameUtf8.constData())) return false;
    const QString desc = field(this, "FID_DESC_TEXTLINE_UPROCDEFMOD");
    if (!GUI_ValidateDescription(line, desc.toUtf8().constData())) return false;
    gui_ProcOperation op;
    if (kind_->GetSelectedButton() == kScript) {
        op.kind = gui_ProcOperation::Script;
        op.script = book_->ScriptPage()->Script();
        op.scriptKind = book_->ScriptPage()->Kind();
        if (op.script.trimmed().isEmpty()) {
            line->DisplayError("Start Script must be supplied.");
            return false;
        }
        // The limit is counted in QString characters, before any conversion to UTF-8.
        if (op.script.size() > GUI_MAX_PROC_SCRIPT_LEN) {
            line->DisplayError("Script must not be longer than %d characters.", GUI_MAX_PROC_SCRIPT_LEN);
            return false;
        }
    } else {
        op.kind = gui_ProcOperation::Command;
        op.path = field(this, "FID_START_CMD_UTILPROC");
        if (op.path.isEmpty()) {
            line->DisplayError("Command Path must be supplied.");
            return false;
        }
        if (!GUI_ValidateCmdLine(line, op.path.toUtf8().constData())) return false;
    }
    op.parameters = field(this, "FID_PARAM_UTILPROC");
    if (!GUI_ValidateStartupParams(line, op.parameters.toUtf8().constData())) return false;
    if (!scope_->Validate()) return false;
    const bool nt = IsNT();
    const QString user = field(this, "FID_USERNAME_TEXTLINE_UPRDEFMOD");
    // Group is read only for Unix and password only for NT; the other one is sent empty.
    const QString group = nt ? QString() : field(this, "FID_GRPNAME_TEXTLINE_UPRCDEFMOD");
    const QString password = nt ? FieldText(QStringLiteral("FID_PASSWD_TEXTLINE_UPRCDEFMOD")) : QString();
    const apm_utilProcDef* loaded = book_->LoadedDef();
    // Whether a password is already stored is passed along, so the validator can accept an empty
    // password field for an existing definition.
    if (!GUI_ValidateExecEnv(line, nt, user, group, password, loaded && loaded->password[0])) return false;
    const QString wd = field(this, "FID_WD_TEXTLINE_UPROCDEFMOD");
    if (wd.isEmpty()) {
        line->DisplayError("Working Directory must be supplied.");
        return false;
    }
    if (!GUI_ValidatePath(line, wd.toUtf8().constData(), nt)) return false;
    if (!book_->OptionsPage()->Validate(line)) return false;

    // Starting from the loaded copy keeps the stored values of fields this box does not show; a
    // new definition starts zeroed.
    apm_utilProcDef d = loaded ? *loaded : apm_utilProcDef{};
    GUI_PD_SetText(d.description, sizeof d.description, desc);
    d.value1 = nt ? APM_OS_NT : APM_OS_UNIX;
    // The folder is always set to the main application folder.
    GUI_PD_SetText(d.folder.name, sizeof d.folder.name, QString::fromLatin1(GUI_MainApplFolderID));
    GUI_PD_SetText(d.userName, sizeof d.userName, user);
    GUI_PD_SetText(d.groupName, sizeof d.groupName, group);
    GUI_PD_StorePassword(d.password, sizeof d.password, nt, user, password);
    GUI_PD_SetText(d.workDir, sizeof d.workDir, wd);
    // storage, nodes and env are locals of this function, so whatever they hold for d lasts until
    // the create or modify call below.
    std::string storage;
    op.ToTarget(&d.command, storage);
    std::vector<rc_nodeID> nodes;
    if (!scope_->StoreToProcScope(&d.scope, nodes)) return false;
    gui_EnvVarList env;
    if (!GUI_EnvVarStoreToMemDef(book_->EnvPage()->Vars(), env, &d.envVars, line)) return false;
    // The start box offers the definition's parameters when there are any.
    d.value2 = op.parameters.isEmpty() ? 0 : 2;
    book_->OptionsPage()->Store(&d);

    apm_utilProcID id{};
    GUI_PD_SetText(id.name, sizeof id.name, name);
    zemError err;
    // The wait cursor covers only the blocking create or modify call.
    UIConv_WaitCursor_Set(book_);
    const bool create = book_->BoxType() == DefModType_Define;
    const int rc = create ? apm_CreateUtilProc(&id, &d, &err) : apm_ModifyUtilProc(&id, &d, &err);
    UIConv_WaitCursor_Clear(book_);
    // A return of 0 is success; other windows learn that the utility process list changed.
    if (rc == 0) {
        gui_g_centralDataChangeNotifier.DomainUtilProcList_Changed();
        return true;
    }
    // Errors that the special interception handles are already reported; the remaining known codes
    // get messages naming the process, and any other code gets the generic error display.
    if (GUI_ApplySpecialErrorInterception(&err, line)) return false;
    switch (zem_newestCode(&err)) {
    case 2007:
    case 10014:
        line->DisplayError("Utility Process \"%s\" has undefined Node in Valid Node list.",
                           nameUtf8.constData());
        break;
    case 10020:
        line->DisplayError("Utility Process \"%s\" is not defined.", nameUtf8.constData());
        break;
    case 10000:
        line->DisplayError("\"%s\" already defined as Utility process or Data Source Type.",
                           nameUtf8.constData());
        break;
    default:
        GUI_ZEM_ERROR(&err);
        break;
    }
    return false;
}

int gui_defModUtilProcBox_Common_c::Event(const tk_Event& ev) {
    book_->ErrorLine()->ClearOnEvent(ev.code);
    switch (ev.code) {
    case kCmd:
    case kScript:
        ShowOperationFields();
        return 0;
    case kBrowse: {
        tk_FileRequest r;
        r.owner = book_;
        // Browsing happens on the node this GUI runs on, and that node's name is shown both in the
        // dialog title and on the error line.
        r.title = QStringLiteral("Browsing node: %1").arg(QString::fromLocal8Bit(rc_GetMyNode()));
        book_->ErrorLine()->DisplayInfo("Browsing node: %s", rc_GetMyNode());
        // A cancelled file dialog leaves the path field unchanged.
        if (std::optional<QString> f = tk_ChooseFile(r))
            SetFieldText(QStringLiteral("FID_START_CMD_UTILPROC"), *f);
        return 0;
    }
    case kUnix:
    case kNT:
        SetNT(ev.code == kNT);
        return 0;
    case kScopeAll:
    // The scope radios need no handling here and are consumed without further action.
    case kScopeList:
        return 0;
    case kEditNodes:
        // Edit may give no box, and the title is set only when it does.
        if (gui_NodeScope_SubordBox_c* b = scope_->Edit())
            b->SetTitle(QStringLiteral("Valid Nodes For Utility Process"));
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// ---------------------------------------------------------------------------------------------
// The options page

gui_utilProcRedirBox_c::gui_utilProcRedirBox_c(QWidget* container)
    : tk_Window(QStringLiteral("BID_UTILPROCREDIR")) {
    for (const char* f :
         {"FID_GROUP_UPROCREDIR", "FID_STDIN_TEXTLINE_UPROCREDIR", "FID_STDOUT_TEXTLINE_UPROCREDIR",
          "FID_STDERR_TEXTLINE_UPROCREDIR", "FID_UP_INTERACT_WITH_DT"})
        GetField(f);
    GUI_PD_EmbedPage(container, this);
}

void gui_utilProcRedirBox_c::SetNT(bool nt) {
    // Desktop interaction can be chosen only for NT; switching to Unix also unchecks it, so State
    // and Store then record 0.
    SetFieldEnabled(QStringLiteral("FID_UP_INTERACT_WITH_DT"), nt);
    if (!nt)
        if (auto* c = qobject_cast<QCheckBox*>(FindField(QStringLiteral("FID_UP_INTERACT_WITH_DT"))))
            c->setChecked(false);
}

void gui_utilProcRedirBox_c::Load(const apm_utilProcDef& d) {
    SetFieldText(QStringLiteral("FID_STDIN_TEXTLINE_UPROCREDIR"),
                 GUI_PD_Text(d.stdinPath, sizeof d.stdinPath));
    SetFieldText(QStringLiteral("FID_STDOUT_TEXTLINE_UPROCREDIR"),
                 GUI_PD_Text(d.stdoutPath, sizeof d.stdoutPath));
    SetFieldText(QStringLiteral("FID_STDERR_TEXTLINE_UPROCREDIR"),
                 GUI_PD_Text(d.stderrPath, sizeof d.stderrPath));
    // A nonzero values[0] means desktop interaction is on.
    if (auto* c = qobject_cast<QCheckBox*>(FindField(QStringLiteral("FID_UP_INTERACT_WITH_DT"))))
        c->setChecked(d.values[0] != 0);
}

QString gui_utilProcRedirBox_c::State() const {
    QStringList s;
    for (const char* f : {"FID_STDIN_TEXTLINE_UPROCREDIR", "FID_STDOUT_TEXTLINE_UPROCREDIR",
                          "FID_STDERR_TEXTLINE_UPROCREDIR"})
        s << FieldText(QString::fromLatin1(f));
    auto* c = qobject_cast<QCheckBox*>(FindField(QStringLiteral("FID_UP_INTERACT_WITH_DT")));
    s << QString::number(c && c->isChecked());
    return s.join(QLatin1Char('\n'));
}

bool gui_utilProcRedirBox_c::Validate(UIConv_ErrorLine_c* line) const {
    for (const char* f : {"FID_STDIN_TEXTLINE_UPROCREDIR", "FID_STDOUT_TEXTLINE_UPROCREDIR",
                          "FID_STDERR_TEXTLINE_UPROCREDIR"})
        if (!GUI_ValidateLength(line, "Path",
                                FieldText(QString::fromLatin1(f)).trimmed().toUtf8().constData(),
                                int(sizeof(apm_utilProcDef::stdinPath) - 1)))
            return false;
    return true;
}

void gui_utilProcRedirBox_c::Store(apm_utilProcDef* d) const {
    GUI_PD_SetText(d->stdinPath, sizeof d->stdinPath,
                   FieldText(QStringLiteral("FID_STDIN_TEXTLINE_UPROCREDIR")).trimmed());
    GUI_PD_SetText(d->stdoutPath, sizeof d->stdoutPath,
                   FieldText(QStringLiteral("FID_STDOUT_TEXTLINE_UPROCREDIR")).trimmed());
    GUI_PD_SetText(d->stderrPath, sizeof d->stderrPath,
                   FieldText(QStringLiteral("FID_STDERR_TEXTLINE_UPROCREDIR")).trimmed());
    auto* c = qobject_cast<QCheckBox*>(FindField(QStringLiteral("FID_UP_INTERACT_WITH_DT")));
    // A missing checkbox stores 0, the same as an unchecked one.
    d->values[0] = c && c->isChecked() ? 1 : 0;
}
