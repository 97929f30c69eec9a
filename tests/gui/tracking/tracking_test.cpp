// Availability tracking against zrsimd: opening from the main window, the on-line markers and the
// range they start, a custom range with its figures and chart, date checks, collapse with an outage
// counted from the range start, cause, purge with the time summary it leaves, and the export file.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

#include "gui_availTracking.h"
#include "gui_datachange.h"
#include "gui_availTrackingChart.h"
#include "rm_records.h"
#include "rm.h"
#include "gui_connect.h"
#include "gui_rgConsole_status.h"
#include "gui_rgConsole.h"
#include "tracking_fixture.h"
#include "upm_transport.h"

namespace {

using namespace trackingtest;

class Tracking : public ConsoleTest {
protected:
    gui_AvailTracking_Console_c* console() { return gui_AvailTracking_Console_c::Instance(); }
    UIConv_dynVtList_c* events() { return console()->EventList(); }
    std::string row(int i) {
        tk_ListRow* r = events()->At(i);
        return r ? r->Text().toStdString() : "<no row>";
    }
    std::string field(const char* name) {
        return console()->FieldText(QString::fromLatin1(name)).toStdString();
    }
    void command(int code) {
        console()->Post(code);
        deliver();
    }
    void selectRows(std::initializer_list<int> rows) {
        events()->ClearSelection();
        for (int i : rows) {
            if (events()->SelectedRows().empty())
                events()->Select(events()->At(i));
            else
                events()->AddToSelection(events()->At(i));
        }
    }
    // January 2025 as a custom range (typed dates, Enter in the to-date).
    void january() {
        console()->SetFieldText(QStringLiteral("FID_FROM_DATE_RANGE"), QStringLiteral("01/01/2025"));
        console()->SetFieldText(QStringLiteral("FID_TO_DATE_RANGE"), QStringLiteral("01/31/2025"));
        command(GUI_AT_CMD_TO_DATE);
    }
};

TEST_F(Tracking, OpensFromTheMainWindowOrSaysThereIsNoData) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    mainCommand(20009, "db");
    EXPECT_EQ(console(), nullptr);
    EXPECT_EQ(mainConsoleP->ErrorLine()->Text().toStdString(),
              "INFO: No Tracking Data Available for the selected Resource Group");

    UPM_resetTraffic();
    mainCommand(20009, "web");
    ASSERT_NE(console(), nullptr);
    EXPECT_TRUE(console()->IsShown());
    // Its group list comes from the groups the console keeps: no rule folder is read.
    EXPECT_EQ(UPM_requestTrafficFor(ZR_COMP_RUM, RUM_REQ_LIST_RULES).requests, 0u);
    // Newest first, each event followed by its on-line marker, an "Unknown" row.
    ASSERT_EQ(events()->Count(), 8);
    EXPECT_EQ(row(0), "Unknown            Mon Jan 20 00:00:59 2025    0 s        Unknown             ");
    EXPECT_EQ(row(1), "Relocated          Mon Jan 20 00:00:00 2025    59 s       Unknown             ");
    EXPECT_EQ(row(3), "Resource Failure   Fri Jan 10 00:00:00 2025    1.5 m      Unknown             ");
    EXPECT_EQ(row(7), "Node Failure       Thu Jan  2 00:00:00 2025    10.0 m     HW Failure          ");
    EXPECT_EQ(console()->RangeChoice(), GUI_AT_ALL_TO_DATE);
    EXPECT_EQ(field("FID_FROM_DATE_RANGE"), "01/02/2025");
    EXPECT_EQ(field("FID_UP_DT"), "11 minutes  30 seconds");
    EXPECT_EQ(field("FID_P_DT"), "60 minutes  59 seconds");
    EXPECT_EQ(field("FID_TOTAL_DT"), "72 minutes  29 seconds");
    auto* rg = qobject_cast<QComboBox*>(console()->FindField(QStringLiteral("FID_RG")));
    ASSERT_NE(rg, nullptr);
    EXPECT_EQ(rg->currentText(), QStringLiteral("web"));
    EXPECT_EQ(rg->count(), 4);
}

