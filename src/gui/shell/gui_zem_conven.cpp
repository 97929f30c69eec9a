/*
 * Wraps the agent calls for nodes, processes, configurations, utility processes, data sources,
 * data source types, triggers, monitors and rules. A wrapper returns 1 when its call returns 0;
 * otherwise it passes the zemError, its own list of expected codes and its source line to Failed.
 * Failed first offers the error to the installed interceptor. Next it shows the sentence for a
 * matching expected code on the caller's message line. Anything else goes to the agent error box,
 * which also appends its lines to zr_agent_error.log. The file also tracks the open define and
 * modify dialogs and names the built-in state sensors.
 */
#include "gui_zem_conven.h"
#include "gui_sigtrigger.h"

#include "gui_group_model.h"
#include "gui_start_errors.h"

#include "gui_uiconv_error.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_zemerr.h"
#include "gui_zem_mappings.h"
#include "hc_string.h"
#include "tk_services.h"

#include "apm.h"
#include "dm.h"
#include "fdm.h"
#include "mm.h"
#include "nm.h"
#include "rc_brand.h"
#include "rc_env.h"
#include "rc_util.h"
#include "rm.h"
#include "sam.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static const char* const zem_unit = "gui_zem_conven";

const char* const AccessDeniedMsg = "You do not have proper access to perform this operation.";
const char* const GUI_MainApplFolderID = "main";
const char* const GUI_MainRuleFolderID = "main";
const char* const GUI_AvailRuleFolderID = "Availability Rules";

