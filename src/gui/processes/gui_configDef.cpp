/*
 * Implements the dialog for defining, copying and editing process Configurations. A notebook
 * window hosts five pages: general, options, environment, start script and stop script. The
 * general page's Pvt_Execute checks every page in turn and builds one DefBox_ConfigDef_c. Ok then
 * stores it either in an owner's master list or on the server through the Create/Modify wrappers.
 * Each box type has one slot in a gui_ConfigDefModBoxInstSet_c, so a second open request brings
 * the existing window forward instead of creating another.
 */
#include "gui_configDef.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <cstring>

#include "gui_datachange.h"
#include "gui_nodescope.h"
#include "gui_procDef.h"
#include "gui_procScriptPage.h"
#include "gui_startup.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "mm.h"
#include "rc_env.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_configDef";

// Slots for boxes opened with no owner; GUI_ConfigBoxesOf falls back to this set when the owner is
// null.
gui_ConfigDefModBoxInstSet_c gui_g_configBoxes;

namespace {

// Event codes delivered in tk_Event::code. The notebook's and the pages' Event handlers switch on
// them, and the scope pair is also handed to gui_NodeScope_SuperFields_c.
enum : int {
    kOk = 24201,
    kCancel = 24202,
    kStartCmd = 24211,
    kStartScript = 24212,
    kStopNone = 24213,
    kStopCmd = 24214,
    kStopScript = 24215,
    kStartBrowse = 24216,
    kStopBrowse = 24217,
    kUnix = 24218,
    kNT = 24219,
    kScopeAll = 24220,
    kScopeList = 24221,
    kEditNodes = 24222,
};

// Label of the first entry in both monitor combos; index 0 always means no monitor is selected.
const char* const kNoMonitor = "<None>";

// Returns the named field's text with surrounding whitespace removed, so input made only of blanks
// counts as empty.
QString field(const tk_Window* w, const char* name) {
    return w->FieldText(QString::fromLatin1(name)).trimmed();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Definitions and the master list

void DefBox_ConfigDef_c::Assign(const apm_configID& id, const apm_configDef& def) {
    // Deep-copies the definition: the target strings, node list and environment variables are
    // copied into members, and def_'s pointers are re-aimed at them. The source's buffers may then
    // be freed, as ExternalOpen does with rc_free right after this call.
    id_ = id;
    def_ = def;
    start_ = def.startTarget.str ? def.startTarget.str : "";
    stop_ = def.stopTarget.str ? def.stopTarget.str : "";
    // A null source target stays null rather than pointing at an empty string, so "no target" is
    // kept distinct from an empty one.
    def_.startTarget.str = def.startTarget.str ? start_.data() : nullptr;
    def_.stopTarget.str = def.stopTarget.str ? stop_.data() : nullptr;
    nodes_.clear();
    // Nodes are copied only for a node-list scope with a non-null array, taking exactly
    // def.scope.count entries.
    if (def.scope.kind == APM_SCOPE_NODE_LIST && def.scope.nodes)
        nodes_.assign(def.scope.nodes, def.scope.nodes + def.scope.count);
    def_.scope.nodes = nodes_.empty() ? nullptr : nodes_.data();
    // For other scope kinds the count from def is kept as given; only a node-list scope gets its
    // count from the copied vector.
    if (def.scope.kind == APM_SCOPE_NODE_LIST) def_.scope.count = uint16_t(nodes_.size());
    env_ = GUI_EnvVarListFrom(def.envVars);
    // The count is narrowed to uint16_t, so it is only exact for lists that fit in that type.
    def_.envVars.count = uint16_t(env_.size());
    def_.envVars.vars = env_.empty() ? nullptr : env_.data();
}

// Linear search by exact name match; names are unique because Add refuses duplicates.
DefBox_ConfigDef_c* DefBox_MasterConfigDefList_c::Find(const QString& name) {
    for (auto& c : list_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

const DefBox_ConfigDef_c* DefBox_MasterConfigDefList_c::Find(const QString& name) const {
    for (const auto& c : list_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

// Returns false without changing the list when a definition with the same name is already present.
bool DefBox_MasterConfigDefList_c::Add(const DefBox_ConfigDef_c& c) {
    if (Find(c.Name())) return false;
    list_.push_back(std::make_unique<DefBox_ConfigDef_c>(c));
    return true;
}

// Overwrites the entry in place, so it keeps its position in the list; returns false if no entry
// has that name.
bool DefBox_MasterConfigDefList_c::Replace(const QString& name, const DefBox_ConfigDef_c& c) {
    DefBox_ConfigDef_c* e = Find(name);
    if (!e) return false;
    *e = c;
    return true;
}

// Erases only the first match and returns at once, which is enough given unique names.
bool DefBox_MasterConfigDefList_c::Remove(const QString& name) {
    for (auto it = list_.begin(); it != list_.end(); ++it)
        if ((*it)->Name() == name) {
            list_.erase(it);
            return true;
        }
    return false;
}

// Maps a box type to the member that holds its open window and reports that member's name for
// error text. Unknown types yield null and an empty name.
gui_config_notebookwin_c** gui_ConfigDefModBoxInstSet_c::Slot(int type, const char** name) {
    switch (type) {
    case ConfigBox_DefProc_Define:
        *name = "current_open_def_open_def_boxP_";
        return &current_open_def_open_def_boxP_;
    case ConfigBox_DefProc_Copy:
        *name = "current_open_def_open_copy_boxP_";
        return &current_open_def_open_copy_boxP_;
    case ConfigBox_DefProc_Modify:
        *name = "current_open_def_open_mod_boxP_";
        return &current_open_def_open_mod_boxP_;
    case ConfigBox_ModProc_Define:
        *name = "current_open_mod_open_def_boxP_";
        return &current_open_mod_open_def_boxP_;
    case ConfigBox_ModProc_Copy:
        *name = "current_open_mod_open_copy_boxP_";
        return &current_open_mod_open_copy_boxP_;
    case ConfigBox_ModProc_Modify:
        *name = "current_open_mod_open_mod_boxP_";
        return &current_open_mod_open_mod_boxP_;
    default:
        *name = "";
        return nullptr;
    }
}

void gui_ConfigDefModBoxInstSet_c::SetPointer(int type, gui_config_notebookwin_c* box) {
    const char* name = "";
    gui_config_notebookwin_c** slot = Slot(type, &name);
    if (!slot) {
        UICONV_INTERNAL_ERROR("gui_ConfigDefModBoxInstSet_c::SetPointer: bad box type");
        return;
    }
    // Only one window per type may be registered; a second registration is reported and the first
    // pointer is kept.
    if (*slot) {
        const std::string msg =
            std::string("gui_ConfigDefModBoxInstSet_c::SetPointer: ") + name + " is non-NULL";
        UICONV_INTERNAL_ERROR(msg.c_str());
        return;
    }
    *slot = box;
}

void gui_ConfigDefModBoxInstSet_c::ClearPointer(int type, gui_config_notebookwin_c* box) {
    const char* name = "";
    gui_config_notebookwin_c** slot = Slot(type, &name);
    // Clears the slot only if it still holds this very box, so closing a stale window cannot
    // unregister a newer one.
    if (slot && *slot == box) *slot = nullptr;
}

gui_config_notebookwin_c* gui_ConfigDefModBoxInstSet_c::GetPointer(int type) const {
    const char* name = "";
    auto* self = const_cast<gui_ConfigDefModBoxInstSet_c*>(this);
    gui_config_notebookwin_c** slot = self->Slot(type, &name);
    return slot ? *slot : nullptr;
}

// Boxes that belong to an owner are tracked in the owner's own set; boxes without an owner use the
// global set.
gui_ConfigDefModBoxInstSet_c& GUI_ConfigBoxesOf(gui_appDefModProcBox_Common_c* owner) {
    return owner ? owner->ConfigBoxes() : gui_g_configBoxes;
}

// ---------------------------------------------------------------------------------------------
// The notebook

gui_config_notebookwin_c::gui_config_notebookwin_c(int boxType, gui_appDefModProcBox_Common_c* owner,
                                                   const rc_procID& proc)
    : tk_Window(QStringLiteral("BID_CONFIG_TAB_DIALOG")), boxType_(boxType), owner_(owner), proc_(proc) {
    // The error line is built first because the script pages and the general page's scope fields
    // are handed its address.
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_CONFIGDEFMOD");
    GetField("FID_TIPS_CONFIGDEFMOD");
    GetField("FID_OK_BUTTON_CFGDEFMOD");
    auto* tabs = Field<QTabWidget>("BID_CONFIG_NOTEBOOK");
    auto page = [&](const char* name) {
        return qobject_cast<QWidget*>(FindField(QString::fromLatin1(name)));
    };
    // general_ is created before options_, and SetNT at the end of this constructor reaches the
    // options page through the book. Both pages must therefore exist before that call.
    general_ = std::make_unique<gui_appDefModConfigBox_Common_c>(page("FID_PAGE_GENERAL_CONFIG"), this);
    options_ = std::make_unique<gui_configRedirBox_c>(page("FID_PAGE_OPTIONS_CONFIG"));
    env_ = std::make_unique<gui_EnvVar_SubordBox_c>(page("FID_PAGE_ENV_CONFIG"), gui_EnvVarList{});
    start_ = std::make_unique<gui_script_editor2_c>(page("FID_PAGE_START_CONFIG"),
                                                    gui_script_editor2_c::StartScript,
                                                    QStringLiteral("Start Script"), &errLine_);
    stop_ =
        std::make_unique<gui_script_editor2_c>(page("FID_PAGE_STOP_CONFIG"), gui_script_editor2_c::StopScript,
                                               QStringLiteral("Stop Script"), &errLine_);
    // Editing either script refreshes the "<Defined>"/"<None>" labels on the general page. The
    // callbacks hold this and use general_.
    start_->SetChangedCallback([this] { general_->ShowScriptStates(); });
    stop_->SetChangedCallback([this] { general_->ShowScriptStates(); });
    if (tabs) tabs->setCurrentIndex(0);
    SetTitle(boxType == ConfigBox_DefProc_Modify || boxType == ConfigBox_ModProc_Modify
                 ? QStringLiteral("Edit Configuration")
                 : QStringLiteral("New Configuration"));
    // A new box defaults to NT only when the domain has NT nodes and no Unix nodes; Load may
    // change this later from the stored user name.
    general_->SetNT(domain_hasNTNodes && !domain_hasUnixNodes);
    general_->ShowScriptStates();
    // Records whether an owner was given, so the destructor can tell a box that used the global
    // set from one whose owner was given.
    hadOwner_ = owner != nullptr;
    // Registration comes last, after every page exists, so a lookup through the slot never finds a
    // half-built window.
    GUI_ConfigBoxesOf(owner).SetPointer(boxType, this);
    UIConv_OpenWindowCountInc();
}

gui_config_notebookwin_c::~gui_config_notebookwin_c() {
    // If owner_ is null but the box was opened with an owner, neither set is touched.
    if (owner_)
        owner_->ConfigBoxes().ClearPointer(boxType_, this);
    else if (!hadOwner_)
        gui_g_configBoxes.ClearPointer(boxType_, this);
    // The pages go before the window's own layout, which holds theirs.
    start_.reset();
    // start_ and stop_ go before general_ because their change callbacks call into general_.
    stop_.reset();
    env_.reset();
    options_.reset();
    general_.reset();
    UIConv_OpenWindowCountDec();
}

gui_config_notebookwin_c* gui_config_notebookwin_c::ExternalOpen(int boxType,
                                                                 gui_appDefModProcBox_Common_c* owner,
                                                                 const rc_procID& proc,
                                                                 const char* configName,
                                                                 UIConv_ErrorLine_c* line) {
    // Types numbered up to ConfigBox_DefProc_Modify work on an owner's master list, so they are
    // refused without an owner. Out-of-range types are refused as well.
    if (boxType < 0 || boxType >= ConfigBox_TypeCount || (boxType <= ConfigBox_DefProc_Modify && !owner)) {
        UICONV_INTERNAL_ERROR("ExternalOpen: Incorrect arg_box_type");
        return nullptr;
    }
    // An already open box of this type is shown and returned as it is; configName is then ignored.
    if (gui_config_notebookwin_c* open = GUI_ConfigBoxesOf(owner).GetPointer(boxType)) {
        open->Show();
        return open;
    }
    // Only the Copy and Modify types start from an existing Configuration; the Define types open
    // with the page defaults.
    const bool needsSource = boxType != ConfigBox_DefProc_Define && boxType != ConfigBox_ModProc_Define;
    DefBox_ConfigDef_c source;
    if (needsSource) {
        const QString name = QString::fromUtf8(configName ? configName : "");
        // Owner-side types read from the owner's in-memory master list. The others fetch the
        // definition for (proc, name) from the server.
        if (boxType <= ConfigBox_DefProc_Modify) {
            const DefBox_ConfigDef_c* c = owner->MasterList().Find(name);
            if (!c) {
                if (line)
                    line->DisplayError("Configuration \"%s\" is not defined.", name.toUtf8().constData());
                return nullptr;
            }
            source = *c;
        } else {
            apm_configID id{};
            id.proc = proc;
            GUI_PD_SetText(id.configName, sizeof id.configName, name);
            apm_configDef* def = nullptr;
            if (!GUI_GetConfigDefWrapper(line, &id, &def)) return nullptr;
            // Assign copies everything it needs before rc_free releases the fetched definition.
            source.Assign(id, *def);
            rc_free(def);
        }
    }
    auto* box = new gui_config_notebookwin_c(boxType, owner, proc);
    // Load runs after the constructor has registered the box, and before Show, so the pages appear
    // already filled.
    if (needsSource) box->Load(source);
    box->Show();
    return box;
}

void gui_config_notebookwin_c::Load(const DefBox_ConfigDef_c& c) {
    const bool modify = boxType_ == ConfigBox_DefProc_Modify || boxType_ == ConfigBox_ModProc_Modify;
    // original_ is the name that Ok uses to find the entry to replace when modifying an owner's
    // master list.
    original_ = c.Name();
    loaded_ = c.Def();
    // loaded_ keeps only the fixed-size fields. Its pointers would point into c's storage, which
    // this box does not own, so they are cleared. StoredDef later uses loaded_ as the base of the
    // new definition.
    loaded_.startTarget.str = nullptr;
    loaded_.stopTarget.str = nullptr;
    loaded_.scope.nodes = nullptr;
    loaded_.scope.count = 0;
    loaded_.envVars = rc_envVar{};
    if (!modify) memset(loaded_.password, 0, sizeof loaded_.password); // a copy's account is typed again
    // hasLoaded_ marks that loaded_ is filled, so the general page has a stored definition to
    // start from.
    hasLoaded_ = true;
    // In modify mode the name is shown and locked; for a copy the name field stays empty so that a
    // new name must be typed.
    general_->Load(c, modify);
    options_->Load(c.Def());
    env_->SetVars(GUI_EnvVarListFrom(c.Def().envVars));
    const gui_ProcOperation start = gui_ProcOperation::FromTarget(c.Def().startTarget);
    const gui_ProcOperation stop = gui_ProcOperation::FromTarget(c.Def().stopTarget);
    // A page whose operation is not a script still receives the script kind, but with empty text.
    start_->SetScript(start.kind == gui_ProcOperation::Script ? start.script : QString(), start.scriptKind);
    stop_->SetScript(stop.kind == gui_ProcOperation::Script ? stop.script : QString(), stop.scriptKind);
    general_->ShowScriptStates();
}

bool gui_config_notebookwin_c::Ok() {
    DefBox_ConfigDef_c c;
    // Validation and building happen on the general page; any failure has already been reported
    // there and leaves the box open.
    if (!general_->Pvt_Execute(&c)) return false;
    apm_configID& id = c.Id();
    // The process ID always comes from the box, not from the pages.
    id.proc = proc_;
    const QString name = c.Name();
    const QByteArray nameUtf8 = name.toUtf8();
    switch (boxType_) {
    case ConfigBox_DefProc_Define:
    case ConfigBox_DefProc_Copy:
        if (!owner_) return false;
        if (!owner_->MasterList().Add(c)) {
            errLine_.DisplayError("Configuration \"%s\" is already defined.", nameUtf8.constData());
            return false;
        }
        owner_->MasterListChanged();
        break;
    case ConfigBox_DefProc_Modify:
        if (!owner_) return false;
        // If the original name is no longer in the list, the edited definition is added as a new
        // entry instead.
        if (!owner_->MasterList().Replace(original_, c)) owner_->MasterList().Add(c);
        owner_->MasterListChanged();
        break;
    case ConfigBox_ModProc_Define:
    case ConfigBox_ModProc_Copy: {
        // The wait cursor is cleared before the result is checked, so it is removed on failure
        // too. def is a local copy because the wrapper takes a non-const pointer.
        UIConv_WaitCursor_Set(this);
        apm_configDef def = c.Def();
        const int ok = GUI_CreateConfigWrapper(&errLine_, &id, &def, false);
        UIConv_WaitCursor_Clear(this);
        if (!ok) return false;
        // Other windows are told that this process's Configuration list changed only after the
        // server call succeeded.
        gui_g_centralDataChangeNotifier.ConfigListForProc_Changed(&proc_);
        break;
    }
    case ConfigBox_ModProc_Modify: {
        UIConv_WaitCursor_Set(this);
        apm_configDef def = c.Def();
        const int ok = GUI_ModifyConfigWrapper(&errLine_, &id, &def, false);
        UIConv_WaitCursor_Clear(this);
        if (!ok) return false;
        gui_g_centralDataChangeNotifier.ConfigListForProc_Changed(&proc_);
        break;
    }
    default:
        return false;
    }
    // The notes and the close happen only after a successful store; every failure path returns
    // with the box still open.
    ShowInfoNotes(c);
    Close();
    return true;
}

void gui_config_notebookwin_c::ShowInfoNotes(const DefBox_ConfigDef_c& c) {
    // Both notes are skipped entirely when the global info flag is off.
    if (!gui_info_box_flag) return;
    // Programs on Windows NT find their DLLs through the Path of the environment they start in.
    if (general_->IsNT() && c.Def().startTarget.type == GUI_TARGET_PATH)
        tk_Ask(this, QStringLiteral("Info: Configuration DLL Search Path"),
               QStringLiteral("[If the process to be started by this Configuration does\n"
                              "not find the DLLs it loads, add their directories to the Path\n"
                              "variable on the Environment page of this Configuration.\n"
                              "This note is not shown when -no_info is given on the Management"
                              " Console command line]"),
               tk_BTN_OK, tk_MsgKind::Info);
    // Shown for any platform whenever the stored definition has useStopCommand off. That is the
    // case when no stop operation was chosen or the Options checkbox was cleared.
    if (!c.Def().useStopCommand)
        tk_Ask(this, QStringLiteral("Info: Configuration With No Stop Command"),
               QStringLiteral("You have defined this Configuration with no Stop Command.\n"
                              "This means VEZ will default to using TerminateProcess to\n"
                              "stop the process. DLLs attached to the process are then not\n"
                              "notified that it is ending, and the resources they hold are\n"
                              "not freed. If that is not acceptable, change the Stop Command\n"
                              "under Options."),
               tk_BTN_OK, tk_MsgKind::Info);
}

int gui_config_notebookwin_c::Event(const tk_Event& ev) {
    // Any pending error message is cleared by the error line before the event is handled.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case kOk:
        // The result of Ok is not used here: on failure the message is already on the error line
        // and the box stays open.
        Ok();
        return 0;
    case kCancel:
        Close();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// ---------------------------------------------------------------------------------------------
// The general page

gui_appDefModConfigBox_Common_c::gui_appDefModConfigBox_Common_c(QWidget* container,
                                                                 gui_config_notebookwin_c* book)
    : tk_Window(QStringLiteral("BID_CONFIGDEFMOD")), book_(book) {
    // The radio groups are built before the field loop and the defaults below, because
    // ShowOperationFields reads their selections.
    startKind_ = std::make_unique<UIConv_Radio_c>(this, "FID_START_GROUP");
    stopKind_ = std::make_unique<UIConv_Radio_c>(this, "FID_STOP_GROUP");
    os_ = std::make_unique<UIConv_Radio_c>(this, "FID_OS_TYPE_GROUP_CONFIG");
    scope_ = std::make_unique<gui_NodeScope_SuperFields_c>(this, "FID_VALIDSCOPE_RADIO_CFGDEFMOD", kScopeAll,
                                                           kScopeList, "FID_NDLIST_DYNVTLIST_CFGDEFMOD",
                                                           book->ErrorLine());
    for (const char* f :
         {"FID_CFGNAME_TEXTLINE_CFGDEFMOD", "FID_START_CMD_PROMPT", "FID_START_CMD_STRING", "FID_START_TEXT",
          "FID_START_PARAMS", "FID_START_BROWSE", "FID_STOP_CMD_PROMPT", "FID_STOP_CMD_STRING",
          "FID_STOP_TEXT", "FID_STOP_BROWSE", "FID_EXEC_ENV_GROUP_CFGDEFMOD",
          "FID_USERNAME_TEXTLINE_CFGDEFMOD", "FID_LABEL_USERNAME_CFGDEFMOD", "FID_GRPNAME_TEXTLINE_CFGDEFMOD",
          "FID_LABEL_GROUPNAME_CFGDEFMOD", "FID_WD_TEXTLINE_CFGDEFMOD", "FID_EDITNDLIST_BUTTON_CFGDEFMOD"})
        GetField(f);
    // A fresh page starts with a start command, no stop operation, all nodes as scope, and "/" as
    // working directory.
    startKind_->SetSelectedButton(kStartCmd);
    stopKind_->SetSelectedButton(kStopNone);
    scope_->SetAllNodes(true);
    SetFieldText(QStringLiteral("FID_WD_TEXTLINE_CFGDEFMOD"), QStringLiteral("/"));
    ShowOperationFields();
    // The page is placed into its notebook tab only once its fields have been set up.
    GUI_PD_EmbedPage(container, this);
}

gui_appDefModConfigBox_Common_c::~gui_appDefModConfigBox_Common_c() = default;

bool gui_appDefModConfigBox_Common_c::IsNT() const {
    return os_->GetSelectedButton() == kNT;
}

// Switching platforms changes the user label, shows the group fields only for Unix, and shows the
// password fields only for NT. The choice is also passed on to the options page.
void gui_appDefModConfigBox_Common_c::SetNT(bool nt) {
    os_->SetSelectedButton(nt ? kNT : kUnix);
    SetFieldText(QStringLiteral("FID_LABEL_USERNAME_CFGDEFMOD"),
                 nt ? QStringLiteral("Domain\\Username:") : QStringLiteral("User Name:"));
    GUI_PD_SetVisible(this, "FID_LABEL_GROUPNAME_CFGDEFMOD", !nt);
    GUI_PD_SetVisible(this, "FID_GRPNAME_TEXTLINE_CFGDEFMOD", !nt);
    GUI_PD_SetVisible(this, "FID_LABEL_PASSWD_CFGDEFMOD", nt);
    GUI_PD_SetVisible(this, "FID_PASSWD_TEXTLINE_CFGDEFMOD", nt);
    // The book check covers the options page not existing yet, and a page built without a book.
    if (book_ && book_->OptionsPage()) book_->OptionsPage()->SetNT(nt);
}

void gui_appDefModConfigBox_Common_c::ShowOperationFields() {
    // Any selection other than Script counts as a start command, so the command fields stay
    // enabled by default.
    const bool startCmd = startKind_->GetSelectedButton() != kStartScript;
    SetFieldText(QStringLiteral("FID_START_CMD_PROMPT"),
                 startCmd ? QStringLiteral("File Path:") : QStringLiteral("Script Text"));
    for (const char* f : {"FID_START_CMD_STRING", "FID_START_PARAMS", "FID_START_BROWSE"})
        SetFieldEnabled(QString::fromLatin1(f), startCmd);
    const int stop = stopKind_->GetSelectedButton();
    SetFieldText(QStringLiteral("FID_STOP_CMD_PROMPT"),
                 stop == kStopScript ? QStringLiteral("Script Text") : QStringLiteral("File Path:"));
    // The stop path and its Browse button are enabled only for a stop command; both None and
    // Script disable them.
    for (const char* f : {"FID_STOP_CMD_STRING", "FID_STOP_BROWSE"})
        SetFieldEnabled(QString::fromLatin1(f), stop == kStopCmd);
    ShowScriptStates();
}

void gui_appDefModConfigBox_Common_c::ShowScriptStates() {
    auto state = [](bool given) { return given ? QStringLiteral("<Defined>") : QStringLiteral("<None>"); };
    const bool startScript = startKind_->GetSelectedButton() == kStartScript;
    const bool stopScript = stopKind_->GetSelectedButton() == kStopScript;
    // A script counts as given only when its text holds something other than whitespace; the start
    // and stop pages are read through the book.
    const bool startText = book_ && book_->StartPage() && !book_->StartPage()->Script().trimmed().isEmpty();
    const bool stopText = book_ && book_->StopPage() && !book_->StopPage()->Script().trimmed().isEmpty();
    SetFieldText(QStringLiteral("FID_START_TEXT"), state(startScript && startText));
    // A stop command shows "<Defined>" whatever its path, a stop script only when its text is
    // non-blank, and None always shows "<None>".
    SetFieldText(QStringLiteral("FID_STOP_TEXT"),
                 state(stopKind_->GetSelectedButton() != kStopNone && (stopScript ? stopText : true)));
}

// keepName is true only for modify boxes: the name is shown and locked so the key used by Ok stays
// the same.
void gui_appDefModConfigBox_Common_c::Load(const DefBox_ConfigDef_c& c, bool keepName) {
    const apm_configDef& d = c.Def();
    if (keepName) {
        SetFieldText(QStringLiteral("FID_CFGNAME_TEXTLINE_CFGDEFMOD"), c.Name());
        SetFieldEnabled(QStringLiteral("FID_CFGNAME_TEXTLINE_CFGDEFMOD"), false);
    }
    const gui_ProcOperation start = gui_ProcOperation::FromTarget(d.startTarget);
    startKind_->SetSelectedButton(start.kind == gui_ProcOperation::Script ? kStartScript : kStartCmd);
    SetFieldText(QStringLiteral("FID_START_CMD_STRING"), start.path);
    SetFieldText(QStringLiteral("FID_START_PARAMS"), start.parameters);
    const gui_ProcOperation stop = gui_ProcOperation::FromTarget(d.stopTarget);
    stopKind_->SetSelectedButton(stop.kind == gui_ProcOperation::Script    ? kStopScript
                                 : stop.kind == gui_ProcOperation::Command ? kStopCmd
                                                                           : kStopNone);
    SetFieldText(QStringLiteral("FID_STOP_CMD_STRING"), stop.path);
    const QString user = GUI_PD_Text(d.userName, sizeof d.userName);
    // The stored account is taken as NT when the user name has a backslash (Domain\Username), or
    // when a password is stored and no group is.
    SetNT(user.contains(QLatin1Char('\\')) || (d.password[0] && !d.groupName[0]));
    SetFieldText(QStringLiteral("FID_USERNAME_TEXTLINE_CFGDEFMOD"), user);
    SetFieldText(QStringLiteral("FID_GRPNAME_TEXTLINE_CFGDEFMOD"),
                 GUI_PD_Text(d.groupName, sizeof d.groupName));
    // The stored password is never shown: the field stays empty and means "unchanged".
    if (auto* pw = Field<QLineEdit>("FID_PASSWD_TEXTLINE_CFGDEFMOD"))
        pw->setPlaceholderText(d.password[0] && keepName ? QStringLiteral("(unchanged)") : QString());
    SetFieldText(QStringLiteral("FID_WD_TEXTLINE_CFGDEFMOD"), GUI_PD_Text(d.workDir, sizeof d.workDir));
    // ShowOperationFields comes last, so it sees the radio selections restored above.
    scope_->LoadFromProcScope(d.scope);
    ShowOperationFields();
}

gui_ProcOperation gui_appDefModConfigBox_Common_c::StartOperation() const {
    gui_ProcOperation op;
    // Script text and kind come from the book's start page; command path and parameters come from
    // this page, trimmed.
    if (startKind_->GetSelectedButton() == kStartScript) {
        op.kind = gui_ProcOperation::Script;
        op.script = book_->StartPage()->Script();
        op.scriptKind = book_->StartPage()->Kind();
    } else {
        op.kind = gui_ProcOperation::Command;
        op.path = field(this, "FID_START_CMD_STRING");
        op.parameters = field(this, "FID_START_PARAMS");
    }
    return op;
}

gui_ProcOperation gui_appDefModConfigBox_Common_c::StopOperation() const {
    gui_ProcOperation op;
    // For kStopNone the operation keeps its default-constructed state.
    switch (stopKind_->GetSelectedButton()) {
    case kStopScript:
        op.kind = gui_ProcOperation::Script;
        op.script = book_->StopPage()->Script();
        op.scriptKind = book_->StopPage()->Kind();
        break;
    case kStopCmd:
        op.kind = gui_ProcOperation::Command;
        op.path = field(this, "FID_STOP_CMD_STRING");
        break;
    default:
        break;
    }
    return op;
}

// Checks run in a fixed order, and the first failure shows its message and returns false. The
// order is name, start, stop, script length, scope, account, working directory, options, then the
// monitor rule. out is written only after every check passed.
bool gui_appDefModConfigBox_Common_c::Pvt_Execute(DefBox_ConfigDef_c* out) {
    UIConv_ErrorLine_c* line = book_->ErrorLine();
    const bool copy =
        book_->BoxType() == ConfigBox_DefProc_Copy || book_->BoxType() == ConfigBox_ModProc_Copy;
    const QString name = field(this, "FID_CFGNAME_TEXTLINE_CFGDEFMOD");
    if (name.isEmpty()) {
        line->DisplayError(copy ? "New Configuration name must be supplied."
                                : "Configuration name must be supplied.");
        return false;
    }
    const QByteArray nameUtf8 = name.toUtf8();
    // The name is checked as UTF-8, the same encoding used when it is later stored in the ID.
    if (!GUI_ValidateObjectName(line, nameUtf8.constData())) return false;

    const gui_ProcOperation start = StartOperation();
    if (start.kind == gui_ProcOperation::Script) {
        if (start.script.trimmed().isEmpty()) {
            line->DisplayError("Start Script must be supplied.");
            return false;
        }
    } else {
        if (start.path.isEmpty()) {
            line->DisplayError("Start Command Path must be supplied.");
            return false;
        }
        if (!GUI_ValidateCmdLine(line, start.path.toUtf8().constData())) return false;
    }
    // Parameters are checked for both kinds; for a script start they are empty.
    if (!GUI_ValidateStartupParams(line, start.parameters.toUtf8().constData())) return false;
    const gui_ProcOperation stop = StopOperation();
    if (stop.kind == gui_ProcOperation::Command) {
        if (stop.path.isEmpty()) {
            line->DisplayError("Stop Command Path must be supplied.");
            return false;
        }
        if (!GUI_ValidateCmdLine(line, stop.path.toUtf8().constData())) return false;
    } else if (stop.kind == gui_ProcOperation::Script && stop.script.trimmed().isEmpty()) {
        line->DisplayError("Stop Script must be supplied.");
        return false;
    }
    for (const gui_ProcOperation* op : {&start, &stop})
        if (op->kind == gui_ProcOperation::Script && op->script.size() > GUI_MAX_PROC_SCRIPT_LEN) {
            line->DisplayError("Script must not be longer than %d characters.", GUI_MAX_PROC_SCRIPT_LEN);
            return false;
        }
    if (!scope_->Validate()) return false;

    const bool nt = IsNT();
    const QString user = field(this, "FID_USERNAME_TEXTLINE_CFGDEFMOD");
    // Group and password are only read for the platform that shows them; the other one is passed
    // on as empty.
    const QString group = nt ? QString() : field(this, "FID_GRPNAME_TEXTLINE_CFGDEFMOD");
    const QString password = nt ? FieldText(QStringLiteral("FID_PASSWD_TEXTLINE_CFGDEFMOD")) : QString();
    // HasStoredPassword lets the check accept an empty NT password field when the loaded
    // definition already has one.
    if (!GUI_ValidateExecEnv(line, nt, user, group, password, HasStoredPassword())) return false;
    const QString wd = field(this, "FID_WD_TEXTLINE_CFGDEFMOD");
    if (wd.isEmpty()) {
        line->DisplayError("Working Directory must be supplied.");
        return false;
    }
    if (!GUI_ValidatePath(line, wd.toUtf8().constData(), nt)) return false;
    if (!book_->OptionsPage()->Validate(line)) return false;
    // A script start must be paired with an existence monitor; a command start does not need one.
    if (start.kind == gui_ProcOperation::Script && book_->OptionsPage()->ExistenceMonitor().isEmpty()) {
        line->DisplayError("The specified Start Operation requires an Existence Monitor.");
        return false;
    }

    // Fields this dialog does not edit are carried over from the loaded definition, or zeroed for
    // a new one.
    apm_configDef d = StoredDef();
    memset(d.text64, 0, sizeof d.text64);
    GUI_PD_SetText(d.userName, sizeof d.userName, user);
    GUI_PD_SetText(d.groupName, sizeof d.groupName, group);
    GUI_PD_StorePassword(d.password, sizeof d.password, nt, user, password);
    GUI_PD_SetText(d.workDir, sizeof d.workDir, wd);
    // These locals own the strings, nodes and variables that d points at after ToTarget and the
    // Store calls. They stay alive until out->Assign copies them at the end.
    std::string startStorage, stopStorage;
    start.ToTarget(&d.startTarget, startStorage);
    stop.ToTarget(&d.stopTarget, stopStorage);
    std::vector<rc_nodeID> nodes;
    // Scope storage can still fail here, after all the checks above have passed.
    if (!scope_->StoreToProcScope(&d.scope, nodes)) return false;
    gui_EnvVarList envStorage;
    if (!GUI_EnvVarStoreToMemDef(book_->EnvPage()->Vars(), envStorage, &d.envVars, line)) return false;
    d.value16 = 0;
    d.value2 = 0;
    // Passing whether any stop operation exists lets the options page force useStopCommand off
    // when there is nothing to run.
    book_->OptionsPage()->Store(&d, stop.kind != gui_ProcOperation::None);
    apm_configID id{};
    GUI_PD_SetText(id.configName, sizeof id.configName, name);
    // Assign takes deep copies before the local buffers above go out of scope, so out never points
    // at them.
    out->Assign(id, d);
    return true;
}

bool gui_appDefModConfigBox_Common_c::HasStoredPassword() const {
    // Only the first byte is tested, so a stored password counts as present when it is non-empty.
    const apm_configDef* l = book_->LoadedDef();
    return l && l->password[0];
}

apm_configDef gui_appDefModConfigBox_Common_c::StoredDef() const {
    const apm_configDef* l = book_->LoadedDef();
    return l ? *l : apm_configDef{};
}

// The chosen file replaces the target field's text; cancelling the dialog leaves the field
// unchanged.
void gui_appDefModConfigBox_Common_c::Browse(const char* fieldName) {
    tk_FileRequest r;
    r.owner = book_;
    r.title = QStringLiteral("Browsing node: %1").arg(QString::fromLocal8Bit(rc_GetMyNode()));
    // The node being browsed is shown in the error line as well as in the dialog title.
    book_->ErrorLine()->DisplayInfo("Browsing node: %s", rc_GetMyNode());
    if (std::optional<QString> f = tk_ChooseFile(r)) SetFieldText(QString::fromLatin1(fieldName), *f);
}

int gui_appDefModConfigBox_Common_c::Event(const tk_Event& ev) {
    book_->ErrorLine()->ClearOnEvent(ev.code);
    switch (ev.code) {
    case kStartCmd:
    case kStartScript:
    case kStopNone:
    case kStopCmd:
    case kStopScript:
        ShowOperationFields();
        return 0;
    case kStartBrowse:
        Browse("FID_START_CMD_STRING");
        return 0;
    case kStopBrowse:
        Browse("FID_STOP_CMD_STRING");
        return 0;
    case kUnix:
    case kNT:
        // Both OS radio buttons go through SetNT, so labels, visibility and the options page stay
        // in step.
        SetNT(ev.code == kNT);
        return 0;
    case kScopeAll:
    // The scope radios are consumed here and not passed on to the base handler.
    case kScopeList:
        return 0;
    case kEditNodes:
        // The node list editor is only retitled when Edit returns a box.
        if (gui_NodeScope_SubordBox_c* b = scope_->Edit())
            b->SetTitle(QStringLiteral("Valid Nodes For Configuration"));
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// ---------------------------------------------------------------------------------------------
// The options page

gui_configRedirBox_c::gui_configRedirBox_c(QWidget* container) : tk_Window(QStringLiteral("BID_CFGREDIR")) {
    for (const char* f : {"FID_GROUP_CFGREDIR", "FID_STDIN_TEXTLINE_CFGREDIR", "FID_STDOUT_TEXTLINE_CFGREDIR",
                          "FID_STDERR_TEXTLINE_CFGREDIR", "FID_AUTOREST_CHECK_CFGDEFMOD",
                          "FID_STOP_CMD_CHECK", "FID_INTERACT_WITH_DT"})
        GetField(f);
    // New Configurations start with auto-restart and the stop-command option both checked.
    GUI_PD_SetChecked(this, "FID_AUTOREST_CHECK_CFGDEFMOD", true);
    GUI_PD_SetChecked(this, "FID_STOP_CMD_CHECK", true);
    FillMonitors();
    GUI_PD_EmbedPage(container, this);
}

void gui_configRedirBox_c::FillMonitors() {
    auto* ex = Field<QComboBox>("FID_EXISTENCE_MONITORS_COMBO");
    auto* resp = Field<QComboBox>("FID_RESPONSE_MONITORS_COMBO");
    // Entry 0 of each combo is always the no-monitor label, and monitor names follow in list
    // order. Load and Store depend on this, so an index of 0 or below means no monitor.
    for (QComboBox* c : {ex, resp})
        if (c) {
            c->clear();
            c->addItem(QString::fromLatin1(kNoMonitor));
        }
    gui_ZEM_monitorSummaryList monitors;
    while (sam_stateMonitorSummary* m = monitors.GetNextMonitor()) {
        const QString n = GUI_PD_Text(m->stateMon.name, sizeof m->stateMon.name);
        for (QComboBox* c : {ex, resp})
            if (c) c->addItem(n);
    }
}

void gui_configRedirBox_c::SetNT(bool nt) {
    SetFieldEnabled(QStringLiteral("FID_INTERACT_WITH_DT"), nt);
    // Leaving NT also clears the desktop interaction box, so a Unix definition never stores it as
    // set.
    if (!nt) GUI_PD_SetChecked(this, "FID_INTERACT_WITH_DT", false);
}

QString gui_configRedirBox_c::ExistenceMonitor() const {
    auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_EXISTENCE_MONITORS_COMBO")));
    // Returns an empty string when the combo is missing or has nothing past the no-monitor entry
    // selected.
    return !c || c->currentIndex() <= 0 ? QString() : c->currentText();
}

void gui_configRedirBox_c::Load(const apm_configDef& d) {
    SetFieldText(QStringLiteral("FID_STDIN_TEXTLINE_CFGREDIR"), GUI_PD_Text(d.stdinPath, sizeof d.stdinPath));
    SetFieldText(QStringLiteral("FID_STDOUT_TEXTLINE_CFGREDIR"),
                 GUI_PD_Text(d.stdoutPath, sizeof d.stdoutPath));
    SetFieldText(QStringLiteral("FID_STDERR_TEXTLINE_CFGREDIR"),
                 GUI_PD_Text(d.stderrPath, sizeof d.stderrPath));
    GUI_PD_SetChecked(this, "FID_AUTOREST_CHECK_CFGDEFMOD", d.autoRestart != 0);
    GUI_PD_SetChecked(this, "FID_STOP_CMD_CHECK", d.useStopCommand != 0);
    GUI_PD_SetChecked(this, "FID_INTERACT_WITH_DT", d.value3 != 0);
    // Combo i matches d.stateMons[i]: slot 0 holds the existence monitor and slot 1 the response
    // monitor, both here and in Store.
    const char* combos[2] = {"FID_EXISTENCE_MONITORS_COMBO", "FID_RESPONSE_MONITORS_COMBO"};
    for (int i = 0; i < 2; i++) {
        auto* c = qobject_cast<QComboBox*>(FindField(QString::fromLatin1(combos[i])));
        if (!c) continue;
        const QString m = GUI_PD_Text(d.stateMons[i].name, sizeof d.stateMons[i].name);
        if (m.isEmpty()) {
            c->setCurrentIndex(0);
            continue;
        }
        int at = c->findText(m);
        if (at < 0) { // a monitor deleted since: still shown, so that saving keeps it
            c->addItem(m);
            at = c->count() - 1;
        }
        c->setCurrentIndex(at);
    }
}

bool gui_configRedirBox_c::Validate(UIConv_ErrorLine_c* line) const {
    // All three paths are checked against the stdinPath buffer size minus one, leaving room for
    // the terminator.
    for (const char* f :
         {"FID_STDIN_TEXTLINE_CFGREDIR", "FID_STDOUT_TEXTLINE_CFGREDIR", "FID_STDERR_TEXTLINE_CFGREDIR"})
        if (!GUI_ValidateLength(line, "Path",
                                FieldText(QString::fromLatin1(f)).trimmed().toUtf8().constData(),
                                int(sizeof(apm_configDef::stdinPath) - 1)))
            return false;
    return true;
}

void gui_configRedirBox_c::Store(apm_configDef* d, bool stopGiven) const {
    GUI_PD_SetText(d->stdinPath, sizeof d->stdinPath,
                   FieldText(QStringLiteral("FID_STDIN_TEXTLINE_CFGREDIR")).trimmed());
    GUI_PD_SetText(d->stdoutPath, sizeof d->stdoutPath,
                   FieldText(QStringLiteral("FID_STDOUT_TEXTLINE_CFGREDIR")).trimmed());
    GUI_PD_SetText(d->stderrPath, sizeof d->stderrPath,
                   FieldText(QStringLiteral("FID_STDERR_TEXTLINE_CFGREDIR")).trimmed());
    d->autoRestart = GUI_PD_Checked(this, "FID_AUTOREST_CHECK_CFGDEFMOD") ? 1 : 0;
    d->value3 = GUI_PD_Checked(this, "FID_INTERACT_WITH_DT") ? 1 : 0;
    // The stop command is used only when a stop operation exists and the box is checked. Bit 0 of
    // stopFlags is then set and the other bits are kept; otherwise all bits are cleared. For
    // example, a loaded stopFlags of 6 becomes 7 with a stop command, and 0 without.
    const bool useStop = stopGiven && GUI_PD_Checked(this, "FID_STOP_CMD_CHECK");
    d->useStopCommand = useStop ? 1 : 0;
    d->stopFlags = useStop ? (d->stopFlags | 1) : 0;
    const char* combos[2] = {"FID_EXISTENCE_MONITORS_COMBO", "FID_RESPONSE_MONITORS_COMBO"};
    for (int i = 0; i < 2; i++) {
        auto* c = qobject_cast<QComboBox*>(FindField(QString::fromLatin1(combos[i])));
        // Each monitor slot is reset first, so choosing the no-monitor entry clears a name that
        // was loaded earlier.
        d->stateMons[i] = sam_stateMonID{};
        if (c && c->currentIndex() > 0)
            GUI_PD_SetText(d->stateMons[i].name, sizeof d->stateMons[i].name, c->currentText());
    }
}