// The group chooser and the main window read the groups together, with the reply awaited: a
// reconnection reads the folder once and leaves the chooser as it was (no rows made again); a group
// deleted meanwhile leaves the chooser and the status bar's counts once the groups are read again.
TEST_F(Tracking, GroupChooserAndMainWindowShareOneReadOfTheGroups) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    mainCommand(20009, "web");
    ASSERT_NE(console(), nullptr);
    auto* rg = qobject_cast<QComboBox*>(console()->FindField(QStringLiteral("FID_RG")));
    ASSERT_NE(rg, nullptr);
    ASSERT_EQ(rg->count(), 4);
    int rowsChanged = 0;
    QObject::connect(rg->model(), &QAbstractItemModel::rowsRemoved, [&] { ++rowsChanged; });
    QObject::connect(rg->model(), &QAbstractItemModel::rowsInserted, [&] { ++rowsChanged; });
    gui_rgStatusBar_c* status = mainConsoleP->StatusBar();
    auto counted = [&] {
        int n = 0;
        for (int c = 0; c < gui_rgStatusBar_c::Counts; ++c)
            n += status->GroupCount(gui_rgStatusBar_c::Count(c));
        return n;
    };
    EXPECT_EQ(counted(), 4);
    auto settled = [&] {
        return waitFor([] {
            return UPM_isProxyConnected() && !gui_domainConnection_c::Instance().Disconnected() &&
                   !mainConsoleP->Filling() && UPM_awaitedCount() == 0;
        });
    };

    UPM_resetTraffic();
    sim.ctl(QStringLiteral("drop"));
    ASSERT_TRUE(waitFor([] { return UPM_requestTrafficFor(ZR_COMP_RUM, RUM_REQ_LIST_RULES).requests > 0; }));
    ASSERT_TRUE(settled());
    deliver();
    EXPECT_EQ(UPM_requestTrafficFor(ZR_COMP_RUM, RUM_REQ_LIST_RULES).requests, 1u);
    EXPECT_EQ(rowsChanged, 0);
    EXPECT_EQ(rg->count(), 4);
    EXPECT_EQ(rg->currentText(), QStringLiteral("web"));
    EXPECT_EQ(counted(), 4);

    rum_ruleID db{};
    snprintf(db.name, sizeof db.name, "db");
    zemError err;
    ASSERT_EQ(rum_DeactivateRule(&db, &err), 0); // an enabled rule is not deleted
    ASSERT_EQ(rum_DeleteRule(&db, &err), 0);
    deliver();
    gui_g_centralDataChangeNotifier.DomainRuleList_Changed(); // as the main window's Delete does
    ASSERT_TRUE(waitFor([&] { return rg->count() == 3; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(rg->findText(QStringLiteral("db")), -1);
    EXPECT_EQ(rg->currentText(), QStringLiteral("web"));
    EXPECT_EQ(mainConsoleP->GroupList()->FindButtonByKey(QStringLiteral("db")), nullptr);
    EXPECT_EQ(counted(), 3);
}

TEST_F(Tracking, OnlineMarkersStartTheRange) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    // "api" came on-line 30 days ago and failed for 60 s an hour ago: from its marker on, the
    // availability is 99.998 %; from the failure on it would be 98.3 %.
    ASSERT_TRUE(gui_AvailTracking_Console_c::Open("api"));
    ASSERT_EQ(events()->Count(), 3);
    const em_downtimeEvent oldest = console()->Events().back();
    EXPECT_EQ(oldest.eventType, EM_AT_EVENT_GROUP_ONLINE);
    EXPECT_EQ(console()->DefaultRange().start, oldest.time);
    EXPECT_EQ(row(2).substr(0, 19), "Unknown            ");
    const std::string from = GUI_AT_DateText(GUI_AT_DateOf(oldest.time));
    EXPECT_EQ(field("FID_FROM_DATE_RANGE"), from);
    EXPECT_EQ(field("FID_UP_DT"), "1 minutes  0 seconds");
    EXPECT_EQ(field("FID_TOT_PER_AVAIL").substr(0, 6), "99.997") << field("FID_TOT_PER_AVAIL");

    // Back to "All to Date" from another choice: the same range again.
    console()->SetFieldText(QStringLiteral("FID_FROM_DATE_RANGE"), QString::fromStdString(from));
    console()->SetFieldText(QStringLiteral("FID_TO_DATE_RANGE"),
                            QString::fromStdString(GUI_AT_DateText(GUI_AT_DateOf(time(nullptr)))));
    command(GUI_AT_CMD_TO_DATE);
    ASSERT_EQ(console()->RangeChoice(), GUI_AT_CUSTOM);
    auto* range = qobject_cast<QComboBox*>(console()->FindField(QStringLiteral("FID_DATE_RANGE_COMBO")));
    ASSERT_NE(range, nullptr);
    range->setCurrentIndex(GUI_AT_ALL_TO_DATE);
    command(GUI_AT_CMD_RANGE);
    EXPECT_EQ(events()->Count(), 3);
    EXPECT_EQ(console()->CurrentRange().start, oldest.time);
    EXPECT_EQ(field("FID_FROM_DATE_RANGE"), from);
    EXPECT_EQ(field("FID_TOT_PER_AVAIL").substr(0, 6), "99.997") << field("FID_TOT_PER_AVAIL");
}

TEST_F(Tracking, CustomRangeFiguresAndChart) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    ASSERT_TRUE(gui_AvailTracking_Console_c::Open("web"));
    january();
    EXPECT_EQ(console()->RangeChoice(), GUI_AT_CUSTOM);
    // From the start of tracking (2 January) to 31 January 23:59:59: 2591999 s, 4349 s down.
    EXPECT_EQ(field("FID_TOT_PER_AVAIL"), "99.8322 %");
    EXPECT_EQ(field("FID_UP_DT"), "11 minutes  30 seconds");

    gui_AvailTracking_Chart_c* chart = console()->Chart();
    QPieSeries* s = chart->Series();
    ASSERT_EQ(s->count(), 2);
    QPieSlice* unplanned = s->slices().at(0);
    QPieSlice* planned = s->slices().at(1);
    EXPECT_NEAR(unplanned->value(), 15.8657, 1e-3);
    EXPECT_NEAR(planned->value(), 84.1343, 1e-3);
    EXPECT_TRUE(unplanned->isLabelVisible());
    EXPECT_EQ(unplanned->label(), QStringLiteral("Unplanned"));
    // Colour and pattern both tell the slices apart.
    EXPECT_NE(unplanned->brush().textureImage().pixelColor(0, 0),
              planned->brush().textureImage().pixelColor(0, 0));
    EXPECT_NE(unplanned->brush().textureImage(), planned->brush().textureImage());
    EXPECT_EQ(chart->UnplannedLegend(), QStringLiteral("Unplanned Downtime %: 15.8657%"));
    EXPECT_EQ(chart->PlannedLegend(), QStringLiteral("Planned Downtime %: 84.1343%"));

    // A range without downtime: one slice of its own colour.
    console()->SetFieldText(QStringLiteral("FID_FROM_DATE_RANGE"), QStringLiteral("01/21/2025"));
    console()->SetFieldText(QStringLiteral("FID_TO_DATE_RANGE"), QStringLiteral("01/22/2025"));
    command(GUI_AT_CMD_FROM_DATE);
    EXPECT_EQ(events()->Count(), 0);
    EXPECT_EQ(field("FID_TOT_PER_AVAIL"), "100.0000 %");
    EXPECT_EQ(field("FID_TOTAL_DT"), "0 seconds");
    ASSERT_EQ(s->count(), 1);
    EXPECT_EQ(s->slices().at(0)->brush().color(), gui_AvailTracking_Chart_c::Colour(GUI_AT_SLICE_NONE));
}

