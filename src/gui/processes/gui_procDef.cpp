/*
 * Runs the window that defines or edits a process or a proxy process. Two function-static slot
 * pairs, one for processes and one for proxies, hold at most one define box and one edit box each.
 * ExternalOpen reuses or replaces the box in a slot, and each box registers itself in its
 * constructor and clears itself in its destructor. Configurations of a new process, and any whose
 * creation failed, wait in master_ until OK. Pvt_Execute then checks the fields, builds an
 * apm_procDef and calls CreateNew or ModifyExisting, while Changed lets Cancel ask before unsaved
 * edits are lost.
 */
#include "gui_procDef.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstring>

#include "apm.h"
#include "gui_startup.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "mm.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_procDef";

// Class name given to every proxy's procClass in ProcID. FillClasses keeps it out of the class
// combo.
const char* const GUI_ProxyProcClass = "ZR_ProxyProcClass";

namespace {

// kConfigRow and kConfigRowDouble are the single- and double-click events that RebuildConfigList
// gives each configuration row.
enum : int {
    kOk = 24001,
    kCancel = 24002,
    kAddConfig = 24003,
    kCopyConfig = 24004,
    kEditConfig = 24005,
    kDeleteConfig = 24006,
    kAttrs = 24007,
    kConfigRow = 24008,
    kConfigRowDouble = 24009,
};

// One slot pair each for process boxes and proxy boxes, created on first use and indexed by box
// type.
gui_DefModBoxInstPair_c& procBoxes() {
    static gui_DefModBoxInstPair_c pair;
    return pair;
}
gui_DefModBoxInstPair_c& proxyBoxes() {
    static gui_DefModBoxInstPair_c pair;
    return pair;
}

// First combo entry. Index 0 means "no target", and FieldTarget returns empty for it.
const char* const kNoTarget = "<None>";

} // namespace

