/*
 * Three cooperating windows for defining or modifying a sensor trigger: the main box, a condition
 * box and a scope list box. ExternalOpen keeps at most one main box per box type in a shared
 * registry, reusing an open define box but replacing an open modify box, and Load copies a fetched
 * definition into the fields. Choosing a target rebuilds the class list, which rebuilds the sensor
 * list and clears the scope, so these steps must run in that order. The two child boxes write
 * their results back through SetCondition and SetScope. Pvt_Execute validates every field, builds
 * a sam_monitorDef and sends it to the create or modify wrapper.
 */
#include "gui_defModTrigBox.h"

#include <QComboBox>
#include <QRadioButton>

#include <cstring>
#include <vector>

#include "gui_connect.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "ipm.h"
#include "mm.h"
#include "sam.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_defModTrigBox";

namespace {

// Event codes for the three boxes: the 282xx codes are handled by the main box, the 283xx codes by
// the condition box and the 284xx codes by the scope list box, each in its own Event switch.
enum : int {
    kOK = 28201,
    kTarget = 28202,
    kClassSel = 28203,
    kSensorSel = 28204,
    kScopeAll = 28205,
    kScopeList = 28206,
    kEditScope = 28207,
    kEditCondition = 28208,
    kTypeOK = 28301,
    kKindFirst = 28310, // 28310 .. 28315: the condition kinds 1 .. 6
    kAdd = 28401,
    kRemove = 28402,
    kProcsOK = 28403,
    kScopeSel = 28404,
    kAvailSel = 28405,
    kScopeDbl = 28406,
    kAvailDbl = 28407,
};

// Function-local static registry holding one open main box per box type; the constructor stores
// the box, and the destructor and ExternalOpen remove it.
gui_DefModBoxInstPair_c& openBoxes() {
    static gui_DefModBoxInstPair_c pair;
    return pair;
}

// Reads a fixed-width char field that may fill its whole width with no terminator; strnlen stops
// at width, so an 8-byte field holding "ABCDEFGH" yields all 8 characters and nothing past them.
QString text(const char* s, size_t width) {
    return QString::fromUtf8(s, qsizetype(strnlen(s, width)));
}

// Wording of the scope fields by target: all, list, edit button, noun of the emptiness message.
struct ScopeWords {
    const char *all, *list, *edit, *noun;
};
// Unknown targets fall back to generic words, so the scope fields and the emptiness message always
// have text.
ScopeWords scopeWords(int target) {
    switch (target) {
    case GUI_TARGET_PROCESS:
        return {"All Processes", "Process List =>", "Edit Process List...", "Process"};
    case GUI_TARGET_NODE:
        return {"All Nodes", "Node List =>", "Edit Node List...", "Node"};
    case GUI_TARGET_DATASOURCE:
        return {"All Data Sources", "Data Source List =>", "Edit Data Source List...", "Data Source"};
    case GUI_TARGET_IP:
        return {"All IPs", "IP List =>", "Edit IP List...", "IP"};
    case GUI_TARGET_NIC:
        return {"All NICs", "NIC List =>", "Edit NIC List...", "NIC"};
    case GUI_TARGET_GROUP:
        return {"All Resource Groups", "Resource Group List =>", "Edit Resource Group List...",
                "Resource Group"};
    default:
        return {"All", "List =>", "Edit List...", "Object"};
    }
}

// The row's displayed text and its key are both the name, so lookups by key (FindButtonByKey)
// match what the user sees.
std::unique_ptr<UIConv_dynVtList_Button_c> nameRow(const QString& name, int sel, int dbl) {
    return std::make_unique<UIConv_dynVtList_Button_c>(name, sel, dbl, -1, nullptr, name);
}

// The objects a scope of that target can name (process names of the class for processes).
QStringList objectsOf(int target, const QString& procClass) {
    // The names are collected per target, then sorted so the available list is in name order.
    QStringList out;
    switch (target) {
    case GUI_TARGET_PROCESS: {
        rc_procClassID cls{};
        // The class name is copied with snprintf, which truncates it to the ID's field width.
        snprintf(cls.name, sizeof cls.name, "%s", procClass.toUtf8().constData());
        gui_ZEM_procSummaryListforClass procs(&cls);
        for (apm_procSummary* p = procs.GetFirstProc(); p; p = procs.GetNextProc())
            out << text(p->proc.procName, sizeof p->proc.procName);
        break;
    }
    case GUI_TARGET_NODE: {
        gui_ZEM_nodeSummaryList nodes;
        for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode())
            out << UIConv_RecordKey(n->node);
        break;
    }
    case GUI_TARGET_DATASOURCE: {
        gui_ZEM_dataSourceSummaryList ds;
        for (dm_sourceSummary* d = ds.GetFirstDataSource(); d; d = ds.GetNextDataSource())
            out << UIConv_RecordKey(d->source);
        break;
    }
    case GUI_TARGET_IP: {
        gui_ZEM_ipSummaryList ips;
        for (ipm_ipSummary* i = ips.GetFirstIPAddr(); i; i = ips.GetNextIPAddr())
            out << UIConv_RecordKey(i->ip);
        break;
    }
    case GUI_TARGET_NIC: {
        int32_t n = 0;
        ipm_nicDef* nics = nullptr;
        zemError err;
        // If listing NICs fails, the list stays empty and no error is shown; the returned array is
        // freed only on success.
        if (ipm_ListNICs(&n, &nics, &err) == 0) {
            for (int i = 0; i < n; i++)
                out << UIConv_RecordKey(nics[i].target);
            if (nics) rc_free(nics);
        }
        break;
    }
    case GUI_TARGET_GROUP: {
        gui_ZEM_ruleSummaryList groups(1);
        while (rum_ruleSummary* g = groups.GetNextRule())
            if (g->ruleType == RUM_RULE_AVAIL) out << UIConv_RecordKey(g->rule);
        break;
    }
    default:
        break;
    }
    out.sort();
    return out;
}

