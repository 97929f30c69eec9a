// The display mappings: every table row, the fallbacks, the predicates, the bitmaps and the
// truncated names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_zem_mappings.h"
#include "hc_core.h"
#include "ipm_records.h"

namespace {

// Holds every text passed to the program-error callback so that tests can check what was reported.
std::vector<std::string> g_programErrors;
void collect(const char* text) { g_programErrors.push_back(text); }

// SetUp empties the list and registers the collector before each test. TearDown registers nullptr
// so the callback does not stay installed after the fixture.
class Mappings : public ::testing::Test {
protected:
    void SetUp() override {
        g_programErrors.clear();
        HC_g_RegisterProgramErrorCB(collect);
    }
    void TearDown() override { HC_g_RegisterProgramErrorCB(nullptr); }
    // Matches by substring, so a caller only needs to pass the distinctive part of a report.
    static bool reported(const std::string& part) {
        for (const auto& e : g_programErrors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
};

// Pairs a one-argument mapping with an input and its expected word, so every table can share one
// list of cases.
struct WordCase {
    const char* (*map)(int32_t);
    int32_t value;
    const char* word;
};

// These fix the plural flag so that the two-argument type mapping fits the one-argument pointer in
// WordCase.
const char* procPlural(int32_t t) { return GUI_MapProcTypeToDisplayString(t, true); }
const char* procSingular(int32_t t) { return GUI_MapProcTypeToDisplayString(t, false); }

TEST_F(Mappings, WordsOfEveryTable) {
    const WordCase cases[] = {
        {GUI_MapProcStateToDisplayString, 1, "Unknown"},      {GUI_MapProcStateToDisplayString, 2, "Stopped"},
        {GUI_MapProcStateToDisplayString, 3, "Running"},      {GUI_MapProcStateToDisplayString, 4, "Failed"},
        {GUI_MapProcStateToDisplayString, 5, "Stopping"},     {GUI_MapProcStateToDisplayString, 6, "No Response"},
        {GUI_MapProcStateToDisplayString, 7, "Starting"},     {GUI_MapProcStateToDisplayString, 0, "???"},
        {GUI_MapProcStateToDisplayString, 8, "???"},
        {GUI_MapNodeStateToDisplayString, 0, "No Agent Run"}, {GUI_MapNodeStateToDisplayString, 1, "Shutdown"},
        {GUI_MapNodeStateToDisplayString, 2, "Running"},      {GUI_MapNodeStateToDisplayString, 3, "Failed"},
        {GUI_MapNodeStateToDisplayString, 4, "Agent Failed"}, {GUI_MapNodeStateToDisplayString, 5, "???"},
        {GUI_MapNodeStateToDisplayString, -1, "???"},
        {GUI_MapNodeTypeToDisplayString, 0, "Primary"},       {GUI_MapNodeTypeToDisplayString, 1, "Secondary"},
        {GUI_MapNodeTypeToDisplayString, 2, "???"},
        {GUI_MapRGStateToDisplayString, 0, "Unknown"},        {GUI_MapRGStateToDisplayString, 1, "Online Pending"},
        {GUI_MapRGStateToDisplayString, 2, "Online"},         {GUI_MapRGStateToDisplayString, 3, "Offline Pending"},
        {GUI_MapRGStateToDisplayString, 4, "Offline"},        {GUI_MapRGStateToDisplayString, 5, "Failed"},
        {GUI_MapRGStateToDisplayString, 6, "Internal error"}, {GUI_MapRGStateToDisplayString, -1, "Internal error"},
        // Enable bits: the first of 1, 4, 8 that is set.
        {GUI_MapRuleStateToDisplayString, 1 | 4 | 8, "Enabled"}, {GUI_MapRuleStateToDisplayString, 4 | 8, "Restart"},
        {GUI_MapRuleStateToDisplayString, 8, "Enabling"},     {GUI_MapRuleStateToDisplayString, 2, "Disabled"},
        {GUI_MapRuleStateToDisplayString, 0, "Disabled"},
        {GUI_MapRuleTypeToDisplayString, 1, "Custom"},        {GUI_MapRuleTypeToDisplayString, 2, "Availability"},
        {GUI_MapRuleTypeToDisplayString, 3, "???"},
        {GUI_MapTrigFlagsToDisplayString, 1, "Availability"}, {GUI_MapTrigFlagsToDisplayString, 3, "Availability"},
        {GUI_MapTrigFlagsToDisplayString, 2, "Custom"},
        {procSingular, 0, "Process"},                         {procPlural, 0, "Processes"},
        {procSingular, 1, "Service"},                         {procPlural, 1, "Services"},
        {procSingular, 3, "Utility_Process"},                 {procPlural, 3, "Utility_Processes"},
        {procSingular, 4, "Proxy"},                           {procPlural, 4, "Proxies"},
        {procSingular, 2, "???"},
        {GUI_MapNodeFailDetTypeToDisplayString, 0, "Unknown"}, {GUI_MapNodeFailDetTypeToDisplayString, 1, "Enhanced"},
        {GUI_MapNodeFailDetTypeToDisplayString, 2, "Standard"}, {GUI_MapNodeFailDetTypeToDisplayString, 3, "???"},
        {GUI_MapFailDetNetTypeToDisplayString, 1, "Domain"},  {GUI_MapFailDetNetTypeToDisplayString, 3, "Verification"},
        {GUI_MapFailDetNetTypeToDisplayString, 4, "Isolation"}, {GUI_MapFailDetNetTypeToDisplayString, 2, "???"},
        {GUI_MapOsTypeToDisplayString, 0, "Unix"},            {GUI_MapOsTypeToDisplayString, 1, "NT"},
        {GUI_MapOsTypeToDisplayString, 2, "???"},
        // Data source bits on a node: the lowest set bit wins.
        {GUI_MapDSNodeRTStateToDisplayString, 1 | 4, "Detached"}, {GUI_MapDSNodeRTStateToDisplayString, 2 | 64, "Detaching"},
        {GUI_MapDSNodeRTStateToDisplayString, 4, "Attached"}, {GUI_MapDSNodeRTStateToDisplayString, 8, "Attaching"},
        {GUI_MapDSNodeRTStateToDisplayString, 16, "No Response"}, {GUI_MapDSNodeRTStateToDisplayString, 32, "Warning"},
        {GUI_MapDSNodeRTStateToDisplayString, 64, "Failed"},  {GUI_MapDSNodeRTStateToDisplayString, 0, "<Unknown>"},
        {GUI_MapDSNodeRTStateToDisplayString, 128, "<Unknown>"},
        {GUI_MapIPAddrStateToDisplayString, 0, "Unknown"},    {GUI_MapIPAddrStateToDisplayString, 1, "Assigning"},
        {GUI_MapIPAddrStateToDisplayString, 2, "Assigned"},   {GUI_MapIPAddrStateToDisplayString, 3, "Unassigning"},
        {GUI_MapIPAddrStateToDisplayString, 4, "Unassigned"}, {GUI_MapIPAddrStateToDisplayString, 5, "Path Failed"},
        {GUI_MapIPAddrStateToDisplayString, 6, "Failed"},     {GUI_MapIPAddrStateToDisplayString, 7, "Invalid"},
        {GUI_MapNICStateToDisplayString, 0, "Unmanaged"},     {GUI_MapNICStateToDisplayString, 1, "Unknown"},
        {GUI_MapNICStateToDisplayString, 2, "Alive"},         {GUI_MapNICStateToDisplayString, 3, "No Response"},
        {GUI_MapNICStateToDisplayString, 4, "Unavailable"},   {GUI_MapNICStateToDisplayString, 5, "Invalid"},
        {GUI_MapNICUsageToDisplayString, 1, "Usable"},        {GUI_MapNICUsageToDisplayString, 2, "Standby"},
        {GUI_MapNICUsageToDisplayString, 3, "Reserved"},      {GUI_MapNICUsageToDisplayString, 0, "Invalid"},
        {GUI_MapAliasStateToDisplayString, 4 | 2, "Unassigned"}, {GUI_MapAliasStateToDisplayString, 2 | 1, "Assigned"},
        {GUI_MapAliasStateToDisplayString, 1, "Assigning"},   {GUI_MapAliasStateToDisplayString, 0, "Unknown"},
        {GUI_MapDowntimeEventTypeToDisplayString, 0, "Time Summary"},
        {GUI_MapDowntimeEventTypeToDisplayString, 2, "Resource Failure"},
        {GUI_MapDowntimeEventTypeToDisplayString, 3, "Shutdown"},
        {GUI_MapDowntimeEventTypeToDisplayString, 4, "Relocated"},
        {GUI_MapDowntimeEventTypeToDisplayString, 8, "Node Failure"},
        {GUI_MapDowntimeEventTypeToDisplayString, 7, "Unknown"},
        {GUI_MapDowntimeEventTypeToDisplayString, 1, "Unknown"},
        {GUI_MapDowntimeCauseToDisplayString, 1, "Other"},    {GUI_MapDowntimeCauseToDisplayString, 5, "Software Failure"},
        {GUI_MapDowntimeCauseToDisplayString, 13, "OS Upgrade"}, {GUI_MapDowntimeCauseToDisplayString, 0, "Unknown"},
        {GUI_MapDowntimeCauseToDisplayString, 14, "Unknown"},
    };
    // Even the out-of-range inputs above must not report a program error.
    for (const WordCase& c : cases) EXPECT_STREQ(c.map(c.value), c.word) << "value " << c.value;
    EXPECT_TRUE(g_programErrors.empty());
}

TEST_F(Mappings, DowntimeDurations) {
    // Below 60 seconds the value is shown as whole seconds. Below 3600 it is minutes with one
    // decimal, below 86400 hours, and above that days. The unit is picked from the seconds before
    // rounding, so 3599 shows as "60.0 m" and 129600 as "1.5 d".
    const std::pair<int64_t, const char*> cases[] = {{0, "0 s"},         {59, "59 s"},       {60, "1.0 m"},
                                                     {90, "1.5 m"},      {3599, "60.0 m"},   {3600, "1.0 h"},
                                                     {86399, "24.0 h"},  {86400, "1.0 d"},   {129600, "1.5 d"}};
    for (const auto& [secs, text] : cases) EXPECT_STREQ(GUI_GetDowntimeDurationDisplayString(secs), text) << secs;
}

TEST_F(Mappings, PredicatesAndTheirInternalErrors) {
    // The active process states are 3, 5, 6 and 7: Running, Stopping, No Response and Starting in
    // the word table. A node is active only at 2, Running. A group counts as online from 1 to 3,
    // Online Pending through Offline Pending.
    const bool procActive[] = {false, false, true, false, true, true, true}; // states 1..7
    for (int s = 1; s <= 7; s++) EXPECT_EQ(GUI_ProcStateIsActive(s), procActive[s - 1]) << s;
    for (int s = 0; s <= 4; s++) EXPECT_EQ(GUI_NodeStateIsActive(s), s == 2) << s;
    for (int s = 0; s <= 6; s++) EXPECT_EQ(GUI_GroupStateIsOnline(s), s >= 1 && s <= 3) << s;
    EXPECT_TRUE(GUI_RuleStateIsEnabled(4));
    EXPECT_TRUE(GUI_RuleStateIsEnabled(8));
    EXPECT_FALSE(GUI_RuleStateIsEnabled(2));
    EXPECT_TRUE(g_programErrors.empty());

    // An out-of-range state returns false and reports an error that names the predicate.
    EXPECT_FALSE(GUI_ProcStateIsActive(9));
    EXPECT_TRUE(reported("GUI_ProcStateIsActive: bad procState"));
    EXPECT_FALSE(GUI_NodeStateIsActive(7));
    EXPECT_TRUE(reported("GUI_NodeStateIsActive: bad nodeState"));
}

TEST_F(Mappings, ListBitmaps) {
    struct Case {
        GUI_Bitmap got;
        GUI_Bitmap want;
    };
    // A data source with an attach count of 0 out of 2 is STOPPED, 1 or 2 is RUNNING, and 3 is
    // FAILED. The node bitmaps do not follow lowest-bit order: 8|4 gives STARTING and 4|64 gives
    // RUNNING. For NICs at state 2, the test flag plus a real test address gives RUNNING, and kind
    // 1 also gives RUNNING without them. At state 3, FAILED is shown unless both flag and kind are
    // 0.
    const Case cases[] = {
        {GUI_MapProcStateToDisplayBitmap(1), GUI_BITMAP_UNKNOWN},     {GUI_MapProcStateToDisplayBitmap(2), GUI_BITMAP_STOPPED},
        {GUI_MapProcStateToDisplayBitmap(3), GUI_BITMAP_RUNNING},     {GUI_MapProcStateToDisplayBitmap(4), GUI_BITMAP_FAILED},
        {GUI_MapProcStateToDisplayBitmap(5), GUI_BITMAP_STOPPING},    {GUI_MapProcStateToDisplayBitmap(6), GUI_BITMAP_NORESPONSE},
        {GUI_MapProcStateToDisplayBitmap(7), GUI_BITMAP_STARTING},
        {GUI_MapNodeStateToDisplayBitmap(0), GUI_BITMAP_STOPPED},     {GUI_MapNodeStateToDisplayBitmap(1), GUI_BITMAP_STOPPED},
        {GUI_MapNodeStateToDisplayBitmap(2), GUI_BITMAP_RUNNING},     {GUI_MapNodeStateToDisplayBitmap(3), GUI_BITMAP_FAILED},
        {GUI_MapNodeStateToDisplayBitmap(4), GUI_BITMAP_AGENT_FAILED},
        {GUI_MapRuleTypeToDisplayBitmap(2), GUI_BITMAP_RULE_WIZ},     {GUI_MapRuleTypeToDisplayBitmap(1), GUI_BITMAP_RULE_CUST},
        {GUI_MapRuleTypeToDisplayBitmap(3), GUI_BITMAP_RULE_CUST},
        {GUI_MapTrigFlagsToDisplayBitmap(1), GUI_BITMAP_RULE_WIZ},    {GUI_MapTrigFlagsToDisplayBitmap(0), GUI_BITMAP_RULE_CUST},
        // Attach counts against the maximum.
        {GUI_MapDataSourceStateToDisplayBitmap(0, 2), GUI_BITMAP_STOPPED},
        {GUI_MapDataSourceStateToDisplayBitmap(1, 2), GUI_BITMAP_RUNNING},
        {GUI_MapDataSourceStateToDisplayBitmap(2, 2), GUI_BITMAP_RUNNING},
        {GUI_MapDataSourceStateToDisplayBitmap(3, 2), GUI_BITMAP_FAILED},
        {GUI_MapDSNodeRTStateToDisplayBitmap(1 | 4), GUI_BITMAP_STOPPED},
        {GUI_MapDSNodeRTStateToDisplayBitmap(2), GUI_BITMAP_STARTING},
        {GUI_MapDSNodeRTStateToDisplayBitmap(8 | 4), GUI_BITMAP_STARTING},
        {GUI_MapDSNodeRTStateToDisplayBitmap(4 | 64), GUI_BITMAP_RUNNING},
        {GUI_MapDSNodeRTStateToDisplayBitmap(16), GUI_BITMAP_NORESPONSE},
        {GUI_MapDSNodeRTStateToDisplayBitmap(32), GUI_BITMAP_STOPPING},
        {GUI_MapDSNodeRTStateToDisplayBitmap(64), GUI_BITMAP_FAILED},
        {GUI_MapDSNodeRTStateToDisplayBitmap(0), GUI_BITMAP_UNKNOWN},
        {GUI_MapIPAddrStateToDisplayBitmap(1), GUI_BITMAP_STARTING},  {GUI_MapIPAddrStateToDisplayBitmap(3), GUI_BITMAP_STARTING},
        {GUI_MapIPAddrStateToDisplayBitmap(2), GUI_BITMAP_RUNNING},   {GUI_MapIPAddrStateToDisplayBitmap(4), GUI_BITMAP_STOPPED},
        {GUI_MapIPAddrStateToDisplayBitmap(5), GUI_BITMAP_NORESPONSE}, {GUI_MapIPAddrStateToDisplayBitmap(6), GUI_BITMAP_FAILED},
        {GUI_MapIPAddrStateToDisplayBitmap(0), GUI_BITMAP_UNKNOWN},
        // Alias bits in the order 4, 1, 2.
        {GUI_MapAliasStateToDisplayBitmap(4 | 1), GUI_BITMAP_STOPPED}, {GUI_MapAliasStateToDisplayBitmap(1 | 2), GUI_BITMAP_STOPPING},
        {GUI_MapAliasStateToDisplayBitmap(2), GUI_BITMAP_RUNNING},    {GUI_MapAliasStateToDisplayBitmap(0), GUI_BITMAP_UNKNOWN},
        // NIC: state, test flag, test address, kind.
        {GUI_MapNICStateToDisplayBitmap(2, 1, "10.0.0.9", 0), GUI_BITMAP_RUNNING},
        {GUI_MapNICStateToDisplayBitmap(2, 1, "0.0.0.0", 0), GUI_BITMAP_AVAIL_NO_TEST},
        {GUI_MapNICStateToDisplayBitmap(2, 0, "10.0.0.9", 0), GUI_BITMAP_AVAIL_NO_TEST},
        {GUI_MapNICStateToDisplayBitmap(2, 0, "0.0.0.0", 1), GUI_BITMAP_RUNNING},
        {GUI_MapNICStateToDisplayBitmap(3, 0, "", 0), GUI_BITMAP_NORESPONSE},
        {GUI_MapNICStateToDisplayBitmap(3, 1, "", 0), GUI_BITMAP_FAILED},
        {GUI_MapNICStateToDisplayBitmap(3, 0, "", 1), GUI_BITMAP_FAILED},
        {GUI_MapNICStateToDisplayBitmap(0, 1, "10.0.0.9", 1), GUI_BITMAP_NULL},
        {GUI_MapNICStateToDisplayBitmap(4, 1, "10.0.0.9", 1), GUI_BITMAP_STOPPED},
        {GUI_MapNICStateToDisplayBitmap(1, 1, "10.0.0.9", 1), GUI_BITMAP_UNKNOWN},
    };
    // The case index in the failure output identifies which row failed.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
    EXPECT_TRUE(g_programErrors.empty());

    EXPECT_STREQ(GUI_BitmapName(GUI_BITMAP_RUNNING), "staticBitmap_LIST_BUTTON_RUNNING");
    EXPECT_STREQ(GUI_BitmapName(GUI_BITMAP_AGENT_FAILED), "staticBitmap_LIST_BUTTON_AGENT_FAILED");
    // GUI_BITMAP_NULL, the result for NIC state 0, has an empty resource name.
    EXPECT_STREQ(GUI_BitmapName(GUI_BITMAP_NULL), "");

    // Bad states fall back to STOPPED and report an error. For node states, the report names
    // Pvt_GetDisplayStateBitmap rather than the public function.
    EXPECT_EQ(GUI_MapProcStateToDisplayBitmap(0), GUI_BITMAP_STOPPED);
    EXPECT_TRUE(reported("GUI_MapProcStateToDisplayBitmap: Bad procState"));
    EXPECT_EQ(GUI_MapNodeStateToDisplayBitmap(5), GUI_BITMAP_STOPPED);
    EXPECT_TRUE(reported("Pvt_GetDisplayStateBitmap: Bad nodeState"));
}

// The record overload yields the same bitmaps as the four-argument form when state, value1, addr2
// and value2 play the roles of state, test flag, test address and kind.
TEST_F(Mappings, NICRecordFieldsSelectTheBitmap) {
    ipm_nicDef nic{};
    nic.state = 2;
    nic.value1 = 1;
    snprintf(nic.addr2.addr, sizeof nic.addr2.addr, "%s", "10.1.1.1");
    EXPECT_EQ(GUI_MapNICStateToDisplayBitmap(&nic), GUI_BITMAP_RUNNING);
    nic.value1 = 0;
    EXPECT_EQ(GUI_MapNICStateToDisplayBitmap(&nic), GUI_BITMAP_AVAIL_NO_TEST);
    nic.value2 = 1;
    EXPECT_EQ(GUI_MapNICStateToDisplayBitmap(&nic), GUI_BITMAP_RUNNING);
}

// A name longer than the width keeps width - 1 characters and adds "*". A width of 0 gives an
// empty result, and a width over 31 is treated as 31. All four ID functions are expected to share
// this rule.
TEST_F(Mappings, TruncatedNames) {
    struct Case {
        const char* name;
        int width;
        const char* want;
    };
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxy", 20, "abcdefghijklmnopqrs*"}, // 25 characters, width 20: 19 and "*"
        {"abcdefghijklmnop", 15, "abcdefghijklmn*"},           // a 16-character group name in 15
        {"exactly15charsX", 15, "exactly15charsX"},
        {"short", 20, "short"},
        {"", 5, ""},
        {"abc", 0, ""},
        {"abcdefghijklmnopqrstuvwxyz0123456789", 40, "abcdefghijklmnopqrstuvwxyz0123*"}, // width limited to 31
        {"abcdefghijklmnopqrstuvwxyz01234", 31, "abcdefghijklmnopqrstuvwxyz01234"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GUI_GetNodeIDTruncDisplayString(c.name, c.width), c.want) << c.name << " " << c.width;
        EXPECT_STREQ(GUI_GetUtilProcIDTruncDisplayString(c.name, c.width), c.want);
        EXPECT_STREQ(GUI_GetDataSourceIDTruncDisplayString(c.name, c.width), c.want);
        EXPECT_STREQ(GUI_GetDataSourceTypeIDTruncDisplayString(c.name, c.width), c.want);
    }
    // A longer name over a name of exactly 31: the 31st character becomes "*".
    std::string forty(40, 'x');
    // At width 31, a 40-character name keeps 30 characters and adds "*".
    EXPECT_EQ(std::string(GUI_GetNodeIDTruncDisplayString(forty.c_str(), 31)), std::string(30, 'x') + "*");

    // The class and the process name are cut separately and joined by "/". "database" cut to 5
    // becomes "data*", and "listener" fits in 20. A class width of 0 drops both the class and the
    // slash, and "listener" cut to 4 becomes "lis*".
    rc_procID p{};
    snprintf(p.procClass.name, sizeof p.procClass.name, "%s", "database");
    snprintf(p.procName, sizeof p.procName, "%s", "listener");
    EXPECT_STREQ(GUI_GetProcIDTruncDisplayString(&p, 5, 20), "data*/listener");
    EXPECT_STREQ(GUI_GetProcIDTruncDisplayString(&p, 0, 4), "lis*");

    EXPECT_STREQ(TruncateString("abcdefghijk"), "abcdefghijk");       // 11 characters: kept
    EXPECT_STREQ(TruncateString("abcdefghijkl"), "abcdefghijkl...");  // 12: "..." appended
    // Anything of 12 characters or more keeps its first 12 and gets "...", so 17 characters give
    // the same result as 12.
    EXPECT_STREQ(TruncateString("abcdefghijklmnopq"), "abcdefghijkl...");
}

// Both results are read after the second call. The second function must not overwrite the text the
// first one returned.
TEST_F(Mappings, TruncationBufferBelongsToEachFunction) {
    const char* a = GUI_GetNodeIDTruncDisplayString("node-a", 10);
    const char* b = GUI_GetDataSourceIDTruncDisplayString("source-b", 10);
    EXPECT_STREQ(a, "node-a");
    EXPECT_STREQ(b, "source-b");
}

} // namespace