// The slices' hatching: fine lines whose tiles join without a seam (the pattern repeats along its
// lines across the tile's edges), rising for unplanned and falling for planned downtime, and drawn
// at the screen's resolution (twice the pixels at scale 2, shown back at the same size).
TEST(TrackingChart, HatchingIsSeamlessFineAndDiffersBySlice) {
    auto along = [](const QImage& t, int dy) { // largest change one pixel along a diagonal
        int worst = 0;
        for (int y = 0; y < t.height(); y++)
            for (int x = 0; x < t.width(); x++) {
                const QColor a = t.pixelColor(x, y);
                const QColor b = t.pixelColor((x + 1) % t.width(), (y + dy + t.height()) % t.height());
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
            }
        return worst;
    };
    for (const qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const QImage unplanned = gui_AvailTracking_Chart_c::Brush(GUI_AT_SLICE_UNPLANNED, dpr).textureImage();
        const QImage planned = gui_AvailTracking_Chart_c::Brush(GUI_AT_SLICE_PLANNED, dpr).textureImage();
        ASSERT_FALSE(unplanned.isNull());
        ASSERT_FALSE(planned.isNull());
        EXPECT_LE(along(unplanned, -1), 6) << "unplanned: rising lines";
        EXPECT_GT(along(unplanned, +1), 40) << "unplanned: not falling ones";
        EXPECT_LE(along(planned, +1), 6) << "planned: falling lines";
        EXPECT_GT(along(planned, -1), 40) << "planned: not rising ones";
        // Fine: a line at least every 10 pixels of the screen's (logical) size.
        EXPECT_LE(unplanned.width() / dpr, 10);
        const QBrush b = gui_AvailTracking_Chart_c::Brush(GUI_AT_SLICE_PLANNED, dpr);
        EXPECT_DOUBLE_EQ(b.transform().m11() * dpr, 1.0) << "the tile is shown at its logical size";
    }
    EXPECT_EQ(gui_AvailTracking_Chart_c::Brush(GUI_AT_SLICE_PLANNED, 2).textureImage().width(),
              2 * gui_AvailTracking_Chart_c::Brush(GUI_AT_SLICE_PLANNED, 1).textureImage().width());
    EXPECT_EQ(gui_AvailTracking_Chart_c::Brush(GUI_AT_SLICE_NONE, 2).style(), Qt::SolidPattern);
}