// Returns null when the field is not a combo box or is missing, so every caller tests the result.
QComboBox* combo(tk_Window* w, const char* name) {
    return w->Field<QComboBox>(name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sensor trigger box

gui_defModTrigBox_Common_c::gui_defModTrigBox_Common_c(int boxType)
    : tk_Window(QStringLiteral("BID_TRIGDEFMOD")), boxType_(boxType) {
    // The error line and the three dynamic lists are bound to their fields before any method below
    // fills them.
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_TRIGDEFMOD");
    classes_.Handle_Parent_Construct(this, "FID_PROCCLS_VTLIST_TRIGDEFMOD", 3, 0);
    sensors_.Handle_Parent_Construct(this, "FID_SENSOR_VTLIST_TRIGDEFMOD", 3, 0);
    scopeList_.Handle_Parent_Construct(this, "FID_SCOPE_VTLIST_TRIGDEFMOD", 3, 0);
    for (const char* f :
         {"FID_NAME_TEXTLINE_TRIGDEFMOD", "FID_DESC_TEXTLINE_TRIGDEFMOD", "FID_SENS_TYPE_LIST",
          "FID_PROCCLS_LABSTG_TRIGDEFMOD", "FID_SENSLST_LABSTG_TRIGDEFMOD", "FID_STRPRM_TEXTLINE_TRIGDEFMOD",
          "FID_SAMPFREQ_TLINE_TRIGDEFMOD", "FID_SCOPEGROUP_TRIGDEFMOD", "FID_SCOPEALL_RADBUT_TRIGDEFMOD",
          "FID_SCOPELST_RADBUT_TRIGDEFMOD", "FID_EDIT_SCOPE_BUT_TRIGDEFFMOD", "FID_PARAM_GROUP_TRIGDEFMOD",
          "FID_TYPEGROUP_TRIGDEFMOD", "FID_TYPE1_LBL_TRIGDEFMOD", "FID_TYPE2_LBL_TRIGDEFMOD",
          "FID_EDIT_TYPE_BUTTON_TRIGDEFMOD"})
        GetField(f);
    // Class rows are ordered by their displayed text.
    classes_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Text(), b.Text()); });
    SetTitle(boxType == DefModType_Define ? QStringLiteral("New Trigger") : QStringLiteral("Edit Trigger"));
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    // Paired with the decrement in the destructor.
    UIConv_OpenWindowCountInc();
    // Registers this box so that ExternalOpen finds it on the next call for the same box type.
    openBoxes().SetPointer(boxType, this);
    // A new box starts on the process target; this builds the class and sensor lists and clears
    // the scope, and ShowCondition then shows the wording for the empty condition.
    SelectTarget(GUI_TARGET_PROCESS);
    ShowCondition();
}

gui_defModTrigBox_Common_c::~gui_defModTrigBox_Common_c() {
    // Any open condition or scope box is closed here because those boxes write their results into
    // this box through their owner pointer.
    openBoxes().ClearPointer(boxType_, this);
    if (typeBox_) typeBox_->Close();
    if (procBox_) procBox_->Close();
    UIConv_OpenWindowCountDec();
}

gui_defModTrigBox_Common_c* gui_defModTrigBox_Common_c::ExternalOpen(int boxType, const char* name,
                                                                     const sam_monitorDef* def,
                                                                     UIConv_ErrorLine_c* line) {
    // Only define and modify boxes exist; any other type is reported and no box opens.
    if (boxType != DefModType_Define && boxType != DefModType_Modify) {
        UICONV_INTERNAL_ERROR("ExternalOpen: Incorrect arg_box_type");
        return nullptr;
    }
    if (auto* open = static_cast<gui_defModTrigBox_Common_c*>(openBoxes().GetPointer(boxType))) {
        // An open define box is shown again as it is, and name and def are ignored.
        if (boxType == DefModType_Define) {
            open->Show();
            return open;
        }
        open->Close(); // the modify box shows one trigger at a time
        openBoxes().ClearPointer(boxType, open);
    }
    sam_monitorDef* fetched = nullptr;
    // A modify call without a definition fetches it by name; a null name looks up an empty name.
    if (boxType == DefModType_Modify && !def) {
        rc_monitorID id{};
        snprintf(id.name, sizeof id.name, "%s", name ? name : "");
        zemError err;
        if (sam_GetMonitorDef(&id, &fetched, &err) != 0) {
            // An error that GUI_InterceptSpecialZEMErrors handles returns at once with no further
            // message.
            if (GUI_InterceptSpecialZEMErrors(&err, line)) return nullptr;
            // This one error code gets a "not defined" message on the caller's error line, if one
            // was given; every other error goes to GUI_ZEM_ERROR.
            if (zem_newestIs(&err, 10022)) {
                if (line) line->DisplayError("Trigger \"%s\" is not defined.", id.name);
            } else {
                GUI_ZEM_ERROR(&err);
            }
            return nullptr;
        }
        def = fetched;
    }
    if (def && GUI_TrigIsAutoGenerated(def->value2)) {
        UICONV_INTERNAL_ERROR("gui_defModTrigBox_Common_c: Trigger type is not Custom");
        if (fetched) rc_free(fetched);
        return nullptr;
    }
    auto* box = new gui_defModTrigBox_Common_c(boxType);
    // Load copies the definition into loaded_, so the fetched copy can be freed right after.
    if (def) box->Load(name ? name : "", *def);
    if (fetched) rc_free(fetched);
    box->Show();
    return box;
}

