/*
 * Lists the domain's managed processes, services and proxies in a filtered live list, keeps the
 * openers of the definition dialogs, and carries out the console's commands. The openers sit in
 * function-local std::function objects that stay empty until something registers them; while they
 * are empty the definition commands are disabled. The console registers with the central
 * data-change notifier, whose callbacks rebuild the node combo and the process list. Each rebuild
 * first copies the radio and node-combo choices into radioValue_ and nodeFilter_, which the row
 * filter in rows_ reads, and then hands the list to fill_. Commands copy the selected summary
 * before calling out, because the rows can be rebuilt while a dialog or reply is pending.
 */
#include "gui_procConsole.h"

#include <QAction>
#include <QFontMetrics>

#include <algorithm>
#include <cstring>

#include "apm.h"
#include "gui_connect.h"
#include "gui_datachange_shapes.h"
#include "gui_proc_core.h"
#include "gui_procDef.h"
#include "gui_rgConsole.h"
#include "gui_rules_open.h"
#include "gui_sensors.h"
#include "gui_startup.h"
#include "gui_svcDef.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_utilProcDef.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "mm.h"
#include "tk_resources.h"
#include "tk_services.h"
#include "tk_wm.h"

static const char* const zem_unit = "gui_procConsole";

namespace {

// Event codes of the console's buttons, menus and radio buttons. kRebuild is posted when an opener
// is registered. The three filter codes are the radio's button ids, which is why radioValue_
// starts at 20012, the same value as kFilterAll.
enum : int {
    kClose = 10000,
    kFilterAll = 20012,
    kFilterActive = 20013,
    kFilterInactive = 20014,
    kStart = 20008,
    kStop = 20009,
    kUtilProcs = 20010,
    kEdit = 20015,
    kSensors = 20017,
    kActuators = 20019,
    kRebuild = 20020,
    kNew = 20100,
    kNewProcess = 20101,
    kNewProxy = 20102,
    kDelete = 20103,
    kShowProxies = 20104,
    kMonitors = 20105,
};

// The node filter's rows carry the node id; "All Nodes" has an empty one.
class NodeFilterRow : public UIConv_dynCombo_Button_c {
public:
    // id_ is what the filter compares against. It is the node name for a node row and empty for
    // "All Nodes", which gives an empty nodeFilter_.
    NodeFilterRow(const QString& text, const QString& id) : UIConv_dynCombo_Button_c(text), id_(id) {}
    const QString& Id() const { return id_; }

private:
    QString id_;
};

// A function-local static is built on first use, so the setters and the Has/Open functions can be
// called at any time without depending on the order of static initialisation. A
// default-constructed std::function tests false until it is set.
GUI_ProcDefinitionOpener& procOpener() {
    static GUI_ProcDefinitionOpener f;
    return f;
}
GUI_UtilProcDefinitionOpener& utilOpener() {
    static GUI_UtilProcDefinitionOpener f;
    return f;
}

std::string nameOf(const apm_procSummary& s) {
    return std::string(s.proc.procName, strnlen(s.proc.procName, sizeof s.proc.procName));
}

// Reports a filter result that is a programming error; true when the row passes.
bool passes(GUI_ProcFilterResult r) {
    // Every result other than Pass hides the row. The two Bad results are also reported, because
    // they mean the filter received a state or radio id it does not know.
    if (r == GUI_ProcFilterResult::BadState) UICONV_INTERNAL_ERROR("Pvt_ProcessOKForFilter: Bad procState");
    if (r == GUI_ProcFilterResult::BadRadio)
        UICONV_INTERNAL_ERROR("Pvt_ProcessOKForFilter: Bad radio_button_id");
    return r == GUI_ProcFilterResult::Pass;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Definition openers

void GUI_SetProcDefinitionOpener(GUI_ProcDefinitionOpener opener) {
    // An already open console gets kRebuild. Its Event handler then enables the definition
    // commands that depend on this opener and rebuilds the list.
    procOpener() = std::move(opener);
    if (auto* c = gui_liveProcConsole_c::Instance()) c->Post(kRebuild);
}
void GUI_SetUtilProcDefinitionOpener(GUI_UtilProcDefinitionOpener opener) {
    utilOpener() = std::move(opener);
}
bool GUI_HasProcDefinitionOpener() {
    return bool(procOpener());
}
bool GUI_HasUtilProcDefinitionOpener() {
    return bool(utilOpener());
}
// Returns false without calling anything when no opener is set. Edit reports that case on the
// console's line.
bool GUI_OpenProcDefinition(int32_t procType, const rc_procID* proc) {
    if (!procOpener()) return false;
    procOpener()(procType, proc);
    return true;
}
bool GUI_OpenUtilProcDefinition(const char* utilProcName) {
    if (!utilOpener()) return false;
    utilOpener()(utilProcName);
    return true;
}

// The lambdas look up the console and the utility box each time they are called, instead of
// capturing them, because either window may be closed or reopened between calls. Example: a null
// proc with procType APM_TYPE_PROXY opens a Define process box with its proxy flag set.
void GUI_RegisterProcessWindows() {
    // The definition windows: a failure to read what is modified goes to the console's line.
    GUI_SetProcDefinitionOpener([](int32_t procType, const rc_procID* proc) {
        gui_liveProcConsole_c* c = gui_liveProcConsole_c::Instance();
        UIConv_ErrorLine_c* line = c ? c->ErrorLine() : nullptr;
        const int boxType = proc ? DefModType_Modify : DefModType_Define;
        if (procType == APM_TYPE_SERVICE)
            gui_appDefModSvcBox_Common_c::ExternalOpen(boxType, proc, line);
        else
            gui_appDefModProcBox_Common_c::ExternalOpen(boxType, procType == APM_TYPE_PROXY, proc, line);
    });
    GUI_SetUtilProcDefinitionOpener([](const char* name) {
        gui_startUtilProcBox_c* box = gui_startUtilProcBox_c::Instance();
        gui_util_notebookwin_c::ExternalOpen(name ? DefModType_Modify : DefModType_Define, name,
                                             box ? box->ErrorLine() : nullptr);
    });
    gui_rgConsole_c::SetOpener(
        20008, [](gui_rgConsole_c*, const rum_ruleSummary*) { gui_liveProcConsole_c::ExternalOpen(); });
    gui_rgConsole_c::SetOpener(
        20029, [](gui_rgConsole_c*, const rum_ruleSummary*) { gui_startUtilProcBox_c::ExternalOpen(); });
    GUI_RegisterSignaledTriggerWindow();
}

// ---------------------------------------------------------------------------------------------
// Construction

gui_liveProcConsole_c* gui_liveProcConsole_c::instance_ = nullptr;
// These statics outlive the console, so the position and the proxy setting carry over to the next
// console. ResetRunState clears both.
UIConv_RememberedPlace gui_liveProcConsole_c::place_;
bool gui_liveProcConsole_c::showProxies_ = false;

void gui_liveProcConsole_c::ResetRunState() {
    place_ = {};
    showProxies_ = false;
}

gui_liveProcConsole_c* gui_liveProcConsole_c::ExternalOpen() {
    return GUI_OpenLiveConsole(instance_, &place_);
}

gui_liveProcConsole_c::gui_liveProcConsole_c()
    : tk_Window(QStringLiteral("BID_LIVEPROC")),
      rows_{[this](const apm_procSummary& s) {
                // The filter reads radioValue_, nodeFilter_ and showProxies_ at fill time, so
                // Pvt_ReadFilters must run before each fill. Pvt_StartFill does this.
                return passes(GUI_ProcessOKForFilter(s, nodeFilter_.constData(), radioValue_, showProxies_,
                                                     DomainName));
            },
            [](const apm_procSummary& s) { return QString::fromStdString(GUI_ProcRowText(s, DomainName)); },
            [](const apm_procSummary& s) {
                return UIConv_ListBitmap(GUI_MapProcStateToDisplayBitmap(s.state));
            },
            0,
            kEdit,
            3} {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    // instance_ is set before the rebuilds below so that the callbacks and openers can find this
    // console through Instance().
    instance_ = this;
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_LIVEPROC");
    list_.Handle_Parent_Construct(this, "FID_PROC_DYNVTLIST_LIVEPROC", 3, 0);
    list_->SetColumnWords(1, UIConv_MappedWords(GUI_MapProcStateToDisplayString, 1, 7));
    // Rows are sorted by their text with QString::compare, which is case-sensitive.
    list_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Text(), b.Text()); });
    radio_ = std::make_unique<UIConv_Radio_c>(this, "FID_FILTER_RADIO_LIVEPROC");
    nodeCombo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_NODE_COMBO_LIVEPROC");
    GetField("FID_NODE_GROUP_LIVEPROC");
    find_.Construct(this, list_.List(), "FID_PRC_SVC_LABEL_LIVEPROC");
    GetField("FID_PROC_TOOLBAR");
    GetField("FID_NEW_PROC_BUTTON");
    GetField("FID_NEW_SERVICE_BUTTON");
    GetField("MENUHDR_SERVICES_LIVEPROC");
    GetField("FID_NEW_SERVICE_PD");
    GetField("MENUHDR_VIEW_LIVEPROC");
    GetField("FID_SHOW_PROXY_PD");
    GetField("MENUHDR_HELP_LIVEPROC");
    GetField("ZAF_NUMID_PULL_DOWN_MENU");
    GUI_SetSmallMenuTexts(this, {{"MENUHDR_SERVICES_LIVEPROC", " &Processes"},
                                 {"MENUHDR_VIEW_LIVEPROC", " &View"},
                                 {"MENUHDR_HELP_LIVEPROC", "  &Help"}});
    // Without NT nodes, services cannot be offered: the menu item is removed and the button is
    // disabled. Pvt_SetCommandStates keeps the button disabled for the same reason.
    if (!domain_hasNTNodes) {
        RemoveField(QStringLiteral("FID_NEW_SERVICE_PD"));
        SetFieldEnabled(QStringLiteral("FID_NEW_SERVICE_BUTTON"), false);
    }
    SetTitle(QStringLiteral("Service and Process Console    Domain: %1").arg(QString::fromUtf8(DomainName)));
    radio_->SetSelectedButton(kFilterAll);
    fill_ = std::make_unique<gui_listFill_c<apm_procSummary, gui_ZEM_procSummaryListforClass>>(
        this, &rows_, [](auto done, uint64_t* ticket, zemError* err) {
            // A zero-initialised class id with the name "*", truncated and null-terminated by
            // snprintf, is the request made on every read.
            rc_procClassID all{};
            snprintf(all.name, sizeof all.name, "*");
            return apm_ListProcsAwaited(&all, std::move(done), ticket, err);
        });
    // The node combo is rebuilt first because its Pvt_ReadFilters call sets nodeFilter_, which the
    // process fill then uses. The command states come last.
    Pvt_RebuildNodeCombo();
    Pvt_RebuildProcList();
    Pvt_SetCommandStates();
    if (Root()) Root()->resize(UIConv_WindowWidthForLists({list_.List()}, 80, 820), 520);
}