gui_appDefModProcBox_Common_c::gui_appDefModProcBox_Common_c(int boxType, bool proxy)
    : tk_Window(QStringLiteral("BID_PROCDEFMOD")), boxType_(boxType), proxy_(proxy) {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_PROCDEFMOD");
    configs_.Handle_Parent_Construct(this, "FID_CONFIG_DYNVTLIST_PROCDEFMOD", 3, 0);
    for (const char* f :
         {"FID_NAME_TEXTLINE_PROCDEFMOD", "FID_OBJECT_NAME", "FID_DESC_TEXTLINE_PROCDEFMOD",
          "FID_CFGS_GROUP_PROCDEFMOD", "FID_ADD_CONFIG_PROCDEFMOD", "FID_EDIT_ATTRS_BUT_PROCDEFMOD"})
        GetField(f);
    // Proxy boxes drop the class fields and fill the target combo. Process boxes drop the proxy
    // fields and fill the class list.
    if (proxy) {
        SetFieldText(QStringLiteral("FID_OBJECT_NAME"), QStringLiteral("Proxy Name"));
        SetFieldText(QStringLiteral("FID_PROXY_PROMPT"), QStringLiteral("Currently associated with process"));
        RemoveField(QStringLiteral("FID_SENSOR_PROC_CLASS"));
        RemoveField(QStringLiteral("FID_SENSOR_CLASS_PROMPT"));
        FillProxyTargets();
    } else {
        GetField("FID_SENSOR_PROC_CLASS");
        GetField("FID_SENSOR_CLASS_PROMPT");
        RemoveField(QStringLiteral("FID_PROXY_COMBO"));
        RemoveField(QStringLiteral("FID_PROXY_PROMPT"));
        FillClasses();
    }
    if (boxType == DefModType_Define)
        SetTitle(proxy ? QStringLiteral("New Proxy Process") : QStringLiteral("New Process"));
    else
        SetTitle(proxy ? QStringLiteral("Edit Proxy Process") : QStringLiteral("Edit Process"));
    // Editing the name or the description marks the box as changed.
    for (const char* f : {"FID_NAME_TEXTLINE_PROCDEFMOD", "FID_DESC_TEXTLINE_PROCDEFMOD"})
        if (auto* e = Field<QLineEdit>(f))
            QObject::connect(e, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    (proxy ? proxyBoxes() : procBoxes()).SetPointer(boxType, this);
    UIConv_OpenWindowCountInc();
}

gui_appDefModProcBox_Common_c::~gui_appDefModProcBox_Common_c() {
    // This box's configuration boxes close with it.
    for (int t = 0; t < ConfigBox_TypeCount; t++)
        if (gui_config_notebookwin_c* b = configBoxes_.GetPointer(t)) b->Close();
    if (attrBox_) attrBox_->Close();
    (proxy_ ? proxyBoxes() : procBoxes()).ClearPointer(boxType_, this);
    UIConv_OpenWindowCountDec();
}

gui_appDefModProcBox_Common_c* gui_appDefModProcBox_Common_c::ExternalOpen(int boxType, bool proxy,
                                                                           const rc_procID* proc,
                                                                           UIConv_ErrorLine_c* line) {
    // Only define and modify are accepted, and modify needs a process id.
    if ((boxType != DefModType_Define && boxType != DefModType_Modify) ||
        (boxType == DefModType_Modify && !proc)) {
        UICONV_INTERNAL_ERROR("ExternalOpen: Incorrect arg_box_type");
        return nullptr;
    }
    gui_DefModBoxInstPair_c& boxes = proxy ? proxyBoxes() : procBoxes();
    // A define box in the slot is always reused. An edit box is reused when it shows the same
    // process, compared by GUI_PD_ProcKey.
    if (auto* open = static_cast<gui_appDefModProcBox_Common_c*>(boxes.GetPointer(boxType))) {
        if (boxType == DefModType_Define || GUI_PD_ProcKey(open->loadedId_) == GUI_PD_ProcKey(*proc)) {
            open->Show();
            return open;
        }
        // An edit box showing another process is cancelled first. If the user keeps its changes,
        // that box is returned and nothing new opens.
        if (!open->Cancel()) return open;
        boxes.ClearPointer(boxType, open);
    }
    apm_procDef* def = nullptr;
    rc_procID id{};
    if (boxType == DefModType_Modify) {
        id = *proc;
        // The definition is fetched before the box exists, so a failure opens nothing. The wrapper
        // reports the failure on line.
        if (!GUI_GetProcDefWrapper(line, &id, &def)) return nullptr;
    }
    auto* box = new gui_appDefModProcBox_Common_c(boxType, proxy);
    // Only modify fetched a definition. Load copies what it needs, and the definition is freed
    // afterwards.
    if (def) {
        box->Load(id, *def);
        rc_free(def);
    }
    box->Show();
    return box;
}

void gui_appDefModProcBox_Common_c::FillClasses() {
    auto* c = Field<QComboBox>("FID_SENSOR_PROC_CLASS");
    if (!c) return;
    // The class text the user typed is kept across the refill.
    const QString typed = c->currentText();
    c->clear();
    gui_ZEM_procClassSummaryList classes;
    while (apm_procClassSummary* s = classes.GetNextProcClass()) {
        const QString n = GUI_PD_Text(s->procClass.name, sizeof s->procClass.name);
        if (n != QLatin1String(GUI_ProxyProcClass)) c->addItem(n);
    }
    c->setEditText(typed);
}

void gui_appDefModProcBox_Common_c::FillProxyTargets() {
    auto* c = Field<QComboBox>("FID_PROXY_COMBO");
    if (!c) return;
    // The chosen target is saved by key, or as empty when "<None>" is chosen, so it can be found
    // again after the refill.
    const QString chosen = c->currentIndex() > 0 ? c->currentData().toString() : QString();
    c->clear();
    c->addItem(QString::fromLatin1(kNoTarget));
    rc_procClassID all{};
    GUI_PD_SetText(all.name, sizeof all.name, QStringLiteral("*"));
    gui_ZEM_procSummaryListforClass procs(&all);
    for (apm_procSummary* p = procs.GetFirstProc(); p; p = procs.GetNextProc()) {
        // Proxies and utility processes are never offered as targets. Each entry shows "name
        // (class)" and carries the process key as its data.
        if (p->procType == APM_TYPE_PROXY || p->procType == APM_TYPE_UTILITY) continue;
        const QString key = GUI_PD_ProcKey(p->proc);
        c->addItem(GUI_PD_Text(p->proc.procName, sizeof p->proc.procName) + QStringLiteral("  (") +
                       GUI_PD_Text(p->proc.procClass.name, sizeof p->proc.procClass.name) + QLatin1Char(')'),
                   key);
    }
    // The earlier choice is found again by key. If it is gone, or nothing was chosen, the combo
    // falls back to "<None>".
    const int at = chosen.isEmpty() ? 0 : c->findData(chosen);
    c->setCurrentIndex(at < 0 ? 0 : at);
}

void gui_appDefModProcBox_Common_c::Load(const rc_procID& id, const apm_procDef& def) {
    loadedId_ = id;
    loaded_ = def;
    // Attributes are kept in attrs_. Pvt_Execute starts from loaded_ and fills def.attrs again
    // from attrs_, so the copy here is cleared.
    loaded_.attrs = rc_attrs{};
    SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_PROCDEFMOD"),
                 GUI_PD_Text(id.procName, sizeof id.procName));
    // A loaded process's name cannot be changed.
    SetFieldEnabled(QStringLiteral("FID_NAME_TEXTLINE_PROCDEFMOD"), false);
    SetFieldText(QStringLiteral("FID_DESC_TEXTLINE_PROCDEFMOD"),
                 GUI_PD_Text(def.description, sizeof def.description));
    loadedClass_ = GUI_PD_Text(id.procClass.name, sizeof id.procClass.name);
    if (auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_SENSOR_PROC_CLASS")))) {
        c->setEditText(loadedClass_);
        c->setEnabled(false);
    }
    if (proxy_) {
        // A target is taken only when both text3 and text4 are non-empty: text3 gives the class
        // and text4 the name.
        if (def.text3[0] && def.text4[0]) {
            rc_procID t{};
            memcpy(t.procClass.name, def.text3, sizeof t.procClass.name);
            memcpy(t.procName, def.text4, sizeof t.procName);
            loadedTarget_ = GUI_PD_ProcKey(t);
        }
        if (auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_PROXY_COMBO")))) {
            int at = loadedTarget_.isEmpty() ? 0 : c->findData(loadedTarget_);
            if (at < 0) { // a target that no longer exists stays shown until changed
                c->addItem(loadedTarget_, loadedTarget_);
                at = c->count() - 1;
            }
            c->setCurrentIndex(at);
        }
    }
    attrs_ = GUI_AttrListFrom(def.attrs);
    RebuildConfigList();
    // A freshly loaded box counts as unchanged.
    changed_ = false;
}

