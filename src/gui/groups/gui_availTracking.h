// Availability tracking of one resource group: its downtime events over a date range, the
// availability with planned and unplanned downtime and their pie chart, and the operations on the
// events (cause, collapse, purge, export). One console at a time; the event details box edits
// the cause of one event.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>

#include "tk_window.h"

#include <memory>
#include <vector>

#include "em_records.h"
#include "gui_availtrack.h"
#include "gui_datachange.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_list.h"
#include "rc_records.h"

class gui_AvailTracking_Chart_c;

// Commands of the console.
enum : int {
    GUI_AT_CMD_GROUP = 29001,
    GUI_AT_CMD_RANGE = 29002,
    GUI_AT_CMD_FROM_DATE = 29003,
    GUI_AT_CMD_TO_DATE = 29004,
    GUI_AT_CMD_COLLAPSE = 29005,
    GUI_AT_CMD_PURGE = 29006,
    GUI_AT_CMD_DETAILS = 29007,
    GUI_AT_CMD_EXPORT = 29008,
    GUI_AT_CMD_REFRESH = 29013,
    // The details box.
    GUI_AT_CMD_SAVE_CAUSE = 29009,
    GUI_AT_CMD_CANCEL_CAUSE = 29010,
};

class gui_AvailTracking_EvtDetails_c;

class gui_AvailTracking_Console_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // Opens the console on the group (or brings the open one forward and shows the group there)
    // with its whole history. False, with nothing opened or changed, when the group has no
    // tracking data or the request failed.
    static bool Open(const char* groupName);
    static gui_AvailTracking_Console_c* Instance();
    // The main window's tracking command opens this console.
    static void RegisterOpener();

    gui_AvailTracking_Console_c();
    ~gui_AvailTracking_Console_c() override;

    int Event(const tk_Event& ev) override;
    void NotifyAllDisplays_CB() override;
    void DomainRuleList_Changed_CB() override;

    // Loads a group: its whole history, or the current range choice. False when it has no events.
    // known: the group's whole history as listed, when the caller has read it already.
    bool Pvt_LoadUIFields(const char* groupName, bool wholeHistory,
                          std::vector<em_downtimeEvent>* known = nullptr, int32_t knownState = 0);
    // Applies a range choice: requests its events and fills the dates, the list and the figures.
    void Pvt_ModDateEvtListField(int choice);
    // Checks the two date fields of a custom range; a failure is shown in "Date Range Error".
    bool Pvt_GetDateRange(GUI_AT_DateRange* out);
    void Pvt_CalcFields(int choice);
    void Pvt_ExportData();
    bool Pvt_WriteDataToFile(const QString& path);

    // What the console holds (for its details box and tests).
    const rc_resourceID& Group() const { return resource_; }
    const std::vector<em_downtimeEvent>& Events() const { return current_events; }
    int32_t StartTimeState() const { return current_startTimeState; }
    const GUI_AT_DateRange& CurrentRange() const { return current_date_range; }
    const GUI_AT_DateRange& DefaultRange() const { return default_date_range; }
    const GUI_AT_Figures& Figures() const { return figures_; }
    int RangeChoice() const;
    UIConv_dynVtList_c* EventList() const { return list_.List(); }
    gui_AvailTracking_Chart_c* Chart() const { return chart_; }
    gui_AvailTracking_EvtDetails_c* DetailsBox() const { return details_; }
    void DetailsClosed(bool saved);

private:
    // The downtime events of [from, to] (0, 0: the whole history); false after reporting a failure.
    bool Fetch(int32_t from, int32_t to, std::vector<em_downtimeEvent>* events, int32_t* state);
    // kept: from the group summaries the console keeps, not read anew.
    void Pvt_RebuildGroupCombo(bool kept = false);
    // Reads the groups anew with the reply awaited (shared with the main window's read), then
    // rebuilds the chooser from them.
    void Pvt_ReadGroupCombo();
    void Pvt_RebuildEventList();
    void ShowDates();
    void ClearFigures();
    void ShowNoData();
    std::vector<int> SelectedPositions() const;
    void Collapse();
    void Purge();
    void Details();
    void Reload();

    rc_resourceID resource_{};
    std::vector<em_downtimeEvent> current_events; // newest first, as listed
    int32_t current_startTimeState = 0;
    GUI_AT_DateRange current_date_range;
    int applied_choice_ = GUI_AT_ALL_TO_DATE; // the range choice the figures show
    GUI_AT_DateRange default_date_range;
    GUI_AT_Figures figures_;
    UIConv_dynVtList_RunTime_c list_;
    std::unique_ptr<UIConv_dynCombo_c> groupCombo_;
    QComboBox* rangeCombo_ = nullptr;
    gui_AvailTracking_Chart_c* chart_ = nullptr;
    gui_AvailTracking_EvtDetails_c* details_ = nullptr;
    uint64_t groupsWait_ = 0; // the read of the groups waited for
};

// The details of one event with the causes the operator may give it.
class gui_AvailTracking_EvtDetails_c : public tk_Window {
public:
    gui_AvailTracking_EvtDetails_c(gui_AvailTracking_Console_c* console, const em_downtimeEvent& event);
    ~gui_AvailTracking_EvtDetails_c() override;
    int Event(const tk_Event& ev) override;

    const em_downtimeEvent& DowntimeEvent() const { return event_; }
    UIConv_dynVtList_c* CauseList() const { return causes_.List(); }
    // Selects the cause with that code; false when the list does not offer it.
    bool SelectCause(int32_t cause);
    // Sends the selected cause; false after reporting a failure (the box stays open).
    bool Save();
    // The console is going away: the box no longer reports to it.
    void DetachConsole() { console_ = nullptr; }

private:
    gui_AvailTracking_Console_c* console_;
    em_downtimeEvent event_;
    UIConv_dynVtList_RunTime_c causes_;
};