gui_liveProcConsole_c::~gui_liveProcConsole_c() {
    fill_.reset(); // its reply, when it comes, is dropped
    // instance_ is cleared only when it still points at this window, so a destructor that runs
    // late cannot clear a newer console.
    place_.Save(this);
    if (instance_ == this) instance_ = nullptr;
}

void gui_liveProcConsole_c::Pvt_SetCommandStates() {
    if (auto* a = qobject_cast<QAction*>(FindField(QStringLiteral("FID_SHOW_PROXY_PD"))))
        a->setChecked(showProxies_);
    // Example: with an opener registered but no NT nodes, every listed command is enabled and only
    // the service button stays disabled.
    const bool defs = GUI_HasProcDefinitionOpener();
    for (const char* name : {"FID_NEW_PROC_BUTTON", "ACT_NEW_PROC_LIVEPROC", "FID_NEW_SERVICE_PD",
                             "ACT_NEW_PROXY_LIVEPROC", "ACT_EDIT_LIVEPROC"})
        SetFieldEnabled(QString::fromLatin1(name), defs);
    SetFieldEnabled(QStringLiteral("FID_NEW_SERVICE_BUTTON"), defs && domain_hasNTNodes);
}

// ---------------------------------------------------------------------------------------------
// Lists

const apm_procSummary* gui_liveProcConsole_c::Selected() const {
    return GUI_SelectedRecord<apm_procSummary>(list_.List());
}

