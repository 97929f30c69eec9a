/*
 * Turns downtime events into the availability tracking view. It parses and narrows date ranges,
 * sorts and formats the event list, adds up planned and unplanned downtime within a range into
 * availability figures and pie slices, and writes a comma-separated export. Dates are local
 * calendar days, turned into times through mktime by GUI_AT_DayStart and GUI_AT_DayEnd. A default
 * range, whose end date stands for today, bounds every preset or typed range, and
 * GUI_AT_CalcFields expects the range those produce together with the choice that made it.
 */
#include "gui_availtrack.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "gui_zem_mappings.h"

const char* const GUI_AT_RangeChoiceText[GUI_AT_RANGE_CHOICES] = {
    "All to Date", "Current Month", "Previous Month", "Year to Date", "Custom",
};

const char* const GUI_AT_CalcErrorTitle = "Availability Calculation Error";
const char* const GUI_AT_CalcErrorText =
    "Date Range starts within a Time Summary Event.  Cannot properly calculate Availability.";
const char* const GUI_AT_ExportHeader =
    "Date, Event Type, Durration, Total Planned, Total Unplanned, Total Downtime, Cause\n";

namespace {

const char* const kFromInvalid = "'From' Date Range is invalid.";
const char* const kToInvalid = "'To' Date Range is invalid.";
const char* const kFromAfterTo = "'From' date is greater than 'To' date.";
const char* const kToAfterToday = "'To' date is greater than today's date.";
const char* const kNoData = "'From' date will provide no tracking data.";

bool isUnplannedType(int32_t t) {
    return t == EM_AT_EVENT_RESOURCE_FAILED || t == EM_AT_EVENT_UNKNOWN_FAILURE ||
           t == EM_AT_EVENT_NODE_FAILED;
}
bool isPlannedType(int32_t t) {
    return t == EM_AT_EVENT_GROUP_SHUTDOWN || t == EM_AT_EVENT_GROUP_RELOCATED;
}

struct tm localOf(int64_t t) {
    time_t tt = time_t(t);
    struct tm tmv {};
    localtime_r(&tt, &tmv);
    return tmv;
}

// mktime normalizes fields out of range, so day 0 or hour 24 roll into the neighbouring day; it
// returns -1 when the time cannot be represented.
int64_t localTime(int year, int month, int day, int h, int m, int s) {
    struct tm tmv {};
    tmv.tm_year = year - 1900;
    tmv.tm_mon = month - 1;
    tmv.tm_mday = day;
    tmv.tm_hour = h;
    tmv.tm_min = m;
    tmv.tm_sec = s;
    tmv.tm_isdst = -1; // daylight saving as the local rules say for that day
    return int64_t(mktime(&tmv));
}

int daysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 has a 29-day February, 1900 does not. month must be 1 to 12.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// ctime text without its line end ("" when the time cannot be converted).
std::string ctimeText(int64_t t) {
    struct tm tmv = localOf(t);
    char buf[64];
    if (!asctime_r(&tmv, buf)) return {};
    buf[strcspn(buf, "\n")] = '\0';
    return buf;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Output longer than 511 characters is cut to fit buf.
std::string format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Dates

bool operator==(const GUI_AT_Date& a, const GUI_AT_Date& b) {
    // Compares year, month and day only.
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

GUI_AT_Date GUI_AT_DateOf(int64_t t) {
    struct tm tmv = localOf(t);
    return {tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday};
}

int64_t GUI_AT_DayStart(const GUI_AT_Date& d) {
    return localTime(d.year, d.month, d.day, 0, 0, 0);
}
int64_t GUI_AT_DayEnd(const GUI_AT_Date& d) {
    return localTime(d.year, d.month, d.day, 23, 59, 59);
}

std::string GUI_AT_DateText(const GUI_AT_Date& d) {
    // Month and day get two digits with a leading zero, so month 3, day 7 prints as 03/07 followed
    // by the year.
    return format("%02d/%02d/%4d", d.month, d.day, d.year);
}

// Accepts month/day/year with one or two digits for month and day and exactly four for the year,
// with blanks or tabs around the whole; nothing else may follow. Digits stop at each part's limit,
// so "123/1/2000" takes 12 as the month and then fails because '3' is not a '/'.
bool GUI_AT_ParseDate(const char* text, GUI_AT_Date* out) {
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        p++;
    int parts[3] = {0, 0, 0};
    const int maxDigits[3] = {2, 2, 4};
    for (int i = 0; i < 3; i++) {
        int digits = 0;
        while (isdigit(static_cast<unsigned char>(*p)) && digits < maxDigits[i]) {
            parts[i] = parts[i] * 10 + (*p++ - '0');
            digits++;
        }
        // A year needs exactly four digits; a fifth is left unread and rejected by the check for
        // trailing text.
        if (digits == 0 || (i == 2 && digits != 4)) return false;
        if (i < 2 && *p++ != '/') return false;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p) return false;
    const int month = parts[0], day = parts[1], year = parts[2];
    // Only years 1970 through 2037 are accepted, and the day is checked against the month's
    // length, leap years included.
    if (year < 1970 || year > 2037 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month))
        return false;
    *out = {year, month, day};
    return true;
}

GUI_AT_DateRange GUI_AT_MakeRange(int64_t start, int64_t end) {
    return {start, end, GUI_AT_DateOf(start), GUI_AT_DateOf(end)};
}

// Narrows the default range to a preset choice. The end date of def stands for today, the month
// before January is December of the year before, and All to Date and Custom keep def. The result
// is clipped to def, so a current month that began before def.start starts at def.start.
GUI_AT_DateRange GUI_AT_ChoiceRange(int choice, const GUI_AT_DateRange& def) {
    const GUI_AT_Date today = def.endDate;
    int64_t start = def.start, end = def.end;
    switch (choice) {
    case GUI_AT_CURRENT_MONTH:
        start = GUI_AT_DayStart({today.year, today.month, 1});
        break;
    case GUI_AT_PREVIOUS_MONTH: {
        const int year = today.month == 1 ? today.year - 1 : today.year;
        const int month = today.month == 1 ? 12 : today.month - 1;
        start = GUI_AT_DayStart({year, month, 1});
        end = GUI_AT_DayEnd({year, month, daysIn(year, month)});
        break;
    }
    case GUI_AT_YEAR_TO_DATE:
        start = GUI_AT_DayStart({today.year, 1, 1});
        break;
    default:
        break;
    }
    start = std::max(start, def.start);
    end = std::min(end, def.end);
    return GUI_AT_MakeRange(start, end);
}

// Checks the typed dates in order and returns the first failing message, or null after storing the
// range in out. A To date equal to today ends at def.end instead of 23:59:59, and the start is
// raised to def.start while the typed dates are kept as given.
const char* GUI_AT_CheckDateRange(const char* fromText, const char* toText, const GUI_AT_DateRange& def,
                                  GUI_AT_DateRange* out) {
    GUI_AT_Date from, to;
    if (!GUI_AT_ParseDate(fromText, &from)) return kFromInvalid;
    if (!GUI_AT_ParseDate(toText, &to)) return kToInvalid;
    const int64_t fromStart = GUI_AT_DayStart(from), toStart = GUI_AT_DayStart(to);
    if (fromStart > toStart) return kFromAfterTo;
    if (toStart > GUI_AT_DayStart(def.endDate)) return kToAfterToday;
    const int64_t end = to == def.endDate ? def.end : GUI_AT_DayEnd(to);
    // A range that ends before def.start is refused.
    if (end < def.start) return kNoData;
    *out = {std::max(fromStart, def.start), end, from, to};
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Events

std::vector<em_downtimeEvent> GUI_AT_ListedEvents(const em_downtimeEvent* events, int count) {
    std::vector<em_downtimeEvent> v;
    if (events && count > 0) v.assign(events, events + count);
    std::stable_sort(v.begin(), v.end(),
                     [](const em_downtimeEvent& a, const em_downtimeEvent& b) { return a.time > b.time; });
    return v;
}

int64_t GUI_AT_EventLength(const em_downtimeEvent& e, int64_t now) {
    // A time2 of 0 marks an event still running, whose length runs up to now.
    return (e.time2 ? int64_t(e.time2) : now) - int64_t(e.time);
}

std::string GUI_AT_EventRowText(const em_downtimeEvent& e, int64_t now) {
    const std::string start = ctimeText(e.time);
    const std::string len = GUI_GetDowntimeDurationDisplayString(GUI_AT_EventLength(e, now));
    const char* cause = GUI_MapDowntimeCauseToDisplayString(e.cause);
    switch (e.eventType) {
    case EM_AT_EVENT_TIME_SUMMARY:
        // Columns are fixed width: the start time right-aligned in 25 characters, the length
        // left-aligned in 8 and the cause in 20; a time summary row has no cause.
        return format("Time Summary      %25s    %-8s", start.c_str(), len.c_str());
    case EM_AT_EVENT_RESOURCE_FAILED:
        return format("Resource Failure  %25s    %-8s   %-20s", start.c_str(), len.c_str(), cause);
    case EM_AT_EVENT_GROUP_SHUTDOWN:
        return format("Shutdown          %25s    %-8s   %-20s", start.c_str(), len.c_str(), cause);
    case EM_AT_EVENT_GROUP_RELOCATED:
        return format("Relocated         %25s    %-8s   %-20s", start.c_str(), len.c_str(), cause);
    case EM_AT_EVENT_NODE_FAILED:
        return format("Node Failure      %25s    %-8s   %-20s", start.c_str(), len.c_str(), cause);
    default:
        return format("Unknown           %25s    %-8s   %-20s", start.c_str(), len.c_str(), cause);
    }
}

const char* GUI_AT_ExportWord(int32_t eventType) {
    switch (eventType) {
    case EM_AT_EVENT_TIME_SUMMARY:
        return "TimeSummary";
    case EM_AT_EVENT_RESOURCE_FAILED:
        return "ResourceFailed";
    case EM_AT_EVENT_GROUP_SHUTDOWN:
        return "GroupShutdown";
    case EM_AT_EVENT_GROUP_RELOCATED:
        return "GroupRelocated";
    case EM_AT_EVENT_NODE_FAILED:
        return "NodeFailed";
    default:
        return "UnknownFailed";
    }
}

std::string GUI_AT_EventDetailsText(const em_downtimeEvent& e, int64_t now) {
    std::string s = format("Event:      %s\n", GUI_MapDowntimeEventTypeToDisplayString(e.eventType));
    s += format("Started:    %s\n", ctimeText(e.time).c_str());
    if (e.time2)
        s += format("Ended:      %s\n", ctimeText(e.time2).c_str());
    else
        s += "Ended:      Still in progress ...\n";
    s += format("Duration:   %s\n", GUI_GetDowntimeDurationDisplayString(GUI_AT_EventLength(e, now)));
    if (e.eventType == EM_AT_EVENT_TIME_SUMMARY) {
        s += format("Planned:    %s\n", GUI_AT_DowntimeText(e.duration1, GUI_AT_PLANNED).c_str());
        s += format("Unplanned:  %s\n", GUI_AT_DowntimeText(e.duration2, GUI_AT_UNPLANNED).c_str());
    } else {
        s += format("Cause:      %s\n", GUI_MapDowntimeCauseToDisplayString(e.cause));
    }
    // text1 and text2 may fill their arrays without a NUL, so strnlen bounds their length; empty
    // ones add no line.
    const std::string t1(e.text1, strnlen(e.text1, sizeof e.text1)),
        t2(e.text2, strnlen(e.text2, sizeof e.text2));
    if (!t1.empty()) s += format("Node:       %s\n", t1.c_str());
    if (!t2.empty()) s += format("Group:      %s\n", t2.c_str());
    return s;
}

// ---------------------------------------------------------------------------------------------
// Figures

std::string GUI_AT_DowntimeText(int64_t x, GUI_AT_DowntimeField field) {
    const bool unplanned = field == GUI_AT_UNPLANNED;
    const int64_t toHours = unplanned ? 3600 : 7200, toDays = unplanned ? 86400 : 172800;
    const long long v = x;
    if (x < 60) return format("%lld seconds", v);
    if (x < toHours) return format("%lld minutes  %lld seconds", v / 60, v % 60);
    if (x < toDays) return format("%lld hours  %lld minutes", v / 3600, (v % 3600) / 60);
    return format("%lld days  %lld hours", v / 86400, (v % 86400) / 3600);
}

GUI_AT_Figures GUI_AT_CalcFields(const em_downtimeEvent* events, int count, int32_t startState, int choice,
                                 const GUI_AT_DateRange& current, const GUI_AT_DateRange& def, int64_t now) {
    GUI_AT_Figures f;
    if (startState == 2) {
        f.calculable = false;
        f.availabilityText = "????";
        return f;
    }
    // Range limits.
    if (choice == GUI_AT_PREVIOUS_MONTH) {
        f.rangeStart = current.start;
        f.rangeEnd = current.end;
    } else {
        f.rangeStart = std::max(GUI_AT_DayStart(current.startDate), def.start);
        f.rangeEnd = current.endDate == GUI_AT_DateOf(now) ? now : GUI_AT_DayEnd(current.endDate);
    }
    // Downtime of each event within the range: an event that began earlier counts from the range
    // start (its full length could exceed the span), and the range's end cuts the events of a
    // closed range.
    const bool cut = choice == GUI_AT_PREVIOUS_MONTH || choice == GUI_AT_CUSTOM;
    // Example: for a range from 1000 to 5000, an event from 400 to 1600 counts 600 seconds. An
    // event still running counts to 5000 in a previous-month or custom range and to now otherwise.
    // Events wholly before the range give 0 through the max with 0. A time summary adds its stored
    // planned and unplanned durations unclipped, and is skipped when it starts and ends at the
    // same time.
    for (int i = 0; events && i < count; i++) {
        const em_downtimeEvent& e = events[i];
        int64_t end = e.time2 ? int64_t(e.time2) : now;
        if (cut) end = e.time2 ? std::min(end, f.rangeEnd) : f.rangeEnd;
        const int64_t start = std::max(int64_t(e.time), f.rangeStart);
        const int64_t len = std::max<int64_t>(0, end - start);
        if (isUnplannedType(e.eventType))
            f.unplanned += len;
        else if (isPlannedType(e.eventType))
            f.planned += len;
        else if (e.eventType == EM_AT_EVENT_TIME_SUMMARY && e.time != e.time2) {
            f.planned += e.duration1;
            f.unplanned += e.duration2;
        }
    }
    f.span = f.rangeEnd - f.rangeStart;
    f.total = f.planned + f.unplanned;
    const int64_t up = f.span - f.total;
    // Availability is the share of the span without downtime: a span of 86400 seconds with 864 of
    // downtime gives 99.0000 %. An empty or negative span gives 0.
    f.availability = f.span > 0 ? float(up) / float(f.span) * 100.0f : 0.0f;
    f.unplannedShare = f.total > 0 ? float(f.unplanned) / float(f.total) * 100.0f : 0.0f;
    f.plannedShare = f.total > 0 ? float(f.planned) / float(f.total) * 100.0f : 0.0f;

    f.availabilityText = format("%3.4f %%", double(f.availability));
    f.downtimeText[GUI_AT_UNPLANNED] = GUI_AT_DowntimeText(f.unplanned, GUI_AT_UNPLANNED);
    f.downtimeText[GUI_AT_PLANNED] = GUI_AT_DowntimeText(f.planned, GUI_AT_PLANNED);
    f.downtimeText[GUI_AT_TOTAL] = GUI_AT_DowntimeText(f.total, GUI_AT_TOTAL);

    // Each slice carries its share raised to at least 1.0 ahead of the exact share, so 0.2%
    // unplanned gives {GUI_AT_SLICE_UNPLANNED, 1.0, 0.2}. With no downtime a single
    // GUI_AT_SLICE_NONE slice of 100 stands alone.
    if (f.unplannedShare > 0)
        f.slices.push_back({GUI_AT_SLICE_UNPLANNED, std::max(f.unplannedShare, 1.0f), f.unplannedShare});
    if (f.plannedShare > 0)
        f.slices.push_back({GUI_AT_SLICE_PLANNED, std::max(f.plannedShare, 1.0f), f.plannedShare});
    if (f.slices.empty()) f.slices.push_back({GUI_AT_SLICE_NONE, 1.0f, 100.0f});
    f.unplannedLegend = format("Unplanned Downtime %%: %3.4f%%", double(f.unplannedShare));
    f.plannedLegend = format("Planned Downtime %%: %3.4f%%", double(f.plannedShare));
    return f;
}

// ---------------------------------------------------------------------------------------------
// Export

std::string GUI_AT_ExportText(const em_downtimeEvent* events, int count, int64_t now) {
    std::string s = GUI_AT_ExportHeader;
    long long planned = 0, unplanned = 0;
    for (int i = count - 1; events && i >= 0; i--) {
        const em_downtimeEvent& e = events[i];
        const bool summary = e.eventType == EM_AT_EVENT_TIME_SUMMARY;
        const long long len = summary ? 0 : GUI_AT_EventLength(e, now);
        if (summary) {
            planned += e.duration1;
            unplanned += e.duration2;
        } else if (isPlannedType(e.eventType)) {
            planned += len;
        } else {
            unplanned += len;
        }
        // The row's date and time are the event's start in local time.
        const struct tm t = localOf(e.time);
        s += format("%02d/%02d/%4d %02d:%02d:%02d, %s, %lld, %lld, %lld, %lld, %s\n", t.tm_mon + 1, t.tm_mday,
                    t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, GUI_AT_ExportWord(e.eventType), len,
                    planned, unplanned, planned + unplanned, em_availTrackCauseText(e.cause));
    }
    return s;
}