namespace {

// Null means no interception. It is set through GUI_SetSpecialErrorInterceptor and read by
// GUI_ApplySpecialErrorInterception.
GUI_SpecialErrorInterceptor g_interceptor = nullptr;
// Display size used to place the agent error box; it starts at 1.
int g_displayType = 1;

// One expected code of a wrapper and its sentence; an empty sentence shows the error's own text.
struct Expected {
    int32_t code;
    std::string text;
};

// Formats into a 512-byte buffer, so longer text is cut. Null arguments become empty, and
// arguments the format does not use are ignored. Example: F("Node \"%s\" is not defined.", "n1")
// gives Node "n1" is not defined.
std::string F(const char* format, const char* a = "", const char* b = "") {
    char buf[512];
    snprintf(buf, sizeof buf, format, a ? a : "", b ? b : "");
    return buf;
}

// Lets a null name be printed as an empty string.
const char* Name(const char* field) {
    return field ? field : "";
}

// The order of every failed call: interception, an expected code on the message line, anything
// else in the agent error box. Returns 0 for the wrapper to return.
int Failed(const zemError& err, UIConv_ErrorLine_c* line, const std::vector<Expected>& expected,
           unsigned atLine) {
    // A nonzero result from the interceptor means it has dealt with the error, so nothing else is
    // shown.
    if (GUI_ApplySpecialErrorInterception(&err, line)) return 0;
    // Only the newest error code is compared. The first entry with that code wins, so the order of
    // each wrapper's list decides which sentence appears.
    if (const zemErrorCode* e = zem_newestError(&err)) {
        for (const Expected& x : expected) {
            if (x.code != e->code) continue;
            // With a null line, a matched error is shown nowhere. An entry with an empty sentence
            // shows the agent's own text instead.
            if (line) line->DisplayError(x.text.empty() ? e->text : x.text.c_str());
            return 0;
        }
    }
    // No newest error, or a code missing from the list, opens the agent error box with this file's
    // name and the wrapper's source line.
    GUI_ZEM_ERROR_PRIVATE(&err, zem_unit, atLine);
    return 0;
}

// Code 8006 with the access-denied sentence; most create, modify and delete wrappers put it in
// their lists.
Expected Access() {
    return {8006, AccessDeniedMsg};
}

// The display word for a process type, used in the process wrappers' sentences.
const char* TypeWord(int32_t procType) {
    return GUI_MapProcTypeToDisplayString(procType, false);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Failure reporting

void GUI_SetSpecialErrorInterceptor(GUI_SpecialErrorInterceptor fn) {
    // Passing nullptr removes interception again.
    g_interceptor = fn;
}

int GUI_ApplySpecialErrorInterception(const zemError* err, UIConv_ErrorLine_c* errorLine) {
    // Gives 0 when no interceptor is installed or err is null; otherwise it gives the
    // interceptor's result.
    return g_interceptor && err ? g_interceptor(err, errorLine) : 0;
}

void GUI_ZEM_SetDisplayScreenSize(int displayType) {
    // Only later error boxes use the new size.
    g_displayType = displayType;
}

QStringList GUI_ZEM_ErrorLines(const zemError* err, const char* sourceFile, unsigned line) {
    QStringList out;
    out << QString("Timestamp: %1").arg(HC_String_GetTimeString(nullptr));
    out << QString("zrConsole: Agent Error at source file \"%1\", line %2").arg(Name(sourceFile)).arg(line);
    // The level count is clamped to ZEM_MAX_ERRORS. A null error or a count of 0 or less gives
    // just the timestamp, the source line and one complaint line.
    const int levels = err ? std::min<int>(err->count, ZEM_MAX_ERRORS) : 0;
    if (levels <= 0) {
        out << "errorLevel was incorrectly set to 0";
        return out;
    }
    // Levels are listed from the highest index down to level 0, five lines for each level.
    for (int i = levels - 1; i >= 0; --i) {
        const zemErrorCode& e = err->entries[i];
        out << QString("level %1").arg(i);
        out << QString("   t Error Type - %1").arg(e.kind);
        // strnlen is bounded by the field size, so a text without a terminator is read only up to
        // the end of its array.
        out << QString("   t Msg - %1").arg(QString::fromUtf8(e.text, int(strnlen(e.text, sizeof e.text))));
        out << QString("   t Error Code - %1").arg(e.code);
        out << QString("   t Location - %1")
                   .arg(QString::fromUtf8(e.location, int(strnlen(e.location, sizeof e.location))));
    }
    return out;
}

void GUI_ZEM_ERROR_PRIVATE(const zemError* err, const char* sourceFile, unsigned line) {
    auto* box = new UIConv_ZEM_ERROR_DISPLAY_c();
    box->SetTitle(QString("%1 Agent Error").arg(ZEM_PRODUCT_FULLNAME));
    UIConv_SetCondWindowPosition(g_displayType, box, 300, 100, 300, 100);
    // If the log does not open, the lines still go to the box.
    FILE* log = rc_OpenLogFile("zr_agent_error.log");
    tk_Beep();
    // The box and the log get the same lines, in the same order.
    for (const QString& l : GUI_ZEM_ErrorLines(err, sourceFile, line)) {
        box->AddLine(l);
        if (log) fprintf(log, "%s\n", l.toUtf8().constData());
    }
    if (log) fclose(log);
    box->Show();
}

void GUI_MemAllocFailed() {
    // Only writes a trace line; it reports the failure and does nothing else.
    UIConv_Trace("Management Console: new memory alloc failed.\n");
}

// ---------------------------------------------------------------------------------------------
// Nodes

int GUI_GetNodeDefWrapper(UIConv_ErrorLine_c* line, rc_nodeID* node, nm_nodeDef** def) {
    zemError err;
    *def = nullptr;
    // *def is nulled again after a failure, so the caller never keeps a partial result.
    if (nm_GetNodeDef(node, def, &err) == 0) return 1;
    *def = nullptr;
    // Only "not defined" (10014) gets a sentence; every other failure goes to the agent error box.
    return Failed(err, line, {{10014, F("Node \"%s\" is not defined.", node->name)}}, __LINE__);
}

int GUI_CreateNodeDefWrapper(UIConv_ErrorLine_c* line, rc_nodeID* node, nm_nodeDef* def) {
    zemError err;
    // Code 8009 shows the agent's own text because its sentence is empty.
    if (nm_CreateNode(node, def, &err) == 0) return 1;
    return Failed(err, line,
                  {Access(),
                   {8009, ""},
                   {10000, F("Node \"%s\" can not be added, it is already defined.", node->name)}},
                  __LINE__);
}

int GUI_ModifyNodeDefWrapper(UIConv_ErrorLine_c* line, rc_nodeID* node, nm_nodeDef* def) {
    zemError err;
    if (nm_ModifyNode(node, def, &err) == 0) return 1;
    const zemErrorCode* e = zem_newestError(&err);
    // Code 11004 gets its own modal window with the agent's text, and the message line is not
    // used. This happens only when the interceptor does not take the error.
    if (e && e->code == 11004 && !GUI_ApplySpecialErrorInterception(&err, line)) {
        tk_Beep();
        tk_Ask(nullptr, "Error: Validation Of IP Address", e->text, tk_BTN_OK, tk_MsgKind::Error);
        return 0;
    }
    // 1015 means no failure detection IP was given.
    return Failed(err, line,
                  {{1015, "Node must have at least one failure detection IP defined."},
                   Access(),
                   {10014, F("Node \"%s\" is not defined.", node->name)}},
                  __LINE__);
}

// ---------------------------------------------------------------------------------------------
// Processes, configurations, utility processes

int GUI_GetProcDefWrapper(UIConv_ErrorLine_c* line, rc_procID* proc, apm_procDef** def) {
    zemError err;
    *def = nullptr;
    if (apm_GetProcDef(proc, def, &err) == 0) return 1;
    *def = nullptr;
    // Other codes, access denied among them, go to the error box because only 10021 is listed.
    return Failed(err, line, {{10021, F("Process/Service \"%s\" is not defined.", proc->procName)}},
                  __LINE__);
}

int GUI_CreateProcWrapper(UIConv_ErrorLine_c* line, rc_procID* proc, apm_procDef* def, int32_t procType) {
    zemError err;
    if (apm_CreateProc(proc, def, &err) == 0) return 1;
    return Failed(err, line,
                  {Access(),
                   {10000, F("%s \"%s\" is already defined.", TypeWord(procType), proc->procName)},
                   {10008, F("Class \"%s\" is not defined.", proc->procClass.name)}},
                  __LINE__);
}

int GUI_ModifyProcWrapper(UIConv_ErrorLine_c* line, rc_procID* proc, apm_procDef* def, int32_t procType) {
    zemError err;
    if (apm_ModifyProc(proc, def, &err) == 0) return 1;
    return Failed(
        err, line,
        {{2013, F("%s \"%s\" is active, stop it before modifying it.", TypeWord(procType), proc->procName)},
         Access(),
         {10021, F("%s \"%s\" is not defined.", TypeWord(procType), proc->procName)}},
        __LINE__);
}

int GUI_GetConfigDefWrapper(UIConv_ErrorLine_c* line, apm_configID* config, apm_configDef** def) {
    zemError err;
    *def = nullptr;
    // Same null-before-and-after rule as the other Get wrappers.
    if (apm_GetConfigDef(config, def, &err) == 0) return 1;
    *def = nullptr;
    return Failed(err, line, {{10016, F("Configuration \"%s\" is not defined.", config->configName)}},
                  __LINE__);
}

namespace {
const char* ConfigWord(bool isService) {
    // Chooses the noun of the configuration sentences from the caller's flag.
    return isService ? "Service" : "Configuration";
}
} // namespace

int GUI_CreateConfigWrapper(UIConv_ErrorLine_c* line, apm_configID* config, apm_configDef* def,
                            bool isService) {
    zemError err;
    if (apm_CreateConfig(config, def, &err) == 0) return 1;
    // Codes 2007 and 10014 both get this sentence. Example: with isService true and the name "db",
    // the text is Service "db" has undefined Node in Valid Node list.
    const std::string undefinedNode =
        F("%s \"%s\" has undefined Node in Valid Node list.", ConfigWord(isService), config->configName);
    return Failed(err, line,
                  {Access(),
                   {10000, F("%s \"%s\" is already defined.", ConfigWord(isService), config->configName)},
                   {2007, undefinedNode},
                   {10014, undefinedNode}},
                  __LINE__);
}

int GUI_ModifyConfigWrapper(UIConv_ErrorLine_c* line, apm_configID* config, apm_configDef* def,
                            bool isService) {
    zemError err;
    if (apm_ModifyConfig(config, def, &err) == 0) return 1;
    const char* word = ConfigWord(isService);
    const std::string undefinedNode =
        F("%s \"%s\" has undefined Node in Valid Node list.", word, config->configName);
    // Unlike create, modify also maps 2013 (active) and 10016 (not defined).
    return Failed(err, line,
                  {{2013, F("%s \"%s\" is active, stop it before modifying it.", word, config->configName)},
                   {10016, F("%s \"%s\" is not defined.", word, config->configName)},
                   Access(),
                   {2007, undefinedNode},
                   {10014, undefinedNode}},
                  __LINE__);
}

int GUI_GetUtilProcDefWrapper(UIConv_ErrorLine_c* line, apm_utilProcID* utilProc, apm_utilProcDef** def) {
    zemError err;
    *def = nullptr;
    if (apm_GetUtilProcDef(utilProc, def, &err) == 0) return 1;
    *def = nullptr;
    // 10020 is the only code with a sentence here.
    return Failed(err, line, {{10020, F("Utility_Process \"%s\" is not defined.", utilProc->name)}},
                  __LINE__);
}

// ---------------------------------------------------------------------------------------------
// Data sources and volume types

int GUI_GetDataSourceDefWrapper(UIConv_ErrorLine_c* line, dm_sourceID* source, dm_sourceDef** def) {
    zemError err;
    *def = nullptr;
    if (dm_GetDataSource(source, def, &err) == 0) return 1;
    *def = nullptr;
    return Failed(err, line, {{10045, F("Data Source \"%s\" is not defined.", source->name)}}, __LINE__);
}

int GUI_CreateDataSourceDefWrapper(UIConv_ErrorLine_c* line, dm_sourceDef* def) {
    zemError err;
    if (dm_CreateDataSource(def, &err) == 0) return 1;
    // 10014 here means a node in the Valid Nodes list is undefined, not the data source itself.
    return Failed(err, line,
                  {Access(),
                   {10000, F("Data Source \"%s\" is already defined.", def->source.name)},
                   {10014, "Node in Valid Nodes list is not defined."}},
                  __LINE__);
}

int GUI_ModifyDataSourceDefWrapper(UIConv_ErrorLine_c* line, dm_sourceDef* def) {
    zemError err;
    if (dm_ModifyDataSource(def, &err) == 0) return 1;
    return Failed(err, line,
                  {Access(),
                   {10014, "Node in Valid Nodes list is not defined."},
                   {10045, F("Data Source \"%s\" is not defined.", def->source.name)},
                   {14002, "Can not modify Data Source, node(s) still attached or pending."},
                   {14004, "Max Attach Count can not be less than current attach count."}},
                  __LINE__);
}

int GUI_GetVolumeTypeDefWrapper(UIConv_ErrorLine_c* line, dm_volumeTypeID* type, dm_volumeTypeDef** def) {
    zemError err;
    *def = nullptr;
    if (dm_GetVolumeType(type, def, &err) == 0) return 1;
    *def = nullptr;
    return Failed(err, line, {{10047, F("Data Source Type \"%s\" is not defined.", type->name)}}, __LINE__);
}

int GUI_CreateVolumeTypeDefWrapper(UIConv_ErrorLine_c* line, dm_volumeTypeDef* def) {
    zemError err;
    if (dm_CreateVolumeType(def, &err) == 0) return 1;
    return Failed(
        err, line,
        {Access(),
         {10000, F("\"%s\" already defined as Data Source Type or Utility_Process.", def->volumeType.name)}},
        __LINE__);
}

int GUI_ModifyVolumeTypeDefWrapper(UIConv_ErrorLine_c* line, dm_volumeTypeDef* def) {
    zemError err;
    if (dm_ModifyVolumeType(def, &err) == 0) return 1;
    return Failed(err, line,
                  {Access(), {10047, F("Data Source Type \"%s\" is not defined.", def->volumeType.name)}},
                  __LINE__);
}

int GUI_DeleteVolumeTypeDefWrapper(UIConv_ErrorLine_c* line, dm_volumeTypeID* type) {
    zemError err;
    if (dm_DeleteVolumeType(type, &err) == 0) return 1;
    return Failed(err, line,
                  {Access(),
                   {10047, F("Data Source Type \"%s\" is not defined.", type->name)},
                   {10048, F("Cannot delete \"%s\", still being used by Data Source.", type->name)}},
                  __LINE__);
}

// ---------------------------------------------------------------------------------------------
// Triggers and monitors

namespace {
// The scope codes shared by trigger create and modify; each caller appends its own codes after
// these three.
std::vector<Expected> TriggerScope() {
    return {{10014, "Node defined for Trigger Scope does not exist."},
            {10021, "Process defined for Trigger Scope does not exist."},
            {10025, "Sensor defined for Trigger does not exist."}};
}
// Shared by trigger modify and delete for code 5009.
const char* kRuleUsesTrigger = "Rule using Trigger is enabled, you must disable Rule first.";
} // namespace

int GUI_CreateTriggerDefWrapper(UIConv_ErrorLine_c* line, rc_monitorID* trigger, sam_monitorDef* def) {
    zemError err;
    if (sam_CreateMonitor(trigger, def, &err) == 0) return 1;
    std::vector<Expected> x = TriggerScope();
    x.push_back(Access());
    x.push_back({10000, F("Trigger \"%s\" can not be added, it is already defined.", trigger->name)});
    // Scope codes come first, then access denied, then "already defined".
    return Failed(err, line, x, __LINE__);
}

int GUI_ModifyTriggerDefWrapper(UIConv_ErrorLine_c* line, rc_monitorID* trigger, sam_monitorDef* def) {
    zemError err;
    if (sam_ModifyMonitor(trigger, def, &err) == 0) return 1;
    std::vector<Expected> x = TriggerScope();
    x.push_back({5009, kRuleUsesTrigger});
    x.push_back(Access());
    x.push_back({10022, F("Trigger \"%s\" is not defined.", trigger->name)});
    return Failed(err, line, x, __LINE__);
}

int GUI_DeleteTriggerDefWrapper(UIConv_ErrorLine_c* line, rc_monitorID* trigger, bool skipVerify) {
    zemError err;
    // skipVerify picks the NoVerify delete call; both calls share one error list.
    const int rc = skipVerify ? sam_DeleteMonitorNoVerify(trigger, &err) : sam_DeleteMonitor(trigger, &err);
    if (rc == 0) return 1;
    return Failed(err, line,
                  {{5009, kRuleUsesTrigger},
                   Access(),
                   {10022, F("Trigger \"%s\" is not defined.", trigger->name)},
                   {10038, "Trigger is being used by a Rule, can not delete it."}},
                  __LINE__);
}

int GUI_CreateMonitorDefWrapper(UIConv_ErrorLine_c* line, sam_stateMonID* monitor, sam_stateMonitorDef* def) {
    zemError err;
    if (sam_CreateStateMonitor(monitor, def, &err) == 0) return 1;
    return Failed(
        err, line,
        {Access(), {10000, F("Monitor \"%s\" can not be added, it is already defined.", monitor->name)}},
        __LINE__);
}

int GUI_ModifyMonitorDefWrapper(UIConv_ErrorLine_c* line, sam_stateMonID* monitor, sam_stateMonitorDef* def) {
    zemError err;
    if (sam_ModifyStateMonitor(monitor, def, &err) == 0) return 1;
    return Failed(err, line, {Access(), {10055, F("Monitor \"%s\" is not defined.", monitor->name)}},
                  __LINE__);
}

int GUI_GetMonitorDefWrapper(UIConv_ErrorLine_c* line, sam_stateMonID* monitor, sam_stateMonitorDef** def) {
    zemError err;
    *def = nullptr;
    if (sam_GetStateMonitorDef(monitor, def, &err) == 0) return 1;
    *def = nullptr;
    return Failed(err, line, {Access(), {10055, F("Monitor \"%s\" is not defined.", monitor->name)}},
                  __LINE__);
}

int GUI_DeleteMonitorDefWrapper(UIConv_ErrorLine_c* line, sam_stateMonID* monitor) {
    zemError err;
    if (sam_DeleteStateMonitor(monitor, &err) == 0) return 1;
    return Failed(err, line,
                  {Access(),
                   {10055, F("Monitor \"%s\" is not defined.", monitor->name)},
                   {10056, "Monitor is being used by a process. Can not delete it."},
                   {10057, "Monitor is being used by a data source. Can not delete it."}},
                  __LINE__);
}

// ---------------------------------------------------------------------------------------------
// Rules

int GUI_GetRuleDefWrapper(UIConv_ErrorLine_c* line, rum_ruleID* rule, rum_ruleDef** def) {
    zemError err;
    *def = nullptr;
    if (rum_GetRuleDef(rule, def, &err) == 0) return 1;
    *def = nullptr;
    return Failed(err, line, {{10023, F("Rule \"%s\" is not defined.", rule->name)}}, __LINE__);
}

namespace {
// One sentence for the three expansion codes 8010, 8011 and 15008.
const char* kExpansion = "Rule can not be saved, internal error occurred during expansion.";
const char* kNoTrigger = "Rule can not be saved, a Trigger is not defined.";
} // namespace

int GUI_CreateRuleDefWrapper(UIConv_ErrorLine_c* line, rum_ruleID* rule, rum_ruleDef* def) {
    zemError err;
    // Availability rules use the Avail create call and other rules the plain one; both share one
    // error list.
    const int rc = def->ruleType == RUM_RULE_AVAIL ? rum_CreateAvailRule(rule, def, &err)
                                                   : rum_CreateRule(rule, def, &err);
    if (rc == 0) return 1;
    return Failed(err, line,
                  {Access(),
                   {10000, F("Rule \"%s\" can not be saved, it is already defined.", rule->name)},
                   {8010, kExpansion},
                   {8011, kExpansion},
                   {15008, kExpansion},
                   {10022, kNoTrigger}},
                  __LINE__);
}

int GUI_ModifyRuleDefWrapper(UIConv_ErrorLine_c* line, rum_ruleID* rule, rum_ruleDef* def) {
    zemError err;
    // Chooses the modify call by rule type, like the create wrapper.
    const int rc = def->ruleType == RUM_RULE_AVAIL ? rum_ModifyAvailRule(rule, def, &err)
                                                   : rum_ModifyRule(rule, def, &err);
    if (rc == 0) return 1;
    return Failed(err, line,
                  {{6001, "Rule can not be saved when it is enabled."},
                   Access(),
                   {10022, kNoTrigger},
                   {10023, F("Rule \"%s\" does not exist.", rule->name)},
                   {15008, kExpansion}},
                  __LINE__);
}

int GUI_DeleteRuleDefWrapper(UIConv_ErrorLine_c* line, rum_ruleID* rule) {
    zemError err;
    if (rum_DeleteRule(rule, &err) == 0) return 1;
    // 6001 while deleting means the rule is still enabled.
    return Failed(err, line,
                  {{6001, "Rule is enabled, you must disable Rule before deleting it."},
                   Access(),
                   {10023, F("Rule \"%s\" is not defined.", rule->name)},
                   {10069, "Cannot Delete Resource Group, Still Referenced By A Trigger"}},
                  __LINE__);
}

int GUI_EnableDisableRuleWrapper(UIConv_ErrorLine_c* line, rum_ruleID* rule, bool enable) {
    zemError err;
    if (enable) {
        rc_nodeID none{};
        if (rum_ActivateRule(rule, &none, &err) == 0) return 1;
        // Codes 6011, 10045 and 10051 all report the rule as having no triggers.
        const std::string noTriggers = F("Can not enable \"%s\", it has no Triggers.", rule->name);
        return Failed(err, line,
                      {{6001, F("Rule \"%s\" is already enabled.", rule->name)},
                       {6011, noTriggers},
                       {10045, noTriggers},
                       {10051, noTriggers},
                       Access(),
                       {10023, F("Rule \"%s\" does not exist.", rule->name)}},
                      __LINE__);
    }
    // The disable path maps 6000 to "already disabled".
    if (rum_DeactivateRule(rule, &err) == 0) return 1;
    return Failed(err, line,
                  {{6000, F("Rule \"%s\" is already disabled.", rule->name)},
                   Access(),
                   {10023, F("Rule \"%s\" does not exist.", rule->name)}},
                  __LINE__);
}

bool GUI_RuleDefExists(const char* ruleName) {
    rum_ruleID id{};
    // The name is cut to the size of id.name, and a null name becomes empty.
    snprintf(id.name, sizeof id.name, "%s", Name(ruleName));
    rum_ruleDef* def = nullptr;
    zemError err;
    if (rum_GetRuleDef(&id, &def, &err) == 0) {
        // The definition is freed because only its existence is wanted.
        if (def) rc_free(def);
        return true;
    }
    // An intercepted error or 10023 (rule not defined) gives false with no message. Any other
    // error opens the agent error box and also gives false.
    if (GUI_ApplySpecialErrorInterception(&err, nullptr)) return false;
    if (zem_newestIs(&err, 10023)) return false;
    GUI_ZEM_ERROR_PRIVATE(&err, zem_unit, __LINE__);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Failure detection, signalled triggers

int GUI_GetFdDomainInfoWrapper(fdm_domainInfo** info) {
    zemError err;
    *info = nullptr;
    if (fdm_GetFdDomainInfo(info, &err) == 0) return 1;
    *info = nullptr;
    // No expected codes and no message line, so every failure the interceptor does not take opens
    // the agent error box.
    return Failed(err, nullptr, {}, __LINE__);
}

int GUI_FireSigTriggerWrapper(rc_monitorID* trigger, int32_t number, const char* text, int32_t state) {
    zemError err;
    // A null text is sent as an empty string.
    if (GUI_SendSigTrigger(trigger, number, Name(text), state, &err) == 0) return 1;
    return Failed(err, nullptr, {}, __LINE__);
}

int GUI_DeleteRulesTriggersSilently(rum_ruleID* rule, const rum_ruleDef* def) {
    // A null rule or definition deletes nothing and returns 0.
    if (!rule || !def) return 0;
    std::vector<std::string> listed;
    // Names are copied with a strnlen bound, so a name without a terminator stops at the end of
    // its field.
    for (uint16_t i = 0; i < def->triggers.count; ++i)
        listed.emplace_back(def->triggers.monitors[i].name,
                            strnlen(def->triggers.monitors[i].name, sizeof def->triggers.monitors[i].name));
    int deleted = 0;
    // Deletes the names returned by GUI_GroupObjectTriggerNames for the rule's name and its listed
    // triggers.
    for (const std::string& name : GUI_GroupObjectTriggerNames(rule->name, listed)) {
        rc_monitorID id{};
        snprintf(id.name, sizeof id.name, "%s", name.c_str());
        // A null message line means failures show no sentence, but unmatched codes still open the
        // error box. Each success adds 1, so the result counts the deleted triggers.
        deleted += GUI_DeleteTriggerDefWrapper(nullptr, &id);
    }
    return deleted;
}

// ---------------------------------------------------------------------------------------------
// Start errors of processes, services and utility processes

void GUI_StartProc_UtilProc_ErrorWrapper(const zemError* err, int32_t procType, const char* nodeName,
                                         const char* name, UIConv_ErrorLine_c* line) {
    // An intercepted error shows nothing more.
    if (GUI_ApplySpecialErrorInterception(err, line)) return;
    const std::string text = GUI_StartErrorSentence(err, procType, nodeName, name);
    // An empty sentence from GUI_StartErrorSentence means the error has no sentence, so the agent
    // error box shows it instead.
    if (text.empty()) {
        GUI_ZEM_ERROR_PRIVATE(err, zem_unit, __LINE__);
        return;
    }
    // With a null line, a start error that has a sentence is shown nowhere.
    if (line) line->DisplayError(text.c_str());
}

// ---------------------------------------------------------------------------------------------
// First process or service of a class

QString GUI_FirstPrcSvcInfoText(const rc_procID* proc, int32_t procType) {
    const QString word = TypeWord(procType);
    // Names are read up to the end of their fixed fields.
    const QString name =
        QString::fromUtf8(proc->procName, int(strnlen(proc->procName, sizeof proc->procName)));
    const QString cls = QString::fromUtf8(proc->procClass.name,
                                          int(strnlen(proc->procClass.name, sizeof proc->procClass.name)));
    QStringList l;
    // Seven lines joined with newlines; each one fills in the process or service name, the type
    // word and the class.
    l << QString("\"%1\" is the first %2 defined for Class \"%3\".").arg(name, word, cls);
    l << QString("If the %1 is aware and has application-defined Sensors").arg(word);
    l << QString("and Actuators, they will only be created after you run this %1").arg(word);
    l << "for the first time. Until you do this, you will not be able to define";
    l << "any Triggers which monitor those application-defined Sensors.";
    l << QString("To start the %1, go to the Main Console, select the new").arg(word);
    l << QString("%1 and click on \"Start Process/Service\".").arg(word);
    return l.join('\n');
}

void GUI_DisplayFirstPrcSvcInfoBox(const rc_procID* proc, int32_t procType, tk_Window* owner) {
    // A modal OK window owned by owner, titled as a first-of-class notice.
    tk_Ask(owner, "Info: First Process/Service For Class", GUI_FirstPrcSvcInfoText(proc, procType), tk_BTN_OK,
           tk_MsgKind::Info);
}

// ---------------------------------------------------------------------------------------------
// Define/modify dialog pair

void gui_DefModBoxInstPair_c::SetPointer(int type, tk_Window* box) {
    // Keeps at most one open box for each type. A null box, a second box of a type already held,
    // or an unknown type gives an internal error, and the held pointer does not change.
    if (!box) {
        UICONV_INTERNAL_ERROR("gui_DefModBoxInstPair_c::SetPointer: arg_current_open_boxP is NULL");
        return;
    }
    if (type == DefModType_Define) {
        if (current_open_def_boxP_) {
            UICONV_INTERNAL_ERROR("gui_DefModBoxInstPair_c::SetPointer: current_open_def_boxP_ is non-NULL");
            return;
        }
        current_open_def_boxP_ = box;
    } else if (type == DefModType_Modify) {
        if (current_open_mod_boxP_) {
            UICONV_INTERNAL_ERROR("gui_DefModBoxInstPair_c::SetPointer: current_open_mod_boxP_ is non-NULL");
            return;
        }
        current_open_mod_boxP_ = box;
    } else {
        UICONV_INTERNAL_ERROR("gui_DefModBoxInstPair_c::SetPointer: Bad arg_box_type");
    }
}

void gui_DefModBoxInstPair_c::ClearPointer(int type, tk_Window* box) {
    if (!box) {
        UICONV_INTERNAL_ERROR("gui_DefModBoxInstPair_c::ClearPointer arg_current_open_boxP is NULL");
        return;
    }
    // A pointer is cleared only by the same box that set it; a different box leaves it in place
    // and gives an internal error.
    if (type == DefModType_Define) {
        if (current_open_def_boxP_ != box) {
            UICONV_INTERNAL_ERROR(
                "gui_DefModBoxInstPair_c::ClearPointer current_open_def_boxP_ != arg_current_open_boxP");
            return;
        }
        current_open_def_boxP_ = nullptr;
    } else if (type == DefModType_Modify) {
        if (current_open_mod_boxP_ != box) {
            UICONV_INTERNAL_ERROR(
                "gui_DefModBoxInstPair_c::ClearPointer current_open_mod_boxP_ != arg_current_open_boxP");
            return;
        }
        current_open_mod_boxP_ = nullptr;
    } else {
        UICONV_INTERNAL_ERROR("gui_DefModBoxInstPair_c::ClearPointer Bad arg_box_type");
    }
}

// Null means no box of that type is open. An unknown type also gives null, after an internal
// error.
tk_Window* gui_DefModBoxInstPair_c::GetPointer(int type) const {
    if (type == DefModType_Define) return current_open_def_boxP_;
    if (type == DefModType_Modify) return current_open_mod_boxP_;
    UICONV_INTERNAL_ERROR("gui_DefModBoxInstPair_c::GetPointer Bad arg_box_type");
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Built-in sensors

bool GUI_IsBuiltInStateSensor(const char* sensorName) {
    // Exact, case-sensitive names of the six built-in state sensors.
    static const char* const builtIn[] = {"zr_ProcState",       "zr_NodeState", "zr_DataSourceState",
                                          "zr_IP_AddressState", "zr_NIC_State", "zr_RG_State"};
    // A null name is never treated as built-in.
    if (!sensorName) return false;
    for (const char* b : builtIn)
        if (strcmp(b, sensorName) == 0) return true;
    return false;
}