void gui_liveProcConsole_c::Pvt_ReadFilters() {
    // With no radio, the filter receives UICONV_RADIO_NONE_SELECTED.
    radioValue_ = radio_ ? radio_->GetSelectedButton() : UICONV_RADIO_NONE_SELECTED;
    // A selection that is not a NodeFilterRow, or no selection at all, gives an empty filter, the
    // same as "All Nodes".
    auto* row = nodeCombo_ ? dynamic_cast<NodeFilterRow*>(nodeCombo_->GetSelectedButton()) : nullptr;
    nodeFilter_ = row ? row->Id().toUtf8() : QByteArray();
}

void gui_liveProcConsole_c::NotifyAllDisplays_CB() {
    Pvt_RebuildNodeCombo();
    Pvt_RebuildProcList();
}

void gui_liveProcConsole_c::Pvt_RebuildNodeCombo() {
    // In no-agent mode the combo is left as it is and the filters are not re-read.
    if (gui_no_agent_mode_flag || !nodeCombo_) return;
    nodeCombo_->StartRebuild();
    nodeCombo_->AddDynButton(std::make_unique<NodeFilterRow>(QStringLiteral("All Nodes"), QString()));
    gui_ZEM_nodeSummaryList nodes;
    for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode()) {
        const QString name = UIConv_RecordKey(n->node);
        nodeCombo_->AddDynButton(std::make_unique<NodeFilterRow>(name, name));
    }
    nodeCombo_->EndRebuild();
    // A node that is gone takes the filter back to "All Nodes": the list follows.
    const QByteArray before = nodeFilter_;
    Pvt_ReadFilters();
    if (before != nodeFilter_) Pvt_RefilterProcList();
}