// The trimmed class text, or empty when the box has no class combo, as for proxies.
QString gui_appDefModProcBox_Common_c::FieldClass() const {
    auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_SENSOR_PROC_CLASS")));
    return c ? c->currentText().trimmed() : QString();
}

// The edit box returns the loaded id. The define box builds the id from the name field and from
// the class field, or from GUI_ProxyProcClass for proxies.
rc_procID gui_appDefModProcBox_Common_c::ProcID() const {
    if (boxType_ == DefModType_Modify) return loadedId_;
    rc_procID id{};
    GUI_PD_SetText(id.procName, sizeof id.procName,
                   FieldText(QStringLiteral("FID_NAME_TEXTLINE_PROCDEFMOD")).trimmed());
    const QString cls = proxy_ ? QString::fromLatin1(GUI_ProxyProcClass) : FieldClass();
    GUI_PD_SetText(id.procClass.name, sizeof id.procClass.name, cls);
    return id;
}

// A configuration is pending while it is in master_, meaning it has not yet been created for the
// process.
bool gui_appDefModProcBox_Common_c::IsPending(const QString& config) const {
    return master_.Find(config) != nullptr;
}

void gui_appDefModProcBox_Common_c::RebuildConfigList() {
    UIConv_dynVtList_c* l = configs_.List();
    if (!l) return;
    const auto* sel = l->GetSelectedButton();
    // The selection is kept by row text and restored after the rebuild.
    const QString selected = sel ? sel->Text() : QString();
    l->StartRebuild();
    const rc_procID id = ProcID();
    auto add = [&](const char* name) {
        apm_configID c{};
        c.proc = id;
        // The whole field is copied and its last byte set to NUL, so each row's name ends within
        // the field.
        memcpy(c.configName, name, sizeof c.configName);
        c.configName[sizeof c.configName - 1] = '\0';
        l->AddDynButton(std::make_unique<dynVtList_Button_WithConfigID_c>(
            GUI_PD_Text(c.configName, sizeof c.configName), kConfigRow, kConfigRowDouble, c));
    };
    // An edit box lists the process's existing configurations, then the pending ones. A define box
    // lists only the pending ones.
    if (boxType_ == DefModType_Modify) {
        gui_ZEM_configSummaryListforProc list(&loadedId_);
        while (apm_configSummary* s = list.GetNextConfig())
            add(s->config.configName);
    }
    // In memory: every configuration of a new process, those still to create of one created here.
    for (int i = 0; i < master_.Count(); i++)
        add(master_.At(i).Id().configName);
    l->EndRebuild();
    if (!selected.isEmpty()) l->SetSelectedButton(selected);
}

