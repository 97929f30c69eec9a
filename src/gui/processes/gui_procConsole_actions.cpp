// The process console's actions that other windows share: stopping a process, service or proxy,
// the start box and the utility process box.
#include <QLineEdit>

#include <cstring>

#include "apm.h"
#include "gui_connect.h"
#include "gui_procConsole.h"
#include "gui_proc_core.h"
#include "gui_start_errors.h"
#include "gui_startup.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "hc_string.h"
#include "mm.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_procConsole_actions";

namespace {

// Event codes sent by this file's controls. The three kSrc* and the three kUtilSrc* values are
// also radio button ids: SetSource passes them to the radio group and stores them in source_.
enum : int {
    kOK = 10001,
    kSrcConfig = 23200,
    kSrcNone = 23201,
    kSrcTyped = 23202,
    kUtilSrcDef = 23300,
    kUtilSrcNone = 23301,
    kUtilSrcTyped = 23302,
    kUtilNew = 23305,
    kUtilEdit = 23306,
    kUtilDelete = 23307,
    kUtilStart = 23308,
    kUtilSelect = 23309,
};

// Converts a fixed-size char field to a QString, stopping at the first NUL or after n bytes, so a
// field filled to its end without a terminator is never read past. For example, a 16-byte field
// holding "abc" followed by NULs gives "abc".
QString text(const char* t, size_t n) {
    return QString::fromUtf8(t, qsizetype(strnlen(t, n)));
}

// Same bounded read as text(), for the process name, giving a std::string for the printf-style
// messages.
std::string nameOf(const apm_procSummary& s) {
    return std::string(s.proc.procName, strnlen(s.proc.procName, sizeof s.proc.procName));
}

// Fills a list with the running nodes (rows keyed and titled by node name).
void fillRunningNodes(UIConv_dynVtList_c* list) {
    list->StartRebuild();
    gui_ZEM_nodeSummaryList nodes;
    // Only nodes whose state GUI_NodeStateIsActive accepts get a row. Each row is keyed by
    // UIConv_RecordKey(node), the key that selectedNode returns and FindButtonByKey looks up.
    for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode())
        if (GUI_NodeStateIsActive(n->state))
            list->AddDynButton(std::make_unique<dynVtList_Button_WithNodeID_c>(UIConv_RecordKey(n->node), 0,
                                                                               0, n->node, nullptr, 3));
    list->EndRebuild();
}