void gui_liveProcConsole_c::Pvt_StartFill(bool processesChanged) {
    // The filters are read before the early return, so radioValue_ and nodeFilter_ stay current
    // even when no fill starts.
    Pvt_ReadFilters();
    if (gui_no_agent_mode_flag || !fill_) return;
    fill_->Rebuild(list_.List(), processesChanged);
}

void gui_liveProcConsole_c::ProcRTStatus_Changed_CB(apm_procSummary* s) {
    if (!s) return;
    // Only failures raise a notice, and only when the main console exists. Every state change
    // still goes to fill_ below so that it can update its row.
    if (s->state == APM_PROC_FAILED && mainConsoleP) {
        const std::string name = nameOf(*s);
        // The node name is a fixed-size field that may lack a terminator, so strnlen limits the
        // length to the field's size.
        const std::string node(s->node.name, strnlen(s->node.name, sizeof s->node.name));
        const QString text = QStringLiteral("%1 \"%2\" failed on %3")
                                 .arg(QString::fromLatin1(GUI_MapProcTypeToDisplayString(s->procType)),
                                      QString::fromStdString(name), QString::fromStdString(node));
        mainConsoleP->ErrorLine()->DisplayNotice(text.toUtf8().constData(), !gui_devo_flag);
    }
    if (fill_) fill_->Notice(list_.List(), *s);
}

// ---------------------------------------------------------------------------------------------
// Commands

