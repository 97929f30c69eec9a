/*
 * Defines a new service-type process or modifies an existing one. The box binds a process name and
 * sensor class to an NT service chosen from the domain's service list, with start parameters,
 * restart and stop-command options, an optional response monitor, an optional proxy process and
 * attributes. ExternalOpen opens or reuses the box for its type, loads the process and
 * configuration definitions for modify, and snapshots State so Cancel can ask before discarding
 * changes. On OK, Pvt_Execute validates the fields, writes both definitions, and links or unlinks
 * proxies. The service, monitor and proxy lists refill on each NotifyAllDisplays_CB and keep their
 * choices.
 */
#include "gui_svcDef.h"

#include <QCheckBox>
#include <QStringList>
#include <QComboBox>

#include <cstring>

#include "apm.h"
#include "gui_procDef.h"
#include "gui_procDef_util.h"
#include "gui_startup.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "mm.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_svcDef";

namespace {

// Event codes of the box's buttons and service rows.
enum : int { kOk = 24101, kCancel = 24102, kAttrs = 24103, kRow = 24104 };

// One pair for the whole program, created on first use, that records the open box for each box
// type. The constructor registers the box, the destructor unregisters it, and ExternalOpen looks
// it up.
gui_DefModBoxInstPair_c& svcBoxes() {
    static gui_DefModBoxInstPair_c pair;
    return pair;
}

// Row text is the service name cut to 32 characters and padded to 33, then the node name, so node
// names line up. Example: "Spooler" gets 26 spaces before its node.
QString serviceRowText(const apm_ntServiceSummary& s) {
    QString t =
        GUI_PD_Text(s.service.name, sizeof s.service.name).left(32).leftJustified(33, QLatin1Char(' '));
    return t + GUI_PD_Text(s.service.node.name, sizeof s.service.node.name);
}

} // namespace

// Builds the form for either box type. Both option checks start on, and the class combo lists
// every class except the proxy class, with its edit text cleared. Registration in svcBoxes comes
// last, after the lists are filled.
gui_appDefModSvcBox_Common_c::gui_appDefModSvcBox_Common_c(int boxType)
    : tk_Window(QStringLiteral("BID_SVCDEFMOD")), boxType_(boxType) {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_SVCDEFMOD");
    services_.Handle_Parent_Construct(this, "FID_NTSVC_VTLIST_SVCDEFMOD", 3, 0);
    for (const char* f : {"FID_SVCNAME_TEXTLINE_SVCDEFMOD", "FID_SVCDESC_TEXTLINE_SVCDEFMOD",
                          "FID_NTSVC_GROUP_SVCDEFMOD", "FID_STARTPARAMS_TLINE_SVCDEFMOD",
                          "FID_OPTS_GROUP_SVCDEFMOD", "FID_AUTOREST_CHECK_SVCDEFMOD", "FID_STOP_CMD_CHECK"})
        GetField(f);
    SetTitle(boxType == DefModType_Define ? QStringLiteral("New Service") : QStringLiteral("Edit Service"));
    GUI_PD_SetChecked(this, "FID_AUTOREST_CHECK_SVCDEFMOD", true);
    GUI_PD_SetChecked(this, "FID_STOP_CMD_CHECK", true);
    if (auto* c = Field<QComboBox>("FID_SENSOR_PROC_CLASS")) {
        gui_ZEM_procClassSummaryList classes;
        while (apm_procClassSummary* s = classes.GetNextProcClass()) {
            const QString n = GUI_PD_Text(s->procClass.name, sizeof s->procClass.name);
            if (n != QLatin1String(GUI_ProxyProcClass)) c->addItem(n);
        }
        c->setEditText(QString());
    }
    FillServices();
    FillMonitors();
    FillProxies();
    svcBoxes().SetPointer(boxType, this);
    UIConv_OpenWindowCountInc();
}

gui_appDefModSvcBox_Common_c::~gui_appDefModSvcBox_Common_c() {
    // An attribute box that is still open is closed with its parent.
    if (attrBox_) attrBox_->Close();
    svcBoxes().ClearPointer(boxType_, this);
    UIConv_OpenWindowCountDec();
}

