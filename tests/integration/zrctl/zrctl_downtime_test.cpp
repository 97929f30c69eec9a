// zrctl downtime against zrsimd on a domain with known downtime histories: an outage that began
// before the chosen range counts from the range start, and the on-line markers are listed (as the
// console lists them) and start the whole history.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/downtime_event.h"
#include "zrctl_run.h"

namespace {

using zrctl_test::CtlRun;

constexpr int64_t kJan1 = 1735689600; // 2025-01-01 00:00:00 UTC
constexpr int64_t kDay = 86400;

QJsonArray stored(int type, int64_t start, int64_t end, int cause) {
    return zr::test::storedDowntimeEvent(type, start, end, cause, "n1", "");
}

QJsonObject group(const char* name) {
    return QJsonObject{{"name", name},
                       {"type", 2},
                       {"flags", 1},
                       {"state", 2},
                       {"node", "n1"},
                       {"folder", "Availability Rules"},
                       {"plan", QJsonObject{{"nodes", QJsonArray{"n1"}}, {"startup", QJsonArray{}}}}};
}

class ZrctlDowntime : public ::testing::Test {
protected:
    static std::string dir, setupError;
    static int port;
    static pid_t sim;
    static int64_t apiOnline; // when "api" came on-line, 30 days before the suite started

    void SetUp() override {
        if (!setupError.empty()) FAIL() << setupError;
    }
    // "shop": shut down from 5 January 2025 to 10 January 00:01:30, each event with its on-line
    // marker. "api": on-line since 30 days ago, then one resource failure of 60 s an hour ago.
    static void SetUpTestSuite() {
        dir = zrctl_test::makeTempDir("zrctldowntime");
        if (dir.empty()) {
            setupError = "no temporary directory";
            return;
        }
        const int64_t now = time(nullptr);
        apiOnline = now - 30 * kDay;
        const int64_t down = kJan1 + 4 * kDay, up = kJan1 + 9 * kDay + 90;
        QJsonObject s{
            {"domain", "dt"},
            {"nodes", QJsonArray{QJsonObject{{"name", "n1"}, {"index", 1}, {"state", 2}}}},
            {"rulefolders", QJsonArray{QJsonObject{{"name", "Availability Rules"}}}},
            {"rules", QJsonArray{group("shop"), group("api")}},
            {"downtime",
             QJsonArray{QJsonObject{{"group", "shop"},
                                    {"start", qint64(kJan1)},
                                    {"events", QJsonArray{stored(3, down, up, 6), stored(1, up, up, 0)}}},
                        QJsonObject{{"group", "api"},
                                    {"start", qint64(apiOnline)},
                                    {"events", QJsonArray{stored(1, apiOnline, apiOnline, 0),
                                                          stored(2, now - 3600, now - 3540, 0),
                                                          stored(1, now - 3540, now - 3540, 0)}}}}}};
        std::ofstream(dir + "/scenario.json") << QJsonDocument(s).toJson().toStdString();
        port = zrctl_test::freePort();
        sim = zrctl_test::startSim(dir, dir + "/scenario.json", port, &setupError);
    }
    static void TearDownTestSuite() { zrctl_test::stopSimAndRemove(sim, dir); }

    static CtlRun zrctl(std::vector<std::string> args) {
        std::vector<std::string> argv = {ZRCTL_BIN,           "-d", "dt", "-connect", "127.0.0.1", "-port",
                                         std::to_string(port)};
        argv.insert(argv.end(), args.begin(), args.end());
        return zrctl_test::run(argv, dir, {"TZ=UTC"});
    }
};
std::string ZrctlDowntime::dir, ZrctlDowntime::setupError;
int ZrctlDowntime::port = 0;
pid_t ZrctlDowntime::sim = -1;
int64_t ZrctlDowntime::apiOnline = 0;

TEST_F(ZrctlDowntime, AnOutageCountsFromTheRangeStart) {
    // 7 and 8 January lie inside the shutdown: down throughout, not below zero.
    CtlRun t = zrctl({"downtime", "shop", "--from", "01/07/2025", "--to", "01/08/2025"});
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_NE(t.out.find("Availability: 0.0000 %"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("Planned:      172799 s"), std::string::npos) << t.out;

    // 9 to 11 January: the shutdown's last day and 90 seconds of 259199.
    CtlRun j = zrctl({"--json", "downtime", "shop", "--from", "01/09/2025", "--to", "01/11/2025"});
    ASSERT_EQ(j.status, 0) << j.err;
    EXPECT_EQ(j.json().value("plannedSeconds").toInteger(), kDay + 90) << j.out;
    EXPECT_EQ(j.json().value("rangeStart").toInteger(), kJan1 + 8 * kDay) << j.out;
}

TEST_F(ZrctlDowntime, OnlineMarkersAreListedAndStartTheWholeHistory) {
    CtlRun j = zrctl({"--json", "downtime", "api"});
    ASSERT_EQ(j.status, 0) << j.err;
    EXPECT_EQ(j.json().value("rangeStart").toInteger(), apiOnline) << j.out;
    EXPECT_EQ(j.json().value("unplannedSeconds").toInteger(), 60) << j.out;
    // 60 s of 30 days; from the failure's start it would read 98.3333.
    EXPECT_GT(j.json().value("availability").toDouble(), 99.99) << j.out;

    // The table has a row for each of the three events, the markers named "Unknown".
    CtlRun t = zrctl({"downtime", "api"});
    ASSERT_EQ(t.status, 0) << t.err;
    std::istringstream lines(t.out);
    std::vector<std::string> rows;
    std::string l;
    std::getline(lines, l); // the headings
    while (std::getline(lines, l) && !l.empty())
        rows.push_back(l);
    ASSERT_EQ(rows.size(), 3u) << t.out;
    EXPECT_EQ(rows[0].rfind("Unknown ", 0), 0u) << t.out;
    EXPECT_EQ(rows[1].rfind("Resource Failure ", 0), 0u) << t.out;
    EXPECT_EQ(rows[2].rfind("Unknown ", 0), 0u) << t.out;

    // The export writes them as "UnknownFailed" with no length, oldest first.
    CtlRun csv = zrctl({"downtime", "shop", "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "Date, Event Type, Durration, Total Planned, Total Unplanned, Total Downtime, Cause\n"
                       "01/05/2025 00:00:00, GroupShutdown, 432090, 432090, 0, 432090, Software Upgrade\n"
                       "01/10/2025 00:01:30, UnknownFailed, 0, 432090, 0, 432090, Unknown\n");
}

} // namespace
