/*
 * Turns the rule editor's fields into the forms the domain stores, and turns those forms back into
 * fields. Schedules become colon-separated time-trigger arguments, sensor trigger conditions
 * become sam_monitorDef test records, and verification reports become a three-way result.
 * GUI_RuleSaveSequence wraps a save with host_ dialogs. ModifyPreProcess runs before the caller
 * writes a changed rule and reports through wasEnabled whether ModifyPostProcess must re-enable it
 * afterwards, while CreatePostProcess follows a new rule. PersistentVars replaces a rule's stored
 * attributes with a new list and keeps the read-only ones.
 */
#include "gui_rule_core.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "atm.h"
#include "mm.h"

const char* const GUI_TimeTriggerClass = "zr_Domain";
const char* const GUI_TimeTriggerSensor = "zr_Time";

// Formats fmt with one string argument, taking a null argument as empty. Output longer than 511
// characters is cut, and fmt must consume at most that one string.
std::string GUI_Format(const char* fmt, const char* arg) {
    char buf[512];
    snprintf(buf, sizeof buf, fmt, arg ? arg : "");
    return buf;
}

// ---------------------------------------------------------------------------------------------
// Verification report

GUI_VerifyResult GUI_ClassifyVerifyReport(const char* report) {
    // Order matters here. A null report, or one lacking "syntax OK", counts as errors even when it
    // also mentions a possible typo. Only a passing report is then checked for warnings.
    if (!report || !strstr(report, "syntax OK")) return GUI_VERIFY_ERRORS;
    if (strstr(report, "Possible typo")) return GUI_VERIFY_WARNINGS;
    return GUI_VERIFY_OK;
}