// Returns the key of the selected row, or an empty string when nothing is selected or the selected
// row is not a node row. Callers treat empty as "no node chosen".
QString selectedNode(const UIConv_dynVtList_c* list) {
    auto* row = dynamic_cast<dynVtList_Button_WithNodeID_c*>(list->GetSelectedButton());
    return row ? UIConv_RecordKey(row->Record()) : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Stop

void gui_stopPrcSvc(tk_Window* window, UIConv_ErrorLine_c* line, const apm_procSummary& s) {
    const std::string name = nameOf(s);
    const char* word = GUI_MapProcTypeToDisplayString(s.procType);
    // An inactive process is refused without asking. The Unknown state has its own message, and
    // every other inactive state gets the "not running" one.
    if (!GUI_ProcStateIsActive(s.state)) {
        line->DisplayError(s.state == APM_PROC_UNKNOWN
                               ? "%s \"%s\" is in Unknown state, can not be stopped."
                               : "%s \"%s\" is not currently running, can not be stopped.",
                           word, name.c_str());
        return;
    }
    const QString qname = QString::fromStdString(name);
    const bool proxy = s.procType == APM_TYPE_PROXY;
    const QString title = proxy ? QStringLiteral("Confirmation of Stopping Proxy")
                                : QStringLiteral("Confirmation of Stopping Process/Service");
    // A proxy's question warns that its sensors and actuators go away. Other types use the display
    // word of their type.
    const QString question =
        proxy ? QStringLiteral(
                    "Are you sure you want to stop %1 \"%2\"? Its sensors and actuators will be unavailable.")
                    .arg(QStringLiteral("proxy"), qname)
              : QStringLiteral("Are you sure you want to stop %1 \"%2\"?")
                    .arg(QString::fromLatin1(word), qname);
    // Any answer other than Yes only reports that nothing will be stopped.
    if (tk_Ask(window, title, question, tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes) {
        line->DisplayInfo("%s \"%s\" will not be stopped.", word, name.c_str());
        return;
    }
    // Local copy, because s is const and the stop call takes the id by pointer.
    rc_procID id = s.proc;
    zemError err;
    UIConv_WaitCursor_Set(window);
    const int rc = apm_StopProc(&id, 0, 0, &err);
    UIConv_WaitCursor_Clear(window);
    // A successful stop shows nothing here.
    if (rc == 0) return;
    // Errors that GUI_InterceptSpecialZEMErrors handles itself end here. Otherwise a sentence
    // naming the process and its configuration is tried, and the generic error display runs only
    // when that sentence comes back empty.
    if (GUI_InterceptSpecialZEMErrors(&err, line)) return;
    const std::string config(s.config.configName, strnlen(s.config.configName, sizeof s.config.configName));
    const std::string sentence = GUI_StopErrorSentence(&err, s.procType, name.c_str(), config.c_str());
    if (sentence.empty())
        GUI_ZEM_ERROR(&err);
    else
        line->DisplayError(sentence.c_str());
}

// ---------------------------------------------------------------------------------------------
// Start box

gui_startPrcSvcBox_c* gui_startPrcSvcBox_c::Open(const apm_procSummary& proc, UIConv_ErrorLine_c* line) {
    rc_procID id = proc.proc;
    apm_procRT* rt = nullptr;
    zemError err;
    // The runtime record is fetched first, and no box is created when this fails.
    if (apm_GetProcRT(&id, &rt, &err) != 0) {
        if (GUI_InterceptSpecialZEMErrors(&err, line)) return nullptr;
        // The newest error code 10021 is reported with the "not defined" message. Any other code
        // goes to the generic display.
        if (zem_newestIs(&err, 10021))
            line->DisplayError("Process/Service \"%s\" is not defined.", nameOf(proc).c_str());
        else
            GUI_ZEM_ERROR(&err);
        return nullptr;
    }
    // The constructor only reads rt, taking the last parameters and the parameter mode from it, so
    // rt can be freed right after.
    auto* box = new gui_startPrcSvcBox_c(proc, *rt, line);
    rc_free(rt);
    UIConv_ShowWindow(box);
    return box;
}

gui_startPrcSvcBox_c::gui_startPrcSvcBox_c(const apm_procSummary& proc, const apm_procRT& rt,
                                           UIConv_ErrorLine_c* line)
    : tk_Window(QStringLiteral("BID_START_PROCESS")), proc_(proc) {
    // Counted as an open window. The destructor takes it off the count again.
    UIConv_OpenWindowCountInc();
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    // The error line is copied into the box. With a null line, line_ stays as constructed.
    if (line) line_ = *line;
    nodes_.Handle_Parent_Construct(this, "FID_NODE_VTLIST_START_PROC", 3, 0);
    // Node rows sort by their displayed text.
    nodes_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Text(), b.Text()); });
    radio_ = std::make_unique<UIConv_Radio_c>(this, "FID_STARTPARAMS_RADIO_STARTPROC");
    GetField("FID_PARAMS_DYNTLINE_STARTPROC");
    GetField("FID_STARTPARAMS_TLINE_STARTPROC");
    const QString name = text(proc.proc.procName, sizeof proc.proc.procName);
    const QString word = QString::fromLatin1(GUI_MapProcTypeToDisplayString(proc.procType));
    SetTitle(QStringLiteral("Start %1 \"%2\"").arg(word, name));
    SetFieldText(QStringLiteral("FID_LIST_DYNLABEL_STARTPROC"),
                 QStringLiteral("Start \"%1\" on node:").arg(name));
    // The first radio button's label depends on whether the item is a service.
    SetFieldText(QStringLiteral("FID_CFGPRM_RADBUT_STARTPROC"),
                 proc.procType == APM_TYPE_SERVICE ? QStringLiteral("Use Service Parameters")
                                                   : QStringLiteral("Use Configuration's Parameters"));
    // The parameters the last start was given come back when it was given them.
    typed_ = text(rt.text512, sizeof rt.text512);
    // typed_ has to be set before this call: when the mode maps to kSrcTyped, SetSource puts
    // typed_ into the parameter line.
    SetSource(GUI_StartSourceForProcParamMode(GUI_ProcRTParamMode(rt)));
    // The list is filled before the preselection below, which looks rows up by key.
    Pvt_RebuildNodeList();
    // With no active nodes only an error is shown. Otherwise the node the process last ran on is
    // selected, if that node still has a row.
    if (Nodes()->Count() == 0)
        line_.DisplayError("No nodes are available to start Process on.");
    else if (proc.node.name[0]) // where it ran last, when that node runs
        if (auto* row = Nodes()->FindButtonByKey(UIConv_RecordKey(proc.node)))
            Nodes()->SetSelectedButton(row, true);
}