TEST_F(Tracking, DateChecksLeaveTheRangeAsItWas) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    ASSERT_TRUE(gui_AvailTracking_Console_c::Open("web"));
    const int64_t before = console()->CurrentRange().start;
    const std::string figures = field("FID_TOT_PER_AVAIL");
    const struct {
        const char* from;
        const char* to;
        const char* text;
    } cases[] = {{"1/32/2025", "01/31/2025", "'From' Date Range is invalid."},
                 {"01/01/2025", "garbage", "'To' Date Range is invalid."},
                 {"01/31/2025", "01/01/2025", "'From' date is greater than 'To' date."},
                 {"01/01/2025", "01/01/2036", "'To' date is greater than today's date."},
                 {"12/01/2024", "12/31/2024", "'From' date will provide no tracking data."}};
    for (const auto& c : cases) {
        console()->SetFieldText(QStringLiteral("FID_FROM_DATE_RANGE"), QString::fromLatin1(c.from));
        console()->SetFieldText(QStringLiteral("FID_TO_DATE_RANGE"), QString::fromLatin1(c.to));
        command(GUI_AT_CMD_FROM_DATE);
        EXPECT_EQ(lastAsked(), std::string("Date Range Error: ") + c.text);
        EXPECT_EQ(console()->CurrentRange().start, before);
        // The range choice still names the range the figures show.
        EXPECT_EQ(console()->RangeChoice(), GUI_AT_ALL_TO_DATE) << c.text;
        EXPECT_EQ(field("FID_TOT_PER_AVAIL"), figures);
    }
    EXPECT_EQ(events()->Count(), 8);

    // "Custom" chosen in the box with refused dates goes back to the choice before it.
    auto* range = qobject_cast<QComboBox*>(console()->FindField(QStringLiteral("FID_DATE_RANGE_COMBO")));
    ASSERT_NE(range, nullptr);
    range->setCurrentIndex(GUI_AT_CUSTOM);
    command(GUI_AT_CMD_RANGE);
    EXPECT_EQ(lastAsked(), "Date Range Error: 'From' date will provide no tracking data.");
    EXPECT_EQ(console()->RangeChoice(), GUI_AT_ALL_TO_DATE);
    EXPECT_EQ(range->currentText(), QStringLiteral("All to Date"));
    // Accepted dates make the range custom.
    january();
    EXPECT_EQ(console()->RangeChoice(), GUI_AT_CUSTOM);
    EXPECT_EQ(field("FID_TOT_PER_AVAIL"), "99.8322 %");
}