void gui_appDefModProcBox_Common_c::MasterListChanged() {
    changed_ = true;
    RebuildConfigList();
}

void gui_appDefModProcBox_Common_c::SetAttrs(const gui_AttrList& a) {
    attrs_ = a;
    changed_ = true;
}

// Only an edit box showing the same process rebuilds.
void gui_appDefModProcBox_Common_c::ConfigListForProc_Changed_CB(rc_procID* proc) {
    if (boxType_ == DefModType_Modify && proc && GUI_PD_ProcKey(*proc) == GUI_PD_ProcKey(loadedId_))
        RebuildConfigList();
}

// Refreshes what other windows may have changed: the configuration list in edit boxes, the targets
// in proxy boxes, and the classes in define boxes only, since Load and BecomeModifyBox disable the
// class combo.
void gui_appDefModProcBox_Common_c::NotifyAllDisplays_CB() {
    if (boxType_ == DefModType_Modify) RebuildConfigList();
    if (proxy_)
        FillProxyTargets();
    else if (boxType_ == DefModType_Define)
        FillClasses();
}

// With no selection, message is shown and an empty string is returned.
QString gui_appDefModProcBox_Common_c::SelectedConfig(const char* message) {
    const auto* row = configs_.List() ? configs_.List()->GetSelectedButton() : nullptr;
    if (!row) {
        errLine_.DisplayError(message);
        return {};
    }
    return row->Text();
}

void gui_appDefModProcBox_Common_c::OpenConfigBox(int inMemoryType, int inAgentType, const char* message) {
    QString name;
    // A null message means Add: no selection is needed, and a null name is passed on.
    if (message) {
        name = SelectedConfig(message);
        if (name.isEmpty()) return;
    }
    // A new process's configurations, and those still to create, are handled in memory.
    const bool inMemory = boxType_ == DefModType_Define || (message && IsPending(name));
    const QByteArray n = name.toUtf8();
    gui_config_notebookwin_c::ExternalOpen(inMemory ? inMemoryType : inAgentType, this, ProcID(),
                                           message ? n.constData() : nullptr, &errLine_);
}

void gui_appDefModProcBox_Common_c::DeleteConfig() {
    const QString name = SelectedConfig("Configuration to delete must be selected in list.");
    if (name.isEmpty()) return;
    const QByteArray n = name.toUtf8();
    // A pending configuration is only removed from memory, and nothing is sent.
    if (IsPending(name)) {
        master_.Remove(name);
        MasterListChanged();
        return;
    }
    apm_configID id{};
    id.proc = loadedId_;
    GUI_PD_SetText(id.configName, sizeof id.configName, name);
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = apm_DeleteConfig(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc == 0) {
        gui_g_centralDataChangeNotifier.ConfigListForProc_Changed(&loadedId_);
        return;
    }
    if (GUI_ApplySpecialErrorInterception(&err, &errLine_)) return;
    const int32_t code = zem_newestCode(&err);
    const QByteArray proc = GUI_PD_Text(loadedId_.procName, sizeof loadedId_.procName).toUtf8();
    // Code 2013 means the process is still running, per its message. Code 10016 also rebuilds the
    // list to drop the stale row. Code 2004 reports the process as undefined, and any other code
    // goes to the generic display.
    switch (code) {
    case 2013:
        errLine_.DisplayError("Config can not be deleted, Process \"%s\" is still running.",
                              proc.constData());
        break;
    case 10016:
        errLine_.DisplayError("Configuration \"%s\" is not defined.", n.constData());
        RebuildConfigList();
        break;
    case 2004:
        errLine_.DisplayError("Process for Configuration \"%s\" is not defined.", n.constData());
        break;
    default:
        GUI_ZEM_ERROR(&err);
        break;
    }
}

