/*
 * Provides three windows. Two are a sensor view and an actuator view for one process: each lists
 * its class's sensors or actuators, shows the selected one's description and parameter rule, and
 * then reads a sensor value, fires an actuator or deletes the member. The third is a single window
 * that signals the domain's hand-signaled triggers. gui_viewClassMembers_c holds the list, the
 * selection and the error line, and turns layout events into calls of the virtual Fetch, Act and
 * Delete that gui_viewSensors_c and gui_viewActs_c supply. Derived constructors must call Init
 * last, because Init rebuilds the list through Fetch. Failed requests go through reportFailure,
 * which maps each request's error codes to sentences.
 */
#include "gui_sensors.h"

#include <QLineEdit>

#include <cstring>

#include "gui_connect.h"
#include "gui_liveRuleConsole.h"
#include "gui_proc_core.h"
#include "gui_sigtrigger.h"
#include "gui_startup.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "mm.h"
#include "sam.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_sensors";

namespace {

// Event codes of the layouts' controls. The sensor and actuator views share one Event handler, so
// kGetValue and kFire both reach Act and the two delete codes both reach Delete, and the subclass
// decides what happens.
enum : int {
    kGetValue = 23400,
    kDeleteSensor = 23401,
    kSensorSelect = 23402,
    kFire = 23410,
    kDeleteActuator = 23411,
    kActuatorSelect = 23412,
    kStateTrue = 23501,
    kStateFalse = 23502,
    kSignal = 23505,
    kTriggerSelect = 23506,
};

// Shown in the sensor value field while no sensor is selected.
const char* const kNoneSelected = "<none-selected-yet>";

// Turns a fixed-size char field into a QString, reading up to the first NUL but never past n
// bytes, so a field filled to its full size without a terminator is read whole and no further.
// Example: a char[8] holding "abc\0" gives "abc", and eight non-NUL bytes give all eight.
QString text(const char* t, size_t n) {
    return QString::fromUtf8(t, qsizetype(strnlen(t, n)));
}

// The failure of a request on one process's class: interception, the expected codes with their
// sentences (a "%s" takes the given name), else the agent error box.
struct CodeSentence {
    int32_t code;
    // printf-style sentence for DisplayError; arg decides which names fill its %s.
    const char* text;
    int arg; // 0 none, 1 the sensor or actuator, 2 the process, 3 the class, 4 the member and the process
};
// Reports err on line. The special interception gets first say. Otherwise, when the newest error
// is a table-kind one whose code is listed, its sentence is shown with the chosen names. Any other
// error goes to the generic agent error box.
template <size_t N>
void reportFailure(const zemError& err, UIConv_ErrorLine_c* line, const CodeSentence (&table)[N],
                   const QString& member, const QString& proc, const QString& cls) {
    if (GUI_InterceptSpecialZEMErrors(&err, line)) return;
    const zemErrorCode* e = zem_newestError(&err);
    if (e && e->kind == ZEM_ERRKIND_TABLE)
        for (const CodeSentence& c : table)
            if (c.code == e->code) {
                // Arg 1 picks the member name and 2 the process name; every other value, including
                // 3, falls to the class name. Arg 0 and arg 4 are handled below without it.
                const QString& arg = c.arg == 1 ? member : c.arg == 2 ? proc : cls;
                // Arg 4 sentences carry two %s, filled with the member and then the process, as in
                // the "does not exist for Process" sentence.
                if (c.arg == 0)
                    line->DisplayError(c.text);
                else if (c.arg == 4)
                    line->DisplayError(c.text, member.toUtf8().constData(), proc.toUtf8().constData());
                else
                    line->DisplayError(c.text, arg.toUtf8().constData());
                // The first matching code wins, and the generic box is not shown as well.
                return;
            }
    GUI_ZEM_ERROR(&err);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Common part

gui_viewClassMembers_c::gui_viewClassMembers_c(const char* resource, const char* suffix,
                                               const apm_procSummary& proc)
    : tk_Window(QString::fromLatin1(resource)), proc_(proc), suffix_(QString::fromLatin1(suffix)) {
    // Paired with the decrement in the destructor, so the open-window count follows this window's
    // lifetime.
    UIConv_OpenWindowCountInc();
}

gui_viewClassMembers_c::~gui_viewClassMembers_c() {
    UIConv_OpenWindowCountDec();
}

// Must run from the derived constructor after that constructor fetches its own fields. Init calls
// Pvt_RebuildList and ShowSelection, and virtual calls made during the base constructor would not
// reach the subclass overrides. Field ids are built from suffix_, e.g. "FID_PDESC_GROUP_" plus
// "VIEWSENSORS".
void gui_viewClassMembers_c::Init() {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    const QByteArray s = suffix_.toLatin1();
    errLine_ = UIConv_ErrorLine_c(this, ("FID_ERRLINE_" + s).constData());
    // The two layouts name their list differently, so the list id is chosen by suffix rather than
    // built from it.
    const QByteArray listName = suffix_ == QLatin1String("VIEWSENSORS")
                                    ? QByteArray("FID_SENS_DYNVTLIST_VIEWSENSORS")
                                    : QByteArray("FID_ACT_DYNVTLIST_VIEWACTS");
    list_.Handle_Parent_Construct(this, listName.constData(), 3, 0);
    // Rows sort by key, which is the member name, not by the row text.
    list_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Key(), b.Key()); });
    GetField("FID_DESCRIPTION");
    for (const char* f : {"FID_PDESC_GROUP_", "FID_PDESC_LABSTG_", "FID_PDESC_DYNLABEL1_",
                          "FID_PDESC_DYNLABEL2_", "FID_PARAM_LABSTG_", "FID_PARAM_TLINE_"})
        GetField((QByteArray(f) + s).constData());
    Pvt_RebuildList();
    // Starts with nothing selected, which blanks the details and disables the parameter line.
    ShowSelection(nullptr);
}