TEST_F(Tracking, CollapseOnlyAdjacentEvents) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    ASSERT_TRUE(gui_AvailTracking_Console_c::Open("web"));
    selectRows({1});
    command(GUI_AT_CMD_COLLAPSE);
    EXPECT_EQ(lastAsked(), "Invalid Selection: Select more than one event from the list");
    selectRows({3, 5});
    command(GUI_AT_CMD_COLLAPSE);
    EXPECT_EQ(lastAsked(), "Invalid Selection: Only select contiguous events from the list");
    EXPECT_EQ(events()->Count(), 8);

    // No: nothing changes. Yes: the shutdown, its marker and the resource failure become one event.
    selectRows({3, 4, 5});
    answers.answers = {tk_Answer::No};
    command(GUI_AT_CMD_COLLAPSE);
    EXPECT_EQ(lastAsked(), "Collapse Verification: Are you sure you wish to Collapse the selected events?");
    EXPECT_EQ(events()->Count(), 8);
    answers.answers = {tk_Answer::Yes};
    command(GUI_AT_CMD_COLLAPSE);
    ASSERT_EQ(events()->Count(), 6);
    EXPECT_EQ(row(3).substr(0, 43), "Shutdown           Sun Jan  5 00:00:00 2025");
    EXPECT_EQ(row(3).substr(47, 8), "5.0 d   "); // to the end of the resource failure

    // 7 and 8 January lie inside it: it counts from the range start, down throughout.
    console()->SetFieldText(QStringLiteral("FID_FROM_DATE_RANGE"), QStringLiteral("01/07/2025"));
    console()->SetFieldText(QStringLiteral("FID_TO_DATE_RANGE"), QStringLiteral("01/08/2025"));
    command(GUI_AT_CMD_TO_DATE);
    EXPECT_EQ(field("FID_TOT_PER_AVAIL"), "0.0000 %");
    EXPECT_EQ(field("FID_P_DT"), "47 hours  59 minutes");
}

TEST_F(Tracking, DetailsGiveAnEventItsCause) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    ASSERT_TRUE(gui_AvailTracking_Console_c::Open("web"));
    events()->ClearSelection();
    command(GUI_AT_CMD_DETAILS);
    EXPECT_EQ(lastAsked(), "No Selection: Event to view must be selected from the list");
    selectRows({0, 1});
    command(GUI_AT_CMD_DETAILS);
    EXPECT_EQ(lastAsked(), "More than one Event Selected: Select only ONE event from the list");

    selectRows({3});
    command(GUI_AT_CMD_DETAILS);
    gui_AvailTracking_EvtDetails_c* box = console()->DetailsBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->CauseList()->Count(), 8);
    EXPECT_NE(box->FieldText(QStringLiteral("FID_EVENT_DETAILS")).indexOf(QStringLiteral("Resource Failure")),
              -1);
    ASSERT_TRUE(box->SelectCause(7));
    box->Post(GUI_AT_CMD_SAVE_CAUSE);
    deliver();
    EXPECT_EQ(console()->DetailsBox(), nullptr);
    EXPECT_EQ(row(3).substr(58), "Network Failure     ");

    // An event still in progress says so.
    ASSERT_TRUE(gui_AvailTracking_Console_c::Open("app"));
    selectRows({0});
    command(GUI_AT_CMD_DETAILS);
    ASSERT_NE(console()->DetailsBox(), nullptr);
    EXPECT_NE(console()
                  ->DetailsBox()
                  ->FieldText(QStringLiteral("FID_EVENT_DETAILS"))
                  .indexOf(QStringLiteral("Still in progress ...")),
              -1);
}

