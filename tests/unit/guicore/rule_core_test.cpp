// What the rule windows and zrctl share without a window: the reading of verification reports, the
// schedule argument of scheduled triggers, the trigger conditions and the save sequence's
// decisions (with a scripted host, no agent).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_rule_core.h"
#include "sam_records.h"

namespace {

// Each report is read by phrase: "syntax OK" alone is OK, "syntax OK" with a "Possible typo" line
// is warnings, and anything else is errors. That includes a typo warning without "syntax OK", an
// empty report and a null report, so no report without the success phrase passes.
TEST(RuleCore, ReportClassification) {
    struct Case {
        const char* report;
        GUI_VerifyResult result;
    } cases[] = {
        {"rule syntax OK\n", GUI_VERIFY_OK},
        {"Possible typo: Name \"main::x\" used only once at rule line 3.\nrule syntax OK\n",
         GUI_VERIFY_WARNINGS},
        {"syntax error at rule line 2, near \"}\"\nrule had compilation errors.\n", GUI_VERIFY_ERRORS},
        // Neither phrase: errors. "Possible typo" alone (no "syntax OK"): errors as well.
        {"something unexpected\n", GUI_VERIFY_ERRORS},
        {"Possible typo: Name \"main::x\" used only once\n", GUI_VERIFY_ERRORS},
        {"", GUI_VERIFY_ERRORS},
        {nullptr, GUI_VERIFY_ERRORS},
    };
    // The report is streamed with a failure, and "null" stands in for the null case because a null
    // char pointer can't be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(GUI_ClassifyVerifyReport(c.report), c.result) << (c.report ? c.report : "null");
}

TEST(RuleCore, CanonicalNewlines) {
    // Each CR LF pair and each lone CR become one LF, so the trailing "\n\r\n" ends as "\n\n" and
    // not as three newlines.
    EXPECT_EQ(GUI_CanonicalNewlines("a\r\nb\rc\n\r\n"), "a\nb\nc\n\n");
    EXPECT_EQ(GUI_CanonicalNewlines(nullptr), "");
}

// Date arguments read "1:year:month:day:hour:minute:00". A zero year, month or day is written as
// asterisks, and hour plus pm become 24-hour time: 9 with pm gives 21, 12 without pm gives 00, 12
// with pm stays 12. GUI_SCHED_LAST_DAY comes out as day 32.
TEST(RuleCore, DateSchedules) {
    struct Case {
        int year, month, day, hour;
        bool pm;
        const char* minute;
        const char* arg;
    } cases[] = {
        {0, 0, 0, 0, false, "30", "1:****:**:**:**:30:00"},
        {2027, 3, 1, 12, false, "0", "1:2027:03:01:00:00:00"},   // 12 AM is 00
        {2027, 12, 31, 12, true, "59", "1:2027:12:31:12:59:00"}, // 12 PM is 12
        {0, 7, GUI_SCHED_LAST_DAY, 9, true, "5", "1:****:07:32:21:05:00"},
        {0, 0, 0, 1, false, "7", "1:****:**:**:01:07:00"},
    };
    for (const Case& c : cases) {
        GUI_Schedule s;
        s.kind = GUI_Schedule::ByDate;
        // The comma operator sets every field in one statement; a date schedule takes its hour
        // from dateHour, not dowHour.
        s.year = c.year, s.month = c.month, s.day = c.day, s.dateHour = c.hour, s.pm = c.pm,
        s.minute = c.minute;
        std::string arg, error;
        ASSERT_TRUE(GUI_EncodeSchedule(s, &arg, &error)) << error;
        EXPECT_EQ(arg, c.arg);
        // Decoding and then encoding again must give the same string, so decode has to rebuild
        // hour and pm in a form encode turns back into the same 24-hour value.
        GUI_Schedule back;
        ASSERT_TRUE(GUI_DecodeSchedule(arg.c_str(), &back)) << arg;
        std::string again;
        ASSERT_TRUE(GUI_EncodeSchedule(back, &again, &error));
        EXPECT_EQ(again, arg);
    }
}

// Day-of-week arguments read "2:days:hour:minute:00", where days is seven 0/1 digits with days[0]
// first. So days[1] and days[5] give "0100010", 9 PM gives 21, and 12 AM gives 00.
TEST(RuleCore, DayOfWeekSchedules) {
    GUI_Schedule s;
    s.kind = GUI_Schedule::ByDayOfWeek;
    s.days[1] = s.days[5] = true; // Monday and Friday
    s.dowHour = "9";
    s.minute = "05";
    s.pm = true;
    std::string arg, error;
    ASSERT_TRUE(GUI_EncodeSchedule(s, &arg, &error)) << error;
    EXPECT_EQ(arg, "2:0100010:21:05:00");
    s.dowHour = "12";
    s.pm = false;
    ASSERT_TRUE(GUI_EncodeSchedule(s, &arg, &error));
    EXPECT_EQ(arg, "2:0100010:00:05:00");
    GUI_Schedule back;
    // Decoding reverses the hour mapping: hour 12 comes back as dowHour "12" with pm set, and mask
    // "1000001" sets only days[0] and days[6].
    ASSERT_TRUE(GUI_DecodeSchedule("2:1000001:12:00:00", &back));
    EXPECT_EQ(back.kind, GUI_Schedule::ByDayOfWeek);
    EXPECT_TRUE(back.days[0] && back.days[6] && !back.days[1]);
    EXPECT_EQ(back.dowHour, "12");
    EXPECT_TRUE(back.pm);
}

// For day-of-week schedules the hour text must be a number from 1 to 12, so "0", "13", "" and "x1"
// all fail. The minute must be 0 to 59 in both kinds, and an empty minute fails too.
TEST(RuleCore, ScheduleRangeErrors) {
    struct Case {
        GUI_Schedule::Kind kind;
        const char* hour;
        const char* minute;
        const char* error;
    } cases[] = {
        {GUI_Schedule::ByDayOfWeek, "0", "0", "Hour field is out of range."},
        {GUI_Schedule::ByDayOfWeek, "13", "0", "Hour field is out of range."},
        {GUI_Schedule::ByDayOfWeek, "", "0", "Hour field is out of range."},
        {GUI_Schedule::ByDayOfWeek, "x1", "0", "Hour field is out of range."},
        {GUI_Schedule::ByDayOfWeek, "1", "60", "Minute field is out of range."},
        {GUI_Schedule::ByDate, "", "-1", "Minute field is out of range."},
        {GUI_Schedule::ByDate, "", "", "Minute field is out of range."},
    };
    for (const Case& c : cases) {
        GUI_Schedule s;
        s.kind = c.kind;
        // A day is set so that the missing-day check can't fail first; each case then fails only
        // on the hour or minute under test.
        s.days[2] = true;
        s.dowHour = c.hour;
        s.minute = c.minute;
        // arg starts as "unchanged" so the test can see that a failed encode leaves the output
        // untouched.
        std::string arg = "unchanged", error;
        EXPECT_FALSE(GUI_EncodeSchedule(s, &arg, &error)) << c.hour << ":" << c.minute;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(arg, "unchanged");
    }
    // A day-of-week schedule needs a day.
    GUI_Schedule none;
    none.kind = GUI_Schedule::ByDayOfWeek;
    none.dowHour = "1";
    none.minute = "0";
    std::string arg, error;
    // With a valid hour and minute but no day chosen, encoding still fails.
    EXPECT_FALSE(GUI_EncodeSchedule(none, &arg, &error));
    // Decoding rejects an empty argument, an unknown kind prefix such as 3, and a day mask with a
    // character other than 0 or 1.
    EXPECT_FALSE(GUI_DecodeSchedule("", &none));
    EXPECT_FALSE(GUI_DecodeSchedule("3:x", &none));
    EXPECT_FALSE(GUI_DecodeSchedule("2:01x0010:21:05:00", &none));
}

// Kinds share test types: Threshold and StateCompare both encode as SAM_TEST_THRESHOLD, and
// AbsChange, PctLast and StateChange all as SAM_TEST_CHANGE. So decoding needs the state flag, and
// THRESHOLD with state true comes back as StateCompare. The last case shows that a non-numeric
// delta such as "healthy" survives the round trip.
TEST(RuleCore, TriggerConditionsTravelInTheDefinition) {
    struct Case {
        GUI_TrigCondition c;
        bool state;
        int32_t testType;
    } cases[] = {
        {{GUI_TrigCondition::Threshold, 1, "90", "", "", 0, 0, 0}, false, SAM_TEST_THRESHOLD},
        {{GUI_TrigCondition::AbsChange, 0, "5", "", "", 0, 0, 0}, false, SAM_TEST_CHANGE},
        {{GUI_TrigCondition::PctLast, 0, "10", "", "", 0, 0, 0}, false, SAM_TEST_CHANGE},
        {{GUI_TrigCondition::PctRange, 0, "20", "0", "500", 0, 0, 0}, false, SAM_TEST_RANGE},
        {{GUI_TrigCondition::StateCompare, 5, "", "", "", 3, 0, 0}, true, SAM_TEST_THRESHOLD},
        {{GUI_TrigCondition::StateChange, 0, "", "", "", 0, 3, 4}, true, SAM_TEST_CHANGE},
        {{GUI_TrigCondition::Threshold, 4, "healthy", "", "", 0, 0, 0}, false, SAM_TEST_THRESHOLD},
    };
    for (const Case& k : cases) {
        // Value-initialised, so fields the encoder leaves alone hold zeros and not garbage.
        sam_monitorDef d{};
        GUI_EncodeTrigCondition(k.c, &d);
        EXPECT_EQ(d.testType, k.testType) << k.c.kind;
        GUI_TrigCondition back = GUI_DecodeTrigCondition(d, k.state);
        EXPECT_EQ(back.kind, k.c.kind);
        EXPECT_EQ(back.delta, k.c.delta);
        EXPECT_EQ(back.minimum, k.c.minimum);
        EXPECT_EQ(back.maximum, k.c.maximum);
        // state is checked only for StateCompare and fromState/toState only for StateChange;
        // compare is checked for every kind but StateChange.
        if (k.c.kind == GUI_TrigCondition::StateCompare) {
            EXPECT_EQ(back.state, k.c.state);
        }
        if (k.c.kind == GUI_TrigCondition::StateChange) {
            EXPECT_EQ(back.fromState, 3);
            EXPECT_EQ(back.toState, 4);
        }
        if (k.c.kind != GUI_TrigCondition::StateChange) {
            EXPECT_EQ(back.compare, k.c.compare);
        }
    }
}

// A null result means the condition is valid; otherwise the first problem is named, in the order
// delta, minimum, maximum, then minimum below maximum. A blank delta " " counts as missing, equal
// bounds 10 and 10 are refused, and StateChange needs no delta.
TEST(RuleCore, TriggerConditionMessages) {
    struct Case {
        GUI_TrigCondition c;
        const char* message;
    } cases[] = {
        {{GUI_TrigCondition::Threshold, 0, "", "", "", 0, 0, 0}, "Threshold Delta must be supplied."},
        {{GUI_TrigCondition::AbsChange, 0, " ", "", "", 0, 0, 0}, "Absolute Change Delta must be supplied."},
        {{GUI_TrigCondition::PctRange, 0, "", "1", "2", 0, 0, 0},
         "Percent Change (Range) Delta must be supplied."},
        {{GUI_TrigCondition::PctRange, 0, "5", "", "2", 0, 0, 0},
         "Percent Change Range minimum must be supplied."},
        {{GUI_TrigCondition::PctRange, 0, "5", "1", "", 0, 0, 0},
         "Percent Change Range maximum must be supplied."},
        {{GUI_TrigCondition::PctRange, 0, "5", "10", "10", 0, 0, 0},
         "Percent Change Range minimum must be less than maximum."},
        {{GUI_TrigCondition::PctLast, 0, "", "", "", 0, 0, 0}, "Percent Change Delta must be supplied."},
        {{GUI_TrigCondition::PctRange, 0, "5", "1", "10", 0, 0, 0}, nullptr},
        {{GUI_TrigCondition::StateChange, 0, "", "", "", 0, 1, 2}, nullptr},
    };
    for (const Case& c : cases) {
        const char* m = GUI_TrigConditionCheck(c.c);
        // null is mapped to "" on both sides so valid cases compare as equal strings.
        EXPECT_STREQ(m ? m : "", c.message ? c.message : "");
    }
}

// The save sequence's questions and requests, with scripted answers.
class Host : public GUI_RuleSaveHost {
public:
    // Returned by RuleIsEnabled whatever rule is asked about.
    bool enabled = false;
    // Decide whether EnableDisable reports success for disable and enable requests.
    bool disableWorks = true, enableWorks = true;
    // Used front first by Ask; once empty, every question is answered No.
    std::vector<GUI_SaveAnswer> answers;
    // Record, in order, each question as "title|text", each info message, and each request as
    // "enable name" or "disable name".
    std::vector<std::string> asked, infos, requests;