void gui_defModTrigBox_Common_c::Load(const std::string& name, const sam_monitorDef& def) {
    // The whole struct is copied, so its scope pointer would still point into the caller's memory;
    // the next two lines clear it so that loaded_ never refers to memory freed after ExternalOpen.
    loaded_ = def;
    loaded_.scope.count = 0;
    loaded_.scope.procs = nullptr;
    SetFieldText(QStringLiteral("FID_NAME_TEXTLINE_TRIGDEFMOD"), QString::fromStdString(name));
    // The name cannot be edited once loaded, so a modify keeps the same trigger ID.
    SetFieldEnabled(QStringLiteral("FID_NAME_TEXTLINE_TRIGDEFMOD"), false);
    SetFieldText(QStringLiteral("FID_DESC_TEXTLINE_TRIGDEFMOD"),
                 text(def.description, sizeof def.description));
    const QString cls = text(def.sensor.procClass.name, sizeof def.sensor.procClass.name);
    const QString sensor = text(def.sensor.name, sizeof def.sensor.name);
    // A stored target in range is used as it is; otherwise the target is derived from the class.
    // For example, value4 = -1 falls back to GUI_TrigTargetOfClass(cls).
    int target = def.value4 >= 0 && def.value4 < GUI_TARGET_COUNT
                     ? def.value4
                     : GUI_TrigTargetOfClass(cls.toUtf8().constData());
    // SelectTarget rebuilds the lists and clears the scope, so it has to run before the class,
    // sensor and scope are restored.
    SelectTarget(target);
    if (target == GUI_TARGET_PROCESS) SelectClass(cls);
    SelectSensor(sensor);
    SetFieldText(QStringLiteral("FID_STRPRM_TEXTLINE_TRIGDEFMOD"), text(def.text, sizeof def.text));
    SetFieldText(QStringLiteral("FID_SAMPFREQ_TLINE_TRIGDEFMOD"), QString::number(def.value3));
    QStringList scope;
    // Each entry is read as a process or a node according to scope.kind; entries are skipped when
    // the kind is neither or its pointer is null.
    for (uint16_t i = 0; i < def.scope.count; i++) {
        if (def.scope.kind == SAM_SCOPE_PROCS && def.scope.procs)
            scope << text(def.scope.procs[i].procName, sizeof def.scope.procs[i].procName);
        else if (def.scope.kind == SAM_SCOPE_NODES && def.scope.nodes)
            scope << UIConv_RecordKey(def.scope.nodes[i]);
    }
    SetScope(scope);
    // The list radio is checked only when at least one scope name was read.
    if (auto* r = Field<QRadioButton>(scope.isEmpty() ? "FID_SCOPEALL_RADBUT_TRIGDEFMOD"
                                                      : "FID_SCOPELST_RADBUT_TRIGDEFMOD"))
        r->setChecked(true);
    // The sensor's being a built-in state sensor decides how the stored condition is decoded.
    SetCondition(GUI_DecodeTrigCondition(def, GUI_IsBuiltInStateSensor(sensor.toUtf8().constData())));
}

QString gui_defModTrigBox_Common_c::SelectedClass() const {
    // Non-process targets have one fixed class; for processes the key of the selected row is used,
    // or an empty string if no row is selected.
    if (target_ != GUI_TARGET_PROCESS) return QString::fromLatin1(GUI_TrigTargetClass(target_));
    auto* row = classes_->GetSelectedButton();
    return row ? row->Key() : QString();
}

QString gui_defModTrigBox_Common_c::SelectedSensor() const {
    auto* row = sensors_->GetSelectedButton();
    return row ? row->Key() : QString();
}

bool gui_defModTrigBox_Common_c::SelectClass(const QString& name) {
    // An unknown name returns false and leaves the selection and the sensor list unchanged.
    auto* row = classes_->FindButtonByKey(name);
    if (!row) return false;
    classes_->SetSelectedButton(row, true);
    // The sensor list depends on the class, so it is rebuilt after every class selection.
    RebuildSensors();
    return true;
}

bool gui_defModTrigBox_Common_c::SelectSensor(const QString& name) {
    auto* row = sensors_->FindButtonByKey(name);
    if (row) sensors_->SetSelectedButton(row, true);
    return row != nullptr;
}

void gui_defModTrigBox_Common_c::SelectTarget(int target) {
    target_ = target;
    // The combo index is the target number, and it is set only when it differs.
    if (auto* c = combo(this, "FID_SENS_TYPE_LIST"); c && c->currentIndex() != target)
        c->setCurrentIndex(target);
    RebuildClasses();
    // Scope names belong to a target, so they are cleared whenever the target changes.
    SetScope({});
    ShowScopeWording();
}