// Fetches the target's definition and writes proxyName into its text2; an empty name unlinks it.
// The attributes are stored again into the copy, and storage stays in scope through the modify
// call. Returns true only when the modify wrapper returns 1.
bool gui_appDefModProcBox_Common_c::SetProxyOfTarget(const QString& targetKey, const QString& proxyName) {
    rc_procID target = GUI_PD_ProcIdOf(targetKey);
    apm_procDef* def = nullptr;
    if (!GUI_GetProcDefWrapper(&errLine_, &target, &def)) return false;
    apm_procDef d = *def;
    gui_AttrList attrs = GUI_AttrListFrom(def->attrs);
    rc_free(def);
    gui_AttrList storage;
    if (!GUI_AttrStoreToMemDef(attrs, storage, &d.attrs, &errLine_)) return false;
    GUI_PD_SetText(d.text2, sizeof d.text2, proxyName);
    return GUI_ModifyProcWrapper(&errLine_, &target, &d, d.procType) == 1;
}

bool gui_appDefModProcBox_Common_c::CreateNew(const rc_procID& idIn, apm_procDef& def) {
    rc_procID id = idIn;
    // The class first: one that exists already is the class the process joins.
    apm_procClassDef cls{};
    GUI_PD_SetText(cls.description, sizeof cls.description, QStringLiteral("Process class"));
    GUI_PD_SetText(cls.folder.name, sizeof cls.folder.name, QString::fromLatin1(GUI_MainApplFolderID));
    rc_procClassID classId = id.procClass;
    zemError err;
    bool newClass = true;
    // Code 10000 lets creation continue with newClass false. Any other error stops before anything
    // else is created.
    if (apm_CreateProcClass(&classId, &cls, &err) != 0) {
        const int32_t code = zem_newestCode(&err);
        if (code != 10000) {
            if (!GUI_ApplySpecialErrorInterception(&err, &errLine_)) GUI_ZEM_ERROR(&err);
            return false;
        }
        newClass = false;
    }
    const QString name = GUI_PD_Text(id.procName, sizeof id.procName);
    const QString target = proxy_ ? FieldTarget() : QString();
    // The target is linked before the process exists. If linking fails, no process is created.
    if (!target.isEmpty() && !SetProxyOfTarget(target, name)) return false;
    if (!GUI_CreateProcWrapper(&errLine_, &id, &def, def.procType)) return false;
    // Recorded before CreatePendingConfigs empties master_.
    const bool withConfigs = master_.Count() > 0;
    if (!CreatePendingConfigs(id)) {
        // What was created stays; the box turns into the existing process so that nothing is
        // created twice on the next OK, and the configurations left are created then.
        BecomeModifyBox(id, def);
        gui_g_centralDataChangeNotifier.ProcListForClass_Changed(&id.procClass);
        return false;
    }
    gui_g_centralDataChangeNotifier.ProcListForClass_Changed(&id.procClass);
    // The first-process info box shows only for a new class of a non-proxy process. Without
    // pending configurations, the user is warned that the process cannot run yet.
    if (gui_info_box_flag) {
        if (newClass && !proxy_) GUI_DisplayFirstPrcSvcInfoBox(&id, def.procType, this);
        if (!withConfigs)
            tk_Ask(this, QStringLiteral("Info: Process with no Configurations"),
                   QStringLiteral("You will not be able to run Process \"%1\"until\n"
                                  "you define at least one Configuration for it.")
                       .arg(name),
                   tk_BTN_OK, tk_MsgKind::Info);
    }
    return true;
}

// Always creates the first pending configuration and, after success, removes it by name. The loop
// stops at the first failure and leaves that one and the rest in master_. For example, with three
// pending and the second failing, one is created, two remain, and false is returned. The notifier
// is told once if any were created.
bool gui_appDefModProcBox_Common_c::CreatePendingConfigs(const rc_procID& idIn) {
    rc_procID id = idIn;
    bool created = false, ok = true;
    while (master_.Count() > 0) {
        DefBox_ConfigDef_c c = master_.At(0);
        c.Id().proc = id;
        apm_configDef d = c.Def();
        if (!GUI_CreateConfigWrapper(&errLine_, &c.Id(), &d, false)) {
            ok = false;
            break;
        }
        master_.Remove(c.Name());
        created = true;
    }
    if (created) gui_g_centralDataChangeNotifier.ConfigListForProc_Changed(&id);
    return ok;
}