std::string GUI_CanonicalNewlines(const char* text) {
    std::string out;
    // A null text gives an empty string.
    if (!text) return out;
    for (const char* p = text; *p; p++) {
        if (*p == '\r') {
            out += '\n';
            // Both "\r\n" and a lone "\r" become "\n", so "a\r\nb\rc" yields "a\nb\nc". Skipping
            // the "\n" after "\r" keeps a CR-LF line end from turning into two newlines.
            if (p[1] == '\n') p++;
        } else {
            out += *p;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Rule variables

const std::vector<GUI_RuleVar>& GUI_RuleTraceVarDefaults() {
    // Built once and returned by reference, so callers may keep the reference.
    // GUI_NewCustomRuleVars depends on the three trace variables staying the first entries.
    static const std::vector<GUI_RuleVar> vars{{"zr_Trace", "off"},
                                               {"zr_TraceLevel", "3"},
                                               {"zr_TraceOutput", "remote"},
                                               {"zr_ProcessRestartRetryTime", "300"},
                                               {"zr_DelayAfterDomainStartup", "45"},
                                               {"zr_ProcessRestartRetryLimit", "3"},
                                               {"zr_ShutdownFailurePolicy", "Ignore"}};
    return vars;
}

std::vector<GUI_RuleVar> GUI_NewCustomRuleVars() {
    const auto& all = GUI_RuleTraceVarDefaults();
    // Returns zr_Trace, zr_TraceLevel and zr_TraceOutput with their defaults, so a new custom rule
    // starts without the restart and shutdown entries.
    return {all[0], all[1], all[2]};
}

// PersistentVars never removes attributes with these names. A null name matches none of them.
bool GUI_RuleVarIsReadOnly(const char* name) {
    static const char* const ro[] = {"zr_CurrentNode", "zr_CurrentIntendedGroupState", "zr_RetryTime",
                                     "zr_CurrentState"};
    for (const char* r : ro)
        if (name && strcmp(name, r) == 0) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Triggers and monitors

const char* GUI_MapTrigTypeToDisplayString(int32_t type) {
    // Any type other than demand or time shows as Sensor, unknown values included.
    switch (type) {
    case GUI_TRIG_TYPE_DEMAND:
        return "Demand";
    case GUI_TRIG_TYPE_TIME:
        return "Time";
    default:
        return "Sensor";
    }
}

const char* GUI_MapMonitorTypeToDisplayString(int32_t testType) {
    switch (testType) {
    case 1:
        return "Existence";
    case 2:
        return "Response";
    default:
        return "Unknown";
    }
}

const char* GUI_MapMonitorScopeToDisplayString(int32_t scope) {
    // Only scope 1 is Group; every other value, unknown ones included, reads as Domain.
    return scope == 1 ? "Group" : "Domain";
}

// ---------------------------------------------------------------------------------------------
// Schedules

int GUI_Hour24(int hour12, bool pm) {
    // Converts a 12-hour reading: 12 PM stays 12, 12 AM becomes 0, and 3 PM becomes 15. hour12 is
    // not range-checked.
    if (pm) return hour12 == 12 ? 12 : hour12 + 12;
    return hour12 == 12 ? 0 : hour12;
}

// A whole number within [lo, hi] written in text (blanks around it allowed).
static bool numberIn(const std::string& text, int lo, int hi, int* out) {
    const char* p = text.c_str();
    while (*p == ' ')
        p++;
    // Without this check, empty text would parse as 0, because strtol leaves end at the
    // terminator.
    if (!*p) return false;
    char* end = nullptr;
    long v = strtol(p, &end, 10);
    while (end && *end == ' ')
        end++;
    // strtol also accepts a sign, so "-5" passes when lo allows it. Trailing characters other than
    // spaces, as in "12a", and values outside [lo, hi] fail. *out is written only on success.
    if (!end || *end || v < lo || v > hi) return false;
    *out = int(v);
    return true;
}

// ByDate yields seven fields, "1:year:month:day:hour:minute:00", where a zero year, month, day or
// hour becomes a run of '*'. For example, year 0, month 3, day 0, dateHour 2 with pm and minute
// "5" give "1:****:03:**:14:05:00". ByDayOfWeek yields "2:<seven 0/1 day flags>:hour:minute:00".
// On failure only *error is set.
bool GUI_EncodeSchedule(const GUI_Schedule& s, std::string* out, std::string* error) {
    char buf[64];
    int minute = 0;
    if (s.kind == GUI_Schedule::ByDate) {
        if (!numberIn(s.minute, 0, 59, &minute)) {
            *error = "Minute field is out of range.";
            return false;
        }
        std::string t = "1:";
        // The year uses %4d, so a short year is padded with spaces; numberIn skips those spaces
        // when decoding.
        if (s.year > 0)
            snprintf(buf, sizeof buf, "%4d:", s.year), t += buf;
        else
            t += "****:";
        if (s.month > 0)
            snprintf(buf, sizeof buf, "%02d:", s.month), t += buf;
        else
            t += "**:";
        if (s.day > 0)
            snprintf(buf, sizeof buf, "%02d:", s.day), t += buf;
        else
            t += "**:";
        // dateHour is a 12-hour number turned into 24-hour form with pm, so 12 with pm false is
        // written as 00.
        if (s.dateHour > 0)
            snprintf(buf, sizeof buf, "%02d:", GUI_Hour24(s.dateHour, s.pm)), t += buf;
        else
            t += "**:";
        snprintf(buf, sizeof buf, "%02d:00", minute);
        *out = t + buf;
        return true;
    }
    if (s.kind != GUI_Schedule::ByDayOfWeek) {
        *error = "Schedule type must be selected.";
        return false;
    }
    int hour = 0;
    // The day-of-week hour is text that must lie in 1..12, unlike dateHour, which is already a
    // number.
    if (!numberIn(s.dowHour, 1, 12, &hour)) {
        *error = "Hour field is out of range.";
        return false;
    }
    if (!numberIn(s.minute, 0, 59, &minute)) {
        *error = "Minute field is out of range.";
        return false;
    }
    std::string days;
    // Writes one character per entry of s.days, in array order, so each flag keeps its array
    // position in the string.
    for (bool d : s.days)
        days += d ? '1' : '0';
    if (days == "0000000") {
        *error = "At least one day of the week must be selected.";
        return false;
    }
    // For example, hour "9" with pm, minute "30" and only days[1] set give "2:0100000:21:30:00".
    snprintf(buf, sizeof buf, ":%02d:%02d:00", GUI_Hour24(hour, s.pm), minute);
    *out = "2:" + days + buf;
    return true;
}

// Fields of an argument split at ':'.
static std::vector<std::string> fields(const char* arg) {
    // Starts with one empty field, so text without ':' gives one field and "a::b" gives "a", ""
    // and "b". arg must not be null.
    std::vector<std::string> f(1);
    for (const char* p = arg; *p; p++) {
        if (*p == ':')
            f.emplace_back();
        else
            f.back() += *p;
    }
    return f;
}

static bool every(const std::string& f) {
    // True for one or more '*' characters. An empty field is not a wildcard; it falls through to
    // numberIn, which rejects it.
    return !f.empty() && f.find_first_not_of('*') == std::string::npos;
}

// Inverse of GUI_Hour24: 0 gives 12 AM, 12 gives 12 PM and 21 gives 9 PM.
static void to12(int hour24, int* hour12, bool* pm) {
    *pm = hour24 >= 12;
    *hour12 = hour24 % 12 == 0 ? 12 : hour24 % 12;
}

// Reverses GUI_EncodeSchedule, reading hours in 24-hour form and storing them as 12-hour values
// with pm. *out is written only when the whole argument parses, and the final seconds field of
// either form is not checked. For example, "1:****:03:**:14:05:00" gives ByDate with month 3,
// dateHour 2, pm set and minute "5".
bool GUI_DecodeSchedule(const char* arg, GUI_Schedule* out) {
    if (!arg) return false;
    std::vector<std::string> f = fields(arg);
    GUI_Schedule s;
    int v = 0;
    if (f.size() == 7 && f[0] == "1") {
        s.kind = GUI_Schedule::ByDate;
        if (every(f[1]))
            s.year = 0;
        else if (numberIn(f[1], 1, 9999, &v))
            s.year = v;
        else
            return false;
        if (every(f[2]))
            s.month = 0;
        else if (numberIn(f[2], 1, 12, &v))
            s.month = v;
        else
            return false;
        if (every(f[3]))
            s.day = 0;
        else if (numberIn(f[3], 1, GUI_SCHED_LAST_DAY, &v))
            s.day = v;
        else
            return false;
        // A '*' hour stores dateHour 0, which the encoder turns back into "**". A real hour of 00
        // becomes 12 AM instead, so the two stay distinct.
        if (every(f[4]))
            s.dateHour = 0;
        else if (numberIn(f[4], 0, 23, &v))
            to12(v, &s.dateHour, &s.pm);
        else
            return false;
        if (!numberIn(f[5], 0, 59, &v)) return false;
        // The minute is stored as text without a leading zero, so "05" reads back as "5".
        s.minute = std::to_string(v);
        *out = s;
        return true;
    }
    if (f.size() == 5 && f[0] == "2" && f[1].size() == 7) {
        s.kind = GUI_Schedule::ByDayOfWeek;
        for (int i = 0; i < 7; i++) {
            // Each flag must be exactly '0' or '1'; anything else rejects the whole argument.
            if (f[1][size_t(i)] != '0' && f[1][size_t(i)] != '1') return false;
            s.days[i] = f[1][size_t(i)] == '1';
        }
        int h12 = 0;
        if (!numberIn(f[2], 0, 23, &v)) return false;
        to12(v, &h12, &s.pm);
        s.dowHour = std::to_string(h12);
        if (!numberIn(f[3], 0, 59, &v)) return false;
        s.minute = std::to_string(v);
        *out = s;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Save sequence

std::string GUI_RuleSaveSequence::SavedMessage(const char* name, int32_t ruleType) {
    // Availability rules are reported as resource groups, and every other type as a rule.
    return GUI_Format(ruleType == RUM_RULE_AVAIL ? "Resource Group \"%s\" saved to domain."
                                                 : "Rule \"%s\" saved to domain.",
                      name);
}

// First half of a modify. Returns true when the caller may save, and records in *wasEnabled
// whether the rule was enabled, which ModifyPostProcess needs afterwards. A disabled rule is saved
// silently unless ask is set, and then only a Yes continues. An enabled rule that is not an
// availability rule is disabled first, once the user agrees. A refusal or a failed disable stops
// the save with a message.
bool GUI_RuleSaveSequence::ModifyPreProcess(const char* name, bool ask, int32_t ruleType, bool* wasEnabled) {
    *wasEnabled = host_->RuleIsEnabled(name, ruleType);
    if (!*wasEnabled) {
        if (!ask) return true;
        if (host_->Ask("Confirm Save", GUI_Format("Save Rule \"%s\" to domain?", name), false) ==
            GUI_SaveAnswer::Yes)
            return true;
        host_->Info(GUI_Format("Rule \"%s\" was not saved.", name));
        return false;
    }
    // An enabled group is saved as it runs; an enabled custom rule only while disabled.
    if (ruleType == RUM_RULE_AVAIL) return true;
    const std::string text = GUI_Format("Rule \"%s\" can not be saved when it is enabled.\n", name) +
                             "Do you want it to be disabled, saved, then re-enabled?";
    if (host_->Ask("Confirm: Disable/Save/Re-enable Rule", text, false) != GUI_SaveAnswer::Yes) {
        host_->Info(GUI_Format("Rule \"%s\" was not saved.", name));
        return false;
    }
    // The rule stays disabled for the save only if this call succeeds.
    if (!host_->EnableDisable(name, false)) {
        host_->Info(GUI_Format("Rule \"%s\" could not be disabled.", name));
        return false;
    }
    return true;
}

// Runs after the save with the flag from ModifyPreProcess. It re-enables only a custom rule that
// was enabled, and reports the outcome either way.
void GUI_RuleSaveSequence::ModifyPostProcess(const char* name, int32_t ruleType, bool wasEnabled) {
    host_->Info(SavedMessage(name, ruleType));
    if (!wasEnabled || ruleType != RUM_RULE_CUSTOM) return;
    if (host_->EnableDisable(name, true))
        host_->Info(GUI_Format("Rule \"%s\" was disabled, saved, then re-enabled.", name));
    else
        host_->Info(GUI_Format("Rule \"%s\" could not be re-enabled.", name));
}

void GUI_RuleSaveSequence::CreatePostProcess(const char* name, int32_t ruleType) {
    host_->Info(SavedMessage(name, ruleType));
    // Lets the host refresh its rule list after a new rule appears.
    host_->RuleListChanged();
}

// Lists the rule's current attributes, removes every one whose name is not read-only, then adds
// each entry of vars. Any failure shows the error and returns false at once, so removals or
// additions already made stay in place.
bool GUI_RuleSaveSequence::PersistentVars(const char* name, const std::vector<GUI_RuleVar>& vars) {
    atm_attrObjId obj{};
    obj.kind = ATM_OBJ_RULE;
    snprintf(obj.rule.name, sizeof obj.rule.name, "%s", name);
    zemError err;
    int32_t count = 0;
    rc_attrEntry* have = nullptr;
    if (atm_ListObjAttrs(&obj, &count, &have, &err) != 0) {
        if (!zem_newestIs(&err, 10036)) { // 10036: the rule has none
            host_->ShowFailure(err);
            return false;
        }
        // A rule with no stored attributes is treated as an empty list, not a failure.
        count = 0;
        have = nullptr;
    }
    // Copies the entries before rc_free, so the loop below works on its own storage. A null list
    // gives an empty vector.
    std::vector<rc_attrEntry> old(have, have + (have ? count : 0));
    if (have) rc_free(have);
    for (rc_attrEntry& e : old) {
        if (GUI_RuleVarIsReadOnly(e.name)) continue;
        if (atm_RemoveAttr(&obj, &e, &err) != 0) {
            host_->ShowFailure(err);
            return false;
        }
    }
    for (const auto& [n, v] : vars) {
        rc_attrEntry e{};
        // snprintf cuts names and values that are longer than the record fields.
        snprintf(e.name, sizeof e.name, "%s", n.c_str());
        snprintf(e.value, sizeof e.value, "%s", v.c_str());
        if (atm_AddAttr(&obj, &e, &err) != 0) {
            host_->ShowFailure(err);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sensor triggers

#include "gui_zem_mappings.h"
#include "sam_records.h"

// Entry 0 has no class name. Targets outside 0..GUI_TARGET_COUNT-1 also give the empty string.
const char* GUI_TrigTargetClass(int target) {
    static const char* const classes[] = {"",       "zr_Node",         "zr_DataSource", "zr_IP_Address",
                                          "zr_NIC", "zr_ResourceGroup"};
    return target >= 0 && target < GUI_TARGET_COUNT ? classes[target] : "";
}

const char* GUI_TrigTargetStateSensor(int target) {
    static const char* const sensors[] = {"zr_ProcState",       "zr_NodeState", "zr_DataSourceState",
                                          "zr_IP_AddressState", "zr_NIC_State", "zr_RG_State"};
    return target >= 0 && target < GUI_TARGET_COUNT ? sensors[target] : "";
}

// Starts at 1 because entry 0's class is empty. A null or unmatched class falls back to
// GUI_TARGET_PROCESS.
int GUI_TrigTargetOfClass(const char* sensorClass) {
    for (int t = 1; t < GUI_TARGET_COUNT; t++)
        if (sensorClass && strcmp(sensorClass, GUI_TrigTargetClass(t)) == 0) return t;
    return GUI_TARGET_PROCESS;
}

// Lists each value of a state sensor with its display word. The ranges follow the word tables; for
// example, process states 1..7 give Unknown through Starting. Data source state uses the single
// bits 1, 2, 4 up to 64 instead. An unknown or null sensor yields an empty list.
std::vector<std::pair<int, std::string>> GUI_StateSensorStates(const char* sensor) {
    std::vector<std::pair<int, std::string>> out;
    const std::string s = sensor ? sensor : "";
    auto range = [&](int from, int to, const char* (*word)(int32_t)) {
        for (int v = from; v <= to; v++)
            out.emplace_back(v, word(v));
    };
    if (s == "zr_ProcState")
        range(1, 7, GUI_MapProcStateToDisplayString);
    else if (s == "zr_NodeState")
        range(0, 4, GUI_MapNodeStateToDisplayString);
    else if (s == "zr_IP_AddressState")
        range(0, 4, GUI_MapIPAddrStateToDisplayString);
    else if (s == "zr_NIC_State")
        range(0, 4, GUI_MapNICStateToDisplayString);
    else if (s == "zr_RG_State")
        range(0, 5, GUI_MapRGStateToDisplayString);
    else if (s == "zr_DataSourceState")
        for (int bit = 1; bit <= 64; bit <<= 1)
            out.emplace_back(bit, GUI_MapDSNodeRTStateToDisplayString(bit));
    return out;
}

const char* GUI_TrigConditionWord(int kind) {
    switch (kind) {
    // Both percent kinds share one word; GUI_TrigConditionDetail tells them apart.
    case GUI_TrigCondition::Threshold:
        return "Threshold";
    case GUI_TrigCondition::AbsChange:
        return "Absolute Change";
    case GUI_TrigCondition::PctRange:
    case GUI_TrigCondition::PctLast:
        return "Percent Change";
    case GUI_TrigCondition::StateCompare:
        return "State Comparison";
    case GUI_TrigCondition::StateChange:
        return "State Change";
    default:
        return "<Condition Not Set>";
    }
}

const char* GUI_TrigConditionDetail(int kind) {
    if (kind == GUI_TrigCondition::PctRange) return "(Relative to Range)";
    if (kind == GUI_TrigCondition::PctLast) return "(Relative to Last Value)";
    return "";
}

static bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

// Returns null when the condition may be saved, otherwise the message for the first missing field.
// Only blankness is checked, apart from the range comparison. State kinds and unset kinds always
// pass.
const char* GUI_TrigConditionCheck(const GUI_TrigCondition& c) {
    switch (c.kind) {
    case GUI_TrigCondition::Threshold:
        if (blank(c.delta)) return "Threshold Delta must be supplied.";
        return nullptr;
    case GUI_TrigCondition::AbsChange:
        if (blank(c.delta)) return "Absolute Change Delta must be supplied.";
        return nullptr;
    case GUI_TrigCondition::PctRange:
        if (blank(c.delta)) return "Percent Change (Range) Delta must be supplied.";
        if (blank(c.minimum)) return "Percent Change Range minimum must be supplied.";
        if (blank(c.maximum)) return "Percent Change Range maximum must be supplied.";
        // strtod reads non-numeric text as 0, so minimum "abc" with maximum "0" fails as 0 >= 0.
        // Minimum "10" with maximum "5" also fails.
        if (strtod(c.minimum.c_str(), nullptr) >= strtod(c.maximum.c_str(), nullptr))
            return "Percent Change Range minimum must be less than maximum.";
        return nullptr;
    case GUI_TrigCondition::PctLast:
        if (blank(c.delta)) return "Percent Change Delta must be supplied.";
        return nullptr;
    default:
        return nullptr;
    }
}

// A typed value: an integer when the text is one, else the text.
static sam_dataValue valueOf(const std::string& text) {
    sam_dataValue v{};
    int n = 0;
    // For example, "42" and " 7 " become the integers 42 and 7, while "4.5" or "high" are kept as
    // text, cut to fit textValue.
    if (numberIn(text, -2147483647, 2147483647, &n)) {
        v.type = SAM_VALUE_INT;
        v.intValue = n;
    } else {
        v.type = SAM_VALUE_TEXT;
        snprintf(v.textValue, sizeof v.textValue, "%s", text.c_str());
    }
    return v;
}
static sam_dataValue intValue(int n) {
    sam_dataValue v{};
    v.type = SAM_VALUE_INT;
    v.intValue = n;
    return v;
}
static std::string textOf(const sam_dataValue& v) {
    if (v.type == SAM_VALUE_INT) return std::to_string(v.intValue);
    // strnlen bounds the read to the field, so text that fills it without a terminator still stops
    // inside it. Any other value type gives "".
    if (v.type == SAM_VALUE_TEXT) return std::string(v.textValue, strnlen(v.textValue, sizeof v.textValue));
    return "";
}

// Change codes of the change test.
enum { kChangeAbsolute = 0, kChangePercent = 1, kChangeState = 2 };

// Threshold and state comparison become a threshold test. Absolute, percent-of-last and state
// change become a change test, and percent-of-range becomes a range test. d->value repeats the
// main operand, except for state change, which leaves it as integer 0.
void GUI_EncodeTrigCondition(const GUI_TrigCondition& c, sam_monitorDef* d) {
    // The change record and the value are cleared first, so fields that a kind leaves unset do not
    // keep old contents.
    memset(&d->change, 0, sizeof d->change);
    d->value = sam_dataValue{};
    d->value.type = SAM_VALUE_INT;
    switch (c.kind) {
    case GUI_TrigCondition::Threshold:
        d->testType = SAM_TEST_THRESHOLD;
        d->threshold.compare = c.compare;
        d->threshold.threshold = valueOf(c.delta);
        d->value = d->threshold.threshold;
        break;
    case GUI_TrigCondition::StateCompare:
        d->testType = SAM_TEST_THRESHOLD;
        // Any compare other than 5 is stored as 4, and GUI_DecodeTrigCondition folds values back
        // the same way.
        d->threshold.compare = c.compare == 5 ? 5 : 4;
        d->threshold.threshold = intValue(c.state);
        d->value = d->threshold.threshold;
        break;
    case GUI_TrigCondition::AbsChange:
    case GUI_TrigCondition::PctLast:
        d->testType = SAM_TEST_CHANGE;
        d->change.code = c.kind == GUI_TrigCondition::AbsChange ? kChangeAbsolute : kChangePercent;
        d->change.value1 = valueOf(c.delta);
        // The second operand is always integer 0 for these kinds, and decoding ignores it.
        d->change.value2 = intValue(0);
        d->value = d->change.value1;
        break;
    case GUI_TrigCondition::StateChange:
        d->testType = SAM_TEST_CHANGE;
        d->change.code = kChangeState;
        d->change.value1 = intValue(c.fromState);
        d->change.value2 = intValue(c.toState);
        break;
    case GUI_TrigCondition::PctRange:
        d->testType = SAM_TEST_RANGE;
        d->range.low = valueOf(c.minimum);
        d->range.high = valueOf(c.maximum);
        d->value = valueOf(c.delta);
        break;
    default:
        d->testType = -1; // no test record
        break;
    }
}

// Reverses GUI_EncodeTrigCondition. A threshold test maps to StateCompare only when stateSensor is
// set, since both kinds share SAM_TEST_THRESHOLD. Out-of-range compares become 0, non-integer
// states become 0, and unknown change codes become AbsChange. An unknown test type returns a
// default-constructed condition.
GUI_TrigCondition GUI_DecodeTrigCondition(const sam_monitorDef& d, bool stateSensor) {
    GUI_TrigCondition c;
    switch (d.testType) {
    case SAM_TEST_THRESHOLD:
        if (stateSensor) {
            c.kind = GUI_TrigCondition::StateCompare;
            c.compare = d.threshold.compare == 5 ? 5 : 4;
            c.state = d.threshold.threshold.type == SAM_VALUE_INT ? d.threshold.threshold.intValue : 0;
        } else {
            c.kind = GUI_TrigCondition::Threshold;
            c.compare = d.threshold.compare >= 0 && d.threshold.compare <= 5 ? d.threshold.compare : 0;
            c.delta = textOf(d.threshold.threshold);
        }
        break;
    case SAM_TEST_CHANGE:
        if (d.change.code == kChangeState) {
            c.kind = GUI_TrigCondition::StateChange;
            c.fromState = d.change.value1.type == SAM_VALUE_INT ? d.change.value1.intValue : 0;
            c.toState = d.change.value2.type == SAM_VALUE_INT ? d.change.value2.intValue : 0;
        } else {
            c.kind =
                d.change.code == kChangePercent ? GUI_TrigCondition::PctLast : GUI_TrigCondition::AbsChange;
            c.delta = textOf(d.change.value1);
        }
        break;
    case SAM_TEST_RANGE:
        c.kind = GUI_TrigCondition::PctRange;
        c.minimum = textOf(d.range.low);
        c.maximum = textOf(d.range.high);
        c.delta = textOf(d.value);
        break;
    default:
        break;
    }
    return c;
}