void gui_defModTrigBox_Common_c::RebuildClasses() {
    classes_->StartRebuild();
    // For processes the list holds every class; for any other target it holds the single fixed
    // class, which is then selected automatically.
    if (target_ == GUI_TARGET_PROCESS) {
        gui_ZEM_procClassSummaryList classes;
        while (apm_procClassSummary* c = classes.GetNextProcClass())
            classes_->AddDynButton(nameRow(UIConv_RecordKey(c->procClass), kClassSel, 0));
    } else {
        classes_->AddDynButton(nameRow(QString::fromLatin1(GUI_TrigTargetClass(target_)), kClassSel, 0));
    }
    classes_->EndRebuild();
    if (target_ != GUI_TARGET_PROCESS && classes_->Count())
        classes_->SetSelectedButton(classes_->FindButtonInListByPos(0));
    SetFieldText(QStringLiteral("FID_PROCCLS_LABSTG_TRIGDEFMOD"),
                 target_ == GUI_TARGET_PROCESS ? QStringLiteral("Class:") : QStringLiteral("Class (fixed):"));
    RebuildSensors();
}

void gui_defModTrigBox_Common_c::RebuildSensors() {
    // The current sensor is remembered and selected again after the rebuild if a row with that
    // name still exists.
    const QString keep = SelectedSensor();
    sensors_->StartRebuild();
    needsParam_.clear();
    const QString cls = SelectedClass();
    // With no class selected the sensor list stays empty. Otherwise the target's built-in state
    // sensor comes first, followed by the class's own sensors.
    if (!cls.isEmpty()) {
        sensors_->AddDynButton(
            nameRow(QString::fromLatin1(GUI_TrigTargetStateSensor(target_)), kSensorSel, 0));
        rc_procClassID id{};
        snprintf(id.name, sizeof id.name, "%s", cls.toUtf8().constData());
        gui_ZEM_sensorSummaryListforClass sensors(&id);
        while (sam_sensorSummary* s = sensors.GetNextSensor()) {
            const QString n = text(s->sensor.name, sizeof s->sensor.name);
            // A name already in the list is skipped, so a state sensor that the class also reports
            // appears only once.
            if (sensors_->FindButtonByKey(n)) continue;
            sensors_->AddDynButton(nameRow(n, kSensorSel, 0));
            // Sensors whose summary value is nonzero are remembered as needing a parameter;
            // Pvt_Execute checks against this list.
            if (s->value != 0) needsParam_ << n;
        }
    }
    sensors_->EndRebuild();
    if (!keep.isEmpty()) SelectSensor(keep);
    SetFieldText(QStringLiteral("FID_SENSLST_LABSTG_TRIGDEFMOD"),
                 cls.isEmpty() ? QStringLiteral("Sensors:") : QStringLiteral("Sensors of %1:").arg(cls));
}

void gui_defModTrigBox_Common_c::DomainClassList_Changed_CB() {
    // Only the process target lists every class. The selection is restored by name, and a class
    // that no longer exists leaves no class selected. The scope is kept, unlike in SelectTarget.
    if (target_ == GUI_TARGET_PROCESS) {
        const QString keep = SelectedClass();
        RebuildClasses();
        if (!keep.isEmpty()) SelectClass(keep);
    }
}

void gui_defModTrigBox_Common_c::ShowScopeWording() {
    const ScopeWords w = scopeWords(target_);
    SetFieldText(QStringLiteral("FID_SCOPEALL_RADBUT_TRIGDEFMOD"), QString::fromLatin1(w.all));
    SetFieldText(QStringLiteral("FID_SCOPELST_RADBUT_TRIGDEFMOD"), QString::fromLatin1(w.list));
    SetFieldText(QStringLiteral("FID_EDIT_SCOPE_BUT_TRIGDEFFMOD"), QString::fromLatin1(w.edit));
    // The edit button and the scope list are enabled only while the list radio is checked.
    const bool list = ScopeIsList();
    SetFieldEnabled(QStringLiteral("FID_EDIT_SCOPE_BUT_TRIGDEFFMOD"), list);
    SetFieldEnabled(QStringLiteral("FID_SCOPE_VTLIST_TRIGDEFMOD"), list);
}

bool gui_defModTrigBox_Common_c::ScopeIsList() const {
    auto* r = qobject_cast<QRadioButton*>(FindField(QStringLiteral("FID_SCOPELST_RADBUT_TRIGDEFMOD")));
    // Returns false if the radio field is missing.
    return r && r->isChecked();
}

void gui_defModTrigBox_Common_c::SetScope(const QStringList& names) {
    // scope_ is the copy that Pvt_Execute and the scope box read; the visible rows only display
    // it.
    scope_ = names;
    scopeList_->StartRebuild();
    for (const QString& n : names)
        scopeList_->AddDynButton(nameRow(n, 0, 0));
    scopeList_->EndRebuild();
}

void gui_defModTrigBox_Common_c::SetCondition(const GUI_TrigCondition& c) {
    // Called by the condition box when it is confirmed.
    condition_ = c;
    ShowCondition();
}

