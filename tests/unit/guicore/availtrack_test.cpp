// Availability tracking figures, rows, ranges and export against values worked out by hand, in UTC
// so that day boundaries are fixed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "gui_availtrack.h"

namespace {

// 2025-01-01 00:00:00 UTC and friends.
constexpr int64_t kJan1 = 1735689600;
// Each constant is a UTC midnight. kFeb1 - kJan1 is 31 days, or 2678400 seconds, one more than
// January's span, because ranges end on their last second.
constexpr int64_t kFeb1 = 1738368000;
constexpr int64_t kMar15 = 1741996800;
constexpr int64_t kDec1_2025 = 1764547200;
constexpr int64_t kJan1_2026 = 1767225600;
constexpr int64_t kDay = 86400;

// Builds one downtime event, with the times stored in 32-bit fields. An end of 0 marks an event
// that is still open and is measured up to now. duration1 and duration2 are the planned and
// unplanned seconds that a time summary carries.
em_downtimeEvent ev(int32_t type, int64_t start, int64_t end, int32_t cause = 0, int32_t planned = 0,
                    int32_t unplanned = 0) {
    em_downtimeEvent e{};
    e.eventType = type;
    e.time = int32_t(start);
    e.time2 = int32_t(end);
    e.cause = cause;
    e.duration1 = planned;
    e.duration2 = unplanned;
    return e;
}

// Sets TZ to UTC for each test so that day boundaries and printed times are fixed. Afterwards it
// restores the caller's TZ, or unsets it if there was none.
class AvailTrack : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Tracking since 1 January 2025; today is 15 March 2025, noon.
    const int64_t now_ = kMar15 + 12 * 3600;
    // The default range runs from the start of tracking to now. Custom ranges are raised to its
    // start, as CustomDateChecks shows.
    const GUI_AT_DateRange def_ = GUI_AT_MakeRange(kJan1, now_);
    // January 2025 as a custom range: 2678399 seconds.
    GUI_AT_DateRange january() const { return {kJan1, kFeb1 - 1, {2025, 1, 1}, {2025, 1, 31}}; }

private:
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(AvailTrack, NoDowntimeIsFullAvailabilityWithOneSlice) {
    // With no events the whole span is available, and the pie holds a single NONE slice of value
    // 1.
    GUI_AT_Figures f = GUI_AT_CalcFields(nullptr, 0, 1, GUI_AT_CUSTOM, january(), def_, now_);
    ASSERT_TRUE(f.calculable);
    EXPECT_EQ(f.span, 2678399);
    EXPECT_EQ(f.availabilityText, "100.0000 %");
    for (const auto& t : f.downtimeText)
        EXPECT_EQ(t, "0 seconds");
    ASSERT_EQ(f.slices.size(), 1u);
    EXPECT_EQ(f.slices[0].kind, GUI_AT_SLICE_NONE);
    EXPECT_FLOAT_EQ(f.slices[0].value, 1.0f);
    EXPECT_EQ(f.unplannedLegend, "Unplanned Downtime %: 0.0000%");
    EXPECT_EQ(f.plannedLegend, "Planned Downtime %: 0.0000%");
}

TEST_F(AvailTrack, HourOfEachKindAndItsTexts) {
    // 3600 s unplanned (node failure), 3600 s planned (shutdown), an on-line marker and an agent
    // stop that count for nothing on screen.
    const em_downtimeEvent evs[] = {
        ev(EM_AT_EVENT_NODE_FAILED, kJan1 + 10 * kDay, kJan1 + 10 * kDay + 3600),
        ev(EM_AT_EVENT_GROUP_SHUTDOWN, kJan1 + 2 * kDay, kJan1 + 2 * kDay + 3600),
        ev(EM_AT_EVENT_AGENT_STOPPED, kJan1 + 3 * kDay, kJan1 + 3 * kDay + 500),
    };
    // Downtime texts pick their units by size and by field: one hour is "1 hours" in the unplanned
    // field but "60 minutes" in the planned one. Slice values and legends are percentages of total
    // downtime, not of the span, so two equal hours give 50 each.
    GUI_AT_Figures f = GUI_AT_CalcFields(evs, 3, 1, GUI_AT_CUSTOM, january(), def_, now_);
    EXPECT_EQ(f.unplanned, 3600);
    EXPECT_EQ(f.planned, 3600);
    EXPECT_EQ(f.downtimeText[GUI_AT_UNPLANNED], "1 hours  0 minutes");
    EXPECT_EQ(f.downtimeText[GUI_AT_PLANNED], "60 minutes  0 seconds");
    EXPECT_EQ(f.downtimeText[GUI_AT_TOTAL], "2 hours  0 minutes");
    // (2678399 - 7200) / 2678399 = 99.73118...
    EXPECT_EQ(f.availabilityText, "99.7312 %");
    ASSERT_EQ(f.slices.size(), 2u);
    EXPECT_EQ(f.slices[0].kind, GUI_AT_SLICE_UNPLANNED);
    EXPECT_FLOAT_EQ(f.slices[0].value, 50.0f);
    EXPECT_EQ(f.slices[1].kind, GUI_AT_SLICE_PLANNED);
    EXPECT_EQ(f.plannedLegend, "Planned Downtime %: 50.0000%");
}

// Per the table, the unplanned text switches to minutes at 60, hours at 3600 and days at 86400.
// Planned text stays in minutes at 7199 and shows days at 172800. Total text shows hours from 7200
// up to at least 172799. Unit names are never made singular.
TEST_F(AvailTrack, DowntimeTextUnitsPerField) {
    struct Case {
        int64_t secs;
        GUI_AT_DowntimeField field;
        const char* text;
    } cases[] = {
        {59, GUI_AT_UNPLANNED, "59 seconds"},
        {60, GUI_AT_UNPLANNED, "1 minutes  0 seconds"},
        {3599, GUI_AT_UNPLANNED, "59 minutes  59 seconds"},
        {86399, GUI_AT_UNPLANNED, "23 hours  59 minutes"},
        {86400 + 7200, GUI_AT_UNPLANNED, "1 days  2 hours"},
        {7199, GUI_AT_PLANNED, "119 minutes  59 seconds"},
        {7200, GUI_AT_TOTAL, "2 hours  0 minutes"},
        {172799, GUI_AT_TOTAL, "47 hours  59 minutes"},
        {172800, GUI_AT_PLANNED, "2 days  0 hours"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUI_AT_DowntimeText(c.secs, c.field), c.text) << c.secs;
}

// 36 of 7200 downtime seconds is 0.5 %. That slice is drawn with value 1 so it stays visible,
// while its share and the legend keep 0.5; the other slice holds 99.5.
TEST_F(AvailTrack, SmallShareIsDrawnAsOneAndReadAsItself) {
    const em_downtimeEvent evs[] = {
        ev(EM_AT_EVENT_RESOURCE_FAILED, kJan1 + kDay, kJan1 + kDay + 36),
        ev(EM_AT_EVENT_GROUP_RELOCATED, kJan1 + 5 * kDay, kJan1 + 5 * kDay + 7164),
    };
    GUI_AT_Figures f = GUI_AT_CalcFields(evs, 2, 1, GUI_AT_CUSTOM, january(), def_, now_);
    ASSERT_EQ(f.slices.size(), 2u);
    EXPECT_FLOAT_EQ(f.slices[0].value, 1.0f);
    EXPECT_FLOAT_EQ(f.slices[0].share, 0.5f);
    EXPECT_EQ(f.unplannedLegend, "Unplanned Downtime %: 0.5000%");
    EXPECT_FLOAT_EQ(f.slices[1].value, 99.5f);
}

TEST_F(AvailTrack, TimeSummaryCountsOnlyWhenItSpansTime) {
    // A time summary that starts and ends at the same moment adds nothing to the figures on
    // screen.
    const em_downtimeEvent empty[] = {ev(EM_AT_EVENT_TIME_SUMMARY, kJan1, kJan1, 0, 600, 300)};
    GUI_AT_Figures f = GUI_AT_CalcFields(empty, 1, 1, GUI_AT_CUSTOM, january(), def_, now_);
    EXPECT_EQ(f.total, 0);
    EXPECT_EQ(f.availabilityText, "100.0000 %");
    // ... but the export adds its seconds.
    EXPECT_EQ(GUI_AT_ExportText(empty, 1, now_),
              std::string(GUI_AT_ExportHeader) +
                  "01/01/2025 00:00:00, TimeSummary, 0, 600, 300, 900, Unknown\n");

    // Once it spans time, its planned and unplanned seconds are added as they stand, whatever the
    // length of its span.
    const em_downtimeEvent spanning[] = {ev(EM_AT_EVENT_TIME_SUMMARY, kJan1, kJan1 + 7 * kDay, 0, 600, 300)};
    f = GUI_AT_CalcFields(spanning, 1, 1, GUI_AT_CUSTOM, january(), def_, now_);
    EXPECT_EQ(f.planned, 600);
    EXPECT_EQ(f.unplanned, 300);
}

TEST_F(AvailTrack, RangeStartingInsideTimeSummaryIsNotCalculated) {
    const em_downtimeEvent evs[] = {ev(EM_AT_EVENT_NODE_FAILED, kJan1 + kDay, kJan1 + kDay + 60)};
    GUI_AT_Figures f = GUI_AT_CalcFields(evs, 1, 2, GUI_AT_CUSTOM, january(), def_, now_);
    EXPECT_FALSE(f.calculable);
    EXPECT_EQ(f.availabilityText, "????");
    for (const auto& t : f.downtimeText)
        EXPECT_EQ(t, "");
    EXPECT_TRUE(f.slices.empty());
}

// Rows have fixed widths: the type padded to 19 characters, the ctime start, the duration with its
// unit, then the cause padded to 20. Durations under a minute are whole seconds, and longer ones
// have one decimal in minutes, hours or days, so 90 s is 1.5 m. A time summary row has no cause
// column.
TEST_F(AvailTrack, RowsWithTheirDurations) {
    const int64_t t = kJan1 + 5 * 3600; // Wed Jan  1 05:00:00 2025
    EXPECT_EQ(GUI_AT_EventRowText(ev(EM_AT_EVENT_RESOURCE_FAILED, t, t + 59, 5), now_),
              "Resource Failure   Wed Jan  1 05:00:00 2025    59 s       Software Failure    ");
    EXPECT_EQ(GUI_AT_EventRowText(ev(EM_AT_EVENT_GROUP_SHUTDOWN, t, t + 90, 14), now_),
              "Shutdown           Wed Jan  1 05:00:00 2025    1.5 m      Unknown             ");
    EXPECT_EQ(GUI_AT_EventRowText(ev(EM_AT_EVENT_TIME_SUMMARY, t, t + 2 * kDay, 0, 1, 1), now_),
              "Time Summary       Wed Jan  1 05:00:00 2025    2.0 d   ");
    EXPECT_EQ(GUI_AT_EventRowText(ev(EM_AT_EVENT_UNKNOWN_FAILURE, t, t + 3600, 7), now_),
              "Unknown            Wed Jan  1 05:00:00 2025    1.0 h      Network Failure     ");
    // In progress: measured to now.
    EXPECT_EQ(GUI_AT_EventRowText(ev(EM_AT_EVENT_NODE_FAILED, now_ - 120, 0, 3), now_),
              "Node Failure       Sat Mar 15 11:58:00 2025    2.0 m      HW Failure          ");
    // The details text for an open event says that it is still in progress.
    EXPECT_NE(GUI_AT_EventDetailsText(ev(EM_AT_EVENT_NODE_FAILED, now_ - 120, 0, 3), now_)
                  .find("Still in progress ..."),
              std::string::npos);
}

TEST_F(AvailTrack, ListKeepsOnlineMarkersNewestFirst) {
    const em_downtimeEvent evs[] = {
        ev(EM_AT_EVENT_GROUP_ONLINE, kJan1 - 500, kJan1 - 500),
        ev(EM_AT_EVENT_GROUP_SHUTDOWN, kJan1 + 100, kJan1 + 200),
        ev(EM_AT_EVENT_GROUP_ONLINE, kJan1 + 200, kJan1 + 200),
        ev(EM_AT_EVENT_NODE_FAILED, kJan1 + 900, kJan1 + 950),
        ev(EM_AT_EVENT_TIME_SUMMARY, kJan1, kJan1 + 50),
    };
    // Every event is kept, including online markers and one from before tracking began, ordered by
    // start time with the newest first.
    std::vector<em_downtimeEvent> v = GUI_AT_ListedEvents(evs, 5);
    ASSERT_EQ(v.size(), 5u);
    const int32_t types[] = {EM_AT_EVENT_NODE_FAILED, EM_AT_EVENT_GROUP_ONLINE, EM_AT_EVENT_GROUP_SHUTDOWN,
                             EM_AT_EVENT_TIME_SUMMARY, EM_AT_EVENT_GROUP_ONLINE};
    for (size_t i = 0; i < v.size(); i++)
        EXPECT_EQ(v[i].eventType, types[i]) << i;
    // A marker is an "Unknown" row that counts for nothing on screen, "UnknownFailed" in the export.
    const em_downtimeEvent marker = ev(EM_AT_EVENT_GROUP_ONLINE, kJan1 + 5 * 3600, kJan1 + 5 * 3600);
    EXPECT_EQ(GUI_AT_EventRowText(marker, now_),
              "Unknown            Wed Jan  1 05:00:00 2025    0 s        Unknown             ");
    // Markers and the time summary with zero durations add nothing, which leaves the 50 s failure
    // as unplanned and the 100 s shutdown as planned.
    GUI_AT_Figures f = GUI_AT_CalcFields(v.data(), int(v.size()), 1, GUI_AT_CUSTOM, january(), def_, now_);
    EXPECT_EQ(f.unplanned, 50);
    EXPECT_EQ(f.planned, 100);
    EXPECT_EQ(GUI_AT_ExportText(&marker, 1, now_),
              std::string(GUI_AT_ExportHeader) + "01/01/2025 05:00:00, UnknownFailed, 0, 0, 0, 0, Unknown\n");
}

TEST_F(AvailTrack, EventsCountOnlyFromTheRangeStart) {
    // A shutdown from 5 to 10 January and a failure still open since 30 December 2024.
    const em_downtimeEvent evs[] = {
        ev(EM_AT_EVENT_GROUP_SHUTDOWN, kJan1 + 4 * kDay, kJan1 + 9 * kDay + 90),
        ev(EM_AT_EVENT_NODE_FAILED, kJan1 - 2 * kDay, kJan1 + kDay),
    };
    struct Case {
        const char* what;
        GUI_AT_DateRange range;
        int choice;
        int64_t planned, unplanned;
        const char* availability;
    } cases[] = {
        // 7 and 8 January: down throughout.
        {"inside the shutdown",
         {kJan1 + 6 * kDay, kJan1 + 8 * kDay - 1, {2025, 1, 7}, {2025, 1, 8}},
         GUI_AT_CUSTOM,
         2 * kDay - 1,
         0,
         "0.0000 %"},
        // 9 to 11 January: the shutdown's last day and 90 seconds.
        {"the shutdown's end",
         {kJan1 + 8 * kDay, kJan1 + 11 * kDay - 1, {2025, 1, 9}, {2025, 1, 11}},
         GUI_AT_CUSTOM,
         kDay + 90,
         0,
         "66.6318 %"},
        // January: the failure counts from 1 January.
        {"january", january(), GUI_AT_CUSTOM, 5 * kDay + 90, kDay, "80.6418 %"},
    };
    // The second case spans three days less a second, 259199 s. The shutdown covers its first day
    // plus 90 s, 86490 s, which leaves 172709 s available, or 66.6318 %. In January the failure
    // counts only from 1 January, one day, next to 5 days and 90 s of shutdown.
    for (const Case& c : cases) {
        GUI_AT_Figures f = GUI_AT_CalcFields(evs, 2, 1, c.choice, c.range, def_, now_);
        EXPECT_EQ(f.planned, c.planned) << c.what;
        EXPECT_EQ(f.unplanned, c.unplanned) << c.what;
        EXPECT_EQ(f.availabilityText, c.availability) << c.what;
    }
    // Year to date, from the start of tracking: the failure's days of 2024 do not count either.
    const GUI_AT_DateRange ytd = GUI_AT_ChoiceRange(GUI_AT_YEAR_TO_DATE, def_);
    GUI_AT_Figures f = GUI_AT_CalcFields(evs, 2, 1, GUI_AT_YEAR_TO_DATE, ytd, def_, now_);
    EXPECT_EQ(f.unplanned, kDay);
}

// Previous month, current month and year to date are worked out from the default range's end.
// Their start is raised to the start of tracking when tracking began later.
TEST_F(AvailTrack, RangeChoices) {
    // Previous month in January: December of the year before, to its last second.
    const int64_t jan15 = kJan1_2026 + 14 * kDay + 10 * 3600;
    GUI_AT_DateRange def = GUI_AT_MakeRange(kJan1, jan15);
    GUI_AT_DateRange r = GUI_AT_ChoiceRange(GUI_AT_PREVIOUS_MONTH, def);
    EXPECT_EQ(r.start, kDec1_2025);
    EXPECT_EQ(r.end, kJan1_2026 - 1);
    EXPECT_EQ(GUI_AT_DateText(r.startDate), "12/01/2025");
    EXPECT_EQ(GUI_AT_DateText(r.endDate), "12/31/2025");

    // Current month and year to date end now; tracking that began later raises the start.
    r = GUI_AT_ChoiceRange(GUI_AT_CURRENT_MONTH, def);
    EXPECT_EQ(r.start, kJan1_2026);
    EXPECT_EQ(r.end, jan15);
    // With tracking from 10 December 2025, year to date still starts on 1 January 2026, but the
    // previous month starts on the tenth.
    def = GUI_AT_MakeRange(kDec1_2025 + 9 * kDay, jan15);
    r = GUI_AT_ChoiceRange(GUI_AT_YEAR_TO_DATE, def);
    EXPECT_EQ(r.start, kJan1_2026);
    r = GUI_AT_ChoiceRange(GUI_AT_PREVIOUS_MONTH, def);
    EXPECT_EQ(r.start, kDec1_2025 + 9 * kDay);
    EXPECT_EQ(GUI_AT_DateText(r.startDate), "12/10/2025");

    // The previous month's events are cut at its end; one still open ends there.
    const em_downtimeEvent evs[] = {
        ev(EM_AT_EVENT_NODE_FAILED, kJan1_2026 - 3600, 0),
        ev(EM_AT_EVENT_GROUP_SHUTDOWN, kJan1_2026 - 60, kJan1_2026 + 3600),
    };
    // The failure that was opened an hour before the month's end counts 3599 s, because the range
    // ends one second before midnight. The shutdown that began 60 s before the end counts 59 s.
    r = GUI_AT_ChoiceRange(GUI_AT_PREVIOUS_MONTH, GUI_AT_MakeRange(kJan1, jan15));
    GUI_AT_Figures f =
        GUI_AT_CalcFields(evs, 2, 1, GUI_AT_PREVIOUS_MONTH, r, GUI_AT_MakeRange(kJan1, jan15), jan15);
    EXPECT_EQ(f.span, 31 * kDay - 1);
    EXPECT_EQ(f.unplanned, 3599);
    EXPECT_EQ(f.planned, 59);
}

// Dates are month/day/year with a four-digit year. One-digit months and days and surrounding
// spaces are accepted. An impossible date, a two-digit year, trailing characters or an empty field
// is refused, as are a 'To' date after today and a range ending before tracking began.
TEST_F(AvailTrack, CustomDateChecks) {
    struct Case {
        const char* from;
        const char* to;
        const char* error; // null: accepted
    } cases[] = {
        {"13/01/2025", "02/01/2025", "'From' Date Range is invalid."},
        {"02/30/2025", "03/01/2025", "'From' Date Range is invalid."},
        {"1/5/25", "03/01/2025", "'From' Date Range is invalid."},
        {"01/05/2025", "", "'To' Date Range is invalid."},
        {"01/05/2025", "3/1/2025x", "'To' Date Range is invalid."},
        {"02/05/2025", "02/04/2025", "'From' date is greater than 'To' date."},
        {"03/01/2025", "03/16/2025", "'To' date is greater than today's date."},
        {"06/01/2024", "12/31/2024", "'From' date will provide no tracking data."},
        {"06/01/2024", " 1/1/2025 ", nullptr},
        {"03/15/2025", "03/15/2025", nullptr},
    };
    for (const Case& c : cases) {
        GUI_AT_DateRange out{};
        // Null means the range was accepted; otherwise the result is a fixed message naming the
        // failed check.
        const char* e = GUI_AT_CheckDateRange(c.from, c.to, def_, &out);
        if (c.error)
            EXPECT_STREQ(e, c.error) << c.from << " " << c.to;
        else
            EXPECT_EQ(e, nullptr) << c.from << " " << c.to << ": " << e;
    }
    GUI_AT_DateRange out{};
    // An accepted range that ends on a past day ends at that day's last second, its midnight plus
    // 86399.
    ASSERT_EQ(GUI_AT_CheckDateRange("06/01/2024", "01/01/2025", def_, &out), nullptr);
    EXPECT_EQ(out.start, kJan1); // raised to the start of tracking
    EXPECT_EQ(out.end, kJan1 + kDay - 1);
    ASSERT_EQ(GUI_AT_CheckDateRange("03/01/2025", "03/15/2025", def_, &out), nullptr);
    EXPECT_EQ(out.end, now_); // today ends now
}

// The export walks the list from oldest to newest and adds each row's seconds to running planned
// and unplanned totals. A time summary adds its own two figures and a relocation counts as
// planned. The agent-stopped event is exported as UnknownFailed and counted as unplanned, and the
// open event is measured to now.
TEST_F(AvailTrack, ExportFromOldestWithRunningTotals) {
    // The list as shown: newest first.
    const em_downtimeEvent evs[] = {
        ev(EM_AT_EVENT_NODE_FAILED, now_ - 300, 0, 3),                 // in progress: 300 s
        ev(EM_AT_EVENT_AGENT_STOPPED, kFeb1 + 3600, kFeb1 + 3700, 99), // other type: unplanned
        ev(EM_AT_EVENT_GROUP_RELOCATED, kJan1 + kDay, kJan1 + kDay + 45, 6),
        ev(EM_AT_EVENT_TIME_SUMMARY, kJan1, kJan1 + kDay, 0, 1000, 2000),
    };
    // Cause 99 has no name and comes out as Unknown.
    const std::string expected =
        "Date, Event Type, Durration, Total Planned, Total Unplanned, Total Downtime, Cause\n"
        "01/01/2025 00:00:00, TimeSummary, 0, 1000, 2000, 3000, Unknown\n"
        "01/02/2025 00:00:00, GroupRelocated, 45, 1045, 2000, 3045, Software Upgrade\n"
        "02/01/2025 01:00:00, UnknownFailed, 100, 1045, 2100, 3145, Unknown\n"
        "03/15/2025 11:55:00, NodeFailed, 300, 1045, 2400, 3445, HW Failure\n";
    EXPECT_EQ(GUI_AT_ExportText(evs, 4, now_), expected);
}

} // namespace