// Returns the box to use, or null. For Define, an open Define box is raised and returned. For
// Modify, the open box is reused only when its loaded process key matches proc; otherwise it is
// cancelled first, and if the operator keeps its changes, that old box is returned and no new one
// opens. Definitions are fetched before the new box exists, so a failed fetch opens nothing.
gui_appDefModSvcBox_Common_c* gui_appDefModSvcBox_Common_c::ExternalOpen(int boxType, const rc_procID* proc,
                                                                         UIConv_ErrorLine_c* line) {
    if ((boxType != DefModType_Define && boxType != DefModType_Modify) ||
        (boxType == DefModType_Modify && !proc)) {
        UICONV_INTERNAL_ERROR("ExternalOpen: Incorrect arg_box_type");
        return nullptr;
    }
    if (auto* open = static_cast<gui_appDefModSvcBox_Common_c*>(svcBoxes().GetPointer(boxType))) {
        if (boxType == DefModType_Define || GUI_PD_ProcKey(open->loadedId_) == GUI_PD_ProcKey(*proc)) {
            open->Show();
            return open;
        }
        // Another service: the open one goes, unless the operator keeps its changes.
        if (!open->Cancel()) return open;
        // The slot is emptied before the new box registers itself.
        svcBoxes().ClearPointer(boxType, open);
    }
    apm_procDef* def = nullptr;
    rc_procID id{};
    if (boxType == DefModType_Modify) {
        id = *proc;
        if (!GUI_GetProcDefWrapper(line, &id, &def)) return nullptr;
    }
    auto* box = new gui_appDefModSvcBox_Common_c(boxType);
    if (def) {
        // Load copies what it needs, so def is freed right after. A failed load closes the
        // half-filled box.
        const bool ok = box->Load(id, *def, line);
        rc_free(def);
        if (!ok) {
            box->Close();
            return nullptr;
        }
    }
    // The snapshot is taken after loading, so an untouched box cancels without asking.
    box->openedState_ = box->State();
    box->Show();
    return box;
}

// Joins every value the operator can change into one newline-separated string for comparison: the
// text fields, both combo texts, the selected service key, the chosen proxy key, the two checks as
// 0 or 1, and one row per attribute.
QString gui_appDefModSvcBox_Common_c::State() const {
    QStringList s;
    for (const char* f : {"FID_SVCNAME_TEXTLINE_SVCDEFMOD", "FID_SVCDESC_TEXTLINE_SVCDEFMOD",
                          "FID_STARTPARAMS_TLINE_SVCDEFMOD"})
        s << FieldText(QString::fromLatin1(f));
    for (const char* f : {"FID_SENSOR_PROC_CLASS", "FID_RESPONSE_MONITOR_COMBO"})
        if (auto* c = qobject_cast<QComboBox*>(FindField(QString::fromLatin1(f)))) s << c->currentText();
    const auto* row = services_.List() ? services_.List()->GetSelectedButton() : nullptr;
    s << (row ? row->Key() : QString()) << ChosenProxy();
    s << QString::number(GUI_PD_Checked(this, "FID_AUTOREST_CHECK_SVCDEFMOD"))
      << QString::number(GUI_PD_Checked(this, "FID_STOP_CMD_CHECK"));
    for (const rc_attrEntry& a : attrs_)
        s << GUI_AttrRowText(a);
    return s.join(QLatin1Char('\n'));
}