void gui_defModTrigBox_Common_c::ShowCondition() {
    // An empty condition offers "Define Condition..." instead of "Edit Condition...".
    const bool set = condition_.kind != GUI_TrigCondition::None;
    SetFieldText(QStringLiteral("FID_TYPE1_LBL_TRIGDEFMOD"),
                 QString::fromLatin1(GUI_TrigConditionWord(condition_.kind)));
    SetFieldText(QStringLiteral("FID_TYPE2_LBL_TRIGDEFMOD"),
                 QString::fromLatin1(GUI_TrigConditionDetail(condition_.kind)));
    SetFieldText(QStringLiteral("FID_EDIT_TYPE_BUTTON_TRIGDEFMOD"),
                 set ? QStringLiteral("Edit Condition...") : QStringLiteral("Define Condition..."));
}

bool gui_defModTrigBox_Common_c::ValidateSensorName(const QString& sensor, int kind) {
    // An empty condition always passes. Otherwise a built-in state sensor needs a state kind and
    // any other sensor needs a numeric kind; for example, a state sensor with Threshold returns
    // false.
    if (kind == GUI_TrigCondition::None) return true;
    return GUI_IsBuiltInStateSensor(sensor.toUtf8().constData()) == GUI_TrigConditionIsState(kind);
}

bool gui_defModTrigBox_Common_c::Pvt_Execute() {
    // Checks run in order and stop at the first failure, which is shown on the error line. The
    // name is trimmed; the description is not.
    const QByteArray name = FieldText(QStringLiteral("FID_NAME_TEXTLINE_TRIGDEFMOD")).trimmed().toUtf8();
    const QByteArray desc = FieldText(QStringLiteral("FID_DESC_TEXTLINE_TRIGDEFMOD")).toUtf8();
    if (name.isEmpty()) {
        errLine_.DisplayError("Trigger name must be specified.");
        return false;
    }
    if (!GUI_ValidateObjectName(&errLine_, name.constData())) return false;
    if (!GUI_ValidateDescription(&errLine_, desc.constData())) return false;
    const QString cls = SelectedClass();
    if (target_ == GUI_TARGET_PROCESS && cls.isEmpty()) {
        errLine_.DisplayError("Class must be selected in Class list.");
        return false;
    }
    const QString sensor = SelectedSensor();
    if (sensor.isEmpty()) {
        errLine_.DisplayError("Sensor for Trigger to monitor must be selected in Sensor list.");
        return false;
    }
    if (!ValidateSensorName(sensor, condition_.kind)) {
        errLine_.DisplayError("Triggering Condition Type must be changed to match selected sensor.");
        return false;
    }
    const QByteArray param = FieldText(QStringLiteral("FID_STRPRM_TEXTLINE_TRIGDEFMOD")).trimmed().toUtf8();
    // The limit is the text field's size minus one, leaving room for the terminator.
    if (!GUI_ValidateLength(&errLine_, "Parameter", param.constData(), int(sizeof(sam_monitorDef::text) - 1)))
        return false;
    // Only sensors noted in RebuildSensors require a parameter.
    if (needsParam_.contains(sensor) && param.isEmpty()) {
        errLine_.DisplayError("Sensor \"%s\" requires a parameter. See View Sensors box for info.",
                              sensor.toUtf8().constData());
        return false;
    }
    const bool list = ScopeIsList();
    if (list && scope_.isEmpty()) {
        const ScopeWords w = scopeWords(target_);
        char buf[160];
        snprintf(buf, sizeof buf, "For %s List choice, list must contain at least one %s.", w.noun, w.noun);
        errLine_.DisplayError(buf);
        return false;
    }
    if (condition_.kind == GUI_TrigCondition::None) {
        errLine_.DisplayError("Triggering Condition must be defined via Define Condition...");
        return false;
    }
    const QByteArray freq = FieldText(QStringLiteral("FID_SAMPFREQ_TLINE_TRIGDEFMOD")).trimmed().toUtf8();
    if (freq.isEmpty()) {
        errLine_.DisplayError("Check Sensor Value frequency must be specified.");
        return false;
    }
    if (!GUI_ValidateNumericString(&errLine_, freq.constData())) return false;
    // A value that passes the numeric check can still be zero or negative; for example, "0" gives
    // the greater-than-zero message.
    if (freq.toLong() < 1) {
        errLine_.DisplayError("Check Sensor Value frequency must be greater than zero.");
        return false;
    }

    // A modify starts from loaded_, so fields this box does not edit keep their loaded values; a
    // define starts from zero and marks the trigger as a sensor trigger.
    sam_monitorDef d = boxType_ == DefModType_Modify ? loaded_ : sam_monitorDef{};
    if (boxType_ == DefModType_Define) {
        d.value1 = GUI_TRIG_TYPE_SENSOR;
        d.value2 = 0;
    }
    // Zeroing the whole field first leaves no stale bytes after the new text.
    memset(d.description, 0, sizeof d.description);
    snprintf(d.description, sizeof d.description, "%s", desc.constData());
    d.sensor = sam_sensorID{};
    snprintf(d.sensor.procClass.name, sizeof d.sensor.procClass.name, "%s", cls.toUtf8().constData());
    snprintf(d.sensor.name, sizeof d.sensor.name, "%s", sensor.toUtf8().constData());
    d.value3 = int32_t(freq.toLong());
    memset(d.text, 0, sizeof d.text);
    snprintf(d.text, sizeof d.text, "%s", param.constData());
    d.value4 = target_;
    std::vector<rc_procID> procs;
    std::vector<rc_nodeID> nodes;
    d.scope = sam_scope{};
    d.scope.kind = 1; // all
    // The node target stores node IDs. Every other target is stored as process IDs, each paired
    // with the selected class. The scope pointers refer to the local vectors, so the create or
    // modify call has to happen before this function returns.
    if (list) {
        if (target_ == GUI_TARGET_NODE) {
            for (const QString& n : scope_) {
                rc_nodeID id{};
                snprintf(id.name, sizeof id.name, "%s", n.toUtf8().constData());
                nodes.push_back(id);
            }
            d.scope.kind = SAM_SCOPE_NODES;
            // The count is cast to uint16_t, the type of scope.count.
            d.scope.count = uint16_t(nodes.size());
            d.scope.nodes = nodes.data();
        } else {
            for (const QString& n : scope_) {
                rc_procID id{};
                snprintf(id.procClass.name, sizeof id.procClass.name, "%s", cls.toUtf8().constData());
                snprintf(id.procName, sizeof id.procName, "%s", n.toUtf8().constData());
                procs.push_back(id);
            }
            d.scope.kind = SAM_SCOPE_PROCS;
            d.scope.count = uint16_t(procs.size());
            d.scope.procs = procs.data();
        }
    }
    GUI_EncodeTrigCondition(condition_, &d);
    rc_monitorID id{};
    snprintf(id.name, sizeof id.name, "%s", name.constData());
    // The wait cursor covers only the server call.
    UIConv_WaitCursor_Set(this);
    const int ok = boxType_ == DefModType_Define ? GUI_CreateTriggerDefWrapper(&errLine_, &id, &d)
                                                 : GUI_ModifyTriggerDefWrapper(&errLine_, &id, &d);
    UIConv_WaitCursor_Clear(this);
    // The change notice goes out for any nonzero result, but the function reports success only
    // when the result is exactly 1.
    if (ok) gui_g_centralDataChangeNotifier.DomainTriggerList_Changed();
    return ok == 1;
}

