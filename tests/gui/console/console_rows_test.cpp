// The group rows of the main window (text, bitmap, filter) and the event log lines and window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <cstdlib>
#include <cstring>

#include "console_fixture.h"
#include "gui_eventLogConsole.h"
#include "gui_rgConsole_rows.h"
#include "gui_uiconv_bitmap.h"

namespace {

// Builds a summary holding only the fields the row functions read here; `s{}` zeroes every other
// field. `snprintf` with the field's size cuts a long name or node to fit and always ends it with
// a NUL, so the 16-character name and the long node used below cannot overrun.
rum_ruleSummary group(const char* name, int32_t type, int32_t flags, int32_t state, int32_t monitored,
                      const char* node, int32_t start) {
    rum_ruleSummary s{};
    snprintf(s.rule.name, sizeof s.rule.name, "%s", name);
    s.ruleType = type;
    s.stateFlags = flags;
    s.resourceState = state;
    s.flag = monitored;
    snprintf(s.node, sizeof s.node, "%s", node);
    s.startTime = start;
    return s;
}

// Row text and event lines format times as local time, so the zone is pinned to UTC and `tzset()`
// makes the C library reread TZ before any formatting; without this the expected clock values
// would depend on the machine's zone.
class Utc : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

using RowText = Utc;

// Each expected row is laid out in fixed columns: name, state, monitored mark, node and start
// time. 31536000 is 365 × 86400 seconds after the epoch, the start given to "web"; a start of 0
// shows "<Never Started>".
TEST_F(RowText, ColumnsAsLaidOut) {
    // 1971-01-01 00:00:00 UTC was a Friday: "Fri Jan  1 00:00:00 1971".
    struct Case {
        rum_ruleSummary s;
        const char* expected;
    } cases[] = {
        {group("web", 2, 1, 2, 1, "n2", 31536000),
         "web             Online            Y         n2         Jan  1 00:00:00    "},
        {group("db", 2, 1, 4, 0, "", 0),
         "db              Offline           N                    <Never Started>    "},
        // Disabled availability group: "Error"; XR+ ignores the enable bits and shows "XR+".
        {group("old", 2, 0, 4, 1, "n1", 0),
         "old             Error             Y         n1         <Never Started>    "},
        {group("xr", 3, 0, 1, 0, "n3", 0),
         "xr              Online Pending   XR+        n3         <Never Started>    "},
        // 16 characters: the first 14 and "*"; 15 stay whole.
        {group("abcdefghijklmnop", 2, 4, 5, 1, "node-with-long-name", 0),
         "abcdefghijklmn* Failed            Y   node-with-long   <Never Started>    "},
        {group("abcdefghijklmno", 2, 8, 9, 1, "n1", 0),
         "abcdefghijklmno Internal error    Y         n1         <Never Started>    "},
    };
    for (const Case& c : cases) {
        std::string text = GUI_RGRowText(c.s);
        // The width is checked on its own so that a change of layout is reported even when the
        // text also differs.
        EXPECT_EQ(text.size(), 74u);
        EXPECT_EQ(text, c.expected) << c.s.rule.name;
    }
}

// The check compares pointers, so `GUI_RGRowBitmap` must return the address of one of these static
// bitmaps. Flags 0 on type 2 gives the agent-failed icon, although the same state with flags 1
// gives the online icon. States outside those listed, 6 and -1 here, both give the unknown group
// icon.
TEST(RowBitmap, StateEnableAndMonitoring) {
    struct Case {
        int32_t type, flags, state, monitored;
        const UIConv_StaticBitmap_c* expected;
    } cases[] = {
        {2, 0, 2, 1, &staticBitmap_LIST_BUTTON_AGENT_FAILED},
        {3, 0, 2, 0, &staticBitmap_BUTTON_ICON_RG_ONLINE}, // XR+: never "disabled", always monitored
        {2, 1, 0, 1, &staticBitmap_LIST_BUTTON_UNKNOWN},
        {2, 1, 1, 1, &staticBitmap_BUTTON_ICON_RG_ONLINE_PENDING},
        {2, 1, 2, 1, &staticBitmap_BUTTON_ICON_RG_ONLINE},
        {2, 1, 2, 0, &staticBitmap_BUTTON_ICON_RG_ONLINE_NOMONITOR},
        {2, 4, 3, 1, &staticBitmap_BUTTON_ICON_RG_OFFLINE_PENDING},
        {2, 8, 4, 1, &staticBitmap_BUTTON_ICON_RG_OFFLINE},
        {2, 1, 5, 1, &staticBitmap_LIST_BUTTON_FAILED},
        {2, 1, 6, 1, &staticBitmap_BUTTON_ICON_RG_UNKNOWN},
        {2, 1, -1, 1, &staticBitmap_BUTTON_ICON_RG_UNKNOWN},
    };
    for (const Case& c : cases) {
        rum_ruleSummary s = group("g", c.type, c.flags, c.state, c.monitored, "", 0);
        EXPECT_EQ(GUI_RGRowBitmap(s), c.expected)
            << c.type << "/" << c.flags << "/" << c.state << "/" << c.monitored;
    }
}

// Radio values 20015 and 0 give BadRadio even where the node filter alone would fail the group, as
// with filter node "n2". An empty or null filter node lets any node through, a set one must equal
// the group's node, and a group with no node fails a set filter.
TEST(RowFilter, StateRadioAndNode) {
    using R = GUI_RGFilterResult;
    struct Case {
        int32_t state;
        const char* node;
        int32_t radio;
        const char* filterNode;
        R expected;
    } cases[] = {
        {4, "n1", 20012, "", R::Pass},     {4, "n1", 10003, nullptr, R::Pass}, {1, "n1", 20013, "", R::Pass},
        {2, "n1", 20013, "", R::Pass},     {3, "n1", 20013, "", R::Pass},      {4, "n1", 20013, "", R::Fail},
        {0, "n1", 20013, "", R::Fail},     {5, "n1", 20014, "", R::Pass},      {2, "n1", 20014, "", R::Fail},
        {2, "n1", 20012, "n1", R::Pass},   {2, "n1", 20012, "n2", R::Fail},    {4, "", 20014, "n2", R::Fail},
        {2, "n1", 20015, "", R::BadRadio}, {2, "n1", 0, "n2", R::BadRadio},
    };
    for (const Case& c : cases) {
        // Type, flags and the monitored flag are held fixed, so only state, radio and node vary
        // from case to case.
        rum_ruleSummary s = group("g", 2, 1, c.state, 1, c.node, 0);
        // The null filter node is printed as "(null)" because streaming a null `char` pointer is
        // undefined.
        EXPECT_EQ(GUI_RGRuleOKForFilter(s, c.radio, c.filterNode), c.expected)
            << c.state << " " << c.radio << " " << (c.filterNode ? c.filterNode : "(null)");
    }
}

using EventLine = Utc;

TEST_F(EventLine, SeverityTimeAndText) {
    // One year, 31536000 s, brings the clock to Jan 1 1971 00:00:00; 3600 s adds the hour and 62 s
    // adds one minute two seconds.
    const time_t t = 31536000 + 3600 + 62; // Jan  1 01:01:02
    EXPECT_EQ(GUI_EventLogLine(3, "Console session opened", t),
              "Info  Jan  1 01:01:02  Console session opened");
    // The severity word is padded to five columns, so "WARN" takes one trailing space. An empty
    // text still leaves the two separating spaces.
    EXPECT_EQ(GUI_EventLogLine(0, "disk gone", t), "FATAL Jan  1 01:01:02  disk gone");
    EXPECT_EQ(GUI_EventLogLine(2, "", t), "WARN  Jan  1 01:01:02  ");
    // TRACE: no time stamp, and the text one column further left.
    EXPECT_EQ(GUI_EventLogLine(4, "rule web: fired", t), "TRACE                 rule web: fired");
    // The text is longer than the line limit, so the whole line, prefix included, is cut to 2048
    // characters. The prefix is 6 columns of severity, 15 of time and 2 spaces: 23 in all.
    std::string longText(3000, 'x');
    std::string line = GUI_EventLogLine(1, longText.c_str(), t);
    EXPECT_EQ(line.size(), 2048u);
    EXPECT_EQ(line.substr(0, 23), "ERROR Jan  1 01:01:02  ");
}

// The event log window over the real layout.
class EventLogWindow : public consoletest::BundleTest {};

TEST_F(EventLogWindow, BufferFilterAndPause) {
    gui_eventLogConsole_c log;
    auto* text = qobject_cast<QPlainTextEdit*>(log.FindField(QStringLiteral("FID_EVENT_TEXT_EVTLOG")));
    ASSERT_NE(text, nullptr);
    // Odd i gives severity 3 (Info) and even i gives 1, so the newest line, event 501, is Info.
    // 501 additions to a 500-line buffer push out event 1.
    for (int i = 1; i <= 501; i++)
        log.AddNewEvent(i % 2 ? 3 : 1, ("event " + std::to_string(i)).c_str());
    EXPECT_EQ(log.Buffer().LineCount(), 500);
    EXPECT_NE(log.Buffer().Line(0).Text().find("event 501"), std::string::npos); // newest first
    // The oldest kept line is event 2. Matching with its newline stops "event 20" to "event 299"
    // from satisfying the search.
    EXPECT_NE(log.Buffer().Line(499).Text().find("event 2\n"), std::string::npos);

    log.Show();
    EXPECT_TRUE(log.Updating());
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("Info ")));
    // Errors only: the Info line is kept but not shown until the box is cleared.
    consoletest::click(&log, "FID_ERROR_CHECK_EVTLOG");
    // The line is added after the box is ticked, which shows the filter also holds back new lines;
    // the second click then redisplays it from the buffer.
    log.AddNewEvent(3, "quiet info");
    EXPECT_FALSE(text->toPlainText().contains(QStringLiteral("quiet info")));
    consoletest::click(&log, "FID_ERROR_CHECK_EVTLOG");
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("quiet info")));

    // Pause: lines are stored, not shown; after the counter passes 300 the display resumes.
    consoletest::click(&log, "FID_UPDATE_CHECK_EVTLOG");
    // The first click on the update box pauses the display and starts the counter at zero.
    EXPECT_EQ(log.PauseCounter(), 0);
    log.AddNewEvent(3, "while paused");
    EXPECT_FALSE(text->toPlainText().contains(QStringLiteral("while paused")));
    // 150 ticks reach 300, so each tick adds 2; at exactly 300 the display is still paused.
    for (int i = 0; i < 150; i++)
        log.TimerNotify();
    EXPECT_EQ(log.PauseCounter(), 300);
    EXPECT_FALSE(log.Updating());
    // One more tick passes 300: updating resumes and the line stored during the pause appears.
    log.TimerNotify();
    EXPECT_TRUE(log.Updating());
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("while paused")));

    // Clear deletes every line; hiding keeps the object.
    consoletest::click(&log, "BUTTON_CLEAR_EVTLOG");
    EXPECT_EQ(log.Buffer().LineCount(), 0);
    consoletest::click(&log, "BUTTON_CLOSE_EVTLOG");
    // Both the window's own shown flag and the toolkit's shown state must be false after closing.
    EXPECT_FALSE(log.Shown());
    EXPECT_FALSE(log.IsShown());
}

TEST_F(EventLogWindow, RogueTextsDroppedInDeveloperModeOnly) {
    gui_eventLogConsole_c log;
    // Outside developer mode a text mentioning a rogue node is logged like any other.
    log.AddNewEvent(3, "a rogue node");
    EXPECT_EQ(log.Buffer().LineCount(), 1);
    // `DevoScope` turns developer mode on for the rest of the test. Both texts are then dropped
    // whatever the case of the first letter, so the count stays at one.
    consoletest::DevoScope devo;
    log.AddNewEvent(3, "a rogue node");
    log.AddNewEvent(3, "Rogue node");
    EXPECT_EQ(log.Buffer().LineCount(), 1);
}

} // namespace

// Leak checking (sanitizer builds): the font configuration caches that the system library keeps
// for the life of the process are not the console's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
