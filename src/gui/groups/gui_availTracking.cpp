/*
 * Shows the availability tracking of one resource group: its downtime events over a date range,
 * the figures and pie chart made from them, and the operations that change them. Open keeps a
 * single console in g_console and loads the group's whole history through Pvt_LoadUIFields. That
 * read sets the default range, which runs from the oldest event to now. Range and date commands go
 * through Pvt_ModDateEvtListField, which requests the events again and refills the dates, list,
 * figures and chart. Collapse, purge and a saved cause change the agent's data and then call
 * Reload. The details box and the console point at each other, and each one clears its side before
 * the other can report to it.
 */
#include "gui_availTracking.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "em.h"
#include "gui_availTrackingChart.h"
#include "gui_connect.h"
#include "gui_rgConsole.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_rows.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "mm.h"
#include "rm_records.h"
#include "tk_services.h"
#include "tk_wm.h"

static const char* const zem_unit = "gui_availTracking";

namespace {

// The one open console. The constructor sets it; it is cleared by the destructor, by tk_EV_CLOSED,
// and by Open when loading a new console fails.
gui_AvailTracking_Console_c* g_console = nullptr;

const char* const kTitle = "Availability Tracking";
const char* const kNoData = "No Tracking Data Available for the selected Resource Group";

// The causes the details box offers, in its order.
const int32_t kOfferedCauses[] = {0, 6, 5, 13, 2, 12, 4, 7};

// Seconds since the epoch; row texts, ranges and figures are all measured against it.
int64_t now() {
    return int64_t(time(nullptr));
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// id{} zeroes the field and strncpy copies at most size - 1 bytes, so the name always ends in a
// zero byte. A longer name is cut, and a null name gives an empty one.
rc_resourceID resourceOf(const char* name) {
    rc_resourceID id{};
    id.type = RUM_RULE_AVAIL;
    strncpy(id.name, name ? name : "", sizeof id.name - 1);
    return id;
}

// strnlen stops at the field's end, so a name that fills the whole field without a terminating
// zero is still read within bounds.
QString nameOf(const rc_resourceID& id) {
    return QString::fromUtf8(id.name, qsizetype(strnlen(id.name, sizeof id.name)));
}

// Null until the static bitmaps are initialised. Event types not listed here get the
// unknown-failure bitmap.
const UIConv_StaticBitmap_c* rowBitmap(int32_t type) {
    if (!UIConv_StaticBitmap_InitAllDone()) return nullptr;
    switch (type) {
    case EM_AT_EVENT_TIME_SUMMARY:
        return &staticBitmap_LIST_BUTTON_RESOURCE_SUMMARY;
    case EM_AT_EVENT_RESOURCE_FAILED:
        return &staticBitmap_LIST_BUTTON_RESOURCE_FAILED;
    case EM_AT_EVENT_GROUP_SHUTDOWN:
        return &staticBitmap_LIST_BUTTON_RESOURCE_SHUTDOWN;
    case EM_AT_EVENT_GROUP_RELOCATED:
        return &staticBitmap_LIST_BUTTON_RESOURCE_RELOCATE;
    case EM_AT_EVENT_NODE_FAILED:
        return &staticBitmap_LIST_BUTTON_NODE_FAILED;
    default:
        return &staticBitmap_LIST_BUTTON_UNKNOWN_FAILURE;
    }
}

// A box with only an OK button, shown as an error unless another kind is given.
void showOk(tk_Window* owner, const char* title, const QString& text, tk_MsgKind kind = tk_MsgKind::Error) {
    tk_Ask(owner, QString::fromLatin1(title), text, tk_BTN_OK, kind);
}

// A failed request: the special errors of the connection, else the agent error box.
void reportAgentFailure(const zemError& err) {
    if (!GUI_InterceptSpecialZEMErrors(&err)) GUI_ZEM_ERROR(&err);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening

gui_AvailTracking_Console_c* gui_AvailTracking_Console_c::Instance() {
    // Null while no console is open.
    return g_console;
}

// The events of a group from..to as the console lists them, and the group's state at from.
static bool readEvents(const rc_resourceID& rid, int32_t from, int32_t to,
                       std::vector<em_downtimeEvent>* events, int32_t* state, zemError* err) {
    // Copied because em_GetDowntimeEvents takes a non-const id.
    rc_resourceID id = rid;
    int32_t n = 0;
    em_downtimeEvent* evs = nullptr;
    // A nonzero result is a failure; *events is then left as it was.
    if (em_GetDowntimeEvents(&id, from, to, state, &n, &evs, err) != 0) return false;
    *events = GUI_AT_ListedEvents(evs, n);
    // The agent's array is freed once GUI_AT_ListedEvents has built the vector from it.
    if (evs) rc_free(evs);
    return true;
}

bool gui_AvailTracking_Console_c::Open(const char* groupName) {
    // Without a console, whether the group has tracking data is asked before one (and its list of
    // every group of the domain) is made; the history read is the one the console shows. An agent
    // that does not answer leaves the question to the console, which reports the failure.
    std::vector<em_downtimeEvent> history;
    int32_t historyState = 0;
    bool read = false;
    if (!g_console) {
        zemError err;
        read = readEvents(resourceOf(groupName), 0, 0, &history, &historyState, &err);
        // Only a read that succeeded and found nothing refuses here. A failed read leaves read
        // false, so the console reads again and reports the failure itself.
        if (read && history.empty()) return false;
    }
    const bool created = !g_console;
    // The constructor stores itself in g_console, so the result of new is not kept here.
    if (created) new gui_AvailTracking_Console_c();
    gui_AvailTracking_Console_c* c = g_console;
    // The previous choice is kept so an existing console can restore it if the group is refused.
    const int previousChoice = c->RangeChoice();
    // Opening always shows the whole history, so the choice is set before loading and
    // Pvt_LoadUIFields records it as applied.
    if (c->rangeCombo_) c->rangeCombo_->setCurrentIndex(GUI_AT_ALL_TO_DATE);
    // A history already read is handed over and moved into the console, which spares a second
    // request.
    if (!c->Pvt_LoadUIFields(groupName, true, read ? &history : nullptr, historyState)) {
        if (created) {
            // Cleared before Close, so the next Open makes a new console even while this one is
            // still closing.
            g_console = nullptr;
            c->Close();
        } else if (c->rangeCombo_)
            c->rangeCombo_->setCurrentIndex(previousChoice);
        return false;
    }
    UIConv_ShowWindow(c);
    return true;
}

void gui_AvailTracking_Console_c::RegisterOpener() {
    // The opener gets the main window's selected summary. Without a selection it does nothing; a
    // group that cannot be opened puts kNoData on the main window's error line.
    gui_rgConsole_c::SetOpener(20009, [](gui_rgConsole_c* main, const rum_ruleSummary* sel) {
        if (!sel) return;
        // Bounded by the field size because the name need not end in a zero byte.
        const std::string name(sel->rule.name, strnlen(sel->rule.name, sizeof sel->rule.name));
        if (!Open(name.c_str())) main->ErrorLine()->DisplayInfo(kNoData);
    });
}

// ---------------------------------------------------------------------------------------------
// Construction

gui_AvailTracking_Console_c::gui_AvailTracking_Console_c() : tk_Window(QStringLiteral("BID_AVAIL_TRACKING")) {
    // Set first, because Open reads the new console back from g_console.
    g_console = this;
    // Registers for the data change callbacks, which re-read the group chooser.
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    groupCombo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_RG");
    // May be null when the window lacks the field. Every later use checks for that.
    rangeCombo_ = Field<QComboBox>("FID_DATE_RANGE_COMBO");
    if (rangeCombo_) {
        rangeCombo_->clear();
        // Items are added in GUI_AT_RangeChoiceText order, so an item's index is its range choice;
        // RangeChoice and setCurrentIndex rely on this.
        for (const char* t : GUI_AT_RangeChoiceText)
            rangeCombo_->addItem(QString::fromLatin1(t));
    }
    // The date fields report Enter as their command.
    const std::pair<const char*, int> dates[] = {{"FID_FROM_DATE_RANGE", GUI_AT_CMD_FROM_DATE},
                                                 {"FID_TO_DATE_RANGE", GUI_AT_CMD_TO_DATE}};
    for (const auto& [name, code] : dates)
        if (auto* e = Field<QLineEdit>(name))
            QObject::connect(e, &QLineEdit::returnPressed, this, [this, code = code] { Post(code); });
    list_.Handle_Parent_Construct(this, "FID_EVENT_LIST", 3, 0);
    // Column 0 shows event types in words through GUI_MapDowntimeEventTypeToDisplayString.
    list_->SetColumnWords(0, UIConv_MappedWords(GUI_MapDowntimeEventTypeToDisplayString, 0, 8));
    list_->SetMultiSelection(true);
    GetField("FID_TOT_PER_AVAIL");
    GetField("FID_UP_DT");
    GetField("FID_P_DT");
    GetField("FID_TOTAL_DT");
    auto* chartField = Field<QWidget>("FID_PIE_CHART");
    // The chart gets the window root as parent when there is no chart field, and it is hidden
    // then. chart_ is therefore never null, and ClearFigures and Pvt_CalcFields call it without a
    // check.
    chart_ = new gui_AvailTracking_Chart_c(chartField ? chartField : Root());
    if (!chartField) chart_->hide();
    SetTitle(QString::fromLatin1(kTitle));
    Pvt_RebuildGroupCombo(true); // the groups the console keeps: opening reads none
}

gui_AvailTracking_Console_c::~gui_AvailTracking_Console_c() {
    // The pending groups read is cancelled because its callback captures this.
    GUI_ZEM_CancelRuleFolderWait(groupsWait_);
    if (details_) {
        // Detached before it is closed, so the box's destructor does not call DetailsClosed on a
        // console that is being destroyed.
        details_->DetachConsole();
        details_->Close();
    }
    // Cleared only if this console is still the registered one.
    if (g_console == this) g_console = nullptr;
}

int gui_AvailTracking_Console_c::RangeChoice() const {
    // Without a range box the index is 0.
    const int i = rangeCombo_ ? rangeCombo_->currentIndex() : 0;
    // A missing selection (-1) or an index past the choices falls back to all-to-date.
    return i >= 0 && i < GUI_AT_RANGE_CHOICES ? i : GUI_AT_ALL_TO_DATE;
}

void gui_AvailTracking_Console_c::NotifyAllDisplays_CB() {
    Pvt_ReadGroupCombo();
}
void gui_AvailTracking_Console_c::DomainRuleList_Changed_CB() {
    Pvt_ReadGroupCombo();
}

void gui_AvailTracking_Console_c::Pvt_ReadGroupCombo() {
    // A new read replaces any read still pending.
    GUI_ZEM_CancelRuleFolderWait(groupsWait_);
    groupsWait_ = GUI_ZEM_ReadRuleFolderAwaited(1, [this](bool read) {
        // Reset so that a later cancel does not name a read that has already finished.
        groupsWait_ = 0;
        if (read) {
            Pvt_RebuildGroupCombo(true);
        } else { // reported: no group to choose
            // Rebuilding with no rows leaves the chooser empty.
            groupCombo_->StartRebuild();
            groupCombo_->EndRebuild();
        }
    });
}

namespace {
// Whether the chooser lists these groups already, in this order (the groups' ids are their names).
bool ShowsGroups(const UIConv_dynCombo_c& combo, const std::vector<rum_ruleSummary>& all) {
    // i counts only the availability groups. Each one must be at the same row with the same text,
    // and any extra rows fail the final check. Example: rows A, B, C against groups A, B gives i =
    // 2 and Count 3, so false.
    int i = 0;
    for (const rum_ruleSummary& s : all) {
        if (s.ruleType != RUM_RULE_AVAIL) continue;
        const tk_ComboRow* row = combo.At(i++);
        if (!row || row->Text() !=
                        QString::fromUtf8(s.rule.name, qsizetype(strnlen(s.rule.name, sizeof s.rule.name))))
            return false;
    }
    return i == combo.Count();
}
} // namespace

void gui_AvailTracking_Console_c::Pvt_RebuildGroupCombo(bool kept) {
    // With kept summaries the chooser already shows, the rebuild is skipped and the selection is
    // kept.
    if (kept)
        if (const std::vector<rum_ruleSummary>* all = GUI_ZEM_KnownRuleSummaries(1))
            if (ShowsGroups(*groupCombo_, *all)) return; // a reconnection: nothing changed

    groupCombo_->StartRebuild();
    gui_ZEM_ruleSummaries groups(1, kept);
    while (const rum_ruleSummary* s = groups.Next()) {
        if (s->ruleType != RUM_RULE_AVAIL) continue; // XR+ service groups keep no tracking data
        groupCombo_->AddDynButton(std::make_unique<dynCombo_Button_WithRuleID_c>(
            QString::fromUtf8(s->rule.name, qsizetype(strnlen(s->rule.name, sizeof s->rule.name))), s->rule));
    }
    groupCombo_->EndRebuild();
    // Reselects the loaded group by name after the rebuild. An empty name means no group has been
    // loaded yet.
    if (resource_.name[0]) groupCombo_->SetSelectedButton(nameOf(resource_));
}

// ---------------------------------------------------------------------------------------------
// Loading

bool gui_AvailTracking_Console_c::Fetch(int32_t from, int32_t to, std::vector<em_downtimeEvent>* events,
                                        int32_t* state) {
    zemError err;
    // A failure is reported here, so callers only clear their display.
    if (readEvents(resource_, from, to, events, state, &err)) return true;
    reportAgentFailure(err);
    return false;
}

bool gui_AvailTracking_Console_c::Pvt_LoadUIFields(const char* groupName, bool wholeHistory,
                                                   std::vector<em_downtimeEvent>* known, int32_t knownState) {
    // The whole history first: the group's oldest event starts its default range. The console
    // changes nothing until the group turns out to have tracking data.
    const rc_resourceID previous = resource_;
    // Set before fetching because Fetch reads resource_. It is put back when the group turns out
    // to have no events.
    resource_ = resourceOf(groupName);
    std::vector<em_downtimeEvent> all;
    int32_t state = knownState;
    if (known)
        all = std::move(*known);
    else if (!Fetch(0, 0, &all, &state))
        all.clear();
    if (all.empty()) {
        resource_ = previous;
        return false;
    }
    const int64_t t = now();
    // Events run newest first, so back() is the oldest. The default range runs from it to now.
    default_date_range = GUI_AT_MakeRange(all.back().time, t);
    groupCombo_->SetSelectedButton(nameOf(resource_));
    if (!wholeHistory) {
        // For a reload the whole-history read only sets the default range. The current range
        // choice is applied through a fresh request.
        Pvt_ModDateEvtListField(RangeChoice());
        return true;
    }
    // With the whole history the events read are shown directly, with no second request.
    current_events = std::move(all);
    current_startTimeState = state;
    applied_choice_ = RangeChoice();
    // The range is computed from the moved events, so it matches default_date_range as set above.
    current_date_range = GUI_AT_MakeRange(current_events.back().time, t);
    ShowDates();
    Pvt_RebuildEventList();
    Pvt_CalcFields(RangeChoice());
    return true;
}

void gui_AvailTracking_Console_c::Pvt_ModDateEvtListField(int choice) {
    const int64_t t = now();
    default_date_range = GUI_AT_MakeRange(default_date_range.start, t); // today may have moved on
    GUI_AT_DateRange range = default_date_range;
    int32_t from = 0, to = 0;
    if (choice == GUI_AT_CUSTOM) {
        // Refused dates change nothing: the range box goes on naming the range shown.
        if (!Pvt_GetDateRange(&range)) {
            if (rangeCombo_) rangeCombo_->setCurrentIndex(applied_choice_);
            return;
        }
    } else if (choice != GUI_AT_ALL_TO_DATE) {
        // Preset choices are worked out from the default range.
        range = GUI_AT_ChoiceRange(choice, default_date_range);
    }
    // Recorded only after the range is accepted, so a refused custom range can restore the last
    // applied choice.
    applied_choice_ = choice;
    if (rangeCombo_) rangeCombo_->setCurrentIndex(choice);
    // All-to-date asks for 0, 0, which is the whole history.
    if (choice != GUI_AT_ALL_TO_DATE) {
        from = int32_t(range.start);
        to = int32_t(range.end);
    }
    std::vector<em_downtimeEvent> evs;
    int32_t state = 0;
    if (!Fetch(from, to, &evs, &state)) {
        // After a failed request the list and figures are cleared, so the old figures are not
        // shown with the new choice.
        current_events.clear();
        current_startTimeState = 0;
        Pvt_RebuildEventList();
        ClearFigures();
        return;
    }
    current_events = std::move(evs);
    current_startTimeState = state;
    if (choice == GUI_AT_ALL_TO_DATE)
        range = GUI_AT_MakeRange(
            current_events.empty() ? default_date_range.start : current_events.back().time, t);
    current_date_range = range;
    ShowDates();
    Pvt_RebuildEventList();
    Pvt_CalcFields(choice);
}

bool gui_AvailTracking_Console_c::Pvt_GetDateRange(GUI_AT_DateRange* out) {
    const QByteArray from = FieldText(QStringLiteral("FID_FROM_DATE_RANGE")).toLatin1();
    const QByteArray to = FieldText(QStringLiteral("FID_TO_DATE_RANGE")).toLatin1();
    // The check returns message text when it refuses the dates and null when it accepts them,
    // filling *out.
    if (const char* e = GUI_AT_CheckDateRange(from.constData(), to.constData(), default_date_range, out)) {
        showOk(this, "Date Range Error", QString::fromLatin1(e));
        return false;
    }
    return true;
}

void gui_AvailTracking_Console_c::ShowDates() {
    SetFieldText(QStringLiteral("FID_FROM_DATE_RANGE"), q(GUI_AT_DateText(current_date_range.startDate)));
    SetFieldText(QStringLiteral("FID_TO_DATE_RANGE"), q(GUI_AT_DateText(current_date_range.endDate)));
}

void gui_AvailTracking_Console_c::Pvt_RebuildEventList() {
    UIConv_dynVtList_c* l = list_.List();
    l->StartRebuild();
    // One time for all rows, so every row in progress is measured against the same moment.
    const int64_t t = now();
    for (const em_downtimeEvent& e : current_events)
        l->AddDynButton(std::make_unique<dynVtList_Button_WithEventSummary_c>(
            q(GUI_AT_EventRowText(e, t)), 0, GUI_AT_CMD_DETAILS, e, rowBitmap(e.eventType)));
    l->EndRebuild();
}

// ---------------------------------------------------------------------------------------------
// Figures

void gui_AvailTracking_Console_c::ClearFigures() {
    figures_ = GUI_AT_Figures{};
    // Set explicitly after the reset so the cleared figures count as not calculable.
    figures_.calculable = false;
    for (const char* f : {"FID_TOT_PER_AVAIL", "FID_UP_DT", "FID_P_DT", "FID_TOTAL_DT"})
        SetFieldText(QString::fromLatin1(f), QString());
    chart_->Clear();
}

void gui_AvailTracking_Console_c::Pvt_CalcFields(int choice) {
    // The figures come from the listed events, the state at the range start, the choice, both
    // ranges and now.
    figures_ = GUI_AT_CalcFields(current_events.data(), int(current_events.size()), current_startTimeState,
                                 choice, current_date_range, default_date_range, now());
    SetFieldText(QStringLiteral("FID_TOT_PER_AVAIL"), q(figures_.availabilityText));
    SetFieldText(QStringLiteral("FID_UP_DT"), q(figures_.downtimeText[GUI_AT_UNPLANNED]));
    SetFieldText(QStringLiteral("FID_P_DT"), q(figures_.downtimeText[GUI_AT_PLANNED]));
    SetFieldText(QStringLiteral("FID_TOTAL_DT"), q(figures_.downtimeText[GUI_AT_TOTAL]));
    chart_->Show(figures_);
    // The fields and chart are updated first; the beep and message only add the warning.
    if (!figures_.calculable) {
        tk_Beep();
        showOk(this, GUI_AT_CalcErrorTitle, QString::fromLatin1(GUI_AT_CalcErrorText));
    }
}

// ---------------------------------------------------------------------------------------------
// Operations on events

std::vector<int> gui_AvailTracking_Console_c::SelectedPositions() const {
    std::vector<int> pos;
    for (tk_ListRow* r : list_->SelectedRows())
        pos.push_back(list_->IndexOf(r));
    // Sorted ascending, so Collapse can check contiguity and front() and back() are the newest and
    // oldest selected rows.
    std::sort(pos.begin(), pos.end());
    return pos;
}

void gui_AvailTracking_Console_c::Reload() {
    // Nothing loads while no group has been loaded.
    if (!resource_.name[0]) return;
    const QByteArray name = nameOf(resource_).toUtf8();
    // Reloads with the current range choice.
    if (Pvt_LoadUIFields(name.constData(), false)) return;
    // The group has no events anymore: the list and figures are cleared, and the group stays
    // selected.
    current_events.clear();
    Pvt_RebuildEventList();
    ClearFigures();
}

void gui_AvailTracking_Console_c::Collapse() {
    const std::vector<int> pos = SelectedPositions();
    if (pos.size() < 2) {
        showOk(this, "Invalid Selection", QStringLiteral("Select more than one event from the list"));
        return;
    }
    // Positions must step by one. For example 3, 4, 5 passes and 3, 5 is refused.
    for (size_t i = 1; i < pos.size(); i++)
        if (pos[i] != pos[i - 1] + 1) {
            showOk(this, "Invalid Selection", QStringLiteral("Only select contiguous events from the list"));
            return;
        }
    if (tk_Ask(this, QStringLiteral("Collapse Verification"),
               QStringLiteral("Are you sure you wish to Collapse the selected events?"),
               tk_BTN_YES | tk_BTN_NO) != tk_Answer::Yes)
        return;
    // The list runs newest first: the first event is the last selected row.
    const int32_t first = current_events[size_t(pos.back())].time;
    // The newest selected event ends the collapsed span.
    const int32_t last = current_events[size_t(pos.front())].time;
    zemError err;
    // A nonzero result is a failure. Special connection errors are handled by the interception;
    // any other failure gets this box.
    if (em_CollapseDowntimeEvents(&resource_, first, last, &err) != 0) {
        if (!GUI_InterceptSpecialZEMErrors(&err))
            showOk(this, "Collapse Error", QStringLiteral("Error collapsing events."));
        return;
    }
    Reload();
}

void gui_AvailTracking_Console_c::Purge() {
    const std::vector<int> pos = SelectedPositions();
    if (pos.empty()) {
        showOk(this, "No Selection",
               QStringLiteral("Event to start the tracking data must be selected from the list"));
        return;
    }
    if (pos.size() > 1) {
        showOk(this, "More than one Event Selected", QStringLiteral("Select only ONE event from the list"));
        return;
    }
    const em_downtimeEvent e = current_events[size_t(pos.front())];
    // An event whose time2 is 0 is still in progress and is refused.
    if (e.time2 == 0) {
        showOk(this, "Purge Error", QStringLiteral("Selected event still in progress.  Purge Cancelled."));
        return;
    }
    if (tk_Ask(this, QStringLiteral("Purge Verification"),
               QStringLiteral("Continuing this operation will permanently remove events from the database.\n"
                              "  Do you wish to continue?"),
               tk_BTN_YES | tk_BTN_NO) != tk_Answer::Yes)
        return;
    zemError err;
    // Purging is done by making the selected event's time the group's tracking start time.
    if (em_SetAvailTrackingStartTime(&resource_, e.time, &err) != 0) {
        if (!GUI_InterceptSpecialZEMErrors(&err))
            showOk(this, "Purge Error", QStringLiteral("Error purging events."));
        return;
    }
    Reload();
}

void gui_AvailTracking_Console_c::Details() {
    const std::vector<int> pos = SelectedPositions();
    if (pos.empty()) {
        showOk(this, "No Selection", QStringLiteral("Event to view must be selected from the list"));
        return;
    }
    if (pos.size() > 1) {
        showOk(this, "More than one Event Selected", QStringLiteral("Select only ONE event from the list"));
        return;
    }
    // Any open box is closed first, so at most one box refers to the console.
    if (details_) details_->Close();
    details_ = new gui_AvailTracking_EvtDetails_c(this, current_events[size_t(pos.front())]);
    UIConv_ShowWindow(details_);
}

void gui_AvailTracking_Console_c::DetailsClosed(bool saved) {
    // Forgets the box. A saved cause changes the agent's data, so the console reloads to show it.
    details_ = nullptr;
    if (saved) Reload();
}

// ---------------------------------------------------------------------------------------------
// Export

void gui_AvailTracking_Console_c::Pvt_ExportData() {
    tk_FileRequest r;
    r.owner = this;
    r.title = QStringLiteral("Export Tracking Data");
    // Offers availInfo.csv in the current directory.
    r.directory = QDir::current().filePath(QStringLiteral("availInfo.csv"));
    r.filter = QStringLiteral("*.csv");
    r.forWriting = true;
    std::optional<QString> path = tk_ChooseFile(r);
    // A cancelled request or an empty path writes nothing.
    if (!path || path->isEmpty()) return;
    if (QFileInfo::exists(*path) &&
        tk_Ask(this, r.title, QStringLiteral("File \"%1\" exists.  Do you wish to replace it?").arg(*path),
               tk_BTN_YES | tk_BTN_NO) != tk_Answer::Yes)
        return;
    Pvt_WriteDataToFile(*path);
}

bool gui_AvailTracking_Console_c::Pvt_WriteDataToFile(const QString& path) {
    // Exports the events as listed, with row times measured against now.
    const std::string text = GUI_AT_ExportText(current_events.data(), int(current_events.size()), now());
    // Written beside the file and renamed over it, so a failed write leaves an older export whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !f.commit()) {
        // Discards the unfinished file. Every failure, not only a failed open, gets the "Unable to
        // open file" message.
        f.cancelWriting();
        showOk(this, "Export Tracking Data", QStringLiteral("Unable to open file \"%1\"").arg(path));
        return false;
    }
    showOk(this, "Exported Tracking Data", QStringLiteral("Text was exported to \"%1\".").arg(path),
           tk_MsgKind::Info);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands

int gui_AvailTracking_Console_c::Event(const tk_Event& ev) {
    switch (ev.code) {
    case GUI_AT_CMD_GROUP: {
        // Null when nothing is selected or the row carries no rule id.
        auto* row = dynamic_cast<dynCombo_Button_WithRuleID_c*>(groupCombo_->GetSelectedButton());
        if (!row) return 0;
        const std::string name(row->Record().name, strnlen(row->Record().name, sizeof row->Record().name));
        // A group without data is refused with a message, and the chooser goes back to the group
        // still loaded.
        if (!Pvt_LoadUIFields(name.c_str(), false)) {
            showOk(this, kTitle, QString::fromLatin1(kNoData), tk_MsgKind::Info);
            if (resource_.name[0]) groupCombo_->SetSelectedButton(nameOf(resource_));
        }
        return 0;
    }
    case GUI_AT_CMD_RANGE:
        Pvt_ModDateEvtListField(RangeChoice());
        return 0;
    case GUI_AT_CMD_FROM_DATE:
    case GUI_AT_CMD_TO_DATE:
        // Typed dates make a custom range once they are accepted.
        Pvt_ModDateEvtListField(GUI_AT_CUSTOM);
        return 0;
    case GUI_AT_CMD_COLLAPSE:
        Collapse();
        return 0;
    case GUI_AT_CMD_PURGE:
        Purge();
        return 0;
    case GUI_AT_CMD_DETAILS:
        Details();
        return 0;
    case GUI_AT_CMD_EXPORT:
        Pvt_ExportData();
        return 0;
    case GUI_AT_CMD_REFRESH:
        Reload();
        return 0;
    case tk_EV_CLOSED:
        if (g_console == this) g_console = nullptr; // the next opening makes a new console
        return tk_Window::Event(ev);
    default:
        return tk_Window::Event(ev);
    }
}

// ---------------------------------------------------------------------------------------------
// Event details box

gui_AvailTracking_EvtDetails_c::gui_AvailTracking_EvtDetails_c(gui_AvailTracking_Console_c* console,
                                                               const em_downtimeEvent& event)
    : tk_Window(QStringLiteral("BID_AVAIL_TRACKING_EVT_DETAILS")), console_(console), event_(event) {
    SetTitle(QStringLiteral("Event Details"));
    // The text is made once at opening, against the time then.
    SetFieldText(QStringLiteral("FID_EVENT_DETAILS"), q(GUI_AT_EventDetailsText(event_, now())));
    GetField("FID_EVENT_DETAILS");
    GetField("FID_CAUSE_PROMPT");
    causes_.Handle_Parent_Construct(this, "FID_CAUSE_LIST", 3, 0);
    // Causes are listed in kOfferedCauses order. Each row carries its code and saves it when
    // activated.
    for (int32_t c : kOfferedCauses)
        causes_->AddDynButton(std::make_unique<dynVtList_Button_WithInt_c>(
            QString::fromLatin1(em_availTrackCauseText(c)), 0, GUI_AT_CMD_SAVE_CAUSE, c));
    // A cause not offered leaves no row selected.
    SelectCause(event_.cause);
}

gui_AvailTracking_EvtDetails_c::~gui_AvailTracking_EvtDetails_c() {
    // Reports an unsaved close only while the console still names this box. console_ is null after
    // Save and after DetachConsole.
    if (console_ && console_->DetailsBox() == this) console_->DetailsClosed(false);
}

bool gui_AvailTracking_EvtDetails_c::SelectCause(int32_t cause) {
    for (int i = 0; i < causes_->Count(); i++) {
        auto* row = dynamic_cast<dynVtList_Button_WithInt_c*>(causes_->FindButtonInListByPos(i));
        // Returns whatever selecting the row returns.
        if (row && row->Record() == cause) return causes_->SetSelectedButton(row);
    }
    causes_->ClearSelectedButton();
    return false;
}

bool gui_AvailTracking_EvtDetails_c::Save() {
    auto* row = dynamic_cast<dynVtList_Button_WithInt_c*>(causes_->GetSelectedButton());
    if (!row) {
        showOk(this, "No Selection", QStringLiteral("Cause must be selected from the list"));
        return false;
    }
    // After the console has gone, nothing is sent.
    if (!console_) return false;
    // Copied because em_SetDowntimeEventCause takes a non-const id. The event is identified by its
    // time.
    rc_resourceID group = console_->Group();
    zemError err;
    if (em_SetDowntimeEventCause(&group, event_.time, row->Record(), &err) != 0) {
        reportAgentFailure(err);
        return false;
    }
    gui_AvailTracking_Console_c* console = console_;
    // console_ is cleared before reporting and closing, so the destructor does not report a
    // second, unsaved close.
    console_ = nullptr;
    console->DetailsClosed(true);
    Close();
    return true;
}

int gui_AvailTracking_EvtDetails_c::Event(const tk_Event& ev) {
    switch (ev.code) {
    case GUI_AT_CMD_SAVE_CAUSE:
        // Save keeps the box open when it fails.
        Save();
        return 0;
    case GUI_AT_CMD_CANCEL_CAUSE:
        // Closing without a save reaches the console through the destructor as an unsaved close.
        Close();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}