int gui_defModTrigBox_Common_c::Event(const tk_Event& ev) {
    // The error line is cleared first, before this event is handled.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        classes_.Handle_Parent_S_CREATE();
        sensors_.Handle_Parent_S_CREATE();
        return 0;
    case tk_EV_CLOSED:
        Close();
        return 0;
    case kTarget:
        // ev.value is the combo index, used as the target. A new target offers other sensors, so
        // the condition is also reset to empty.
        if (int(ev.value) != target_) {
            SelectTarget(int(ev.value));
            condition_ = GUI_TrigCondition{};
            ShowCondition();
        }
        return 0;
    case kClassSel:
        RebuildSensors();
        if (target_ == GUI_TARGET_PROCESS) SetScope({}); // process names belong to the class
        return 0;
    case kSensorSel:
        return 0;
    case kScopeAll:
    case kScopeList:
        ShowScopeWording();
        return 0;
    case kEditScope:
        // Process names depend on the class, so the scope box needs one. Any open scope box is
        // replaced by a new one that starts from the current scope_.
        if (target_ == GUI_TARGET_PROCESS && SelectedClass().isEmpty()) {
            errLine_.DisplayError("Class must be selected in Class list.");
            return 0;
        }
        if (procBox_) procBox_->Close();
        procBox_ = new gui_trigProcListBox_c(this, target_, SelectedClass(), scope_);
        procBox_->Show();
        return 0;
    case kEditCondition: {
        const QString sensor = SelectedSensor();
        if (sensor.isEmpty()) {
            errLine_.DisplayError("Sensor for Trigger to monitor must be selected in Sensor list.");
            return 0;
        }
        if (typeBox_) typeBox_->Close();
        GUI_TrigCondition c = condition_;
        // A condition that does not suit the selected sensor is dropped, so the box opens on the
        // default kind for that sensor.
        if (!ValidateSensorName(sensor, c.kind)) c = GUI_TrigCondition{};
        typeBox_ = new gui_trigTypeBox_c(this, sensor, c);
        typeBox_->Show();
        return 0;
    }
    case kOK:
        // The box stays open when validation or the server call fails, so the message stays
        // visible.
        if (Pvt_Execute()) Close();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// ---------------------------------------------------------------------------------------------
// Triggering condition box

gui_trigTypeBox_c::gui_trigTypeBox_c(gui_defModTrigBox_Common_c* owner, const QString& sensor,
                                     const GUI_TrigCondition& c)
    : tk_Window(QStringLiteral("BID_TRIGTYPE")), owner_(owner),
      stateMode_(GUI_IsBuiltInStateSensor(sensor.toUtf8().constData())) {
    // stateMode_ decides which condition kinds can be chosen and which default kind is used.
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_TRIGTYPE");
    SetFieldText(QStringLiteral("FID_SENSOR_LBL_TRIGTYPE"), QStringLiteral("Sensor: %1").arg(sensor));
    // Each state combo lists the sensor's states as words, with the state value stored as item
    // data; pick and Read match on that value.
    const auto states = GUI_StateSensorStates(sensor.toUtf8().constData());
    for (const char* f : {"FID_STATE_VALUE_TRIGTYPE", "FID_STATE_FROM_TRIGTYPE", "FID_STATE_TO_TRIGTYPE"})
        if (QComboBox* cb = combo(this, f))
            for (const auto& [v, w] : states)
                cb->addItem(QString::fromStdString(w), v);
    // The kinds that do not suit the sensor cannot be chosen.
    static const char* const numeric[] = {"RADIO_THRESH_TRIGTYPE", "RADIO_ABS_TRIGTYPE",
                                          "RADIO_RANGE_TRIGTYPE", "RADIO_PCT_TRIGTYPE"};
    static const char* const state[] = {"RADIO_STATECMP_TRIGTYPE", "RADIO_STATECHG_TRIGTYPE"};
    for (const char* r : numeric)
        SetFieldEnabled(QString::fromLatin1(r), !stateMode_);
    for (const char* r : state)
        SetFieldEnabled(QString::fromLatin1(r), stateMode_);
    static const char* const radios[] = {"RADIO_THRESH_TRIGTYPE",   "RADIO_ABS_TRIGTYPE",
                                         "RADIO_RANGE_TRIGTYPE",    "RADIO_PCT_TRIGTYPE",
                                         "RADIO_STATECMP_TRIGTYPE", "RADIO_STATECHG_TRIGTYPE"};
    // With no prior condition, state sensors default to StateCompare and other sensors to
    // Threshold.
    int kind = c.kind != GUI_TrigCondition::None
                   ? c.kind
                   : (stateMode_ ? GUI_TrigCondition::StateCompare : GUI_TrigCondition::Threshold);
    // Radio order and kind order differ for the two percent kinds.
    const int radioOfKind[] = {0, 0, 1, 2, 3, 4, 5};
    // The kind is used as an index into this table; for example, kind 3 gives radio index 2,
    // RADIO_RANGE_TRIGTYPE.
    if (auto* r = Field<QRadioButton>(radios[radioOfKind[kind]])) r->setChecked(true);
    if (QComboBox* cb = combo(this, "FID_THRESH_CMP_TRIGTYPE"))
        cb->setCurrentIndex(c.kind == GUI_TrigCondition::Threshold ? c.compare : 0);
    // The compare value 5 maps to index 1 and any other value to index 0; Read maps index 1 back
    // to 5 and index 0 to 4.
    if (QComboBox* cb = combo(this, "FID_STATE_CMP_TRIGTYPE")) cb->setCurrentIndex(c.compare == 5 ? 1 : 0);
    // Selects the entry whose data equals value, or the first entry when no entry matches.
    auto pick = [this](const char* f, int value) {
        if (QComboBox* cb = combo(this, f)) {
            const int i = cb->findData(value);
            cb->setCurrentIndex(i >= 0 ? i : 0);
        }
    };
    pick("FID_STATE_VALUE_TRIGTYPE", c.state);
    pick("FID_STATE_FROM_TRIGTYPE", c.fromState);
    pick("FID_STATE_TO_TRIGTYPE", c.toState);
    const QString delta = QString::fromStdString(c.delta);
    // The stored delta fills only the field of the condition's own kind; the other kinds' fields
    // stay blank.
    if (c.kind == GUI_TrigCondition::Threshold)
        SetFieldText(QStringLiteral("FID_THRESH_DELTA_TRIGTYPE"), delta);
    if (c.kind == GUI_TrigCondition::AbsChange) SetFieldText(QStringLiteral("FID_ABS_DELTA_TRIGTYPE"), delta);
    if (c.kind == GUI_TrigCondition::PctLast) SetFieldText(QStringLiteral("FID_PCT_DELTA_TRIGTYPE"), delta);
    if (c.kind == GUI_TrigCondition::PctRange) {
        SetFieldText(QStringLiteral("FID_RANGE_DELTA_TRIGTYPE"), delta);
        SetFieldText(QStringLiteral("FID_RANGE_MIN_TRIGTYPE"), QString::fromStdString(c.minimum));
        SetFieldText(QStringLiteral("FID_RANGE_MAX_TRIGTYPE"), QString::fromStdString(c.maximum));
    }
    UIConv_OpenWindowCountInc();
}

gui_trigTypeBox_c::~gui_trigTypeBox_c() {
    UIConv_OpenWindowCountDec();
}

GUI_TrigCondition gui_trigTypeBox_c::Read() const {
    GUI_TrigCondition c;
    static const std::pair<const char*, int> radios[] = {
        {"RADIO_THRESH_TRIGTYPE", GUI_TrigCondition::Threshold},
        {"RADIO_ABS_TRIGTYPE", GUI_TrigCondition::AbsChange},
        {"RADIO_RANGE_TRIGTYPE", GUI_TrigCondition::PctRange},
        {"RADIO_PCT_TRIGTYPE", GUI_TrigCondition::PctLast},
        {"RADIO_STATECMP_TRIGTYPE", GUI_TrigCondition::StateCompare},
        {"RADIO_STATECHG_TRIGTYPE", GUI_TrigCondition::StateChange}};
    // If more than one radio reports checked, the last one in this table wins; if none is checked,
    // kind keeps its default value.
    for (const auto& [name, kind] : radios)
        if (auto* r = qobject_cast<QRadioButton*>(FindField(QString::fromLatin1(name))); r && r->isChecked())
            c.kind = GUI_TrigCondition::Kind(kind);
    auto field = [this](const char* f) { return FieldText(QString::fromLatin1(f)).trimmed().toStdString(); };
    // Returns 0 when the combo is missing or has no selection.
    auto value = [this](const char* f) {
        auto* cb = qobject_cast<QComboBox*>(FindField(QString::fromLatin1(f)));
        return cb && cb->currentIndex() >= 0 ? cb->currentData().toInt() : 0;
    };
    auto index = [this](const char* f) {
        auto* cb = qobject_cast<QComboBox*>(FindField(QString::fromLatin1(f)));
        // A missing selection (-1) is clamped to index 0.
        return cb ? std::max(0, cb->currentIndex()) : 0;
    };
    // Only the fields of the chosen kind are read, so values typed under other kinds are dropped.
    switch (c.kind) {
    case GUI_TrigCondition::Threshold:
        c.compare = index("FID_THRESH_CMP_TRIGTYPE");
        c.delta = field("FID_THRESH_DELTA_TRIGTYPE");
        break;
    case GUI_TrigCondition::AbsChange:
        c.delta = field("FID_ABS_DELTA_TRIGTYPE");
        break;
    case GUI_TrigCondition::PctLast:
        c.delta = field("FID_PCT_DELTA_TRIGTYPE");
        break;
    case GUI_TrigCondition::PctRange:
        c.delta = field("FID_RANGE_DELTA_TRIGTYPE");
        c.minimum = field("FID_RANGE_MIN_TRIGTYPE");
        c.maximum = field("FID_RANGE_MAX_TRIGTYPE");
        break;
    case GUI_TrigCondition::StateCompare:
        c.compare = index("FID_STATE_CMP_TRIGTYPE") == 1 ? 5 : 4;
        c.state = value("FID_STATE_VALUE_TRIGTYPE");
        break;
    case GUI_TrigCondition::StateChange:
        c.fromState = value("FID_STATE_FROM_TRIGTYPE");
        c.toState = value("FID_STATE_TO_TRIGTYPE");
        break;
    default:
        break;
    }
    return c;
}

int gui_trigTypeBox_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    // Selecting a kind radio needs no action, so these events are consumed here.
    if (ev.code >= kKindFirst && ev.code < kKindFirst + 6) return 0;
    if (ev.code == kTypeOK) {
        const GUI_TrigCondition c = Read();
        // GUI_TrigConditionCheck returns a message on failure, or null if the condition passes; on
        // failure the box stays open.
        if (const char* msg = GUI_TrigConditionCheck(c)) {
            errLine_.DisplayError(msg);
            return 0;
        }
        if (owner_) owner_->SetCondition(c);
        Close();
        return 0;
    }
    return tk_Window::Event(ev);
}