QString gui_viewClassMembers_c::Name() const {
    return text(proc_.proc.procName, sizeof proc_.proc.procName);
}

// True when the notice concerns this process's class. A null class counts as every class;
// otherwise the names are compared over the fixed field size.
bool gui_viewClassMembers_c::OnClassNotice(const rc_procClassID* cls) const {
    return !cls || strncmp(cls->name, proc_.proc.procClass.name, sizeof cls->name) == 0;
}

// Rebuilds only when TakeLock succeeds, repeats the pass while LockDoPending returns true, and
// releases the lock once after the last pass. After each pass the shown member is reselected by
// name; if it is no longer in the class, the details are cleared rather than left describing a
// missing member.
void gui_viewClassMembers_c::Pvt_RebuildList() {
    if (!list_->TakeLock()) return;
    do {
        if (!list_->ValidateLock()) break;
        // Captured before the list is cleared and refilled.
        const QString keep = shown_;
        members_.clear();
        // members_ is refilled in Fetch order, and Selected looks members up in it by the selected
        // row's key.
        Fetch(&members_);
        list_->ClearSelectedButton();
        list_->StartRebuild();
        const int select = suffix_ == QLatin1String("VIEWSENSORS") ? kSensorSelect : kActuatorSelect;
        for (const Member& m : members_) {
            const QByteArray n = m.name.toUtf8();
            // The row key is the member name. The length passed is the UTF-8 byte count plus one,
            // which covers the copy's terminating NUL.
            auto row = std::make_unique<UIConv_dynVtList_Button_c>(
                QString::fromStdString(
                    GUI_SensorRowText(n.constData(), size_t(n.size()) + 1, m.paramRequired)),
                select, 0, 3, nullptr, m.name);
            list_->AddDynButton(std::move(row));
        }
        list_->EndRebuild();
        if (!keep.isEmpty()) {
            if (auto* row = list_->FindButtonByKey(keep))
                list_->SetSelectedButton(row, true);
            else
                ShowSelection(nullptr); // the shown member is gone
        }
    } while (list_->LockDoPending());
    list_->ReleaseLock();
}