gui_startPrcSvcBox_c::~gui_startPrcSvcBox_c() {
    UIConv_OpenWindowCountDec();
}

// When TakeLock refuses, nothing is rebuilt here. While the lock is held, the rebuild repeats for
// as long as LockDoPending reports more work, and then the lock is released.
void gui_startPrcSvcBox_c::Pvt_RebuildNodeList() {
    if (!nodes_->TakeLock()) return;
    do {
        Pvt_RebuildNodeList_Locked();
    } while (nodes_->LockDoPending());
    nodes_->ReleaseLock();
}

void gui_startPrcSvcBox_c::Pvt_RebuildNodeList_Locked() {
    if (!nodes_->ValidateLock()) return;
    // The selection is saved by key before the rebuild clears the rows. It is restored afterwards;
    // a node that is no longer active leaves nothing selected.
    const QString keep = selectedNode(Nodes());
    fillRunningNodes(Nodes());
    if (!keep.isEmpty())
        if (auto* row = Nodes()->FindButtonByKey(keep)) Nodes()->SetSelectedButton(row, true);
}

int gui_startPrcSvcBox_c::Source() const {
    return source_;
}

// When the typed source is left, the line's text is saved into typed_, so coming back restores it.
// For example, type "-v", pick the configuration source, then pick typed again, and "-v" returns.
// The other sources show an empty, disabled line.
void gui_startPrcSvcBox_c::SetSource(int radio) {
    if (source_ == kSrcTyped) typed_ = FieldText(QStringLiteral("FID_STARTPARAMS_TLINE_STARTPROC"));
    source_ = radio;
    if (radio_) radio_->SetSelectedButton(radio);
    const bool typed = radio == kSrcTyped;
    SetFieldText(QStringLiteral("FID_STARTPARAMS_TLINE_STARTPROC"), typed ? typed_ : QString());
    SetFieldEnabled(QStringLiteral("FID_STARTPARAMS_TLINE_STARTPROC"), typed);
    SetFieldEnabled(QStringLiteral("FID_PARAMS_DYNTLINE_STARTPROC"), typed);
}

