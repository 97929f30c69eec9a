/*
 * Defines a new scheduled trigger or edits an existing one, which may also be a demand trigger.
 * ExternalOpen checks the box type, reuses or replaces the open box of that type through a shared
 * pair of pointers, and fetches the definition by name when a modify call brings none. It then
 * builds the box and loads it. Load keeps the definition and its scope names and shows the decoded
 * schedule. On OK, Pvt_Execute reads the fields back, encodes the schedule, creates or modifies
 * the trigger and announces the trigger list change; the box closes only when that succeeds.
 */
#include "gui_defModTimeTrigBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QRadioButton>

#include <cstring>

#include "gui_connect.h"
#include "gui_datachange.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "mm.h"
#include "sam.h"

static const char* const zem_unit = "gui_defModTimeTrigBox";

namespace {

// Event codes: OK runs the save, and the two schedule-kind radios re-enable the matching field
// group.
enum : int { kOK = 28501, kByDate = 28510, kByDow = 28511 };

// Day-of-week check box names, Sunday first; index i matches s.days[i] in ShowSchedule and
// ReadSchedule.
const char* const kDays[] = {"FID_SUNDAY",   "FID_MONDAY", "FID_TUESDAY", "FID_WEDNESDAY",
                             "FID_THURSDAY", "FID_FRIDAY", "FID_SATURDAY"};

// Holds at most one open box per box type; the constructor registers the box, the destructor
// clears it, and ExternalOpen looks it up.
gui_DefModBoxInstPair_c& openBoxes() {
    static gui_DefModBoxInstPair_c pair;
    return pair;
}

// False when the field is missing or is not a button.
bool checked(const tk_Window* w, const char* name) {
    auto* b = qobject_cast<QAbstractButton*>(w->FindField(QString::fromLatin1(name)));
    return b && b->isChecked();
}
void setChecked(tk_Window* w, const char* name, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(w->FindField(QString::fromLatin1(name)))) b->setChecked(on);
}
// Returns the item data of the current entry, not its index; 0 when the combo is missing or has no
// selection, which is also the data of the "Every" entries.
int comboValue(const tk_Window* w, const char* name) {
    auto* c = qobject_cast<QComboBox*>(w->FindField(QString::fromLatin1(name)));
    return c && c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
}
// Selects the entry whose data equals value; a missing combo is ignored.
void setComboValue(tk_Window* w, const char* name, int value) {
    auto* c = qobject_cast<QComboBox*>(w->FindField(QString::fromLatin1(name)));
    if (!c) return;
    int i = c->findData(value);
    // Any value not in the list is appended at the end, e.g. a stored year earlier than the
    // current year.
    if (i < 0) { // a year outside the list: it joins the list
        c->addItem(QString::number(value), value);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

} // namespace

// 0 gives "Every", 1 gives "First", the last-day value gives "Last", and other days take an
// ordinal suffix: 2 -> "2nd", 11 -> tens 1 -> "11th", 21 -> "21st", 23 -> "23rd".
QString gui_defModTimeTrigBox_c::DayWord(int day) {
    if (day == 0) return QStringLiteral("Every");
    if (day == 1) return QStringLiteral("First");
    if (day == GUI_SCHED_LAST_DAY) return QStringLiteral("Last");
    // day % 100 / 10 is the tens digit, so 11 to 13 (and 111 to 113) take "th" whatever their last
    // digit.
    const int tens = day % 100 / 10, ones = day % 10;
    const char* suffix = tens == 1 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
    return QString::number(day) + QLatin1String(suffix);
}

gui_defModTimeTrigBox_c::gui_defModTimeTrigBox_c(int boxType)
    : tk_Window(QStringLiteral("BID_SCHEDULED_TRIGGER")), boxType_(boxType) {
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_TIMETRIGDEFMOD");
    for (const char* f : {"FID_TRIGGER_NAME", "FID_TRIG_DESCRIPTION", "FID_SCHED_TYPE", "FID_DATE_GROUP",
                          "FID_DOW_GROUP", "FID_DATE_AM", "FID_DATE_PM", "FID_DOW_AM", "FID_DOW_PM",
                          "FID_DATE_MINUTE", "FID_DOW_HOUR", "FID_DOW_MINUTE"})
        GetField(f);
    if (auto* c = Field<QComboBox>("FID_YEAR")) {
        c->addItem(QStringLiteral("Every"), 0);
        // The year list runs from the current year through ten years later, after "Every" with
        // data 0.
        const int now = QDate::currentDate().year();
        for (int y = now; y <= now + 10; y++)
            c->addItem(QString::number(y), y);
    }
    if (auto* c = Field<QComboBox>("FID_MONTH")) {
        c->addItem(QStringLiteral("Every"), 0);
        static const char* const months[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
        // Month entries carry data 1 to 12, so 0 stays "Every".
        for (int m = 0; m < 12; m++)
            c->addItem(QString::fromLatin1(months[m]), m + 1);
    }
    if (auto* c = Field<QComboBox>("FID_DAY")) {
        // Day data 0 to 31, then the last-day value; ReadSchedule reads this data back.
        for (int d = 0; d <= 31; d++)
            c->addItem(DayWord(d), d);
        c->addItem(DayWord(GUI_SCHED_LAST_DAY), GUI_SCHED_LAST_DAY);
    }
    // Hours 1 to 12 only; the AM/PM radios pick the half of the day.
    if (auto* c = Field<QComboBox>("FID_DATE_HOUR")) {
        c->addItem(QStringLiteral("Every"), 0);
        for (int h = 1; h <= 12; h++)
            c->addItem(QString::number(h), h);
    }
    for (const char* d : kDays)
        GetField(d);
    SetTitle(boxType == DefModType_Define ? QStringLiteral("New Scheduled Trigger")
                                          : QStringLiteral("Edit Scheduled Trigger"));
    // Registration is paired with the open-window count and undone in the destructor.
    openBoxes().SetPointer(boxType, this);
    UIConv_OpenWindowCountInc();
    // Sets the group enablement from the radio state before any load.
    ShowKind();
}

gui_defModTimeTrigBox_c::~gui_defModTimeTrigBox_c() {
    openBoxes().ClearPointer(boxType_, this);
    UIConv_OpenWindowCountDec();
}

gui_defModTimeTrigBox_c* gui_defModTimeTrigBox_c::ExternalOpen(int boxType, const char* name,
                                                               const sam_monitorDef* def,
                                                               UIConv_ErrorLine_c* line) {
    if (boxType != DefModType_Define && boxType != DefModType_Modify) {
        UICONV_INTERNAL_ERROR("ExternalOpen: Incorrect arg_box_type");
        return nullptr;
    }
    // A define box already open is shown again and returned; an open modify box is closed and its
    // slot cleared, so a new box opens for the requested trigger.
    if (auto* open = static_cast<gui_defModTimeTrigBox_c*>(openBoxes().GetPointer(boxType))) {
        if (boxType == DefModType_Define) {
            open->Show();
            return open;
        }
        open->Close();
        openBoxes().ClearPointer(boxType, open);
    }
    sam_monitorDef* fetched = nullptr;
    // Modify without a definition fetches it by name; a null name is looked up as an empty name.
    if (boxType == DefModType_Modify && !def) {
        rc_monitorID id{};
        snprintf(id.name, sizeof id.name, "%s", name ? name : "");
        zemError err;
        if (sam_GetMonitorDef(&id, &fetched, &err) != 0) {
            if (GUI_InterceptSpecialZEMErrors(&err, line)) return nullptr;
            // This error is reported on line only when line is given; other errors go through
            // GUI_ZEM_ERROR.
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
        UICONV_INTERNAL_ERROR("gui_defModTimeTrigBox_c: Trigger type is not Custom");
        if (fetched) rc_free(fetched);
        return nullptr;
    }
    // A define box with no def keeps its default fields.
    auto* box = new gui_defModTimeTrigBox_c(boxType);
    if (def) box->Load(name ? name : "", *def);
    if (fetched) rc_free(fetched);
    box->Show();
    return box;
}

void gui_defModTimeTrigBox_c::Load(const char* name, const sam_monitorDef& def) {
    // The whole definition is kept so Pvt_Execute can send back, for a modify, every field the box
    // does not show.
    loaded_ = def;
    // The scope's names belong to the fetched definition: the box keeps a copy to save them back.
    scopeProcs_.clear();
    scopeNodes_.clear();
    if (def.scope.kind == SAM_SCOPE_PROCS && def.scope.procs)
        scopeProcs_.assign(def.scope.procs, def.scope.procs + def.scope.count);
    else if (def.scope.kind == SAM_SCOPE_NODES && def.scope.nodes)
        scopeNodes_.assign(def.scope.nodes, def.scope.nodes + def.scope.count);
    // Before each modify save, Pvt_Execute points the scope at scopeProcs_ or scopeNodes_ again.
    loaded_.scope.procs = nullptr;
    SetFieldText(QStringLiteral("FID_TRIGGER_NAME"), QString::fromUtf8(name));
    // The name cannot change, because Pvt_Execute uses the name field as the trigger's id.
    SetFieldEnabled(QStringLiteral("FID_TRIGGER_NAME"), false);
    SetFieldText(
        QStringLiteral("FID_TRIG_DESCRIPTION"),
        QString::fromUtf8(def.description, qsizetype(strnlen(def.description, sizeof def.description))));
    // demand_ decides whether Pvt_Execute encodes a schedule at all.
    demand_ = def.value1 == GUI_TRIG_TYPE_DEMAND;
    if (demand_) {
        // A trigger signaled by hand has no schedule: only its description can change here.
        SetTitle(QStringLiteral("Edit Demand Trigger"));
        for (const char* f : {"FID_SCHED_TYPE", "FID_DATE_GROUP", "FID_DOW_GROUP"})
            if (auto* w = qobject_cast<QWidget*>(FindField(QString::fromLatin1(f)))) w->hide();
        return;
    }
    GUI_Schedule s;
    const std::string arg(def.text, strnlen(def.text, sizeof def.text));
    // When decoding fails, the fields keep their defaults.
    if (GUI_DecodeSchedule(arg.c_str(), &s)) ShowSchedule(s);
    // What the fields show now; a save with the schedule left so keeps the stored argument.
    std::string error;
    // An empty shownArg_ makes any non-empty encoding count as a changed schedule.
    if (!GUI_EncodeSchedule(ReadSchedule(), &shownArg_, &error)) shownArg_.clear();
}

void gui_defModTimeTrigBox_c::ShowKind() {
    // By date unless the by-day-of-week radio is checked, including when that radio is missing.
    const bool byDate = !checked(this, "RADIO_BYDOW_SCHED");
    SetFieldEnabled(QStringLiteral("FID_DATE_GROUP"), byDate);
    SetFieldEnabled(QStringLiteral("FID_DOW_GROUP"), !byDate);
}

void gui_defModTimeTrigBox_c::ShowSchedule(const GUI_Schedule& s) {
    setChecked(this, s.kind == GUI_Schedule::ByDate ? "RADIO_BYDATE_SCHED" : "RADIO_BYDOW_SCHED", true);
    if (s.kind == GUI_Schedule::ByDate) {
        setComboValue(this, "FID_YEAR", s.year);
        setComboValue(this, "FID_MONTH", s.month);
        setComboValue(this, "FID_DAY", s.day);
        setComboValue(this, "FID_DATE_HOUR", s.dateHour);
        SetFieldText(QStringLiteral("FID_DATE_MINUTE"), QString::fromStdString(s.minute));
        setChecked(this, s.pm ? "FID_DATE_PM" : "FID_DATE_AM", true);
    } else {
        for (int i = 0; i < 7; i++)
            setChecked(this, kDays[i], s.days[i]);
        SetFieldText(QStringLiteral("FID_DOW_HOUR"), QString::fromStdString(s.dowHour));
        SetFieldText(QStringLiteral("FID_DOW_MINUTE"), QString::fromStdString(s.minute));
        setChecked(this, s.pm ? "FID_DOW_PM" : "FID_DOW_AM", true);
    }
    // The radio was set here rather than through an event, so the group enablement is refreshed
    // directly.
    ShowKind();
}

GUI_Schedule gui_defModTimeTrigBox_c::ReadSchedule() const {
    GUI_Schedule s;
    // Only the fields of the chosen kind are read; the rest keep their GUI_Schedule defaults.
    s.kind = checked(this, "RADIO_BYDOW_SCHED") ? GUI_Schedule::ByDayOfWeek : GUI_Schedule::ByDate;
    if (s.kind == GUI_Schedule::ByDate) {
        s.year = comboValue(this, "FID_YEAR");
        s.month = comboValue(this, "FID_MONTH");
        s.day = comboValue(this, "FID_DAY");
        s.dateHour = comboValue(this, "FID_DATE_HOUR");
        s.minute = FieldText(QStringLiteral("FID_DATE_MINUTE")).toStdString();
        s.pm = checked(this, "FID_DATE_PM");
    } else {
        for (int i = 0; i < 7; i++)
            s.days[i] = checked(this, kDays[i]);
        s.dowHour = FieldText(QStringLiteral("FID_DOW_HOUR")).toStdString();
        s.minute = FieldText(QStringLiteral("FID_DOW_MINUTE")).toStdString();
        s.pm = checked(this, "FID_DOW_PM");
    }
    return s;
}

bool gui_defModTimeTrigBox_c::Pvt_Execute() {
    // The name is trimmed and the description is not; both are validated before anything is built.
    const QByteArray name = FieldText(QStringLiteral("FID_TRIGGER_NAME")).trimmed().toUtf8();
    const QByteArray desc = FieldText(QStringLiteral("FID_TRIG_DESCRIPTION")).toUtf8();
    if (name.isEmpty()) {
        errLine_.DisplayError("Trigger name must be specified.");
        return false;
    }
    if (!GUI_ValidateObjectName(&errLine_, name.constData())) return false;
    if (!GUI_ValidateDescription(&errLine_, desc.constData())) return false;
    const bool modify = boxType_ == DefModType_Modify;
    // A modify starts from the loaded definition, a define from a zeroed one.
    sam_monitorDef d = modify ? loaded_ : sam_monitorDef{};
    if (!modify) {
        // A new trigger is a time trigger with testType -1.
        d.value1 = GUI_TRIG_TYPE_TIME;
        d.value2 = 0;
        d.testType = -1; // fires on its schedule, no test
        d.value.type = SAM_VALUE_INT;
    }
    if (!demand_) {
        std::string arg, error;
        if (!GUI_EncodeSchedule(ReadSchedule(), &arg, &error)) {
            errLine_.DisplayError(error.c_str());
            return false;
        }
        // The schedule's sensor and argument change only with the schedule.
        if (!modify || arg != shownArg_) {
            // Sensor, frequency and argument are rewritten together; text is zeroed first, so no
            // bytes of an older, longer argument remain.
            d.sensor = sam_sensorID{};
            snprintf(d.sensor.procClass.name, sizeof d.sensor.procClass.name, "%s", GUI_TimeTriggerClass);
            snprintf(d.sensor.name, sizeof d.sensor.name, "%s", GUI_TimeTriggerSensor);
            d.value3 = GUI_TIME_TRIGGER_FREQUENCY;
            memset(d.text, 0, sizeof d.text);
            snprintf(d.text, sizeof d.text, "%s", arg.c_str());
        }
    }
    // snprintf truncates an overlong description to the array and always terminates it.
    memset(d.description, 0, sizeof d.description);
    snprintf(d.description, sizeof d.description, "%s", desc.constData());
    if (!modify) {
        d.scope = sam_scope{};
        d.scope.kind = 1;
    } else if (!scopeProcs_.empty()) {
        d.scope.count = uint16_t(scopeProcs_.size());
        d.scope.procs = scopeProcs_.data();
    } else if (!scopeNodes_.empty()) {
        d.scope.count = uint16_t(scopeNodes_.size());
        d.scope.nodes = scopeNodes_.data();
    } else {
        d.scope.count = 0;
        d.scope.procs = nullptr;
    }
    rc_monitorID id{};
    snprintf(id.name, sizeof id.name, "%s", name.constData());
    UIConv_WaitCursor_Set(this);
    const int ok = boxType_ == DefModType_Define ? GUI_CreateTriggerDefWrapper(&errLine_, &id, &d)
                                                 : GUI_ModifyTriggerDefWrapper(&errLine_, &id, &d);
    UIConv_WaitCursor_Clear(this);
    // The trigger list is announced for any nonzero result, while the box closes only when the
    // result is exactly 1.
    if (ok) gui_g_centralDataChangeNotifier.DomainTriggerList_Changed();
    return ok == 1;
}

int gui_defModTimeTrigBox_c::Event(const tk_Event& ev) {
    // Any event clears a message left by an earlier save attempt before it is handled.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case kByDate:
    case kByDow:
        ShowKind();
        return 0;
    // Nothing to update here: ReadSchedule reads these radios at save time.
    case 28520:
    case 28521:
        return 0; // AM / PM
    case kOK:
        // On failure the box stays open, with the error shown on its message line.
        if (Pvt_Execute()) Close();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}