// Copies out the member whose name equals the selected row's key. Returns false when no row is
// selected or the key is no longer in members_.
bool gui_viewClassMembers_c::Selected(Member* out) const {
    const UIConv_dynVtList_Button_c* row = list_->GetSelectedButton();
    if (!row) return false;
    for (const Member& m : members_)
        if (m.name == row->Key()) {
            *out = m;
            return true;
        }
    return false;
}

// Fills the detail fields from m, or blanks them for null. paramRequired values 1 and 2 enable the
// parameter line. A value with no word from GUI_ParamRequirementWord is reported as an internal
// error, but the fields are still filled. The parameter line is emptied on every selection change.
void gui_viewClassMembers_c::ShowSelection(const Member* m) {
    const QString s = suffix_;
    const char* word = m ? GUI_ParamRequirementWord(m->paramRequired) : nullptr;
    if (m && !word) UICONV_INTERNAL_ERROR(SelectionErrorText());
    shown_ = m ? m->name : QString();
    SetFieldText(QStringLiteral("FID_DESCRIPTION"), m ? m->description : QString());
    SetFieldText(QStringLiteral("FID_PDESC_DYNLABEL1_") + s, word ? QString::fromLatin1(word) : QString());
    SetFieldText(QStringLiteral("FID_PDESC_DYNLABEL2_") + s, m ? m->paramDescription : QString());
    const bool takes = m && (m->paramRequired == 1 || m->paramRequired == 2);
    SetFieldText(QStringLiteral("FID_PARAM_TLINE_") + s, QString());
    SetFieldEnabled(QStringLiteral("FID_PARAM_TLINE_") + s, takes);
    SetFieldEnabled(QStringLiteral("FID_PARAM_LABSTG_") + s, takes);
}

// Reads the parameter line only when the member takes a parameter (1 or 2); otherwise out stays
// empty even if text was typed. With 2, an empty or whitespace-only entry shows requiredText with
// the member name and fails. The startup-parameter check runs in every case, including on an empty
// value.
bool gui_viewClassMembers_c::Parameter(const Member& m, const char* requiredText, QByteArray* out) {
    *out = m.paramRequired == 1 || m.paramRequired == 2
               ? FieldText(QStringLiteral("FID_PARAM_TLINE_") + suffix_).toUtf8()
               : QByteArray();
    if (m.paramRequired == 2 && out->trimmed().isEmpty()) {
        errLine_.DisplayError(requiredText, m.name.toUtf8().constData());
        return false;
    }
    if (!GUI_ValidateStartupParams(&errLine_, out->constData())) return false;
    return true;
}

// Every event first lets the error line clear itself by code. Selection events refresh the details
// from the selected row, or clear them when the row matches no member.
int gui_viewClassMembers_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    case kSensorSelect:
    case kActuatorSelect: {
        Member m;
        if (Selected(&m))
            ShowSelection(&m);
        else
            ShowSelection(nullptr);
        return 0;
    }
    case kGetValue:
    case kFire:
        Act();
        return 0;
    case kDeleteSensor:
    case kDeleteActuator:
        Delete();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// ---------------------------------------------------------------------------------------------
// Sensors

gui_viewSensors_c* gui_viewSensors_c::Open(const apm_procSummary& proc) {
    // Creates and shows a new window on every call, even for a process that already has one.
    auto* w = new gui_viewSensors_c(proc);
    UIConv_ShowWindow(w);
    return w;
}

// Sensor-only fields are fetched before Init, so that the ShowSelection called from Init can set
// them.
gui_viewSensors_c::gui_viewSensors_c(const apm_procSummary& proc)
    : gui_viewClassMembers_c("BID_VIEWSENSORS", "VIEWSENSORS", proc) {
    GetField("FID_VALUE_GROUP_VIEWSENSORS");
    GetField("FID_SENSVL_DYNLABEL_VIEWSENSORS");
    GetField("FID_SENSVL_TEXT_VIEWSENSORS");
    SetTitle(QStringLiteral("View/Get Sensor for process %1").arg(Name()));
    Init();
}