// Radio codes switch the parameter source, kOK starts the process, and every other code goes to
// tk_Window.
int gui_startPrcSvcBox_c::Event(const tk_Event& ev) {
    switch (ev.code) {
    case kSrcConfig:
    case kSrcNone:
    case kSrcTyped:
        SetSource(ev.code);
        return 0;
    case kOK:
        StartIt();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

void gui_startPrcSvcBox_c::StartIt() {
    line_.Clear();
    const QString node = selectedNode(Nodes());
    if (node.isEmpty()) {
        line_.DisplayError("Node must be selected in list.");
        return;
    }
    // GUI_StartModeForSource maps source_ to the start mode, given kSrcConfig. A negative result
    // is reported as an internal error and nothing starts.
    const int32_t mode = GUI_StartModeForSource(source_, kSrcConfig);
    if (mode < 0) {
        UICONV_INTERNAL_ERROR("gui_startPrcSvcBox_c: bad parameter source");
        return;
    }
    // Only mode 3 sends parameters, read from the line itself rather than from typed_. Every other
    // mode sends an empty array.
    const QByteArray params =
        mode == 3 ? FieldText(QStringLiteral("FID_STARTPARAMS_TLINE_STARTPROC")).toUtf8() : QByteArray();
    if (!GUI_ValidateStartupParams(&line_, params.constData())) return;
    rc_procID id = proc_.proc;
    rc_nodeID nodeId{};
    // snprintf cuts a node name that is too long to the field size and always terminates it.
    snprintf(nodeId.name, sizeof nodeId.name, "%s", node.toUtf8().constData());
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = apm_StartProc(&id, &nodeId, 1, mode, params.constData(), "", 0, &err);
    UIConv_WaitCursor_Clear(this);
    // On success the box closes. On failure it stays open, with the message in line_, so the start
    // can be tried again.
    if (rc == 0) {
        Close();
        return;
    }
    GUI_StartProc_UtilProc_ErrorWrapper(&err, proc_.procType, nodeId.name, nameOf(proc_).c_str(), &line_);
}

// ---------------------------------------------------------------------------------------------
// Utility process box

gui_startUtilProcBox_c* gui_startUtilProcBox_c::instance_ = nullptr;

// At most one utility box is reached through instance_: later calls show the same window instead
// of building another.
gui_startUtilProcBox_c* gui_startUtilProcBox_c::ExternalOpen() {
    if (!instance_) instance_ = new gui_startUtilProcBox_c();
    UIConv_ShowWindow(instance_);
    return instance_;
}

gui_startUtilProcBox_c::gui_startUtilProcBox_c() : tk_Window(QStringLiteral("BID_START_UTILPROC")) {
    // The constructor also sets instance_, and the destructor clears it only while it still points
    // at this box.
    instance_ = this;
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_UTIL_PROC");
    utils_.Handle_Parent_Construct(this, "FID_UTILPROC_VTLIST_START_UPROC", 3, 0);
    // Utility rows sort by key, node rows by their text, because a utility row's text is the
    // padded name-and-description line.
    utils_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Key(), b.Key()); });
    nodes_.Handle_Parent_Construct(this, "FID_NODE_VTLIST_START_UPROC", 3, 0);
    nodes_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Text(), b.Text()); });
    radio_ = std::make_unique<UIConv_Radio_c>(this, "FID_STARTPARAMS_RADIO_STUPROC");
    GetField("FID_STARTPARAMS_TLINE_STUPROC");
    GetField("FID_PARAMS_DYNTLINE_STARTUPROC");
    GetField("FID_UTIL_PROC_TOOLBAR");
    SetTitle(QStringLiteral("Utility Processes    Domain: %1").arg(QString::fromUtf8(DomainName)));
    // New and Edit are enabled only when GUI_HasUtilProcDefinitionOpener reports an opener.
    const bool defs = GUI_HasUtilProcDefinitionOpener();
    SetFieldEnabled(QStringLiteral("ACT_NEW_STUPROC"), defs);
    SetFieldEnabled(QStringLiteral("ACT_EDIT_STUPROC"), defs);
    // The source starts at None. Loading the first utility below replaces it with that
    // definition's source.
    SetSource(kUtilSrcNone);
    Pvt_RebuildUtilList();
    Pvt_RebuildNodeList();
    // The first utility is selected and loaded, so the radio and parameter line match it. The
    // first node is preselected as well.
    if (UtilProcs()->Count() > 0) {
        UtilProcs()->SetSelectedButton(UtilProcs()->FindButtonInListByPos(0), true);
        LoadSelected();
    }
    if (Nodes()->Count() > 0) Nodes()->SetSelectedButton(Nodes()->FindButtonInListByPos(0), true);
}

gui_startUtilProcBox_c::~gui_startUtilProcBox_c() {
    if (instance_ == this) instance_ = nullptr;
}

void gui_startUtilProcBox_c::Pvt_RebuildUtilList() {
    if (!utils_->TakeLock()) return;
    do {
        Pvt_RebuildUtilList_Locked();
    } while (utils_->LockDoPending());
    utils_->ReleaseLock();
}