TEST_F(Tracking, PurgeLeavesATimeSummary) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    ASSERT_TRUE(gui_AvailTracking_Console_c::Open("app"));
    selectRows({0});
    command(GUI_AT_CMD_PURGE);
    EXPECT_EQ(lastAsked(), "Purge Error: Selected event still in progress.  Purge Cancelled.");

    ASSERT_TRUE(gui_AvailTracking_Console_c::Open("web"));
    selectRows({5}); // the shutdown of 5 January
    answers.answers = {tk_Answer::Yes};
    command(GUI_AT_CMD_PURGE);
    EXPECT_EQ(lastAsked(),
              "Purge Verification: Continuing this operation will permanently remove events from the "
              "database.\n  Do you wish to continue?");
    // The node failure and its marker became the summary.
    ASSERT_EQ(events()->Count(), 7);
    EXPECT_EQ(row(6).substr(0, 43), "Time Summary       Thu Jan  2 00:00:00 2025");
    // Its 600 unplanned seconds still count.
    EXPECT_EQ(field("FID_UP_DT"), "11 minutes  30 seconds");

    // A range that starts inside the summary cannot be calculated.
    answers.asked.clear();
    console()->SetFieldText(QStringLiteral("FID_FROM_DATE_RANGE"), QStringLiteral("01/03/2025"));
    console()->SetFieldText(QStringLiteral("FID_TO_DATE_RANGE"), QStringLiteral("01/31/2025"));
    command(GUI_AT_CMD_TO_DATE);
    EXPECT_EQ(lastAsked(),
              "Availability Calculation Error: Date Range starts within a Time Summary Event.  Cannot "
              "properly calculate Availability.");
    EXPECT_EQ(field("FID_TOT_PER_AVAIL"), "????");
    EXPECT_EQ(field("FID_UP_DT"), "");
    EXPECT_EQ(console()->Chart()->Series()->count(), 0);
}

TEST_F(Tracking, ExportWritesTheListOldestFirst) {
    ASSERT_NO_FATAL_FAILURE(startConsole());
    ASSERT_TRUE(gui_AvailTracking_Console_c::Open("web"));
    january();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("january.csv"));
    answers.files = {path};
    command(GUI_AT_CMD_EXPORT);
    ASSERT_EQ(answers.fileRequests.size(), 1u);
    EXPECT_EQ(answers.fileRequests[0].title, QStringLiteral("Export Tracking Data"));
    EXPECT_TRUE(answers.fileRequests[0].directory.endsWith(QStringLiteral("/availInfo.csv")));
    EXPECT_EQ(lastAsked(), "Exported Tracking Data: Text was exported to \"" + path.toStdString() + "\".");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(),
              "Date, Event Type, Durration, Total Planned, Total Unplanned, Total Downtime, Cause\n"
              "01/02/2025 00:00:00, NodeFailed, 600, 0, 600, 600, HW Failure\n"
              "01/02/2025 00:10:00, UnknownFailed, 0, 0, 600, 600, Unknown\n"
              "01/05/2025 00:00:00, GroupShutdown, 3600, 3600, 600, 4200, Software Upgrade\n"
              "01/05/2025 01:00:00, UnknownFailed, 0, 3600, 600, 4200, Unknown\n"
              "01/10/2025 00:00:00, ResourceFailed, 90, 3600, 690, 4290, Unknown\n"
              "01/10/2025 00:01:30, UnknownFailed, 0, 3600, 690, 4290, Unknown\n"
              "01/20/2025 00:00:00, GroupRelocated, 59, 3659, 690, 4349, Unknown\n"
              "01/20/2025 00:00:59, UnknownFailed, 0, 3659, 690, 4349, Unknown\n");
    f.close();

    // A file that cannot be written is reported by name.
    const QString bad = dir.filePath(QStringLiteral("no/such/dir/x.csv"));
    answers.files = {bad};
    command(GUI_AT_CMD_EXPORT);
    EXPECT_EQ(lastAsked(), "Export Tracking Data: Unable to open file \"" + bad.toStdString() + "\"");
}

} // namespace