// ---------------------------------------------------------------------------------------------
// Scope list box

gui_trigProcListBox_c::gui_trigProcListBox_c(gui_defModTrigBox_Common_c* owner, int target,
                                             const QString& procClass, const QStringList& scope)
    : tk_Window(QStringLiteral("BID_TRIGPROCS")), owner_(owner) {
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_TRIGPROCS");
    scope_.Handle_Parent_Construct(this, "FID_SCOPE_VTLIST_TRIGPROCS", 3, 0);
    avail_.Handle_Parent_Construct(this, "FID_AVAIL_VTLIST_TRIGPROCS", 3, 0);
    // Available rows are ordered by their displayed text.
    avail_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Text(), b.Text()); });
    const char* noun = scopeWords(target).noun;
    SetTitle(QStringLiteral("%1 List").arg(QString::fromLatin1(noun)));
    SetFieldText(QStringLiteral("FID_LABEL_TRIGPROCS"),
                 target == GUI_TARGET_PROCESS ? QStringLiteral("Processes of %1 in the scope:").arg(procClass)
                                              : QStringLiteral("In the scope:"));
    scope_->StartRebuild();
    for (const QString& n : scope)
        scope_->AddDynButton(nameRow(n, kScopeSel, kScopeDbl));
    scope_->EndRebuild();
    avail_->StartRebuild();
    // Names already in the scope are left out, so each name appears in only one of the two lists.
    for (const QString& n : objectsOf(target, procClass))
        if (!scope.contains(n)) avail_->AddDynButton(nameRow(n, kAvailSel, kAvailDbl));
    avail_->EndRebuild();
    UIConv_OpenWindowCountInc();
}