void gui_appDefModProcBox_Common_c::BecomeModifyBox(const rc_procID& id, const apm_procDef& def) {
    gui_DefModBoxInstPair_c& boxes = proxy_ ? proxyBoxes() : procBoxes();
    // The box leaves the define slot, so ExternalOpen can open a new define box.
    boxes.ClearPointer(DefModType_Define, this);
    boxType_ = DefModType_Modify;
    // The edit slot is this box's unless an edit box of another process holds it.
    if (!boxes.GetPointer(DefModType_Modify)) boxes.SetPointer(DefModType_Modify, this);
    loadedId_ = id;
    loaded_ = def;
    loaded_.attrs = rc_attrs{};
    // Proxies have no class field, so their loaded class stays empty.
    loadedClass_ = proxy_ ? QString() : GUI_PD_Text(id.procClass.name, sizeof id.procClass.name);
    // The target just linked becomes the loaded one, so Changed no longer counts it.
    if (proxy_) loadedTarget_ = FieldTarget();
    SetFieldEnabled(QStringLiteral("FID_NAME_TEXTLINE_PROCDEFMOD"), false);
    if (auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_SENSOR_PROC_CLASS"))))
        c->setEnabled(false);
    SetTitle(proxy_ ? QStringLiteral("Edit Proxy Process") : QStringLiteral("Edit Process"));
    // The configurations still to create would be lost by closing.
    changed_ = master_.Count() > 0;
    RebuildConfigList();
}

QString gui_appDefModProcBox_Common_c::FieldTarget() const {
    auto* c = qobject_cast<QComboBox*>(FindField(QStringLiteral("FID_PROXY_COMBO")));
    return c && c->currentIndex() > 0 ? c->currentData().toString() : QString();
}

bool gui_appDefModProcBox_Common_c::ModifyExisting(const rc_procID& idIn, apm_procDef& def) {
    rc_procID id = idIn;
    if (proxy_) {
        const QString target = FieldTarget();
        // When the target changed, the old one is unlinked before the new one is linked.
        // loadedTarget_ is cleared in between, so if the new link fails, the state matches the
        // unlinked old target. Example: switching from A to B unlinks A, clears, links B, and then
        // records B.
        if (target != loadedTarget_) {
            const QString name = GUI_PD_Text(id.procName, sizeof id.procName);
            if (!loadedTarget_.isEmpty() && !SetProxyOfTarget(loadedTarget_, QString())) return false;
            loadedTarget_.clear();
            if (!target.isEmpty() && !SetProxyOfTarget(target, name)) return false;
            loadedTarget_ = target;
        }
    }
    if (!GUI_ModifyProcWrapper(&errLine_, &id, &def, def.procType)) return false;
    gui_g_centralDataChangeNotifier.ProcListForClass_Changed(&id.procClass);
    // Configurations of a process created here that could not be created then.
    if (!CreatePendingConfigs(id)) {
        changed_ = true;
        RebuildConfigList();
        return false;
    }
    return true;
}

// Checks run in this order: name, then class (only for processes), then description. The first
// failure shows its message and stops.
bool gui_appDefModProcBox_Common_c::Pvt_Execute() {
    const QString name = FieldText(QStringLiteral("FID_NAME_TEXTLINE_PROCDEFMOD")).trimmed();
    if (name.isEmpty()) {
        errLine_.DisplayError("Process name must be supplied.");
        return false;
    }
    const QByteArray nameUtf8 = name.toUtf8();
    if (!GUI_ValidateProcessName(&errLine_, nameUtf8.constData())) return false;
    const rc_procID id = ProcID();
    if (!proxy_) {
        const QString cls = GUI_PD_Text(id.procClass.name, sizeof id.procClass.name);
        if (cls.isEmpty()) {
            errLine_.DisplayError("Process's Sensor Class must be specified.");
            return false;
        }
        // The class may not equal the domain's name.
        if (cls == QString::fromLatin1(DomainName)) {
            errLine_.DisplayError("Sensor Class name must be different than domain name.");
            return false;
        }
        if (!GUI_ValidateObjectName(&errLine_, cls.toUtf8().constData())) return false;
    }
    const QByteArray desc = FieldText(QStringLiteral("FID_DESC_TEXTLINE_PROCDEFMOD")).trimmed().toUtf8();
    if (!GUI_ValidateDescription(&errLine_, desc.constData())) return false;

    // Modify starts from the loaded definition, keeping fields this box does not show. Define
    // starts from a zeroed one.
    apm_procDef def = boxType_ == DefModType_Modify ? loaded_ : apm_procDef{};
    GUI_PD_SetText(def.description, sizeof def.description, QString::fromUtf8(desc));
    def.value = 0;
    def.procType = proxy_ ? APM_TYPE_PROXY : APM_TYPE_PROCESS;
    if (proxy_) {
        // "<None>" gives an empty id, which clears text3 and text4.
        const rc_procID t = GUI_PD_ProcIdOf(FieldTarget());
        memcpy(def.text3, t.procClass.name, sizeof def.text3);
        memcpy(def.text4, t.procName, sizeof def.text4);
    }
    // storage stays in scope until after the create or modify call that uses def.attrs.
    gui_AttrList storage;
    if (!GUI_AttrStoreToMemDef(attrs_, storage, &def.attrs, &errLine_)) return false;
    UIConv_WaitCursor_Set(this);
    const bool ok = boxType_ == DefModType_Define ? CreateNew(id, def) : ModifyExisting(id, def);
    UIConv_WaitCursor_Clear(this);
    return ok;
}

bool gui_appDefModProcBox_Common_c::Changed() const {
    if (changed_) return true;
    // For a process define box, any class text that differs from loadedClass_ counts as a change,
    // and loadedClass_ is empty there. For proxies, a target that differs from the loaded one
    // counts.
    if (!proxy_ && boxType_ == DefModType_Define && FieldClass() != loadedClass_) return true;
    return proxy_ && FieldTarget() != loadedTarget_;
}

// Returns false and keeps the box open when the user declines. ExternalOpen relies on this to keep
// the edits.
bool gui_appDefModProcBox_Common_c::Cancel() {
    if (Changed() &&
        tk_Ask(
            this, QStringLiteral("Confirmation of Process Cancel"),
            QStringLiteral("Changes have been made to this Process.\nAre you sure you want to discard them?"),
            tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return false;
    Close();
    return true;
}

int gui_appDefModProcBox_Common_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case kOk:
        // The box closes only on success, so error messages stay on screen.
        if (Pvt_Execute()) Close();
        return 0;
    case kCancel:
        Cancel();
        return 0;
    case kAddConfig:
        OpenConfigBox(ConfigBox_DefProc_Define, ConfigBox_ModProc_Define, nullptr);
        return 0;
    case kCopyConfig:
        OpenConfigBox(ConfigBox_DefProc_Copy, ConfigBox_ModProc_Copy,
                      "Configuration to copy must be selected in list.");
        return 0;
    case kEditConfig:
    // Double-clicking a configuration row edits it.
    case kConfigRowDouble:
        OpenConfigBox(ConfigBox_DefProc_Modify, ConfigBox_ModProc_Modify,
                      "Configuration to edit must be selected in list.");
        return 0;
    case kDeleteConfig:
        DeleteConfig();
        return 0;
    case kConfigRow:
        return 0;
    case kAttrs: {
        // An existing attribute box is shown again. A new one reports edited attributes back
        // through SetAttrs, which marks the box changed.
        if (attrBox_) {
            attrBox_->Show();
            return 0;
        }
        gui_AttrBoxText text{QStringLiteral("Edit Process Attributes"), QStringLiteral("Attribute"),
                             QStringLiteral("Process Attributes"), QStringLiteral("Set Attribute In List"),
                             QStringLiteral("Delete Attribute")};
        attrBox_ = gui_Attr_SubordBox_c::Open(this, text, attrs_, nullptr, false,
                                              [this](const gui_AttrList& a) { SetAttrs(a); });
        return 0;
    }
    // Closing the window goes through the same confirmation as Cancel.
    case tk_EV_CLOSED:
        Cancel();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}