int gui_liveProcConsole_c::Event(const tk_Event& ev) {
    // The line is cleared at the start of each event, so a message shown by the handler below
    // stays until the next event.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    case kFilterAll:
    case kFilterActive:
    case kFilterInactive:
        // The radio is set to the event's button only when it is not already selected. That way
        // the refill reads the code just handled, whichever field sent it.
        if (radio_ && radio_->GetSelectedButton() != ev.code) radio_->SetSelectedButton(ev.code);
        Pvt_RefilterProcList();
        return 0;
    case kRebuild:
        Pvt_SetCommandStates();
        Pvt_RebuildProcList();
        return 0;
    case kShowProxies:
        // Toggling the static setting keeps it for later consoles. Pvt_SetCommandStates then
        // updates the menu check mark.
        showProxies_ = !showProxies_;
        Pvt_SetCommandStates();
        Pvt_RefilterProcList();
        return 0;
    case kNew:
        // New makes a service when the domain has NT nodes and a process otherwise. A missing
        // opener is ignored here because the command is then disabled.
        GUI_OpenProcDefinition(domain_hasNTNodes ? APM_TYPE_SERVICE : APM_TYPE_PROCESS, nullptr);
        return 0;
    case kNewProcess:
        GUI_OpenProcDefinition(APM_TYPE_PROCESS, nullptr);
        return 0;
    case kNewProxy:
        GUI_OpenProcDefinition(APM_TYPE_PROXY, nullptr);
        return 0;
    case kEdit:
        Edit();
        return 0;
    case kDelete:
        Delete();
        return 0;
    case kStart:
        Start();
        return 0;
    case kStop: {
        const apm_procSummary* s = Selected();
        if (!s) {
            errLine_.DisplayError("Process/Service to stop must be selected in list.");
            return 0;
        }
        const apm_procSummary copy = *s; // the row may be rebuilt while the question is open
        gui_stopPrcSvc(this, &errLine_, copy);
        return 0;
    }
    case kSensors:
    case kActuators:
        // Sensors and Actuators share one handler. The flag chooses the window to open and the
        // message to show.
        OpenClassMembers(ev.code == kSensors);
        return 0;
    case kUtilProcs:
        gui_startUtilProcBox_c::ExternalOpen();
        return 0;
    case kMonitors:
        GUI_OpenMonitorManager();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

void gui_liveProcConsole_c::Edit() {
    const apm_procSummary* s = Selected();
    if (!s) {
        errLine_.DisplayError("Process to edit must be selected in list.");
        return;
    }
    // Only processes, services and proxies have definition dialogs. Any other type is reported as
    // an internal error.
    if (s->procType != APM_TYPE_PROCESS && s->procType != APM_TYPE_SERVICE && s->procType != APM_TYPE_PROXY) {
        UICONV_INTERNAL_ERROR("Bad selected button procType_");
        return;
    }
    // The opener receives a pointer into this copy, not into the row, which a rebuild could
    // replace while the dialog opens.
    const apm_procSummary copy = *s;
    if (!GUI_OpenProcDefinition(copy.procType, &copy.proc))
        errLine_.DisplayInfo("Process definitions can not be changed from this console yet.");
}

void gui_liveProcConsole_c::OpenClassMembers(bool sensors) {
    const apm_procSummary* s = Selected();
    if (!s) {
        errLine_.DisplayError(sensors ? "Select the Process/Service whose Sensors you want to view."
                                      : "Select the Process/Service whose Actuators you want to view.");
        return;
    }
    const apm_procSummary copy = *s;
    UIConv_WaitCursor_Set(this);
    if (sensors)
        gui_viewSensors_c::Open(copy);
    else
        gui_viewActs_c::Open(copy);
    UIConv_WaitCursor_Clear(this);
}

void gui_liveProcConsole_c::Start() {
    const apm_procSummary* s = Selected();
    if (!s) {
        errLine_.DisplayError("Process/Service to start must be selected in list.");
        return;
    }
    // A process that is already active is refused with a message, for example: Process "x" is
    // already running.
    if (GUI_ProcStateIsActive(s->state)) {
        errLine_.DisplayError("%s \"%s\" is already running.", GUI_MapProcTypeToDisplayString(s->procType),
                              nameOf(*s).c_str());
        return;
    }
    const apm_procSummary copy = *s;
    UIConv_WaitCursor_Set(this);
    // startBox_ is a QPointer, so it becomes null when the box closes. Open returns null when the
    // run-time record cannot be read.
    startBox_ = gui_startPrcSvcBox_c::Open(copy, &errLine_);
    UIConv_WaitCursor_Clear(this);
}

gui_startPrcSvcBox_c* gui_liveProcConsole_c::StartBox() const {
    // The static_cast is only valid because startBox_ is assigned nowhere except Start, from
    // gui_startPrcSvcBox_c::Open. Its result is null once the box has closed.
    return static_cast<gui_startPrcSvcBox_c*>(startBox_.data());
}

void gui_liveProcConsole_c::Delete() {
    const apm_procSummary* sel = Selected();
    if (!sel) {
        errLine_.DisplayError("Process to delete must be selected in list.");
        return;
    }
    const apm_procSummary s = *sel;
    const std::string name = nameOf(s);
    const QString qname = QString::fromStdString(name);
    const char* word = GUI_MapProcTypeToDisplayString(s.procType);
    // Configurations are counted only for processes, and before deletion, because the success
    // message reports the count. Example: "p" and its 3 Configuration(s) deleted.
    const bool counted = s.procType == APM_TYPE_PROCESS;
    int configs = 0;
    if (counted) {
        gui_ZEM_configSummaryListforProc list(&s.proc);
        configs = list.Count();
    }
    QString title, text;
    if (s.procType == APM_TYPE_PROXY) {
        title = QStringLiteral("Confirmation of Deleting Proxy");
        text = QStringLiteral("Are you sure want to remove \"%1\" as a managed proxy?").arg(qname);
    } else if (s.procType == APM_TYPE_SERVICE) {
        title = QStringLiteral("Confirmation of Deleting Service");
        text = QStringLiteral("Are you sure want to remove \"%1\" as a managed service?").arg(qname);
    } else {
        title = QStringLiteral("Confirmation of Deleting Process");
        text = QStringLiteral("Are you sure want to remove \"%1\" as a managed process?").arg(qname);
    }
    // Any answer other than Yes, including closing the question, leaves everything unchanged.
    if (tk_Ask(this, title, text, tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes) return;

    rc_procID id = s.proc;
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = apm_DeleteProcAndConfigs(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc == 0) {
        if (counted)
            errLine_.DisplayInfo(QStringLiteral("\"%1\" and its %2 Configuration(s) deleted.")
                                     .arg(qname)
                                     .arg(configs)
                                     .toUtf8()
                                     .constData());
        else
            errLine_.DisplayInfo("\"%s\" deleted.", name.c_str());
        rc_procClassID cls = s.proc.procClass;
        // Success is announced through the notifier under the class of the deleted process, so
        // every display of that class, this console included, rebuilds.
        gui_g_centralDataChangeNotifier.ProcListForClass_Changed(&cls);
        return;
    }
    // Errors that the shared handler recognises are shown by it and end here. The remaining table
    // codes map to the messages below, and anything unmapped goes to GUI_ZEM_ERROR.
    if (GUI_InterceptSpecialZEMErrors(&err, &errLine_)) return;
    const int32_t code = zem_newestTableCode(&err);
    switch (code) {
    case 2055:
        errLine_.DisplayError("%s can not be deleted. It is a node proxy.", name.c_str());
        break;
    case 10009:
        errLine_.DisplayError("Process can not be deleted, it contains Configurations.");
        break;
    case 2013:
        errLine_.DisplayError("%s can not be deleted, it is still running.", name.c_str());
        break;
    case 10040:
        errLine_.DisplayError("%s is in use by a Resource Group or Trigger, can not be deleted.",
                              name.c_str());
        break;
    case 10053:
        errLine_.DisplayError("%s has a link to a process or service, can not be deleted.", name.c_str());
        break;
    case 10016:
        errLine_.DisplayError("Service Configuration is not defined.");
        break;
    case 2004:
    case 10021:
        errLine_.DisplayError("%s \"%s\" is not defined.", word, name.c_str());
        break;
    default:
        GUI_ZEM_ERROR(&err);
    }
}