gui_trigProcListBox_c::~gui_trigProcListBox_c() {
    UIConv_OpenWindowCountDec();
}

int gui_trigProcListBox_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case kAdd:
    case kAvailDbl:
    case kRemove:
    case kScopeDbl: {
        // Add and double-click on the available list move its selected row into the scope; remove
        // and double-click on the scope move it back. The row takes the destination list's event
        // codes.
        const bool add = ev.code == kAdd || ev.code == kAvailDbl;
        UIConv_dynVtList_c* from = add ? avail_.List() : scope_.List();
        auto* row = from->GetSelectedButton();
        if (!row) {
            errLine_.DisplayError(add ? "Entry to add must be selected in list."
                                      : "Entry to remove must be selected in list.");
            return 0;
        }
        from->MoveDynButtonToNewList(add ? scope_.List() : avail_.List(), add ? kScopeSel : kAvailSel,
                                     add ? kScopeDbl : kAvailDbl, row);
        return 0;
    }
    case kScopeSel:
    case kAvailSel:
        return 0;
    case kProcsOK: {
        // The keys are taken in the scope list's current order, and the owner's scope is replaced
        // by them. Closing the box any other way leaves the owner unchanged.
        QStringList names;
        for (int i = 0; i < scope_->Count(); i++)
            names << scope_->At(i)->Key();
        if (owner_) owner_->SetScope(names);
        Close();
        return 0;
    }
    default:
        return tk_Window::Event(ev);
    }
}