// Closes the box and returns true. Returns false when the state differs from the snapshot and the
// operator does not answer Yes.
bool gui_appDefModSvcBox_Common_c::Cancel() {
    if (State() != openedState_ &&
        tk_Ask(
            this, QStringLiteral("Confirmation of Service Cancel"),
            QStringLiteral("Changes have been made to this Service.\nAre you sure you want to discard them?"),
            tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return false;
    Close();
    return true;
}

void gui_appDefModSvcBox_Common_c::NotifyAllDisplays_CB() {
    FillServices();
    FillMonitors();
    FillProxies();
}

// Rebuilds the service rows from the domain's service list and reselects the previous row by key
// if it is still listed.
void gui_appDefModSvcBox_Common_c::FillServices() {
    UIConv_dynVtList_c* l = services_.List();
    if (!l) return;
    const auto* sel = l->GetSelectedButton();
    const QString key = sel ? sel->Key() : QString();
    l->StartRebuild();
    gui_ZEM_svcSummaryList list;
    while (apm_ntServiceSummary* s = list.GetNextSvc())
        l->AddDynButton(
            std::make_unique<dynVtList_Button_WithServiceSummary_c>(serviceRowText(*s), kRow, 0, *s));
    l->EndRebuild();
    if (!key.isEmpty())
        if (auto* row = l->FindButtonByKey(key)) l->SetSelectedButton(row);
}

// Item 0 is "<None>". A previously chosen monitor is reselected by its text; if it is gone, or
// none was chosen, the combo falls back to item 0.
void gui_appDefModSvcBox_Common_c::FillMonitors() {
    auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_RESPONSE_MONITOR_COMBO")));
    if (!c) return;
    const QString chosen = c->currentIndex() > 0 ? c->currentText() : QString();
    c->clear();
    c->addItem(QStringLiteral("<None>"));
    gui_ZEM_monitorSummaryList monitors;
    while (sam_stateMonitorSummary* m = monitors.GetNextMonitor())
        c->addItem(GUI_PD_Text(m->stateMon.name, sizeof m->stateMon.name));
    const int at = chosen.isEmpty() ? 0 : c->findText(chosen);
    c->setCurrentIndex(at < 0 ? 0 : at);
}

// Lists the proxy-typed processes of the proxy class, each with its process key as item data.
// While "<None>" is current, loadedProxy_ is reselected instead, which is how Load shows the
// stored proxy. Otherwise the current choice is kept by key, falling back to item 0.
void gui_appDefModSvcBox_Common_c::FillProxies() {
    auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_PROXY_COMBO")));
    if (!c) return;
    const QString chosen = c->currentIndex() > 0 ? c->currentData().toString() : loadedProxy_;
    c->clear();
    c->addItem(QStringLiteral("<None>"));
    rc_procClassID cls{};
    GUI_PD_SetText(cls.name, sizeof cls.name, QString::fromLatin1(GUI_ProxyProcClass));
    gui_ZEM_procSummaryListforClass procs(&cls);
    for (apm_procSummary* p = procs.GetFirstProc(); p; p = procs.GetNextProc())
        if (p->procType == APM_TYPE_PROXY)
            c->addItem(GUI_PD_Text(p->proc.procName, sizeof p->proc.procName), GUI_PD_ProcKey(p->proc));
    const int at = chosen.isEmpty() ? 0 : c->findData(chosen);
    c->setCurrentIndex(at < 0 ? 0 : at);
}

// Key of the chosen proxy; empty for "<None>" or when the combo is missing.
QString gui_appDefModSvcBox_Common_c::ChosenProxy() const {
    auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_PROXY_COMBO")));
    return c && c->currentIndex() > 0 ? c->currentData().toString() : QString();
}

// Fills the form from an existing service and its configuration. Name and class are locked because
// they identify the process. The configuration is fetched with the service name as its config
// name, and Load returns false when that fetch fails.
bool gui_appDefModSvcBox_Common_c::Load(const rc_procID& id, const apm_procDef& def,
                                        UIConv_ErrorLine_c* line) {
    loadedId_ = id;
    loaded_ = def;
    // Attributes live in attrs_ for editing; Pvt_Execute stores them back into the definition.
    loaded_.attrs = rc_attrs{};
    attrs_ = GUI_AttrListFrom(def.attrs);
    const QString name = GUI_PD_Text(id.procName, sizeof id.procName);
    SetFieldText(QStringLiteral("FID_SVCNAME_TEXTLINE_SVCDEFMOD"), name);
    SetFieldEnabled(QStringLiteral("FID_SVCNAME_TEXTLINE_SVCDEFMOD"), false);
    SetFieldText(QStringLiteral("FID_SVCDESC_TEXTLINE_SVCDEFMOD"),
                 GUI_PD_Text(def.description, sizeof def.description));
    if (auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_SENSOR_PROC_CLASS")))) {
        c->setEditText(GUI_PD_Text(id.procClass.name, sizeof id.procClass.name));
        c->setEnabled(false);
    }
    apm_configID cid{};
    cid.proc = id;
    GUI_PD_SetText(cid.configName, sizeof cid.configName, name);
    apm_configDef* cfg = nullptr;
    if (!GUI_GetConfigDefWrapper(line, &cid, &cfg)) return false;
    loadedConfig_ = *cfg;
    const QString svc = QString::fromUtf8(cfg->startTarget.str ? cfg->startTarget.str : "");
    const QString node = cfg->scope.count > 0 && cfg->scope.nodes
                             ? GUI_PD_Text(cfg->scope.nodes[0].name, sizeof cfg->scope.nodes[0].name)
                             : QString();
    SetFieldText(QStringLiteral("FID_STARTPARAMS_TLINE_SVCDEFMOD"),
                 GUI_PD_Text(cfg->startTarget.text, sizeof cfg->startTarget.text));
    GUI_PD_SetChecked(this, "FID_AUTOREST_CHECK_SVCDEFMOD", cfg->autoRestart != 0);
    GUI_PD_SetChecked(this, "FID_STOP_CMD_CHECK", cfg->useStopCommand != 0);
    if (auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_RESPONSE_MONITOR_COMBO")))) {
        // Slot 1 of stateMons holds the response monitor; a name missing from the combo falls back
        // to "<None>".
        const QString m = GUI_PD_Text(cfg->stateMons[1].name, sizeof cfg->stateMons[1].name);
        const int at = m.isEmpty() ? 0 : c->findText(m);
        c->setCurrentIndex(at < 0 ? 0 : at);
    }
    rc_free(cfg);
    // loadedConfig_ is a plain struct copy of cfg, so its pointer fields are cleared once cfg is
    // freed. Pvt_Execute sets the start target and scope afresh before reusing it.
    loadedConfig_.startTarget.str = nullptr;
    loadedConfig_.stopTarget.str = nullptr;
    loadedConfig_.scope.nodes = nullptr;
    loadedConfig_.scope.count = 0;
    loadedConfig_.envVars = rc_envVar{};
    // Selects the row whose service name and node match the configuration's start target and first
    // scope node.
    if (UIConv_dynVtList_c* l = services_.List())
        for (int i = 0; i < l->Count(); i++) {
            auto* row = dynamic_cast<dynVtList_Button_WithServiceSummary_c*>(l->At(i));
            if (row && GUI_PD_Text(row->Record().service.name, sizeof row->Record().service.name) == svc &&
                GUI_PD_Text(row->Record().service.node.name, sizeof row->Record().service.node.name) == node)
                l->SetSelectedButton(row);
        }
    // The proxy that records this service.
    if (def.text2[0]) {
        // text2 holds only the proxy's process name. The key is rebuilt with the proxy class, then
        // the proxy combo refills to select it.
        rc_procID p{};
        GUI_PD_SetText(p.procClass.name, sizeof p.procClass.name, QString::fromLatin1(GUI_ProxyProcClass));
        memcpy(p.procName, def.text2, sizeof def.text2);
        loadedProxy_ = GUI_PD_ProcKey(p);
        FillProxies();
    }
    return true;
}

// Records in the proxy's own definition which service it serves: text3 and text4 take the
// service's class and name, or are zeroed to unlink when service is null. Attributes go back
// through GUI_AttrStoreToMemDef, with storage kept alive until the modify call. Returns true only
// when GUI_ModifyProcWrapper returns 1.
bool gui_appDefModSvcBox_Common_c::SetProxyLink(const QString& proxyKey, const rc_procID* service) {
    rc_procID proxy = GUI_PD_ProcIdOf(proxyKey);
    apm_procDef* def = nullptr;
    if (!GUI_GetProcDefWrapper(&errLine_, &proxy, &def)) return false;
    apm_procDef d = *def;
    gui_AttrList attrs = GUI_AttrListFrom(def->attrs), storage;
    rc_free(def);
    if (!GUI_AttrStoreToMemDef(attrs, storage, &d.attrs, &errLine_)) return false;
    memset(d.text3, 0, sizeof d.text3);
    memset(d.text4, 0, sizeof d.text4);
    if (service) {
        memcpy(d.text3, service->procClass.name, sizeof d.text3);
        memcpy(d.text4, service->procName, sizeof d.text4);
    }
    return GUI_ModifyProcWrapper(&errLine_, &proxy, &d, d.procType) == 1;
}

// Validates the form, then creates or modifies the service, and returns true only when every write
// succeeded. The checks run in order and the first failure shows its message: name, description, a
// selected NT service, the class, then the start parameters. On modify the class is fixed to the
// loaded one, and it must not equal the domain name.
bool gui_appDefModSvcBox_Common_c::Pvt_Execute() {
    const QString name = FieldText(QStringLiteral("FID_SVCNAME_TEXTLINE_SVCDEFMOD")).trimmed();
    if (name.isEmpty()) {
        errLine_.DisplayError("Service name must be supplied.");
        return false;
    }
    const QByteArray nameUtf8 = name.toUtf8();
    if (!GUI_ValidateProcessName(&errLine_, nameUtf8.constData())) return false;
    const QByteArray desc = FieldText(QStringLiteral("FID_SVCDESC_TEXTLINE_SVCDEFMOD")).trimmed().toUtf8();
    if (!GUI_ValidateDescription(&errLine_, desc.constData())) return false;
    auto* row =
        services_.List()
            ? dynamic_cast<dynVtList_Button_WithServiceSummary_c*>(services_.List()->GetSelectedButton())
            : nullptr;
    if (!row) {
        errLine_.DisplayError("NT Service must be selected.");
        return false;
    }
    const apm_ntServiceSummary svc = row->Record();
    const QByteArray svcName = GUI_PD_Text(svc.service.name, sizeof svc.service.name).toUtf8();
    if (!GUI_ValidateServiceName(&errLine_, svcName.constData())) return false;
    auto* clsCombo = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_SENSOR_PROC_CLASS")));
    const QString cls = boxType_ == DefModType_Modify
                            ? GUI_PD_Text(loadedId_.procClass.name, sizeof loadedId_.procClass.name)
                        : clsCombo ? clsCombo->currentText().trimmed()
                                   : QString();
    if (cls.isEmpty()) {
        errLine_.DisplayError("Service's Sensor Class must be specified.");
        return false;
    }
    if (cls == QString::fromLatin1(DomainName)) {
        errLine_.DisplayError("Sensor Class name must be different than domain name.");
        return false;
    }
    if (!GUI_ValidateObjectName(&errLine_, cls.toUtf8().constData())) return false;
    const QString params = FieldText(QStringLiteral("FID_STARTPARAMS_TLINE_SVCDEFMOD")).trimmed();
    if (!GUI_ValidateStartupParams(&errLine_, params.toUtf8().constData())) return false;

    rc_procID id{};
    GUI_PD_SetText(id.procClass.name, sizeof id.procClass.name, cls);
    GUI_PD_SetText(id.procName, sizeof id.procName, name);
    const QString proxy = ChosenProxy();
    // Modify starts from the loaded definition, so untouched fields keep their values. value is
    // zeroed, and text2 carries the proxy's name, or zeros for none.
    apm_procDef def = boxType_ == DefModType_Modify ? loaded_ : apm_procDef{};
    GUI_PD_SetText(def.description, sizeof def.description, QString::fromUtf8(desc));
    def.value = 0;
    def.procType = APM_TYPE_SERVICE;
    memset(def.text2, 0, sizeof def.text2);
    if (!proxy.isEmpty()) memcpy(def.text2, GUI_PD_ProcIdOf(proxy).procName, sizeof def.text2);
    gui_AttrList attrStorage;
    // attrStorage backs def.attrs and must outlive the create or modify call below.
    if (!GUI_AttrStoreToMemDef(attrs_, attrStorage, &def.attrs, &errLine_)) return false;

    apm_configDef cfg = boxType_ == DefModType_Modify ? loadedConfig_ : apm_configDef{};
    // cfg points into the locals svcStorage and node, and both outlive the wrapper calls.
    std::string svcStorage(svcName.constData());
    cfg.startTarget = rc_target{};
    cfg.startTarget.type = GUI_TARGET_NTSERVICE;
    cfg.startTarget.str = svcStorage.data();
    GUI_PD_SetText(cfg.startTarget.text, sizeof cfg.startTarget.text, params);
    rc_nodeID node = svc.service.node;
    cfg.scope.kind = APM_SCOPE_NODE_LIST;
    cfg.scope.count = 1;
    cfg.scope.nodes = &node;
    cfg.autoRestart = GUI_PD_Checked(this, "FID_AUTOREST_CHECK_SVCDEFMOD") ? 1 : 0;
    cfg.useStopCommand = GUI_PD_Checked(this, "FID_STOP_CMD_CHECK") ? 1 : 0;
    // With the stop command, bit 0 is set and the other flags are kept; without it, all flags
    // clear. Example: 4 becomes 5 when checked and 0 when not.
    cfg.stopFlags = cfg.useStopCommand ? (cfg.stopFlags | 1) : 0;
    cfg.stateMons[1] = sam_stateMonID{};
    if (auto* m = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_RESPONSE_MONITOR_COMBO")));
        m && m->currentIndex() > 0)
        GUI_PD_SetText(cfg.stateMons[1].name, sizeof cfg.stateMons[1].name, m->currentText());
    apm_configID cid{};
    cid.proc = id;
    GUI_PD_SetText(cid.configName, sizeof cid.configName, name);

    UIConv_WaitCursor_Set(this);
    bool ok = false;
    if (boxType_ == DefModType_Define) {
        apm_procClassDef classDef{};
        GUI_PD_SetText(classDef.description, sizeof classDef.description, QStringLiteral("Service class"));
        GUI_PD_SetText(classDef.folder.name, sizeof classDef.folder.name,
                       QString::fromLatin1(GUI_MainApplFolderID));
        zemError err;
        bool newClass = true;
        // A class-creation failure with code 10000 is tolerated, and the define continues with
        // newClass false; any other code ends it.
        if (apm_CreateProcClass(&id.procClass, &classDef, &err) != 0) {
            if (zem_newestCode(&err) != 10000) {
                UIConv_WaitCursor_Clear(this);
                // The wait cursor is cleared before reporting. Special interception gets first
                // say, then the generic box.
                if (!GUI_ApplySpecialErrorInterception(&err, &errLine_)) GUI_ZEM_ERROR(&err);
                return false;
            }
            newClass = false;
        }
        // Links the proxy first, then creates the process, then its configuration; the chain stops
        // at the first failure.
        ok = (proxy.isEmpty() || SetProxyLink(proxy, &id)) &&
             GUI_CreateProcWrapper(&errLine_, &id, &def, APM_TYPE_SERVICE) &&
             GUI_CreateConfigWrapper(&errLine_, &cid, &cfg, true);
        // The first-service info box shows only for a class created here, and only when
        // gui_info_box_flag is set.
        if (ok && newClass && gui_info_box_flag) GUI_DisplayFirstPrcSvcInfoBox(&id, APM_TYPE_SERVICE, this);
    } else {
        ok = true;
        // The old proxy is unlinked before the new one is linked. loadedProxy_ moves only after
        // both succeed, so a retried OK redoes the change.
        if (proxy != loadedProxy_) {
            ok = (loadedProxy_.isEmpty() || SetProxyLink(loadedProxy_, nullptr)) &&
                 (proxy.isEmpty() || SetProxyLink(proxy, &id));
            if (ok) loadedProxy_ = proxy;
        }
        ok = ok && GUI_ModifyProcWrapper(&errLine_, &id, &def, APM_TYPE_SERVICE) &&
             GUI_ModifyConfigWrapper(&errLine_, &cid, &cfg, true);
    }
    UIConv_WaitCursor_Clear(this);
    // Raised whether or not the writes succeeded.
    gui_g_centralDataChangeNotifier.ProcListForClass_Changed(&id.procClass);
    return ok;
}

int gui_appDefModSvcBox_Common_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case kOk:
        // When execution fails, the box stays open with the error shown.
        if (Pvt_Execute()) Close();
        return 0;
    case kCancel:
    // Closing the window also goes through Cancel, so unsaved changes are confirmed.
    case tk_EV_CLOSED:
        Cancel();
        return 0;
    case kRow:
        return 0;
    case kAttrs: {
        // At most one attribute box per service box: an open one is raised. A new one replaces
        // attrs_ through its callback when it calls back.
        if (attrBox_) {
            attrBox_->Show();
            return 0;
        }
        gui_AttrBoxText text{QStringLiteral("Edit Service Attributes"), QStringLiteral("Attribute"),
                             QStringLiteral("Service Attributes"), QStringLiteral("Set Attribute In List"),
                             QStringLiteral("Delete Attribute")};
        attrBox_ = gui_Attr_SubordBox_c::Open(this, text, attrs_, nullptr, false,
                                              [this](const gui_AttrList& a) { attrs_ = a; });
        return 0;
    }
    default:
        return tk_Window::Event(ev);
    }
}
