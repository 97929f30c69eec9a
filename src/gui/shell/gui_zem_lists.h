// Summary lists: short-lived snapshots of one list of object summaries, fetched from the agent in
// the constructor and handed out one by one. A window builds one on the stack for each rebuild, so
// every rebuild sees the agent's current data. A failed fetch leaves the list empty: the list's
// "empty" code is silent, anything else goes through the special-error interception and the agent
// error box (with the call site's file and line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apm_records.h"
#include "cam_records.h"
#include "dm_records.h"
#include "gui_uiconv_rows.h" // gui_ZEM_nodeRTEntry
#include "ipm_records.h"
#include "nm_records.h"
#include "rc_records.h"
#include "rm_records.h"
#include "sam_records.h"
#include "sec_records.h"
#include "zem_error.h"

// The domain whose own process class the class list leaves out; start-up sets it when it connects.
void GUI_ZEM_SetDomainName(const char* domainName);
const char* GUI_ZEM_DomainName();

// The shape every list shares: count, the records (in the client library's memory scope, released
// by the destructor) and the cursor (index of the next record; 0: iteration not started).
template <class R> class gui_ZEM_SummaryListBase {
public:
    gui_ZEM_SummaryListBase(const gui_ZEM_SummaryListBase&) = delete;
    gui_ZEM_SummaryListBase& operator=(const gui_ZEM_SummaryListBase&) = delete;
    ~gui_ZEM_SummaryListBase();

    int32_t Count() const { return count_; }
    int Cursor() const { return cursor_; }
    const R* At(int i) const { return i >= 0 && i < count_ ? &records_[i] : nullptr; }

protected:
    gui_ZEM_SummaryListBase() = default;
    // Takes the result of a list request: rc 0 keeps the records (and shares them, see
    // GUI_ZEM_SharedReads); otherwise the error is handled.
    void Take(int rc, int32_t count, R* records, const zemError& err, int32_t emptyCode, const char* file,
              unsigned line);
    // While reads are shared: true when the list was filled from an earlier read of the same list
    // (kind and argument), otherwise the list remembers what it is so that Take shares its read.
    bool FromSharedRead(const char* kind, const std::string& argument = std::string());
    R* First();
    // With requireFirst, a call before First reports "<className>::<operation>: <firstOp> was not
    // called first." and gives null.
    R* Next(bool requireFirst, const char* className, const char* operation, const char* firstOp);

    int32_t count_ = 0;
    R* records_ = nullptr;
    int cursor_ = 0;
    std::string shareKey_;
};

// Shared reads. While one of these lives (a fan-out that rebuilds every open window: a
// reconnection, a list that changed), the first window to build a summary list reads it from the
// agent and every later one gets a copy of that read, so each list is read once for all windows.
// A notice delivered meanwhile (from a nested event loop) ends the sharing of what was read before
// it. Nested scopes share one set of reads; each new scope starts from nothing. Awaited requests
// asked for meanwhile are sent when the scope ends (UPM_holdAwaited).
class GUI_ZEM_SharedReads {
public:
    GUI_ZEM_SharedReads();
    ~GUI_ZEM_SharedReads();
    GUI_ZEM_SharedReads(const GUI_ZEM_SharedReads&) = delete;
    GUI_ZEM_SharedReads& operator=(const GUI_ZEM_SharedReads&) = delete;
};
// Something changed (a notice): lists read so far are read again by their next reader.
void GUI_ZEM_ForgetSharedReads();
// Whether reads are shared now (a fan-out is under way).
bool GUI_ZEM_ReadsShared();

#define GUI_ZEM_CALLSITE const char *file = __builtin_FILE(), unsigned line = __builtin_LINE()