void gui_startUtilProcBox_c::Pvt_RebuildUtilList_Locked() {
    if (!utils_->ValidateLock()) return;
    const QString keep = SelectedUtil();
    utils_->StartRebuild();
    gui_ZEM_utilProcSummaryList list;
    while (apm_utilProcSummary* u = list.GetNextUtilProc()) {
        // Builds a 72-character, space-filled row: the name goes in a field of 31 at column 0, and
        // at most 40 description characters go in a field of 40 at column 32. fromUtf8 then takes
        // exactly 72 bytes. For example, name "backup" with description "Nightly" gives "backup",
        // spaces up to column 32, "Nightly", and spaces to the end.
        char line[73];
        HC_String_InitAndFill(line, 72, ' ');
        HC_String_InsertInField(line, 0, 31,
                                text(u->utilProc.name, sizeof u->utilProc.name).toUtf8().constData(),
                                HC_String_AlignLeft);
        HC_String_InsertInField(line, 32, 40,
                                text(u->description, sizeof u->description).left(40).toUtf8().constData(),
                                HC_String_AlignLeft);
        // Each row carries kUtilSelect as its event, and Event answers that by loading the
        // selected definition.
        utils_->AddDynButton(std::make_unique<dynVtList_Button_WithUtilProcID_c>(
            QString::fromUtf8(line, 72), kUtilSelect, 0, u->utilProc, nullptr, 3));
    }
    utils_->EndRebuild();
    // The selected utility is restored by key after the rebuild, if it still exists.
    if (!keep.isEmpty())
        if (auto* row = utils_->FindButtonByKey(keep)) utils_->SetSelectedButton(row, true);
}

void gui_startUtilProcBox_c::Pvt_RebuildNodeList() {
    if (!nodes_->TakeLock()) return;
    do {
        Pvt_RebuildNodeList_Locked();
    } while (nodes_->LockDoPending());
    nodes_->ReleaseLock();
}

void gui_startUtilProcBox_c::Pvt_RebuildNodeList_Locked() {
    if (!nodes_->ValidateLock()) return;
    const QString keep = selectedNode(Nodes());
    fillRunningNodes(Nodes());
    if (!keep.isEmpty())
        if (auto* row = Nodes()->FindButtonByKey(keep)) Nodes()->SetSelectedButton(row, true);
}

// Returns the selected utility's key, or an empty string when no utility row is selected.
QString gui_startUtilProcBox_c::SelectedUtil() const {
    auto* row = dynamic_cast<dynVtList_Button_WithUtilProcID_c*>(utils_->GetSelectedButton());
    return row ? UIConv_RecordKey(row->Record()) : QString();
}

int gui_startUtilProcBox_c::Source() const {
    return source_;
}

void gui_startUtilProcBox_c::SetSource(int radio) {
    if (source_ == kUtilSrcTyped) typed_ = FieldText(QStringLiteral("FID_STARTPARAMS_TLINE_STUPROC"));
    source_ = radio;
    if (radio_) radio_->SetSelectedButton(radio);
    const bool typed = radio == kUtilSrcTyped;
    SetFieldText(QStringLiteral("FID_STARTPARAMS_TLINE_STUPROC"), typed ? typed_ : QString());
    SetFieldEnabled(QStringLiteral("FID_STARTPARAMS_TLINE_STUPROC"), typed);
    SetFieldEnabled(QStringLiteral("FID_PARAMS_DYNTLINE_STARTUPROC"), typed);
}

void gui_startUtilProcBox_c::LoadSelected() {
    const QByteArray name = SelectedUtil().toUtf8();
    // With no utility selected, nothing is loaded and the current source stays.
    if (name.isEmpty()) return;
    apm_utilProcID id{};
    snprintf(id.name, sizeof id.name, "%s", name.constData());
    apm_utilProcDef* def = nullptr;
    UIConv_WaitCursor_Set(this);
    // The wrapper reports its own errors on errLine_. On failure, or with no definition, the
    // previous source and text stay.
    const int ok = GUI_GetUtilProcDefWrapper(&errLine_, &id, &def);
    UIConv_WaitCursor_Clear(this);
    if (!ok || !def) return;
    typed_ = text(def->command.text, sizeof def->command.text);
    source_ = 0; // what was typed for another utility process does not carry over
    // Because source_ was just set to 0, SetSource skips its save step. The line therefore shows
    // the definition's command whenever the definition's mode maps to the typed source.
    SetSource(GUI_StartSourceForUtilParamMode(GUI_UtilProcParamMode(*def)));
    // The definition is freed only after its command text and parameter mode have been read.
    rc_free(def);
}