QString gui_viewSensors_c::ValueText() const {
    return FieldText(QStringLiteral("FID_SENSVL_TEXT_VIEWSENSORS"));
}

// Each sensor summary becomes a Member, with its value as the parameter requirement and its text
// as the parameter description.
void gui_viewSensors_c::Fetch(std::vector<Member>* out) {
    // A node proxy's class lists the node state sensor, which does not apply to one process.
    const bool nodeProxy = GUI_ProcIsNodeProxy(proc_, DomainName);
    gui_ZEM_sensorSummaryListforClass sensors(&proc_.proc.procClass);
    while (sam_sensorSummary* s = sensors.GetNextSensor()) {
        Member m{text(s->sensor.name, sizeof s->sensor.name), text(s->description, sizeof s->description),
                 s->value, text(s->text, sizeof s->text)};
        if (nodeProxy && m.name == QLatin1String("zr_NodeState")) continue;
        out->push_back(m);
    }
}

// Adds the value caption to the base details. It empties the value field for a selection, or shows
// kNoneSelected without one; only Act fills in a value.
void gui_viewSensors_c::ShowSelection(const Member* m) {
    gui_viewClassMembers_c::ShowSelection(m);
    SetFieldText(QStringLiteral("FID_SENSVL_DYNLABEL_VIEWSENSORS"),
                 m ? QStringLiteral("Value of \"%1\":").arg(m->name) : QStringLiteral("Sensor value:"));
    SetFieldText(QStringLiteral("FID_SENSVL_TEXT_VIEWSENSORS"),
                 m ? QString() : QString::fromLatin1(kNoneSelected));
}

// Reads the selected sensor's value for this process, passing the typed parameter, and writes the
// value as text into the value field. The wait cursor covers only the blocking sam_GetSensorValue
// call and is cleared before any error is shown.
void gui_viewSensors_c::Act() {
    Member m;
    if (!Selected(&m)) {
        errLine_.DisplayError("Sensor to get value from must be selected in list.");
        return;
    }
    QByteArray param;
    if (!Parameter(m, "Sensor \"%s\" requires a parameter, see Parameter Description.", &param)) return;
    // Shown before the blocking call, and replaced afterwards by the success message or an error.
    errLine_.DisplayInfo("You may see a delay in getting the value...");
    rc_procID proc = proc_.proc;
    sam_sensorID id{};
    id.procClass = proc_.proc.procClass;
    // snprintf truncates the name to the id field and always terminates it.
    snprintf(id.name, sizeof id.name, "%s", m.name.toUtf8().constData());
    sam_dataValue* value = nullptr;
    char* extra = nullptr;
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = sam_GetSensorValue(&proc, &id, param.constData(), &value, &extra, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) {
        // Codes with the sentence used and the name that fills each %s; other codes go to the
        // generic box.
        static const CodeSentence table[] = {
            {5004, "Sensor \"%s\" does not exist for Process \"%s\".", 4},
            {5006, "Process \"%s\" is not running or is not aware.", 2},
            {5010, "Sensor \"%s\" is not responding.", 1},
            {10008, "Class \"%s\" does not exist.", 3},
            {10021, "Process \"%s\" does not exist.", 2},
            {15014, "Agent on node where Process is running is not responding.", 0},
        };
        reportFailure(err, &errLine_, table, m.name, Name(),
                      text(proc_.proc.procClass.name, sizeof id.procClass.name));
        return;
    }
    std::string shown;
    // The value is freed whether or not it could be formatted, and before any reporting.
    const bool known = value && GUI_SensorValueText(id.name, *value, &shown);
    if (value) rc_free(value);
    if (!known) {
        // Nothing was read that can be shown: the error is all there is to say.
        errLine_.Clear();
        UICONV_INTERNAL_ERROR("Pvt_GetSensorValue: Bad data value type");
        return;
    }
    errLine_.DisplayInfo("Sensor Value successfully updated from \"%s\".", id.name);
    // On any failure above, the field keeps its previous contents.
    SetFieldText(QStringLiteral("FID_SENSVL_TEXT_VIEWSENSORS"), QString::fromStdString(shown));
}