class gui_ZEM_nodeSummaryList : public gui_ZEM_SummaryListBase<nm_nodeSummary> {
public:
    explicit gui_ZEM_nodeSummaryList(GUI_ZEM_CALLSITE);
    nm_nodeSummary* GetFirstNode() { return First(); }
    nm_nodeSummary* GetNextNode();
    // Valid only before iteration began ("...: Not at first element" and 0 otherwise); each leaves
    // the cursor where its walk ended.
    int NumberOfPrimaries();
    bool AllPrimariesAreRunning();
    bool LastPrimaryNode(const rc_nodeID* node);
    bool NodeIsRunning(const rc_nodeID* node);
    // Restarts the iteration itself.
    int NumPrimariesNotRunning();

private:
    bool AtFirst(const char* operation);
};

class gui_ZEM_procClassSummaryList : public gui_ZEM_SummaryListBase<apm_procClassSummary> {
public:
    explicit gui_ZEM_procClassSummaryList(GUI_ZEM_CALLSITE);
    // Skips the class named like the domain.
    apm_procClassSummary* GetNextProcClass();
};

class gui_ZEM_procSummaryListforClass : public gui_ZEM_SummaryListBase<apm_procSummary> {
public:
    explicit gui_ZEM_procSummaryListforClass(const rc_procClassID* procClass, GUI_ZEM_CALLSITE);
    // The result of an awaited read (apm_ListProcsAwaited), taken and reported as a read's.
    gui_ZEM_procSummaryListforClass(int rc, int32_t count, apm_procSummary* procs, const zemError& err,
                                    GUI_ZEM_CALLSITE);
    apm_procSummary* GetFirstProc() { return First(); }
    apm_procSummary* GetNextProc();
};

class gui_ZEM_configSummaryListforProc : public gui_ZEM_SummaryListBase<apm_configSummary> {
public:
    explicit gui_ZEM_configSummaryListforProc(const rc_procID* proc, GUI_ZEM_CALLSITE);
    apm_configSummary* GetNextConfig() { return Next(false, "", "", ""); }
};

class gui_ZEM_utilProcSummaryList : public gui_ZEM_SummaryListBase<apm_utilProcSummary> {
public:
    explicit gui_ZEM_utilProcSummaryList(GUI_ZEM_CALLSITE);
    apm_utilProcSummary* GetNextUtilProc() { return Next(false, "", "", ""); }
};

class gui_ZEM_dataSourceSummaryList : public gui_ZEM_SummaryListBase<dm_sourceSummary> {
public:
    explicit gui_ZEM_dataSourceSummaryList(GUI_ZEM_CALLSITE);
    dm_sourceSummary* GetFirstDataSource() { return First(); }
    dm_sourceSummary* GetNextDataSource();
};

class gui_ZEM_ipSummaryList : public gui_ZEM_SummaryListBase<ipm_ipSummary> {
public:
    explicit gui_ZEM_ipSummaryList(GUI_ZEM_CALLSITE);
    // The result of an awaited read (ipm_ListIPsAwaited), taken and reported as a read's.
    gui_ZEM_ipSummaryList(int rc, int32_t count, ipm_ipSummary* ips, const zemError& err, GUI_ZEM_CALLSITE);
    ipm_ipSummary* GetFirstIPAddr() { return First(); }
    ipm_ipSummary* GetNextIPAddr();
};

class gui_ZEM_AliasInfoList : public gui_ZEM_SummaryListBase<cam_aliasInfo> {
public:
    explicit gui_ZEM_AliasInfoList(GUI_ZEM_CALLSITE);
    cam_aliasInfo* GetFirstAlias() { return First(); }
    cam_aliasInfo* GetNextAlias();
};

// The nodes a data source may attach with its run-time state on each (1 when the agent reported
// nothing for a node): the valid-node list of a restricted source, else every node of the domain.
class gui_ZEM_nodeRTListforDataSource {
public:
    explicit gui_ZEM_nodeRTListforDataSource(const dm_sourceID* source);
    int32_t Count() const { return int32_t(entries_.size()); }
    gui_ZEM_nodeRTEntry* GetFirstNodeRT();
    gui_ZEM_nodeRTEntry* GetNextNodeRT();

private:
    std::vector<gui_ZEM_nodeRTEntry> entries_;
    int cursor_ = 0;
};