int gui_startUtilProcBox_c::Event(const tk_Event& ev) {
    // The error line is offered every event code, so it can clear itself before the event is
    // handled.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    // Both lists handle the window-create event.
    case tk_EV_CREATE:
        utils_.Handle_Parent_S_CREATE();
        nodes_.Handle_Parent_S_CREATE();
        return 0;
    case kUtilSelect:
        LoadSelected();
        return 0;
    case kUtilSrcDef:
    case kUtilSrcNone:
    case kUtilSrcTyped:
        SetSource(ev.code);
        return 0;
    case kUtilStart:
        StartIt();
        return 0;
    case kUtilNew:
        // A null name opens the definition window for a new utility process.
        GUI_OpenUtilProcDefinition(nullptr);
        return 0;
    case kUtilEdit: {
        const QByteArray name = SelectedUtil().toUtf8();
        if (name.isEmpty()) {
            errLine_.DisplayError("Utility_Process to edit must be selected in list.");
            return 0;
        }
        GUI_OpenUtilProcDefinition(name.constData());
        return 0;
    }
    case kUtilDelete:
        DeleteIt();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// The utility is checked first, then the node. The same mode rule as the start box applies, with
// kUtilSrcDef passed instead.
void gui_startUtilProcBox_c::StartIt() {
    const QByteArray name = SelectedUtil().toUtf8();
    if (name.isEmpty()) {
        errLine_.DisplayError("Utility_Process must be selected in list.");
        return;
    }
    const QByteArray node = selectedNode(Nodes()).toUtf8();
    if (node.isEmpty()) {
        errLine_.DisplayError("Node must be selected in list.");
        return;
    }
    const int32_t mode = GUI_StartModeForSource(source_, kUtilSrcDef);
    if (mode < 0) {
        UICONV_INTERNAL_ERROR("gui_startUtilProcBox_c: bad parameter source");
        return;
    }
    const QByteArray params =
        mode == 3 ? FieldText(QStringLiteral("FID_STARTPARAMS_TLINE_STUPROC")).toUtf8() : QByteArray();
    if (!GUI_ValidateStartupParams(&errLine_, params.constData())) return;
    apm_utilProcID id{};
    snprintf(id.name, sizeof id.name, "%s", name.constData());
    rc_nodeID nodeId{};
    snprintf(nodeId.name, sizeof nodeId.name, "%s", node.constData());
    // No environment variables are sent.
    rc_envVar none{};
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = apm_StartUtilProc(&id, &nodeId, mode, params.constData(), 0, "", &none, &err);
    UIConv_WaitCursor_Clear(this);
    // Unlike the process start box, success keeps this box open and only reports the start.
    if (rc == 0) {
        errLine_.DisplayInfo("Utility_Process \"%s\" will be started on node \"%s\".", id.name, nodeId.name);
        return;
    }
    GUI_StartProc_UtilProc_ErrorWrapper(&err, APM_TYPE_UTILITY, nodeId.name, id.name, &errLine_);
}

void gui_startUtilProcBox_c::DeleteIt() {
    const QByteArray name = SelectedUtil().toUtf8();
    if (name.isEmpty()) {
        errLine_.DisplayError("Utility_Process to delete must be selected in list.");
        return;
    }
    // Nothing is deleted unless the answer is Yes.
    if (tk_Ask(this, QStringLiteral("Confirmation of Deleting Utility_Process"),
               QStringLiteral("Are you sure you want to delete Utility_Process \"%1\"?")
                   .arg(QString::fromUtf8(name)),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    apm_utilProcID id{};
    snprintf(id.name, sizeof id.name, "%s", name.constData());
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = apm_DeleteUtilProc(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc == 0) {
        // Success tells the notifier that the domain's utility list changed.
        gui_g_centralDataChangeNotifier.DomainUtilProcList_Changed();
        return;
    }
    // Code 10020 is checked before the special-error interception. It shows "not defined" and
    // still reports the list as changed, so displays drop the stale utility.
    if (zem_newestIs(&err, 10020)) {
        errLine_.DisplayError("UtilProc \"%s\" is not defined.", id.name);
        gui_g_centralDataChangeNotifier.DomainUtilProcList_Changed();
        return;
    }
    if (GUI_InterceptSpecialZEMErrors(&err, &errLine_)) return;
    GUI_ZEM_ERROR(&err);
}