    GUI_SaveAnswer Ask(const char* title, const std::string& text, bool) override {
        asked.push_back(std::string(title) + "|" + text);
        GUI_SaveAnswer a = answers.empty() ? GUI_SaveAnswer::No : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return a;
    }
    void Info(const std::string& text) override { infos.push_back(text); }
    bool RuleIsEnabled(const char*, int32_t) override { return enabled; }
    bool EnableDisable(const char* name, bool enable) override {
        requests.push_back(std::string(enable ? "enable " : "disable ") + name);
        return enable ? enableWorks : disableWorks;
    }
    // Failures are dropped here; the tests check the info messages instead.
    void ShowFailure(const zemError&) override {}
};

// For an enabled custom rule, pre-processing asks one question and disables on Yes, reporting
// was=true. Post-processing then re-enables, so the requests run disable before enable.
TEST(RuleSaveSequence, EnabledCustomRuleIsDisabledSavedAndEnabledAgain) {
    Host h;
    h.enabled = true;
    h.answers = {GUI_SaveAnswer::Yes};
    GUI_RuleSaveSequence seq(&h);
    bool was = false;
    ASSERT_TRUE(seq.ModifyPreProcess("r1", true, RUM_RULE_CUSTOM, &was));
    EXPECT_TRUE(was);
    ASSERT_EQ(h.asked.size(), 1u);
    EXPECT_EQ(h.asked[0],
              "Confirm: Disable/Save/Re-enable Rule|Rule \"r1\" can not be saved when it is enabled.\n"
              "Do you want it to be disabled, saved, then re-enabled?");
    seq.ModifyPostProcess("r1", RUM_RULE_CUSTOM, was);
    EXPECT_EQ(h.requests, (std::vector<std::string>{"disable r1", "enable r1"}));
    EXPECT_EQ(h.infos.back(), "Rule \"r1\" was disabled, saved, then re-enabled.");
}

// An enabled AVAIL group is saved while it runs: no question, no disable or enable, and only a
// "Resource Group" info message.
TEST(RuleSaveSequence, EnabledGroupIsSavedAsItRuns) {
    Host h;
    h.enabled = true;
    GUI_RuleSaveSequence seq(&h);
    bool was = false;
    ASSERT_TRUE(seq.ModifyPreProcess("web", true, RUM_RULE_AVAIL, &was));
    seq.ModifyPostProcess("web", RUM_RULE_AVAIL, was);
    EXPECT_TRUE(h.asked.empty());
    EXPECT_TRUE(h.requests.empty());
    EXPECT_EQ(h.infos, (std::vector<std::string>{"Resource Group \"web\" saved to domain."}));
}

TEST(RuleSaveSequence, RefusalsStopTheSave) {
    { // No to the disable question
        Host h;
        h.enabled = true;
        h.answers = {GUI_SaveAnswer::No};
        bool was = false;
        // The disable question is asked even with the confirm argument false; No ends the save
        // with no request sent.
        EXPECT_FALSE(GUI_RuleSaveSequence(&h).ModifyPreProcess("r1", false, RUM_RULE_CUSTOM, &was));
        EXPECT_EQ(h.infos, (std::vector<std::string>{"Rule \"r1\" was not saved."}));
        EXPECT_TRUE(h.requests.empty());
    }
    { // the disable fails
        Host h;
        h.enabled = true;
        h.disableWorks = false;
        h.answers = {GUI_SaveAnswer::Yes};
        bool was = false;
        // A failed disable stops the save before anything is written, with its own message.
        EXPECT_FALSE(GUI_RuleSaveSequence(&h).ModifyPreProcess("r1", true, RUM_RULE_CUSTOM, &was));
        EXPECT_EQ(h.infos, (std::vector<std::string>{"Rule \"r1\" could not be disabled."}));
    }
    { // a disabled rule: asked only when asking; No stops
        Host h;
        // was starts true to show that pre-processing resets it to false for a disabled rule.
        bool was = true;
        EXPECT_TRUE(GUI_RuleSaveSequence(&h).ModifyPreProcess("r1", false, RUM_RULE_CUSTOM, &was));
        EXPECT_FALSE(was);
        EXPECT_TRUE(h.asked.empty());
        // The same Host is used, so asked holds only this call's question. With no scripted
        // answers Ask returns No, and the save stops.
        EXPECT_FALSE(GUI_RuleSaveSequence(&h).ModifyPreProcess("r1", true, RUM_RULE_CUSTOM, &was));
        EXPECT_EQ(h.asked, (std::vector<std::string>{"Confirm Save|Save Rule \"r1\" to domain?"}));
        EXPECT_EQ(h.infos, (std::vector<std::string>{"Rule \"r1\" was not saved."}));
    }
    { // the re-enable fails
        Host h;
        h.enableWorks = false;
        // Post-processing with was true and a failing enable reports that the re-enable failed.
        GUI_RuleSaveSequence(&h).ModifyPostProcess("r1", RUM_RULE_CUSTOM, true);
        EXPECT_EQ(h.infos.back(), "Rule \"r1\" could not be re-enabled.");
    }
}

} // namespace