class gui_ZEM_volumeTypeSummaryList : public gui_ZEM_SummaryListBase<dm_volumeTypeSummary> {
public:
    explicit gui_ZEM_volumeTypeSummaryList(GUI_ZEM_CALLSITE);
    dm_volumeTypeSummary* GetFirstVolumeType() { return First(); }
    dm_volumeTypeSummary* GetNextVolumeType();
};

class gui_ZEM_ruleSummaryList : public gui_ZEM_SummaryListBase<rum_ruleSummary> {
public:
    // folderType 0: the main rule folder; any other value: the availability rule folder.
    explicit gui_ZEM_ruleSummaryList(int folderType, GUI_ZEM_CALLSITE);
    // The result of an awaited read of the folder (rum_ListRulesAwaited), taken and reported as a
    // read's (and refreshing the summaries known, as a read does).
    gui_ZEM_ruleSummaryList(int folderType, int rc, int32_t count, rum_ruleSummary* rules,
                            const zemError& err, GUI_ZEM_CALLSITE);
    rum_ruleSummary* GetNextRule() { return Next(false, "", "", ""); }
    // Both walk from the start.
    bool RuleIsEnabled(const rum_ruleID* rule);
    rum_ruleSummary* GetSummary(const rum_ruleID* rule);
};

class gui_ZEM_triggerSummaryList : public gui_ZEM_SummaryListBase<sam_monitorSummary> {
public:
    explicit gui_ZEM_triggerSummaryList(GUI_ZEM_CALLSITE);
    sam_monitorSummary* GetNextMonitor() { return Next(false, "", "", ""); }
};

// The trigger ids of one rule's definition (no rule: empty). Every failure is reported.
class gui_ZEM_monitorIDListforRule {
public:
    explicit gui_ZEM_monitorIDListforRule(const rum_ruleID* rule, GUI_ZEM_CALLSITE);
    ~gui_ZEM_monitorIDListforRule();
    gui_ZEM_monitorIDListforRule(const gui_ZEM_monitorIDListforRule&) = delete;
    gui_ZEM_monitorIDListforRule& operator=(const gui_ZEM_monitorIDListforRule&) = delete;
    int32_t Count() const { return def_ ? def_->triggers.count : 0; }
    rc_monitorID* GetNextMonitor();

private:
    rum_ruleDef* def_ = nullptr;
    int cursor_ = 0;
};

class gui_ZEM_monitorSummaryList : public gui_ZEM_SummaryListBase<sam_stateMonitorSummary> {
public:
    explicit gui_ZEM_monitorSummaryList(GUI_ZEM_CALLSITE);
    sam_stateMonitorSummary* GetNextMonitor() { return Next(false, "", "", ""); }
};

class gui_ZEM_sensorSummaryListforClass : public gui_ZEM_SummaryListBase<sam_sensorSummary> {
public:
    explicit gui_ZEM_sensorSummaryListforClass(const rc_procClassID* procClass, GUI_ZEM_CALLSITE);
    sam_sensorSummary* GetNextSensor() { return Next(false, "", "", ""); }
};

class gui_ZEM_actuatorSummaryListforClass : public gui_ZEM_SummaryListBase<sam_actuatorSummary> {
public:
    explicit gui_ZEM_actuatorSummaryListforClass(const rc_procClassID* procClass, GUI_ZEM_CALLSITE);
    sam_actuatorSummary* GetNextActuator() { return Next(false, "", "", ""); }
};

class gui_ZEM_secUserSummaryList : public gui_ZEM_SummaryListBase<sec_userSummary> {
public:
    explicit gui_ZEM_secUserSummaryList(GUI_ZEM_CALLSITE);
    sec_userSummary* GetNextUser() { return Next(false, "", "", ""); }
};

class gui_ZEM_svcSummaryList : public gui_ZEM_SummaryListBase<apm_ntServiceSummary> {
public:
    explicit gui_ZEM_svcSummaryList(GUI_ZEM_CALLSITE);
    apm_ntServiceSummary* GetNextSvc() { return Next(false, "", "", ""); }
};

