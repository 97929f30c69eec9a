/*
 * Runs the dialog that adds an object to, or edits one in, a wizard page's startup or shutdown
 * list, where the object's kind picks the window layout, the widgets built and what the combo
 * lists. The constructor builds the kind's widgets and fills the combo. It then loads either the
 * edited row's object or a fresh default through Fill. Fill copies an object into the fields and
 * Collect reads the fields back into an object. Ok validates per kind and only then hands
 * Collect's result to the page's StoreObject, with a null row meaning add. Event routes button
 * codes to Ok, the enable and visibility refreshes, data source editing and the script editor
 * tools.
 */
#include "gui_availWiz.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

#include <cstring>

#include "gui_availWiz_codes.h"
#include "gui_dataSourceDefine.h"
#include "gui_zem_conven.h"
#include "gui_ruleCodeEdit.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_lists.h"
#include "tk_services.h"

namespace {

// Trims the text and writes it as UTF-8; snprintf writes at most size - 1 bytes plus a terminator,
// so with size 4 the text "  abcdef " is stored as "abc".
void copyText(char* dst, size_t size, const QString& text) {
    snprintf(dst, size, "%s", text.trimmed().toUtf8().constData());
}

// Reads at most width bytes, so a fixed-size C field that fills its whole buffer with no
// terminating NUL is still read within bounds.
QString fromC(const char* s, size_t width) {
    return QString::fromUtf8(s, qsizetype(strnlen(s, width)));
}

// Combo rows: the text is what the operator picks, the record what the object stores.
struct ProcChoice {
    // Keeps the process ID with the row so Collect takes class and process name from the record
    // rather than parsing the row text.
    rc_procID proc;
};
using ProcRow = UIConv_dynCombo_Button_With<ProcChoice>;
using DSRow = UIConv_dynCombo_Button_With<dm_sourceSummary>;

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

const char* gui_availWiz_EditPg_AddModObjectBox_c::ResourceFor(ARD_OBJECT_Type kind) {
    // Both script kinds share one layout; an unlisted kind gets an empty resource name, which also
    // leaves Suffix empty.
    switch (kind) {
    case ARD_OBJECT_IP:
        return "BID_WIZ_AM_IP";
    case ARD_OBJECT_DATA_SOURCE:
        return "BID_WIZ_AM_DS";
    case ARD_OBJECT_PROCESS:
        return "BID_WIZ_AM_PROC";
    case ARD_OBJECT_SERVICE:
        return "BID_WIZ_AM_SVC";
    case ARD_OBJECT_NODE_ALIAS:
        return "BID_WIZ_AM_ALIAS";
    case ARD_OBJECT_UTIL_PROC:
        return "BID_WIZ_AM_UPROC";
    case ARD_OBJECT_DELAY:
        return "BID_WIZ_AM_DLY";
    case ARD_OBJECT_POST:
        return "BID_WIZ_AM_POST";
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT:
        return "BID_WIZ_AM_SCR";
    default:
        return "";
    }
}

// Strips the shared prefix, so ARD_OBJECT_IP gives "IP"; an empty resource name gives an empty
// suffix.
QString gui_availWiz_EditPg_AddModObjectBox_c::Suffix() const {
    return QString::fromLatin1(ResourceFor(kind_)).mid(int(strlen("BID_WIZ_AM_")));
}

// Builds a per-layout field ID, e.g. F("FID_ERRLINE") for a service gives
// "FID_ERRLINE_WIZ_AM_SVC"; only the process, service and utility process layouts name their
// fields this way.
QString gui_availWiz_EditPg_AddModObjectBox_c::F(const char* base) const {
    return QString::fromLatin1(base) + QStringLiteral("_WIZ_AM_") + Suffix();
}

gui_availWiz_EditPg_AddModObjectBox_c::gui_availWiz_EditPg_AddModObjectBox_c(
    gui_defModRule_AvailWiz_EditPg_c* page, ARD_OBJECT_Type kind, gui_ARDSequenceType section,
    dynVtList_Button_WithARDObject_c* row)
    : tk_Window(QString::fromLatin1(ResourceFor(kind))), page_(page), kind_(kind), section_(section),
      row_(row) {
    // Counted open here and closed in the destructor, so each dialog adds exactly one to the
    // open-window count while it lives.
    UIConv_OpenWindowCountInc();
    const QString kindName = QString::fromLatin1(GUI_MapARDObjectTypeToDisplayString(kind));
    const QString listName =
        section == gui_ARDSeq_Shutdown ? QStringLiteral("Shutdown") : QStringLiteral("Startup");
    // For example "Edit Process in Shutdown List"; any section other than shutdown is titled as
    // Startup, while startup below is true only for gui_ARDSeq_Startup.
    SetTitle(row ? QStringLiteral("Edit %1 in %2 List").arg(kindName, listName)
                 : QStringLiteral("Add %1 to %2 List").arg(kindName, listName));
    const bool startup = section == gui_ARDSeq_Startup;
    switch (kind) {
    case ARD_OBJECT_IP:
        errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_WIZ_AM_IP");
        combo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_IP_COMBO_WIZ_AM_IP");
        GetField("FID_FAILURE_GROUP");
        GetField("FID_PATH_FAILED_CHECK");
        // A failure response applies only to a startup list, so the group is disabled in shutdown.
        SetFieldEnabled(QStringLiteral("FID_FAILURE_GROUP"), startup);
        break;
    case ARD_OBJECT_DATA_SOURCE:
        errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_WIZ_AM_DS");
        combo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_DS_COMBO_WIZ_AM_DS");
        for (const char* f : {"FID_NEW_EDIT_BUTTON_WIZ_DS", "FID_FAILURE_RESPONSE_GROUP",
                              "FID_DETACHED_CHECK", "FID_NORESPONSE_CHECK"})
            GetField(f);
        SetFieldEnabled(QStringLiteral("FID_FAILURE_RESPONSE_GROUP"), startup);
        break;
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE:
    case ARD_OBJECT_UTIL_PROC: {
        // The temporary QByteArray from toLatin1 lives until the end of the full expression, which
        // is long enough for the constructor call that receives constData.
        errLine_ = UIConv_ErrorLine_c(this, F("FID_ERRLINE").toLatin1().constData());
        combo_ = std::make_unique<UIConv_dynCombo_c>(this, F("FID_PROCS_COMBO").toLatin1().constData());
        paramsRadio_ = std::make_unique<UIConv_Radio_c>(this, F("FID_PARAMS_RADIO").toLatin1().constData());
        for (const char* b : {"FID_PARAMS_TLINE", "FID_PARAMS_DYNPPT", "FID_WAIT_CHKBUT", "FID_WAIT_TLINE",
                              "FID_WAIT1_DYNPPT", "FID_WAIT2_DYNPPT", "FID_WAIT_GROUP"})
            GetField(F(b).toLatin1().constData());
        // Utility processes have no failure radio, so failRadio_ stays null for them and Fill and
        // Collect touch it only for process and service.
        if (kind != ARD_OBJECT_UTIL_PROC) {
            failRadio_ =
                std::make_unique<UIConv_Radio_c>(this, F("FID_FAILURE_GROUP").toLatin1().constData());
            for (const char* f : {"FID_RESTART_CHECK", "FID_SHUTDOWN_CHECK", "FID_NOACTION_CHECK"})
                GetField(f);
        }
        // The wait prompt says what is waited for.
        QString prompt = QStringLiteral("Wait Until Done");
        // E.g. a service in the shutdown list gets "Wait Until Service Is Stopped"; a utility
        // process keeps "Wait Until Done".
        if (kind == ARD_OBJECT_SERVICE)
            prompt = startup ? QStringLiteral("Wait Until Service Is Running")
                             : QStringLiteral("Wait Until Service Is Stopped");
        else if (kind == ARD_OBJECT_PROCESS)
            prompt = QStringLiteral("Wait Until Process Is Stopped");
        SetFieldText(F("FID_WAIT1_DYNPPT"), prompt);
        // What a sequence carries: parameters and the failure response start a process or
        // service; waiting belongs to a service either way and to a process that stops.
        const bool params = kind == ARD_OBJECT_UTIL_PROC || startup;
        const bool wait = kind != ARD_OBJECT_PROCESS || !startup;
        // FindField may give null or a non-widget, and qobject_cast then yields null, so a layout
        // lacking the group is skipped.
        if (auto* w = qobject_cast<QWidget*>(FindField(F("FID_PARAMS_GROUP")))) w->setVisible(params);
        if (auto* w = qobject_cast<QWidget*>(FindField(F("FID_WAIT_GROUP")))) w->setVisible(wait);
        if (auto* w = qobject_cast<QWidget*>(FindField(F("FID_FAILURE_GROUP")))) w->setVisible(startup);
        break;
    }
    case ARD_OBJECT_NODE_ALIAS:
        errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_WIZ_AM_ALIAS");
        combo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_ALIAS_COMBO_WIZ_AM_ALIAS");
        break;
    case ARD_OBJECT_DELAY:
        errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_WIZ_AM_DLY");
        GetField("FID_TIME_TLINE_WIZ_AM_DLY");
        break;
    case ARD_OBJECT_POST:
        errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_WIZ_AM_POST");
        GetField("FID_MSG_TLINE_WIZ_AM_POST");
        break;
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT:
        errLine_ = UIConv_ErrorLine_c(this, "FID_ERROR_LINE_WIZ_AM_SCR");
        GetField("FID_NAME_TLINE_WIZ_AM_SCR");
        GetField("FID_CURRLINE_TLINE_RULEWIZ_SCR");
        // The editor is given the address of errLine_, so it must not outlive this window; the
        // destructor releases it first.
        script_ = std::make_unique<gui_defModRule_CoreEditWin_c>(this, "FID_TEXT_WIN_WIZ_AM_SCR", &errLine_);
        // Keeps the current-line field in step with the caret as the buffer reports line changes.
        script_->Buffer().SetLineChangedCallback([this](int line) {
            SetFieldText(QStringLiteral("FID_CURRLINE_TLINE_RULEWIZ_SCR"), QString::number(line));
        });
        // Enter in the go-to-line field posts the same GOTO code the button would, handled in
        // Event.
        if (auto* go = Field<QLineEdit>("FID_GOLINE_TLINE_RULEWIZ_SCR"))
            QObject::connect(go, &QLineEdit::returnPressed, this, [this] { Post(GUI_WIZ_AM_GOTO); });
        break;
    default:
        break;
    }
    // The combo must be filled before Fill, because Fill selects the edited object by the text of
    // an existing row.
    FillCombo();
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    if (row) {
        Fill(row->Object());
    } else {
        // A new object starts from the kind's defaults, and a script also gets the kind's template
        // text, bounded by the text field size.
        gui_ARDObject fresh = GUI_GroupNewObject(kind);
        if (kind == ARD_OBJECT_SCRIPT || kind == ARD_OBJECT_TARGETED_SCRIPT)
            snprintf(fresh.u.script.text, sizeof fresh.u.script.text, "%s", GUI_GroupScriptTemplate(kind));
        Fill(fresh);
    }
    // Run after Fill so enabling and the detach check match the values just loaded, not the widget
    // defaults.
    UpdateParamsAndWait();
    UpdateDataSourceChecks();
}

gui_availWiz_EditPg_AddModObjectBox_c::~gui_availWiz_EditPg_AddModObjectBox_c() {
    // Released first because the editor holds a pointer to errLine_ and a callback capturing this
    // window.
    script_.reset();
    UIConv_OpenWindowCountDec();
}

void gui_availWiz_EditPg_AddModObjectBox_c::FillCombo() {
    // Delay, post and script kinds have no combo and nothing to fill.
    if (!combo_) return;
    // Every refill rebuilds the whole list between StartRebuild and EndRebuild.
    combo_->StartRebuild();
    switch (kind_) {
    case ARD_OBJECT_IP: {
        gui_ZEM_ipSummaryList ips;
        for (ipm_ipSummary* ip = ips.GetFirstIPAddr(); ip; ip = ips.GetNextIPAddr()) {
            const QString addr = fromC(ip->addr.addr, sizeof ip->addr.addr);
            combo_->AddDynButton(std::make_unique<UIConv_dynCombo_Button_c>(addr));
        }
        break;
    }
    case ARD_OBJECT_DATA_SOURCE: {
        gui_ZEM_dataSourceSummaryList sources;
        for (dm_sourceSummary* s = sources.GetFirstDataSource(); s; s = sources.GetNextDataSource())
            combo_->AddDynButton(std::make_unique<DSRow>(fromC(s->source.name, sizeof s->source.name), *s));
        break;
    }
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE: {
        // Processes and services come from the same class lists; only entries whose procType
        // matches the dialog's kind are offered.
        const int32_t wanted = kind_ == ARD_OBJECT_SERVICE ? APM_TYPE_SERVICE : APM_TYPE_PROCESS;
        gui_ZEM_procClassSummaryList classes;
        while (apm_procClassSummary* c = classes.GetNextProcClass()) {
            gui_ZEM_procSummaryListforClass procs(&c->procClass);
            for (apm_procSummary* p = procs.GetFirstProc(); p; p = procs.GetNextProc()) {
                if (p->procType != wanted) continue;
                // Fill selects an edited process by the text className/procName, so this row text
                // must have that same form for the selection to be found.
                combo_->AddDynButton(
                    std::make_unique<ProcRow>(UIConv_RecordKey(p->proc), ProcChoice{p->proc}));
            }
        }
        break;
    }
    case ARD_OBJECT_UTIL_PROC: {
        gui_ZEM_utilProcSummaryList utils;
        while (apm_utilProcSummary* u = utils.GetNextUtilProc())
            combo_->AddDynButton(
                std::make_unique<UIConv_dynCombo_Button_c>(fromC(u->utilProc.name, sizeof u->utilProc.name)));
        break;
    }
    case ARD_OBJECT_NODE_ALIAS: {
        gui_ZEM_AliasInfoList aliases;
        for (cam_aliasInfo* a = aliases.GetFirstAlias(); a; a = aliases.GetNextAlias())
            combo_->AddDynButton(
                std::make_unique<UIConv_dynCombo_Button_c>(fromC(a->alias.name, sizeof a->alias.name)));
        break;
    }
    default:
        break;
    }
    combo_->EndRebuild();
    // A new object starts with nothing chosen: the operator picks it.
    if (!row_ && !filled_) combo_->ClearSelection();
    filled_ = true;
}

// Reacts only in a data source dialog; the refill may change the chosen row's record, so the
// checks are refreshed after it.
void gui_availWiz_EditPg_AddModObjectBox_c::DomainDataSourceList_Changed_CB() {
    if (kind_ != ARD_OBJECT_DATA_SOURCE) return;
    FillCombo();
    UpdateDataSourceChecks();
}

// ---------------------------------------------------------------------------------------------
// Fields <-> object

void gui_availWiz_EditPg_AddModObjectBox_c::Fill(const gui_ARDObject& o) {
    // A missing field or one that is not a button is skipped.
    auto check = [this](const QString& name, bool on) {
        if (auto* c = qobject_cast<QAbstractButton*>(FindField(name))) c->setChecked(on);
    };
    switch (kind_) {
    case ARD_OBJECT_IP:
        // Only an edited object selects a combo row; a new object keeps the selection cleared in
        // FillCombo.
        if (row_) combo_->SetSelectedButton(fromC(o.u.ip.address, sizeof o.u.ip.address));
        check(QStringLiteral("FID_PATH_FAILED_CHECK"), o.u.ip.relPathFail);
        break;
    case ARD_OBJECT_DATA_SOURCE:
        if (row_) combo_->SetSelectedButton(fromC(o.u.dataSource.name, sizeof o.u.dataSource.name));
        check(QStringLiteral("FID_DETACHED_CHECK"), o.u.dataSource.relDetach);
        check(QStringLiteral("FID_NORESPONSE_CHECK"), o.u.dataSource.relNR);
        break;
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE:
        if (row_)
            combo_->SetSelectedButton(fromC(o.u.proc.className, sizeof o.u.proc.className) +
                                      QLatin1Char('/') + fromC(o.u.proc.procName, sizeof o.u.proc.procName));
        // Process and service share the proc record; failRadio_ exists for both kinds because the
        // constructor builds it for every kind but utility process.
        paramsRadio_->SetSelectedButton(o.u.proc.hasParams ? GUI_WIZ_AM_PARAMS_YES : GUI_WIZ_AM_PARAMS_NO);
        SetFieldText(F("FID_PARAMS_TLINE"), fromC(o.u.proc.params, sizeof o.u.proc.params));
        check(F("FID_WAIT_CHKBUT"), o.u.proc.hasWait);
        // The wait time field is blank whenever the object does not wait, rather than showing a
        // stored zero.
        SetFieldText(F("FID_WAIT_TLINE"), o.u.proc.hasWait ? QString::number(o.u.proc.waitTime) : QString());
        // Any failure action other than Restart or Shutdown is shown as No Action.
        switch (GUI_GroupGetFailureAction(o)) {
        case GUI_GroupFailureAction::Restart:
            failRadio_->SetSelectedButton(GUI_WIZ_AM_RESTART);
            break;
        case GUI_GroupFailureAction::Shutdown:
            failRadio_->SetSelectedButton(GUI_WIZ_AM_SHUTDOWN);
            break;
        default:
            failRadio_->SetSelectedButton(GUI_WIZ_AM_NOACTION);
            break;
        }
        break;
    case ARD_OBJECT_UTIL_PROC:
        if (row_) combo_->SetSelectedButton(fromC(o.u.utilProc.name, sizeof o.u.utilProc.name));
        paramsRadio_->SetSelectedButton(o.u.utilProc.hasParams ? GUI_WIZ_AM_PARAMS_YES
                                                               : GUI_WIZ_AM_PARAMS_NO);
        SetFieldText(F("FID_PARAMS_TLINE"), fromC(o.u.utilProc.params, sizeof o.u.utilProc.params));
        check(F("FID_WAIT_CHKBUT"), o.u.utilProc.hasWait);
        SetFieldText(F("FID_WAIT_TLINE"),
                     o.u.utilProc.hasWait ? QString::number(o.u.utilProc.waitTime) : QString());
        break;
    case ARD_OBJECT_NODE_ALIAS:
        if (row_) combo_->SetSelectedButton(fromC(o.u.nodeAlias.name, sizeof o.u.nodeAlias.name));
        break;
    case ARD_OBJECT_DELAY:
        // A new delay shows a blank time instead of the default object's value, so Ok makes the
        // operator enter one.
        SetFieldText(QStringLiteral("FID_TIME_TLINE_WIZ_AM_DLY"),
                     row_ ? QString::number(o.u.delay.time) : QString());
        break;
    case ARD_OBJECT_POST:
        SetFieldText(QStringLiteral("FID_MSG_TLINE_WIZ_AM_POST"),
                     fromC(o.u.post.message, sizeof o.u.post.message));
        break;
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT:
        SetFieldText(QStringLiteral("FID_NAME_TLINE_WIZ_AM_SCR"),
                     fromC(o.u.script.name, sizeof o.u.script.name));
        script_->SetText(
            QString::fromUtf8(o.u.script.text, qsizetype(strnlen(o.u.script.text, sizeof o.u.script.text))));
        // Puts the caret on the first line, which also updates the current-line field through the
        // callback.
        script_->GotoLine(1);
        break;
    default:
        break;
    }
}

gui_ARDObject gui_availWiz_EditPg_AddModObjectBox_c::Collect() const {
    // Editing starts from the stored object, so members this dialog does not show keep their
    // values; adding starts from the kind's defaults.
    gui_ARDObject o = row_ ? row_->Object() : GUI_GroupNewObject(kind_);
    o.objectType = kind_;
    auto checked = [this](const QString& name) {
        auto* c = qobject_cast<QAbstractButton*>(FindField(name));
        // A missing field counts as unchecked and gives 0.
        return c && c->isChecked() ? 1 : 0;
    };
    auto present = [this](const char* name) {
        auto* w = qobject_cast<QWidget*>(FindField(QString::fromLatin1(name)));
        // A hidden widget counts as absent; UpdateDataSourceChecks hides the detach check for
        // network shares.
        return w && !w->isHidden();
    };
    // Text of the selected combo row, or empty when nothing is chosen or the kind has no combo.
    const QString chosen =
        combo_ && combo_->GetSelectedButton() ? combo_->GetSelectedButton()->Text() : QString();
    const bool startup = section_ == gui_ARDSeq_Startup;
    switch (kind_) {
    case ARD_OBJECT_IP:
        // The field is cleared first so every byte after the copied address is zero; the copy is
        // bounded by ARD_IPADDR_LEN + 1, not by the field size.
        memset(o.u.ip.address, 0, sizeof o.u.ip.address);
        copyText(o.u.ip.address, ARD_IPADDR_LEN + 1, chosen);
        o.u.ip.relIPFail = 1; // the address failing always moves the group
        o.u.ip.relPathFail = checked(QStringLiteral("FID_PATH_FAILED_CHECK"));
        break;
    case ARD_OBJECT_DATA_SOURCE:
        copyText(o.u.dataSource.name, sizeof o.u.dataSource.name, chosen);
        // With the detach check hidden the source is always released on detach (1), while a hidden
        // no-response check stores 0.
        o.u.dataSource.relDetach =
            present("FID_DETACHED_CHECK") ? checked(QStringLiteral("FID_DETACHED_CHECK")) : 1;
        o.u.dataSource.relNR =
            present("FID_NORESPONSE_CHECK") ? checked(QStringLiteral("FID_NORESPONSE_CHECK")) : 0;
        break;
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE: {
        // Names come from the row's record; with no row chosen both are emptied, although Ok does
        // not store an object without a choice.
        if (auto* r = dynamic_cast<ProcRow*>(combo_->GetSelectedButton())) {
            copyText(o.u.proc.className, sizeof o.u.proc.className,
                     UIConv_RecordKey(r->Record().proc.procClass));
            copyText(o.u.proc.procName, sizeof o.u.proc.procName,
                     fromC(r->Record().proc.procName, sizeof r->Record().proc.procName));
        } else {
            o.u.proc.className[0] = o.u.proc.procName[0] = '\0';
        }
        // Parameters are kept only in startup, so a shutdown entry stores hasParams 0 and empty
        // params even if the radio still says Yes.
        o.u.proc.hasParams = startup && paramsRadio_->GetSelectedButton() == GUI_WIZ_AM_PARAMS_YES;
        copyText(o.u.proc.params, sizeof o.u.proc.params,
                 o.u.proc.hasParams ? FieldText(F("FID_PARAMS_TLINE")) : QString());
        // Same rule as the constructor's wait visibility: a process waits only in shutdown, a
        // service in either list.
        const bool waits = kind_ == ARD_OBJECT_SERVICE || !startup;
        o.u.proc.hasWait = waits && checked(F("FID_WAIT_CHKBUT"));
        // toInt yields 0 for non-numeric text; Ok has already checked for digits and at most 9
        // characters.
        o.u.proc.waitTime = o.u.proc.hasWait ? FieldText(F("FID_WAIT_TLINE")).trimmed().toInt() : 0;
        // In shutdown the failure action is left as it was in the stored or default object.
        if (startup) {
            const int f = failRadio_->GetSelectedButton();
            GUI_GroupSetFailureAction(&o, f == GUI_WIZ_AM_RESTART    ? GUI_GroupFailureAction::Restart
                                          : f == GUI_WIZ_AM_SHUTDOWN ? GUI_GroupFailureAction::Shutdown
                                                                     : GUI_GroupFailureAction::NoAction);
        }
        break;
    }
    case ARD_OBJECT_UTIL_PROC:
        copyText(o.u.utilProc.name, sizeof o.u.utilProc.name, chosen);
        // Unlike a process, a utility process keeps its parameters and wait in either list.
        o.u.utilProc.hasParams = paramsRadio_->GetSelectedButton() == GUI_WIZ_AM_PARAMS_YES;
        copyText(o.u.utilProc.params, sizeof o.u.utilProc.params,
                 o.u.utilProc.hasParams ? FieldText(F("FID_PARAMS_TLINE")) : QString());
        o.u.utilProc.hasWait = checked(F("FID_WAIT_CHKBUT"));
        o.u.utilProc.waitTime = o.u.utilProc.hasWait ? FieldText(F("FID_WAIT_TLINE")).trimmed().toInt() : 0;
        break;
    case ARD_OBJECT_NODE_ALIAS:
        copyText(o.u.nodeAlias.name, sizeof o.u.nodeAlias.name, chosen);
        break;
    case ARD_OBJECT_DELAY:
        // Ok has already checked for digits and at most 9 characters, so toInt does not fail here.
        o.u.delay.time = FieldText(QStringLiteral("FID_TIME_TLINE_WIZ_AM_DLY")).trimmed().toInt();
        break;
    case ARD_OBJECT_POST:
        copyText(o.u.post.message, sizeof o.u.post.message,
                 FieldText(QStringLiteral("FID_MSG_TLINE_WIZ_AM_POST")));
        break;
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT: {
        // The name as typed; the text with line-feed line ends.
        snprintf(o.u.script.name, sizeof o.u.script.name, "%s",
                 FieldText(QStringLiteral("FID_NAME_TLINE_WIZ_AM_SCR")).trimmed().toUtf8().constData());
        // Line ends are canonicalized before storing; snprintf then cuts anything past the field
        // size.
        const std::string text = GUI_CanonicalNewlines(script_->GetText().toUtf8().constData());
        snprintf(o.u.script.text, sizeof o.u.script.text, "%s", text.c_str());
        break;
    }
    default:
        break;
    }
    return o;
}

void gui_availWiz_EditPg_AddModObjectBox_c::UpdateParamsAndWait() {
    // Only the process, service and utility process layouts have these fields.
    if (!paramsRadio_) return;
    // Parameter entry is enabled only with Yes selected, and the wait time only with the wait box
    // checked.
    const bool params = paramsRadio_->GetSelectedButton() == GUI_WIZ_AM_PARAMS_YES;
    SetFieldEnabled(F("FID_PARAMS_TLINE"), params);
    SetFieldEnabled(F("FID_PARAMS_DYNPPT"), params);
    auto* wait = qobject_cast<QAbstractButton*>(FindField(F("FID_WAIT_CHKBUT")));
    const bool waits = wait && wait->isChecked();
    SetFieldEnabled(F("FID_WAIT_TLINE"), waits);
    SetFieldEnabled(F("FID_WAIT2_DYNPPT"), waits);
}

// Which failure checks a data source offers follows its volume type: a network share has no
// detach of its own (it is released whenever it goes), the others offer both.
void gui_availWiz_EditPg_AddModObjectBox_c::UpdateDataSourceChecks() {
    // Runs only for data sources, and only once the combo exists.
    if (kind_ != ARD_OBJECT_DATA_SOURCE || !combo_) return;
    auto* r = dynamic_cast<DSRow*>(combo_->GetSelectedButton());
    // With nothing chosen the type is empty, the type label is blanked and the detach check is
    // shown.
    const QString type =
        r ? fromC(r->Record().volumeType.name, sizeof r->Record().volumeType.name) : QString();
    SetFieldText(QStringLiteral("FID_DSTYPE_LBL_WIZ_AM_DS"), type);
    // Only the detach check depends on the type; the no-response check is always shown.
    if (auto* w = qobject_cast<QWidget*>(FindField(QStringLiteral("FID_DETACHED_CHECK"))))
        w->setVisible(type != QLatin1String("NT_Network_Share"));
}

// ---------------------------------------------------------------------------------------------
// OK

bool gui_availWiz_EditPg_AddModObjectBox_c::Ok() {
    const bool hasChoice = combo_ && combo_->GetSelectedButton();
    auto waitOk = [this]() {
        auto* wait = qobject_cast<QAbstractButton*>(FindField(F("FID_WAIT_CHKBUT")));
        auto* group = qobject_cast<QWidget*>(FindField(F("FID_WAIT_GROUP")));
        // A wait is checked only when it is ticked and its group is visible, so a ticked box in a
        // hidden group (a startup process) is ignored.
        if (!wait || !wait->isChecked() || (group && group->isHidden())) return true;
        const QByteArray t = FieldText(F("FID_WAIT_TLINE")).trimmed().toUtf8();
        if (t.isEmpty()) {
            errLine_.DisplayError("Wait Timeout must be specified.");
            return false;
        }
        // At most 9 digits keeps the value within int range: 999999999 is below 2147483647, so
        // Collect's toInt cannot overflow.
        return GUI_ValidateNumericString(&errLine_, t.constData()) &&
               GUI_ValidateLength(&errLine_, "Wait Timeout", t.constData(), 9);
    };
    // Parameters, when the object is given some.
    auto paramsOk = [this]() {
        // Parameters are validated only with Yes selected; the text is not trimmed here.
        if (!paramsRadio_ || paramsRadio_->GetSelectedButton() != GUI_WIZ_AM_PARAMS_YES) return true;
        return GUI_ValidateStartupParams(&errLine_, FieldText(F("FID_PARAMS_TLINE")).toUtf8().constData());
    };
    switch (kind_) {
    case ARD_OBJECT_IP:
        // The comma expression shows the error and then returns false.
        if (!hasChoice) return errLine_.DisplayError("IP address must be selected."), false;
        break;
    case ARD_OBJECT_DATA_SOURCE:
        if (!hasChoice) return errLine_.DisplayError("Data Source must be selected."), false;
        break;
    case ARD_OBJECT_PROCESS:
        // A process reports a missing choice before wait or parameter errors, while service and
        // utility process check wait and parameters first.
        if (!hasChoice) return errLine_.DisplayError("Process must be selected."), false;
        if (!waitOk() || !paramsOk()) return false;
        break;
    case ARD_OBJECT_SERVICE:
        if (!waitOk() || !paramsOk()) return false;
        if (!hasChoice) return errLine_.DisplayError("Service must be selected."), false;
        break;
    case ARD_OBJECT_NODE_ALIAS:
        if (!hasChoice) return errLine_.DisplayError("Node alias must be selected."), false;
        break;
    case ARD_OBJECT_UTIL_PROC:
        if (!waitOk() || !paramsOk()) return false;
        if (!hasChoice) return errLine_.DisplayError("Utility Process must be selected."), false;
        break;
    case ARD_OBJECT_DELAY: {
        const QByteArray t = FieldText(QStringLiteral("FID_TIME_TLINE_WIZ_AM_DLY")).trimmed().toUtf8();
        // A delay must be at most 9 digits, the same bound as the wait timeout.
        if (t.isEmpty()) return errLine_.DisplayError("Delay Time must be specified."), false;
        if (!GUI_ValidateNumericString(&errLine_, t.constData()) ||
            !GUI_ValidateLength(&errLine_, "Delay Time", t.constData(), 9))
            return false;
        break;
    }
    case ARD_OBJECT_POST: {
        const QByteArray t = FieldText(QStringLiteral("FID_MSG_TLINE_WIZ_AM_POST")).trimmed().toUtf8();
        if (t.isEmpty()) return errLine_.DisplayError("Message must be specified."), false;
        // The message must be non-empty, free of quotes and at most ARD_MESSAGE_LEN long.
        if (!GUI_ValidateNoQuotes(&errLine_, t.constData())) return false;
        if (!GUI_ValidateLength(&errLine_, "Message", t.constData(), ARD_MESSAGE_LEN)) return false;
        break;
    }
    case ARD_OBJECT_SCRIPT:
    case ARD_OBJECT_TARGETED_SCRIPT: {
        const QByteArray name = FieldText(QStringLiteral("FID_NAME_TLINE_WIZ_AM_SCR")).trimmed().toUtf8();
        if (name.isEmpty()) return errLine_.DisplayError("Script Name must be specified."), false;
        if (!GUI_ValidateObjectName(&errLine_, name.constData())) return false;
        // The page decides whether the name clashes and is given row_; a non-empty answer is shown
        // as the error.
        if (const std::string used = page_->ScriptNameProblem(name.constData(), row_); !used.empty()) {
            errLine_.DisplayError(used.c_str());
            return false;
        }
        const std::string text = GUI_CanonicalNewlines(script_->GetText().toUtf8().constData());
        // Length is measured after canonicalizing line ends, on the same text Collect stores.
        if (text.size() > size_t(ARD_SCRIPT_TEXT_LEN)) {
            errLine_.DisplayError("Script must not be longer than %d characters.", ARD_SCRIPT_TEXT_LEN);
            return false;
        }
        if (const std::string bad = GUI_GroupCheckScriptText(text.c_str()); !bad.empty()) {
            errLine_.DisplayError(bad.c_str());
            return false;
        }
        if (kind_ == ARD_OBJECT_TARGETED_SCRIPT) {
            const std::string problem = GUI_GroupCheckTargetedScript(text.c_str());
            if (!problem.empty()) {
                // Problems with a targeted script are shown in a modal error box instead of the
                // error line.
                tk_Ask(this, QString::fromLatin1(GUI_GroupScriptCheckTitle), QString::fromStdString(problem),
                       tk_BTN_OK, tk_MsgKind::Error);
                return false;
            }
        }
        // The agent checks the script; a text it found errors in is not stored.
        if (script_->CheckSyntax(page_->Wizard()->CheckName().c_str(), false, false) == GUI_VERIFY_ERRORS) {
            errLine_.DisplayError("Can not save script, it has syntax errors...");
            return false;
        }
        break;
    }
    default:
        // An unlisted kind is never stored.
        return false;
    }
    // Reached only after every check for the kind passed; a null row_ makes the page add rather
    // than replace.
    page_->StoreObject(section_, Collect(), row_);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Events

int gui_availWiz_EditPg_AddModObjectBox_c::Event(const tk_Event& ev) {
    // The error line is cleared according to the event code before the event is handled.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case GUI_WIZ_AM_OK:
        // The dialog stays open when Ok fails, so its error stays visible.
        if (Ok()) Close();
        return 0;
    case GUI_WIZ_AM_PARAMS_NO:
    case GUI_WIZ_AM_PARAMS_YES:
    // Radio and wait-box changes only re-run the enabling; values are read later by Collect.
    case GUI_WIZ_AM_WAIT:
        UpdateParamsAndWait();
        return 0;
    case GUI_WIZ_AM_DS_CHOSEN:
        UpdateDataSourceChecks();
        return 0;
    case GUI_WIZ_AM_DS_EDIT: {
        // The chosen data source's definition, or a new one when none is chosen.
        const QByteArray name = combo_ && combo_->GetSelectedButton()
                                    ? combo_->GetSelectedButton()->Text().toUtf8()
                                    : QByteArray();
        // No chosen source opens a blank definition; otherwise the chosen source opens for
        // modification, and name stays alive for the whole call.
        gui_DefModDataSourceBox_c::ExternalOpen(name.isEmpty() ? DefModType_Define : DefModType_Modify,
                                                name.isEmpty() ? nullptr : name.constData(), &errLine_);
        return 0;
    }
    case GUI_WIZ_AM_IMPORT:
        if (script_) script_->ImportText(false, QStringLiteral("Import Rule Text"));
        return 0;
    case GUI_WIZ_AM_EXPORT:
        if (script_) script_->ExportText(false, QStringLiteral("Export Rule Text"));
        return 0;
    case GUI_WIZ_AM_CHECK: {
        if (!script_) return 0;
        // Errors and warnings are reported; "OK" is shown only when the check itself did not fail.
        const int r = script_->CheckSyntax(page_->Wizard()->CheckName().c_str(), false, true);
        if (r == GUI_VERIFY_ERRORS)
            errLine_.DisplayError("Script has syntax errors...");
        else if (r == GUI_VERIFY_WARNINGS)
            errLine_.DisplayInfo("Script has syntax warnings...");
        else if (!script_->LastCheckFailed())
            errLine_.DisplayInfo("Script syntax is OK...");
        return 0;
    }
    case GUI_WIZ_AM_GOTO: {
        if (!script_) return 0;
        const QString t = FieldText(QStringLiteral("FID_GOLINE_TLINE_RULEWIZ_SCR")).trimmed();
        bool isNumber = false;
        const int n = t.toInt(&isNumber);
        // Empty or non-numeric text, e.g. "12a", is reported and the event is still consumed with
        // 0.
        if (t.isEmpty() || !isNumber) return errLine_.DisplayError("Line number must be supplied."), 0;
        // A line outside the text is reported, e.g. 40 in a 30-line script; focus moves only after
        // a successful jump.
        if (!script_->GotoLine(n)) return errLine_.DisplayError("Line %d is not in the text.", n), 0;
        if (script_->Field()) script_->Field()->setFocus();
        return 0;
    }
    case GUI_WIZ_AM_RESTART:
    case GUI_WIZ_AM_SHUTDOWN:
    // Failure radio choices need no immediate action, as Collect reads them, and they do not reach
    // the base window.
    case GUI_WIZ_AM_NOACTION:
        return 0;
    default:
        // Every other code goes to the base window's handler.
        return tk_Window::Event(ev);
    }
}
