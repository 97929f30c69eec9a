// Availability tracking without windows: date ranges and their checks, the rows of the event
// list, the availability figures with the chart's values, and the export text. The tracking
// console and zrctl's downtime command both use it, so they show and export the same figures.
//
// Times are seconds since the epoch; dates are local calendar days. Functions that need the
// present take it as an argument.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "em_records.h"

// Range choices of the tracking console, by index.
enum GUI_AT_RangeChoice : int {
    GUI_AT_ALL_TO_DATE = 0,
    GUI_AT_CURRENT_MONTH = 1,
    GUI_AT_PREVIOUS_MONTH = 2,
    GUI_AT_YEAR_TO_DATE = 3,
    GUI_AT_CUSTOM = 4,
};
inline constexpr int GUI_AT_RANGE_CHOICES = 5;
extern const char* const GUI_AT_RangeChoiceText[GUI_AT_RANGE_CHOICES];

// ---------------------------------------------------------------------------------------------
// Dates

struct GUI_AT_Date {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
};
bool operator==(const GUI_AT_Date& a, const GUI_AT_Date& b);

GUI_AT_Date GUI_AT_DateOf(int64_t t);          // the local day of a time
int64_t GUI_AT_DayStart(const GUI_AT_Date& d); // 00:00:00 local
int64_t GUI_AT_DayEnd(const GUI_AT_Date& d);   // 23:59:59 local
// "%02d/%02d/%4d": month, day, year.
std::string GUI_AT_DateText(const GUI_AT_Date& d);
// Reads "MM/DD/YYYY" (blanks around it allowed, one or two digits for month and day); false for
// anything else and for days that do not exist (02/30/2025) or lie outside 1970..2037.
bool GUI_AT_ParseDate(const char* text, GUI_AT_Date* out);

// A range with the days its date fields show.
struct GUI_AT_DateRange {
    int64_t start = 0;
    int64_t end = 0;
    GUI_AT_Date startDate;
    GUI_AT_Date endDate;
};
GUI_AT_DateRange GUI_AT_MakeRange(int64_t start, int64_t end);

// The range of Current Month, Previous Month or Year to Date, computed from the default range's
// end day (today) and clamped to the default range. Previous Month runs from the first day of the
// month before (December of the year before in January) to the last day of that month, 23:59:59.
// Other choices give the default range.
GUI_AT_DateRange GUI_AT_ChoiceRange(int choice, const GUI_AT_DateRange& defaultRange);

// Checks the two date texts of a custom range against the default range (which ends today) and
// returns null with *out set, or the sentence of the first failure: "'From' Date Range is
// invalid.", "'To' Date Range is invalid.", "'From' date is greater than 'To' date.", "'To' date
// is greater than today's date.", "'From' date will provide no tracking data." (the range ends
// before the tracking data starts). The range runs from the from-day's start, raised to the
// default range's start, to the to-day's end, or the default range's end when that is today.
const char* GUI_AT_CheckDateRange(const char* fromText, const char* toText,
                                  const GUI_AT_DateRange& defaultRange, GUI_AT_DateRange* out);

// ---------------------------------------------------------------------------------------------
// Events

// The listed events: every event the agent returned, the on-line markers (GroupOnline) included
// as "Unknown" rows that count for nothing on screen; newest start first (events with the same
// start keep their order). The oldest of them starts the default range.
std::vector<em_downtimeEvent> GUI_AT_ListedEvents(const em_downtimeEvent* events, int count);

// The row text of the event list: type word, start time (ctime without its line end), duration
// text, cause word. An event still in progress is measured to now.
std::string GUI_AT_EventRowText(const em_downtimeEvent& e, int64_t now);
// The event's length on its row: end (or now) minus start.
int64_t GUI_AT_EventLength(const em_downtimeEvent& e, int64_t now);
// "TimeSummary", "ResourceFailed", "GroupShutdown", "GroupRelocated", "NodeFailed", else
// "UnknownFailed".
const char* GUI_AT_ExportWord(int32_t eventType);

// The text of the event details box; an event still open shows "Still in progress ...".
std::string GUI_AT_EventDetailsText(const em_downtimeEvent& e, int64_t now);

// ---------------------------------------------------------------------------------------------
// Figures

// Downtime seconds as "%d seconds", "%d minutes  %d seconds", "%d hours  %d minutes" or "%d days
// %d hours"; unplanned downtime changes unit at 60, 3600 and 86400 seconds, planned and total
// downtime at 60, 7200 and 172800.
enum GUI_AT_DowntimeField : int { GUI_AT_UNPLANNED = 0, GUI_AT_PLANNED = 1, GUI_AT_TOTAL = 2 };
std::string GUI_AT_DowntimeText(int64_t seconds, GUI_AT_DowntimeField field);

// One value of the pie chart.
enum GUI_AT_SliceKind : int { GUI_AT_SLICE_UNPLANNED = 0, GUI_AT_SLICE_PLANNED = 1, GUI_AT_SLICE_NONE = 2 };
struct GUI_AT_Slice {
    GUI_AT_SliceKind kind;
    float value; // a share of at most 1.0 is drawn as 1.0
    float share; // the share itself (100 for the no-downtime value)
};

struct GUI_AT_Figures {
    bool calculable = true; // false: the range starts inside a time summary
    int64_t rangeStart = 0, rangeEnd = 0, span = 0;
    int64_t planned = 0, unplanned = 0, total = 0;
    float availability = 0, unplannedShare = 0, plannedShare = 0;
    // What the fields show: "%3.4f %%" or "????", and the three downtime texts ("" when not
    // calculable), in the order unplanned, planned, total.
    std::string availabilityText;
    std::string downtimeText[3];
    std::vector<GUI_AT_Slice> slices;
    std::string unplannedLegend, plannedLegend; // "Unplanned Downtime %: %3.4f%%", "Planned ..."
};

// The box shown instead of figures when the range starts inside a time summary.
extern const char* const GUI_AT_CalcErrorTitle; // "Availability Calculation Error"
extern const char* const GUI_AT_CalcErrorText;  // "Date Range starts within a Time Summary Event. ..."

// The availability over the current range of the events that the request returned (startState:
// the value returned ahead of them; 2 means the range starts inside a time summary).
GUI_AT_Figures GUI_AT_CalcFields(const em_downtimeEvent* events, int count, int32_t startState, int choice,
                                 const GUI_AT_DateRange& current, const GUI_AT_DateRange& defaultRange,
                                 int64_t now);

// ---------------------------------------------------------------------------------------------
// Export

extern const char* const GUI_AT_ExportHeader; // "Date, Event Type, Durration, ...\n"
// The header and one line per event, from the last event of the list to the first, with running
// planned, unplanned and total seconds; an event in progress is measured to now.
std::string GUI_AT_ExportText(const em_downtimeEvent* events, int count, int64_t now);