struct atm_attrObjId;
class gui_ZEM_attrList : public gui_ZEM_SummaryListBase<rc_attrEntry> {
public:
    explicit gui_ZEM_attrList(const atm_attrObjId* object, GUI_ZEM_CALLSITE);
    rc_attrEntry* GetNextAttr() { return Next(false, "", "", ""); }
};

// ---------------------------------------------------------------------------------------------
// The rule summaries the console knows. Every whole read of a rule folder (gui_ZEM_ruleSummaryList)
// refreshes them and the rule notices keep them current, as they keep the main window's rows, so a
// window that shows one rule finds its summary here instead of reading every rule of the folder. A
// lost connection forgets them; a rule not seen yet (defined since, perhaps by another console) is
// looked for in a new read of its folder.

// folderType as for gui_ZEM_ruleSummaryList. False when the folder does not hold the rule (or could
// not be read: reported as the list reports it).
bool GUI_ZEM_GetRuleSummary(int folderType, const rum_ruleID* rule, rum_ruleSummary* out, GUI_ZEM_CALLSITE);
// Every summary of the folder known (as last read, with the notices since, in that order), or null
// when none is known (never read, or forgotten with the connection).
const std::vector<rum_ruleSummary>* GUI_ZEM_KnownRuleSummaries(int folderType);
// The summaries of a rule folder one by one: those the console keeps when `kept` is asked for and
// some are kept, else a read of the folder (gui_ZEM_ruleSummaryList).
class gui_ZEM_ruleSummaries {
public:
    gui_ZEM_ruleSummaries(int folderType, bool kept, GUI_ZEM_CALLSITE);
    const rum_ruleSummary* Next();

private:
    const std::vector<rum_ruleSummary>* kept_ = nullptr;
    size_t next_ = 0;
    std::optional<gui_ZEM_ruleSummaryList> read_;
};
// A whole read of a rule folder with its reply awaited (rum_ListRulesAwaited), shared: whoever asks
// while one is on its way (or waits to be sent) joins it. Once the reply has come the summaries
// known are refreshed as by a read (a failure reported once) and each done still waiting runs, in
// the order they asked, told whether the folder was read. Gives the wait's id, or 0 when the
// request could not be sent (the failure reported and done run before returning). Cancelling a wait
// drops its done; a read nobody waits for any more is cancelled. A lost connection forgets the read
// and its waits, as it forgets awaited requests.
using GUI_ZEM_RuleFolderDone = std::function<void(bool read)>;
uint64_t GUI_ZEM_ReadRuleFolderAwaited(int folderType, GUI_ZEM_RuleFolderDone done, GUI_ZEM_CALLSITE);
void GUI_ZEM_CancelRuleFolderWait(uint64_t wait);
bool GUI_ZEM_RuleFolderWaiting(uint64_t wait); // its done is still to run
// How many times the folder was read whole: a window that finds it changed since a notice knows
// the summaries known are as read after that notice.
uint64_t GUI_ZEM_RuleFolderReads(int folderType);
// A rule notice: the summary replaces the one known (or joins its folder's).
void GUI_ZEM_NoteRuleSummary(const rum_ruleSummary* summary);
// The connection was lost: nothing known is current any more.
void GUI_ZEM_ForgetRuleSummaries();

// ---------------------------------------------------------------------------------------------
// One object's summary, read by its name where a window shows a few objects of a long list. The
// object's "not defined" code gives false silently; other failures are reported as the lists
// report them (and give false).

bool GUI_ZEM_GetProcSummary(const rc_procID* proc, apm_procSummary* out, GUI_ZEM_CALLSITE);
// The managed IP that has the address (the last the agent names when several have it).
bool GUI_ZEM_GetIPSummaryByAddr(const char* addr, ipm_ipSummary* out, GUI_ZEM_CALLSITE);
bool GUI_ZEM_GetAliasInfo(const rc_nodeID* alias, cam_aliasInfo* out, GUI_ZEM_CALLSITE);

#undef GUI_ZEM_CALLSITE