// Deletes the selected sensor after a Yes on the confirmation. The id carries only the class and
// the sensor name, not the process.
void gui_viewSensors_c::Delete() {
    Member m;
    if (!Selected(&m)) {
        errLine_.DisplayError("Sensor to delete must be selected in list.");
        return;
    }
    if (tk_Ask(this, QStringLiteral("Confirmation of Sensor Delete"),
               QStringLiteral("Are you sure you want to delete sensor \"%1\" of class \"%2\"?")
                   .arg(m.name, text(proc_.proc.procClass.name, sizeof proc_.proc.procClass.name)),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    sam_sensorID id{};
    id.procClass = proc_.proc.procClass;
    snprintf(id.name, sizeof id.name, "%s", m.name.toUtf8().constData());
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = sam_DeleteSensor(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) {
        static const CodeSentence table[] = {
            {5012, "Sensor is ZR-defined, can not be deleted.", 0},
            {10008, "Class \"%s\" does not exist.", 3},
            {10025, "Sensor \"%s\" does not exist.", 1},
            {10030, "Sensor \"%s\" can not be deleted, Trigger(s) depend on it.", 1},
        };
        reportFailure(err, &errLine_, table, m.name, Name(),
                      text(id.procClass.name, sizeof id.procClass.name));
        // Code 10025, whose sentence says the sensor does not exist, still goes on to clear the
        // details and raise the change. Every other failure stops here.
        if (!zem_newestIs(&err, 10025)) return;
    }
    // Details are cleared before the change notice, so any rebuild that follows finds shown_
    // empty.
    ShowSelection(nullptr);
    rc_procClassID cls = proc_.proc.procClass;
    gui_g_centralDataChangeNotifier.SensorListForClass_Changed(&cls);
}

// ---------------------------------------------------------------------------------------------
// Actuators

gui_viewActs_c* gui_viewActs_c::Open(const apm_procSummary& proc) {
    auto* w = new gui_viewActs_c(proc);
    UIConv_ShowWindow(w);
    return w;
}

// Actuators have no value field, so the base ShowSelection is used as it stands.
gui_viewActs_c::gui_viewActs_c(const apm_procSummary& proc)
    : gui_viewClassMembers_c("BID_VIEWACTS", "VIEWACTS", proc) {
    SetTitle(QStringLiteral("View/Get Actuators for process %1").arg(Name()));
    Init();
}

// Same mapping as the sensor view, with no entry filtered out.
void gui_viewActs_c::Fetch(std::vector<Member>* out) {
    gui_ZEM_actuatorSummaryListforClass acts(&proc_.proc.procClass);
    while (sam_actuatorSummary* a = acts.GetNextActuator())
        out->push_back(Member{text(a->actuator.name, sizeof a->actuator.name),
                              text(a->description, sizeof a->description), a->value,
                              text(a->text, sizeof a->text)});
}

// Fires the selected actuator on this process with the typed parameter. Success shows a message
// and changes no field.
void gui_viewActs_c::Act() {
    Member m;
    if (!Selected(&m)) {
        errLine_.DisplayError("Actuator to fire must be selected in list.");
        return;
    }
    QByteArray param;
    if (!Parameter(m, "Actuator \"%s\" requires a parameter, see Parameter Description.", &param)) return;
    rc_procID proc = proc_.proc;
    const QByteArray name = m.name.toUtf8();
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = sam_FireActuator(&proc, name.constData(), param.constData(), &err);
    UIConv_WaitCursor_Clear(this);
    if (rc == 0) {
        errLine_.DisplayInfo("Actuator \"%s\" fired.", name.constData());
        return;
    }
    // Failure codes for firing; 5006, 10021 and 15004 all name the process.
    static const CodeSentence table[] = {
        {5005, "Actuator \"%s\" does not exist.", 1},
        {5006, "Process \"%s\" is not running.", 2},
        {10008, "Class \"%s\" does not exist.", 3},
        {10021, "Process \"%s\" does not exist.", 2},
        {15004, "Process \"%s\" is not aware and defines no actuators.", 2},
        {15014, "Agent on node where Process is running is not responding.", 0},
    };
    reportFailure(err, &errLine_, table, m.name, Name(),
                  text(proc.procClass.name, sizeof proc.procClass.name));
}

void gui_viewActs_c::Delete() {
    Member m;
    if (!Selected(&m)) {
        errLine_.DisplayError("Actuator to delete must be selected in list.");
        return;
    }
    if (tk_Ask(this, QStringLiteral("Confirmation of Actuator Delete"),
               QStringLiteral("Are you sure you want to delete actuator \"%1\" of class \"%2\"?")
                   .arg(m.name, text(proc_.proc.procClass.name, sizeof proc_.proc.procClass.name)),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    sam_actuatorID id{};
    id.procClass = proc_.proc.procClass;
    snprintf(id.name, sizeof id.name, "%s", m.name.toUtf8().constData());
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = sam_DeleteActuator(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) {
        static const CodeSentence table[] = {
            {10008, "Class \"%s\" does not exist.", 3},
            {10019, "Actuator \"%s\" does not exist.", 1},
            {5005, "Actuator \"%s\" does not exist.", 1},
        };
        reportFailure(err, &errLine_, table, m.name, Name(),
                      text(id.procClass.name, sizeof id.procClass.name));
        // Both 10019 and 5005 have "does not exist" sentences and go on to the refresh; other
        // failures stop here.
        if (!zem_newestIs(&err, 10019) && !zem_newestIs(&err, 5005)) return;
    }
    ShowSelection(nullptr);
    rc_procClassID cls = proc_.proc.procClass;
    gui_g_centralDataChangeNotifier.ActuatorListForClass_Changed(&cls);
}

// ---------------------------------------------------------------------------------------------
// Signaled triggers

gui_fireSignaledTrigs_c* gui_fireSignaledTrigs_c::instance_ = nullptr;

// Hands the rule console an opener that ignores its window argument and opens or raises the single
// signal window.
void GUI_RegisterSignaledTriggerWindow() {
    gui_liveRuleConsole_c::SetSignaledTriggersOpener(
        [](tk_Window*) { gui_fireSignaledTrigs_c::ExternalOpen(); });
}

// Creates the window on first use; later calls only show the existing one.
gui_fireSignaledTrigs_c* gui_fireSignaledTrigs_c::ExternalOpen() {
    if (!instance_) instance_ = new gui_fireSignaledTrigs_c();
    UIConv_ShowWindow(instance_);
    return instance_;
}

// Sets instance_ itself as well, so a window built directly is the one ExternalOpen finds. The
// state radio starts on true.
gui_fireSignaledTrigs_c::gui_fireSignaledTrigs_c() : tk_Window(QStringLiteral("BID_SIGTRIGS")) {
    instance_ = this;
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_SIGTRIGS");
    list_.Handle_Parent_Construct(this, "FID_TRIGS_DYNVTLIST_SIGTRIGS", 3, 0);
    list_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Key(), b.Key()); });
    radio_ = std::make_unique<UIConv_Radio_c>(this, "FID_VALUE_GROUP_SIGTRIGS");
    GetField("FID_TRIGVAL_INT_SIGTRIGS");
    GetField("FID_TRIGVAL_TEXT_SIGTRIGS");
    SetTitle(QStringLiteral("Signal Triggers    Domain: %1").arg(QString::fromUtf8(DomainName)));
    radio_->SetSelectedButton(kStateTrue);
    Pvt_RebuildList();
}

gui_fireSignaledTrigs_c::~gui_fireSignaledTrigs_c() {
    // Cleared only when this is the registered window, so destroying another instance leaves the
    // registered pointer as it is.
    if (instance_ == this) instance_ = nullptr;
}

// Same lock protocol as the class member views: a failed TakeLock skips the rebuild, and passes
// repeat while LockDoPending is true.
void gui_fireSignaledTrigs_c::Pvt_RebuildList() {
    if (!list_->TakeLock()) return;
    do {
        Pvt_RebuildList_Locked();
    } while (list_->LockDoPending());
    list_->ReleaseLock();
}

// Lists only the triggers GUI_TriggerIsHandSignaled accepts, and keeps the selected row by key if
// it survives. Nothing about the selection is shown elsewhere, so a vanished row just leaves no
// selection.
void gui_fireSignaledTrigs_c::Pvt_RebuildList_Locked() {
    if (!list_->ValidateLock()) return;
    QString keep;
    if (auto* row = list_->GetSelectedButton()) keep = row->Key();
    list_->ClearSelectedButton();
    list_->StartRebuild();
    gui_ZEM_triggerSummaryList triggers;
    while (sam_monitorSummary* m = triggers.GetNextMonitor())
        if (GUI_TriggerIsHandSignaled(*m))
            list_->AddDynButton(std::make_unique<dynVtList_Button_WithTriggerSummary_c>(
                QString::fromStdString(GUI_SigTrigRowText(*m)), kTriggerSelect, kSignal, *m, nullptr, 3));
    list_->EndRebuild();
    if (!keep.isEmpty())
        if (auto* row = list_->FindButtonByKey(keep)) list_->SetSelectedButton(row, true);
}

int gui_fireSignaledTrigs_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    // Selection and state changes need no action, because their values are read when signaling.
    case kTriggerSelect:
    case kStateTrue:
    case kStateFalse:
        return 0;
    case kSignal:
        Pvt_FireTrigger();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// Signals the selected trigger with the number, the radio's state and the text. The checks run in
// order: a row is selected, the number is numeric and fits int32_t, the state is known, and the
// text is short enough. The first failure shows its message and stops. The text limit leaves one
// byte of sam_monitorData::text for the terminator, so a field of N bytes takes at most N-1 bytes
// of UTF-8.
void gui_fireSignaledTrigs_c::Pvt_FireTrigger() {
    auto* row = dynamic_cast<dynVtList_Button_WithTriggerSummary_c*>(list_->GetSelectedButton());
    if (!row) {
        errLine_.DisplayError("Trigger to fire must be selected in list.");
        return;
    }
    const QByteArray number = FieldText(QStringLiteral("FID_TRIGVAL_INT_SIGTRIGS")).trimmed().toUtf8();
    if (!GUI_ValidateNumericString(&errLine_, number.constData())) return;
    // Digits only, and the value must also fit the 32 bits it travels in.
    int32_t n = 0;
    if (!GUI_SigTriggerNumber(number.constData(), &n)) {
        errLine_.DisplayError("\"%s\" is illegal number.", number.constData());
        return;
    }
    int32_t state = 0;
    // True maps to state 1 and false to state 2; any other radio value is an internal error.
    switch (radio_->GetSelectedButton()) {
    case kStateTrue:
        state = 1;
        break;
    case kStateFalse:
        state = 2;
        break;
    default:
        UICONV_INTERNAL_ERROR("gui_fireSignaledTrigs_c::Pvt_FireTrigger bad state");
        return;
    }
    rc_monitorID id = row->Record().monitor;
    const QByteArray value = FieldText(QStringLiteral("FID_TRIGVAL_TEXT_SIGTRIGS")).toUtf8();
    if (!GUI_ValidateLength(&errLine_, "Trigger value", value.constData(),
                            int(sizeof(sam_monitorData::text) - 1)))
        return;
    UIConv_WaitCursor_Set(this);
    const int ok = GUI_FireSigTriggerWrapper(&id, n, value.constData(), state);
    UIConv_WaitCursor_Clear(this);
    // Only success is reported here; when the wrapper returns 0, this method shows nothing
    // further.
    if (ok)
        errLine_.DisplayInfo("Trigger \"%s\" signaled.", text(id.name, sizeof id.name).toUtf8().constData());
}
