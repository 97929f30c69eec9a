/*
 * Reads the agent's lists (nodes, process classes, processes, configurations, utility processes,
 * services, data sources, volume types, IP addresses, aliases, rules, triggers, monitors, sensors,
 * actuators, users, attributes) into cursor-walked summary lists, and reads single objects by
 * name. Every list goes through gui_ZEM_SummaryListBase: a constructor either copies a record set
 * already read inside a GUI_ZEM_SharedReads scope or calls the proxy, and Take keeps the result,
 * stores it for later readers in the same scope and reports failures. An expected per-list code
 * leaves the list empty without a box. Rule lists also fill a per-folder cache that single-rule
 * lookups, change notices and awaited folder reads share, and awaited reads keep a queue of
 * callbacks for each folder.
 */
#include "gui_zem_lists.h"

#include "gui_uiconv_error.h"
#include "gui_zem_conven.h"
#include "gui_zem_mappings.h"

#include "apm.h"
#include "atm.h"
#include "cam.h"
#include "dm.h"
#include "ipm.h"
#include "mm.h"
#include "nm.h"
#include "rm.h"
#include "sam.h"
#include "sec.h"
#include "upm_transport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

// The unit name passed to the memory scopes and printed in the rc_free trace.
static const char* const zem_unit = "gui_zem_lists";

namespace {

// Set by GUI_ZEM_SetDomainName; GetNextProcClass skips a class with this name, and skips nothing
// while it is empty.
std::string g_domainName;

// Keeps only the part after the last '/', so the error box shows a file name and not a build path;
// null gives "".
const char* BaseName(const char* path) {
    if (!path) return "";
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Names are compared over at most 32 bytes, so two names that agree in their first 32 bytes count
// as equal even without a terminator.
bool SameName(const char* a, const char* b) {
    return strncmp(a, b, 32) == 0;
}

// Failures go through three steps in this order: the installed special-error interceptor may take
// the error; an error whose newest code is emptyCode is silent (an emptyCode of 0 silences
// nothing); anything else goes to the agent error box.
void ReportFailure(const zemError& err, int32_t emptyCode, const char* file, unsigned line) {
    if (GUI_ApplySpecialErrorInterception(&err, nullptr)) return;
    if (emptyCode && zem_newestIs(&err, emptyCode)) return;
    GUI_ZEM_ERROR_PRIVATE(&err, BaseName(file), line);
}

void Free(void* records) {
    // A failing rc_free is not raised as an error; it only prints the unit and line to standard
    // output.
    if (records && rc_free(records) != 0) printf("RC_FREE location: %s : %d\n\n", zem_unit, __LINE__);
}

// Builds a std::string from a name field that may fill all 32 bytes with no terminator.
std::string Name32(const char* s) {
    return std::string(s, strnlen(s, 32));
}

// Shared reads: the records of each list read while sharing, by kind and argument.
struct SharedRead {
    // The raw bytes of count records, copied whole, so only record types that can be copied byte
    // by byte belong here.
    std::string bytes;
    int32_t count = 0;
};
// Nesting depth of GUI_ZEM_SharedReads scopes; reads are shared only while it is above zero.
int g_shareDepth = 0;
// Keyed by kind, a NUL byte, then the argument, so "procs" with one class cannot collide with
// another kind whose name happens to continue those letters.
std::map<std::string, SharedRead> g_shared;

} // namespace

// Every scope that opens, nested or not, begins with an empty store; only the outermost close
// clears it again.
GUI_ZEM_SharedReads::GUI_ZEM_SharedReads() {
    g_shared.clear();
    g_shareDepth++;
    // The long lists some windows await go out once every window has read what it reads now:
    // otherwise each read would wait behind them.
    UPM_holdAwaited();
}

GUI_ZEM_SharedReads::~GUI_ZEM_SharedReads() {
    // The matching UPM_releaseAwaited runs on each close, nested or not, so holds and releases
    // stay paired.
    if (--g_shareDepth == 0) g_shared.clear();
    UPM_releaseAwaited();
}

// Lets a caller throw away stored reads inside a scope, so the next list of each kind reads from
// the agent again.
void GUI_ZEM_ForgetSharedReads() {
    g_shared.clear();
}

bool GUI_ZEM_ReadsShared() {
    return g_shareDepth > 0;
}

// A null name is stored as "", which turns off the class filter in GetNextProcClass.
void GUI_ZEM_SetDomainName(const char* domainName) {
    g_domainName = domainName ? domainName : "";
}
const char* GUI_ZEM_DomainName() {
    return g_domainName.c_str();
}

// ---------------------------------------------------------------------------------------------
// Shared shape

template <class R> gui_ZEM_SummaryListBase<R>::~gui_ZEM_SummaryListBase() {
    // Frees whatever records the list holds, whether a proxy allocated them or FromSharedRead
    // copied them.
    Free(records_);
}

// Keeps a proxy reply. On success a null record pointer forces the count to 0, and when
// FromSharedRead missed inside a scope (shareKey_ set) the records are stored for the next reader.
// On failure the list stays empty and the error is reported. Example: rc 0, count 3, records
// present gives count_ 3, and three records' bytes are stored under shareKey_.
template <class R>
void gui_ZEM_SummaryListBase<R>::Take(int rc, int32_t count, R* records, const zemError& err,
                                      int32_t emptyCode, const char* file, unsigned line) {
    if (rc == 0) {
        count_ = records ? count : 0;
        records_ = records;
        if (g_shareDepth > 0 && !shareKey_.empty()) {
            SharedRead& s = g_shared[shareKey_];
            s.count = count_;
            s.bytes.assign(reinterpret_cast<const char*>(records_), size_t(count_) * sizeof(R));
        }
        return;
    }
    count_ = 0;
    records_ = nullptr;
    ReportFailure(err, emptyCode, file, line);
}

// Returns true when a stored read served this list, so the constructor skips its proxy call. On a
// miss inside a scope it remembers the key, so the Take that follows stores the result. Outside
// any scope it always returns false.
template <class R>
bool gui_ZEM_SummaryListBase<R>::FromSharedRead(const char* kind, const std::string& argument) {
    if (g_shareDepth == 0) return false;
    // The first lists that miss in a scope fill the store; later lists of the same kind and
    // argument reuse it.
    std::string key = std::string(kind) + '\0' + argument;
    auto it = g_shared.find(key);
    if (it == g_shared.end()) {
        shareKey_ = std::move(key);
        return false;
    }
    // A copy of its own in a memory scope, as a read gives: the reader may change its records.
    const SharedRead& s = it->second;
    // A stored count of 0 gives an empty list with no allocation; the return is still true, so an
    // empty answer is shared as well.
    if (s.count > 0) {
        mm_startScope(zem_unit, __LINE__);
        // The copy sits in a memory scope just as a proxy reply does, so Free and rc_free release
        // it the same way.
        void* p = mm_MallocOverwritten(s.bytes.size());
        if (!p) {
            mm_endScope();
            // If allocation fails the list falls back to a real proxy read; shareKey_ stays empty
            // here, so that read is not stored again.
            return false; // read it then
        }
        mm_assocScope(p, zem_unit, __LINE__);
        memcpy(p, s.bytes.data(), s.bytes.size());
        records_ = static_cast<R*>(p);
    }
    count_ = s.count;
    return true;
}

// Moves the cursor to the second record and returns the first. Example with three records: First
// gives [0]; Next gives [1], then [2], then null.
template <class R> R* gui_ZEM_SummaryListBase<R>::First() {
    if (count_ <= 0) return nullptr;
    cursor_ = 1;
    return &records_[0];
}

// With requireFirst, calling Next before First raises an internal error naming the class and both
// operations and returns null. Without it, Next starts at record 0.
template <class R>
R* gui_ZEM_SummaryListBase<R>::Next(bool requireFirst, const char* className, const char* operation,
                                    const char* firstOp) {
    if (requireFirst && cursor_ == 0) {
        char msg[256];
        snprintf(msg, sizeof msg, "%s::%s: %s was not called first.", className, operation, firstOp);
        UICONV_INTERNAL_ERROR(msg);
        return nullptr;
    }
    if (cursor_ >= count_) return nullptr;
    return &records_[cursor_++];
}

// The template's members are defined only in this file, so each record type that a list uses has
// to be instantiated here.
template class gui_ZEM_SummaryListBase<nm_nodeSummary>;
template class gui_ZEM_SummaryListBase<apm_procClassSummary>;
template class gui_ZEM_SummaryListBase<apm_procSummary>;
template class gui_ZEM_SummaryListBase<apm_configSummary>;
template class gui_ZEM_SummaryListBase<apm_utilProcSummary>;
template class gui_ZEM_SummaryListBase<dm_sourceSummary>;
template class gui_ZEM_SummaryListBase<ipm_ipSummary>;
template class gui_ZEM_SummaryListBase<cam_aliasInfo>;
template class gui_ZEM_SummaryListBase<dm_volumeTypeSummary>;
template class gui_ZEM_SummaryListBase<rum_ruleSummary>;
template class gui_ZEM_SummaryListBase<sam_monitorSummary>;
template class gui_ZEM_SummaryListBase<sam_stateMonitorSummary>;
template class gui_ZEM_SummaryListBase<sam_sensorSummary>;
template class gui_ZEM_SummaryListBase<sam_actuatorSummary>;
template class gui_ZEM_SummaryListBase<sec_userSummary>;
template class gui_ZEM_SummaryListBase<apm_ntServiceSummary>;
template class gui_ZEM_SummaryListBase<rc_attrEntry>;

// ---------------------------------------------------------------------------------------------
// Nodes

gui_ZEM_nodeSummaryList::gui_ZEM_nodeSummaryList(const char* file, unsigned line) {
    if (FromSharedRead("nodes")) return;
    zemError err;
    int32_t n = 0;
    nm_nodeSummary* r = nullptr;
    const int rc = nm_ListNodes(&n, &r, &err);
    // An error whose newest code is 10014 leaves the node list empty with no box; any other
    // failure is reported.
    Take(rc, n, r, err, 10014, file, line);
}

nm_nodeSummary* gui_ZEM_nodeSummaryList::GetNextNode() {
    return Next(true, "gui_ZEM_nodeSummaryList", "GetNextNode", "GetFirstNode");
}

// True only while the cursor has not moved, that is before GetFirstNode or any scan. The scans
// below use up the cursor, so after one of them GetNextNode returns null until GetFirstNode is
// called.
bool gui_ZEM_nodeSummaryList::AtFirst(const char* operation) {
    if (cursor_ == 0) return true;
    char msg[160];
    snprintf(msg, sizeof msg, "gui_ZEM_nodeSummaryList::%s: Not at first element", operation);
    UICONV_INTERNAL_ERROR(msg);
    return false;
}

// Counts the primary nodes in any state; on a list that was already walked it raises an internal
// error and gives 0.
int gui_ZEM_nodeSummaryList::NumberOfPrimaries() {
    if (!AtFirst("NumberOfPrimaries")) return 0;
    int n = 0;
    while (cursor_ < count_)
        if (records_[cursor_++].nodeType == NM_NODE_PRIMARY) ++n;
    return n;
}

// Resets the cursor itself, so unlike the other scans it can follow any walk of the list.
int gui_ZEM_nodeSummaryList::NumPrimariesNotRunning() {
    cursor_ = 0;
    int n = 0;
    while (cursor_ < count_) {
        const nm_nodeSummary& r = records_[cursor_++];
        if (r.nodeType == NM_NODE_PRIMARY && r.state != NM_NODE_RUNNING) ++n;
    }
    return n;
}

// An empty list gives false, while a list that holds no primary at all gives true. Example: one
// secondary node only returns true.
bool gui_ZEM_nodeSummaryList::AllPrimariesAreRunning() {
    if (!AtFirst("AllPrimariesAreRunning") || count_ == 0) return false;
    while (cursor_ < count_) {
        const nm_nodeSummary& r = records_[cursor_++];
        if (r.nodeType == NM_NODE_PRIMARY && r.state != NM_NODE_RUNNING) return false;
    }
    return true;
}

// True only when exactly one primary is running and that primary is node. Example: two running
// primaries return false even if node is one of them.
bool gui_ZEM_nodeSummaryList::LastPrimaryNode(const rc_nodeID* node) {
    if (!AtFirst("LastPrimaryNode") || !node) return false;
    int running = 0;
    const nm_nodeSummary* only = nullptr;
    while (cursor_ < count_) {
        const nm_nodeSummary& r = records_[cursor_++];
        if (r.nodeType == NM_NODE_PRIMARY && r.state == NM_NODE_RUNNING) {
            ++running;
            only = &r;
        }
    }
    return running == 1 && SameName(only->node.name, node->name);
}

// The first record whose name matches decides the result; no match gives false.
bool gui_ZEM_nodeSummaryList::NodeIsRunning(const rc_nodeID* node) {
    if (!AtFirst("NodeIsRunning") || !node) return false;
    while (cursor_ < count_) {
        const nm_nodeSummary& r = records_[cursor_++];
        if (SameName(r.node.name, node->name)) return r.state == NM_NODE_RUNNING;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Processes

namespace {
// Copies GUI_MainApplFolderID into the folder name field, cut to the field's size.
apm_applFolderID MainFolder() {
    apm_applFolderID f{};
    snprintf(f.name, sizeof f.name, "%s", GUI_MainApplFolderID);
    return f;
}
} // namespace

gui_ZEM_procClassSummaryList::gui_ZEM_procClassSummaryList(const char* file, unsigned line) {
    if (FromSharedRead("classes")) return;
    zemError err;
    apm_applFolderID folder = MainFolder();
    int32_t n = 0;
    apm_procClassSummary* r = nullptr;
    // Only the classes in the main application folder are listed.
    const int rc = apm_ListProcClasses(&folder, &n, &r, &err);
    Take(rc, n, r, err, 10008, file, line);
}

// Skips any class whose name equals the domain name. It uses Next without requireFirst, so calling
// it before First starts at the first record.
apm_procClassSummary* gui_ZEM_procClassSummaryList::GetNextProcClass() {
    for (;;) {
        apm_procClassSummary* r = Next(false, "", "", "");
        if (!r || g_domainName.empty() || !SameName(r->procClass.name, g_domainName.c_str())) return r;
    }
}

gui_ZEM_procSummaryListforClass::gui_ZEM_procSummaryListforClass(const rc_procClassID* procClass,
                                                                 const char* file, unsigned line) {
    // Each class is stored under its own key, so the lists of different classes within one scope
    // are kept apart.
    if (FromSharedRead("procs", Name32(procClass->name))) return;
    zemError err;
    rc_procClassID id = *procClass;
    int32_t n = 0;
    apm_procSummary* r = nullptr;
    const int rc = apm_ListProcs(&id, &n, &r, &err);
    Take(rc, n, r, err, 10021, file, line);
}

// Builds the list from a reply the caller already holds, with the same empty-code handling as a
// read.
gui_ZEM_procSummaryListforClass::gui_ZEM_procSummaryListforClass(int rc, int32_t count,
                                                                 apm_procSummary* procs, const zemError& err,
                                                                 const char* file, unsigned line) {
    Take(rc, count, procs, err, 10021, file, line);
}

apm_procSummary* gui_ZEM_procSummaryListforClass::GetNextProc() {
    return Next(true, "gui_ZEM_procSummaryListforClass", "GetNextProc", "GetFirstProc");
}

// No shared read here: the configurations of every process are read from the agent each time.
gui_ZEM_configSummaryListforProc::gui_ZEM_configSummaryListforProc(const rc_procID* proc, const char* file,
                                                                   unsigned line) {
    zemError err;
    rc_procID id = *proc;
    int32_t n = 0;
    apm_configSummary* r = nullptr;
    const int rc = apm_ListConfigs(&id, &n, &r, &err);
    Take(rc, n, r, err, 10016, file, line);
}

gui_ZEM_utilProcSummaryList::gui_ZEM_utilProcSummaryList(const char* file, unsigned line) {
    if (FromSharedRead("utilprocs")) return;
    zemError err;
    apm_applFolderID folder = MainFolder();
    int32_t n = 0;
    apm_utilProcSummary* r = nullptr;
    const int rc = apm_ListUtilProcs(&folder, &n, &r, &err);
    Take(rc, n, r, err, 10020, file, line);
}

gui_ZEM_svcSummaryList::gui_ZEM_svcSummaryList(const char* file, unsigned line) {
    if (FromSharedRead("services")) return;
    zemError err;
    int32_t n = 0;
    apm_ntServiceSummary* r = nullptr;
    const int rc = apm_ListAllServices(&n, &r, &err);
    Take(rc, n, r, err, 10041, file, line);
}

// ---------------------------------------------------------------------------------------------
// Data sources

gui_ZEM_dataSourceSummaryList::gui_ZEM_dataSourceSummaryList(const char* file, unsigned line) {
    if (FromSharedRead("datasources")) return;
    zemError err;
    int32_t n = 0;
    dm_sourceSummary* r = nullptr;
    const int rc = dm_ListDataSources(&n, &r, &err);
    Take(rc, n, r, err, 10045, file, line);
}

dm_sourceSummary* gui_ZEM_dataSourceSummaryList::GetNextDataSource() {
    return Next(true, "gui_ZEM_dataSourceSummaryList", "GetNextDataSource", "GetFirstDataSource");
}

gui_ZEM_volumeTypeSummaryList::gui_ZEM_volumeTypeSummaryList(const char* file, unsigned line) {
    if (FromSharedRead("volumetypes")) return;
    zemError err;
    int32_t n = 0;
    dm_volumeTypeSummary* r = nullptr;
    const int rc = dm_ListVolumeTypes(&n, &r, &err);
    Take(rc, n, r, err, 10047, file, line);
}

dm_volumeTypeSummary* gui_ZEM_volumeTypeSummaryList::GetNextVolumeType() {
    return Next(true, "gui_ZEM_volumeTypeSummaryList", "GetNextVolumeType", "GetFirstVolumeType");
}

// Lists each node the data source may run on, with its runtime state. Any failure of the silent
// wrapper (a null message line) leaves the list empty.
gui_ZEM_nodeRTListforDataSource::gui_ZEM_nodeRTListforDataSource(const dm_sourceID* source) {
    if (!source) return;
    dm_sourceID id = *source;
    dm_sourceDef* def = nullptr;
    if (!GUI_GetDataSourceDefWrapper(nullptr, &id, &def) || !def) return;
    auto add = [this](const char* node) {
        gui_ZEM_nodeRTEntry e{};
        // "%.31s" keeps at most 31 characters, so the entry's node name stays terminated.
        snprintf(e.node, sizeof e.node, "%.31s", node);
        // A node that has no runtime record in the definition keeps state 1.
        e.state = 1;
        entries_.push_back(e);
    };
    // Scope kind 1 names its nodes in the definition; any other kind means every node of the
    // domain, read through a node list (shared too, when a scope is open).
    if (def->scope.kind == 1) {
        for (uint32_t i = 0; i < def->scope.count; ++i)
            add(def->scope.nodes[i].name);
    } else {
        gui_ZEM_nodeSummaryList nodes;
        for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode())
            add(n->node.name);
    }
    // Each entry takes the state of the first runtime record with its name. Example: scope A, B
    // with a runtime record for B only gives A with state 1 and B with B's state.
    for (gui_ZEM_nodeRTEntry& e : entries_) {
        for (uint32_t i = 0; i < def->nodeCount; ++i) {
            if (SameName(def->nodes[i].node.name, e.node)) {
                e.state = def->nodes[i].state;
                break;
            }
        }
    }
    Free(def);
}

gui_ZEM_nodeRTEntry* gui_ZEM_nodeRTListforDataSource::GetFirstNodeRT() {
    if (entries_.empty()) return nullptr;
    cursor_ = 1;
    return &entries_[0];
}

// The same First-then-Next rule as the summary lists: Next before First is an internal error.
gui_ZEM_nodeRTEntry* gui_ZEM_nodeRTListforDataSource::GetNextNodeRT() {
    if (cursor_ == 0) {
        UICONV_INTERNAL_ERROR(
            "gui_ZEM_nodeRTListforDataSource::GetNextNodeRT: GetFirstNodeRT was not called first.");
        return nullptr;
    }
    if (cursor_ >= int(entries_.size())) return nullptr;
    return &entries_[size_t(cursor_++)];
}

// ---------------------------------------------------------------------------------------------
// Managed IP addresses and node aliases

gui_ZEM_ipSummaryList::gui_ZEM_ipSummaryList(const char* file, unsigned line) {
    if (FromSharedRead("ips")) return;
    zemError err;
    int32_t n = 0;
    ipm_ipSummary* r = nullptr;
    const int rc = ipm_ListIPs(&n, &r, &err);
    // Both constructors treat newest code 16009 as an empty list.
    Take(rc, n, r, err, 16009, file, line);
}

gui_ZEM_ipSummaryList::gui_ZEM_ipSummaryList(int rc, int32_t count, ipm_ipSummary* ips, const zemError& err,
                                             const char* file, unsigned line) {
    Take(rc, count, ips, err, 16009, file, line);
}

ipm_ipSummary* gui_ZEM_ipSummaryList::GetNextIPAddr() {
    return Next(true, "gui_ZEM_ipSummaryList", "GetNextIPAddr", "GetFirstIPAddr");
}

gui_ZEM_AliasInfoList::gui_ZEM_AliasInfoList(const char* file, unsigned line) {
    if (FromSharedRead("aliases")) return;
    zemError err;
    int32_t n = 0;
    cam_aliasInfo* r = nullptr;
    const int rc = cam_ListNodeAliases(&n, &r, &err);
    Take(rc, n, r, err, 17010, file, line);
}

cam_aliasInfo* gui_ZEM_AliasInfoList::GetNextAlias() {
    return Next(true, "gui_ZEM_AliasInfoList", "GetNextAlias", "GetFirstAlias");
}

// ---------------------------------------------------------------------------------------------
// Rules, triggers, monitors

namespace {

// The summaries of one rule folder as last read, with the notices since. The index (positions
// sorted by name) is built when first needed, so that a read (the main window's rebuild) costs one
// copy, and it holds no names of its own.
class RuleFolderCache {
public:
    // Copies the records (none when the pointer is null), counts the read and drops the index so
    // that Lookup rebuilds it from the new order.
    void Fill(const rum_ruleSummary* records, int32_t count) {
        rules_.assign(records, records + (records ? count : 0));
        reads_++;
        index_.clear();
        indexed_ = false;
        valid_ = true;
    }
    void Forget() {
        // Swapping with empty vectors releases their memory, which clear() would keep.
        std::vector<rum_ruleSummary>().swap(rules_);
        std::vector<uint32_t>().swap(index_);
        indexed_ = false;
        valid_ = false;
    }
    bool Valid() const { return valid_; }
    uint64_t Reads() const { return reads_; }
    const std::vector<rum_ruleSummary>& All() const { return rules_; }
    // Null unless the entry Lookup finds carries exactly this name.
    const rum_ruleSummary* Find(const char* name) {
        auto it = Lookup(name);
        return it == index_.end() || !SameName(rules_[*it].rule.name, name) ? nullptr : &rules_[*it];
    }
    // Replaces the summary of a known rule or adds a new one at its sorted place in the index.
    // While the cache is not valid, notices are ignored until the next Fill.
    void Note(const rum_ruleSummary& s) {
        if (!valid_) return;
        auto it = Lookup(s.rule.name);
        if (it != index_.end() && SameName(rules_[*it].rule.name, s.rule.name)) {
            rules_[*it] = s;
            return;
        }
        // The new record goes to the end of rules_ and its position is inserted at the lower
        // bound, which keeps index_ sorted without sorting again.
        index_.insert(it, uint32_t(rules_.size()));
        rules_.push_back(s);
    }

private:
    // The first position whose name is not before name (the first of equal names, in read order,
    // as a walk from the start finds it).
    std::vector<uint32_t>::iterator Lookup(const char* name) {
        // The index is built on the first lookup after a Fill; stable_sort keeps rules of equal
        // name in read order, so lower_bound lands on the first of them.
        if (!indexed_) {
            index_.resize(rules_.size());
            for (size_t i = 0; i < rules_.size(); i++)
                index_[i] = uint32_t(i);
            std::stable_sort(index_.begin(), index_.end(), [this](uint32_t a, uint32_t b) {
                return strncmp(rules_[a].rule.name, rules_[b].rule.name, sizeof rules_[a].rule.name) < 0;
            });
            indexed_ = true;
        }
        return std::lower_bound(index_.begin(), index_.end(), name, [this](uint32_t a, const char* n) {
            return strncmp(rules_[a].rule.name, n, sizeof rules_[a].rule.name) < 0;
        });
    }
    // Records in read order, then noticed additions at the end.
    std::vector<rum_ruleSummary> rules_;
    // Positions in rules_, sorted by name; valid only while indexed_ is true.
    std::vector<uint32_t> index_;
    bool indexed_ = false;
    bool valid_ = false;
    // Counts Fills only; Note does not change it.
    uint64_t reads_ = 0;
};

RuleFolderCache& KnownRules(int folderType) {
    static RuleFolderCache main, avail;
    // 0 selects the main folder; any other value selects the availability folder.
    return folderType == 0 ? main : avail;
}

} // namespace

// Answers from the cache when it knows the rule; otherwise a full read refreshes the cache through
// the list constructor and the cache is asked again. Returns false for a null rule or a rule still
// unknown; out may be null when only existence is wanted.
bool GUI_ZEM_GetRuleSummary(int folderType, const rum_ruleID* rule, rum_ruleSummary* out, const char* file,
                            unsigned line) {
    if (!rule) return false;
    RuleFolderCache& known = KnownRules(folderType);
    const rum_ruleSummary* s = known.Valid() ? known.Find(rule->name) : nullptr;
    if (!s) {
        gui_ZEM_ruleSummaryList read(folderType, file, line); // refreshes what is known
        s = known.Valid() ? known.Find(rule->name) : nullptr;
    }
    if (s && out) *out = *s;
    return s != nullptr;
}

// The pointer looks into the cache itself, so a later Fill, Forget or Note that adds a rule can
// move or empty what it points to.
const std::vector<rum_ruleSummary>* GUI_ZEM_KnownRuleSummaries(int folderType) {
    const RuleFolderCache& known = KnownRules(folderType);
    return known.Valid() ? &known.All() : nullptr;
}

// kept asks for the cached summaries; if the cache is not valid it falls back to a real read.
gui_ZEM_ruleSummaries::gui_ZEM_ruleSummaries(int folderType, bool kept, const char* file, unsigned line)
    : kept_(kept ? GUI_ZEM_KnownRuleSummaries(folderType) : nullptr) {
    if (!kept_) read_.emplace(folderType, file, line);
}

const rum_ruleSummary* gui_ZEM_ruleSummaries::Next() {
    if (kept_) return next_ < kept_->size() ? &(*kept_)[next_++] : nullptr;
    return read_->GetNextRule();
}

namespace {
// The shared awaited reads of the two folders, and who waits for them.
struct RuleFolderWait {
    // Returned to the caller to cancel or query this wait; numbering starts at 1, so 0 means no
    // wait.
    uint64_t id;
    int folder;    // 0 or 1
    uint64_t read; // the read waited for
    GUI_ZEM_RuleFolderDone done;
};
std::vector<RuleFolderWait> g_ruleFolderWaits;
// The transport ticket of the folder's read in flight, cleared when its reply or a cancel arrives.
uint64_t g_ruleFolderTicket[2] = {0, 0}; // the read on its way (0: none)
// Goes up with each awaited read, so a reply can tell whether it is still the newest read.
uint64_t g_ruleFolderRead[2] = {0, 0};   // serial of the folder's newest read
uint64_t g_nextRuleFolderWait = 1;

// Runs, one by one, the waits of the folder's read: each done may ask for another read, whose
// waits are not these.
void RunRuleFolderWaits(int folder, uint64_t read, bool ok) {
    for (;;) {
        auto it = std::find_if(g_ruleFolderWaits.begin(), g_ruleFolderWaits.end(),
                               [&](const RuleFolderWait& w) { return w.folder == folder && w.read == read; });
        if (it == g_ruleFolderWaits.end()) return;
        GUI_ZEM_RuleFolderDone done = std::move(it->done);
        g_ruleFolderWaits.erase(it);
        if (done) done(ok);
    }
}
} // namespace

// Joins a read that is still awaited for the folder, or starts a new one. done runs once with true
// when the reply filled the cache. If the request cannot be sent, done runs with false before this
// returns, and 0 is returned instead of an id.
uint64_t GUI_ZEM_ReadRuleFolderAwaited(int folderType, GUI_ZEM_RuleFolderDone done, const char* file,
                                       unsigned line) {
    const int f = folderType == 0 ? 0 : 1;
    const uint64_t id = g_nextRuleFolderWait++;
    if (g_ruleFolderTicket[f] && UPM_awaiting(g_ruleFolderTicket[f])) {
        g_ruleFolderWaits.push_back({id, f, g_ruleFolderRead[f], std::move(done)});
        return id;
    }
    // A read lost with its connection is waited for no more.
    std::erase_if(g_ruleFolderWaits, [&](const RuleFolderWait& w) { return w.folder == f; });
    const uint64_t read = ++g_ruleFolderRead[f];
    g_ruleFolderWaits.push_back({id, f, read, std::move(done)});
    // A reply to an older read leaves the ticket of a newer one alone.
    auto replied = [f, read, file, line](int rc, int32_t count, rum_ruleSummary* rules, const zemError& e) {
        if (g_ruleFolderRead[f] == read) g_ruleFolderTicket[f] = 0;
        bool ok = false;
        {
            // A failure is reported as a read's: the operator may answer a question meanwhile.
            gui_ZEM_ruleSummaryList list(f, rc, count, rules, e, file, line);
            ok = GUI_ZEM_KnownRuleSummaries(f) != nullptr;
        }
        RunRuleFolderWaits(f, read, ok);
    };
    rum_ruleFolderID folder{};
    snprintf(folder.name, sizeof folder.name, "%s", f == 0 ? GUI_MainRuleFolderID : GUI_AvailRuleFolderID);
    zemError err;
    uint64_t ticket = 0;
    if (rum_ListRulesAwaited(&folder, replied, &ticket, &err) != 0) {
        replied(1, 0, nullptr, err);
        return 0;
    }
    g_ruleFolderTicket[f] = ticket;
    return id;
}

// Removes one wait. When it belonged to the read in flight and no other wait remains for that
// read, the awaited reply is cancelled and the ticket cleared.
void GUI_ZEM_CancelRuleFolderWait(uint64_t wait) {
    auto it = std::find_if(g_ruleFolderWaits.begin(), g_ruleFolderWaits.end(),
                           [&](const RuleFolderWait& w) { return w.id == wait; });
    if (it == g_ruleFolderWaits.end()) return;
    const int f = it->folder;
    const uint64_t read = it->read;
    g_ruleFolderWaits.erase(it);
    if (g_ruleFolderRead[f] != read || !g_ruleFolderTicket[f]) return;
    if (std::none_of(g_ruleFolderWaits.begin(), g_ruleFolderWaits.end(),
                     [&](const RuleFolderWait& w) { return w.folder == f && w.read == read; })) {
        UPM_cancelAwaited(g_ruleFolderTicket[f]);
        g_ruleFolderTicket[f] = 0;
    }
}

// True only while the wait is queued, its folder's read is still awaited and that read is the
// newest; a wait of 0 is never waiting.
bool GUI_ZEM_RuleFolderWaiting(uint64_t wait) {
    return wait &&
           std::any_of(g_ruleFolderWaits.begin(), g_ruleFolderWaits.end(), [&](const RuleFolderWait& w) {
               return w.id == wait && UPM_awaiting(g_ruleFolderTicket[w.folder]) &&
                      g_ruleFolderRead[w.folder] == w.read;
           });
}

// Callers can compare two values to see whether the folder was read again in between.
uint64_t GUI_ZEM_RuleFolderReads(int folderType) {
    return KnownRules(folderType).Reads();
}

// A summary from a folder other than the two known ones is ignored.
void GUI_ZEM_NoteRuleSummary(const rum_ruleSummary* summary) {
    if (!summary) return;
    const std::string folder = Name32(summary->folder.name);
    if (folder == GUI_MainRuleFolderID)
        KnownRules(0).Note(*summary);
    else if (folder == GUI_AvailRuleFolderID)
        KnownRules(1).Note(*summary);
}

void GUI_ZEM_ForgetRuleSummaries() {
    KnownRules(0).Forget();
    KnownRules(1).Forget();
}

gui_ZEM_ruleSummaryList::gui_ZEM_ruleSummaryList(int folderType, const char* file, unsigned line) {
    // Stored records refill the cache only when it is not valid, so a valid cache keeps the
    // changes noted since its last read.
    if (FromSharedRead("rules", folderType == 0 ? "main" : "avail")) {
        if (!KnownRules(folderType).Valid()) KnownRules(folderType).Fill(records_, count_);
        return;
    }
    zemError err;
    rum_ruleFolderID folder{};
    snprintf(folder.name, sizeof folder.name, "%s",
             folderType == 0 ? GUI_MainRuleFolderID : GUI_AvailRuleFolderID);
    int32_t n = 0;
    rum_ruleSummary* r = nullptr;
    const int rc = rum_ListRules(&folder, &n, &r, &err);
    Take(rc, n, r, err, 10023, file, line);
    // Newest code 10023 counts as an empty folder: Take leaves count_ 0, so the cache is filled
    // with no rules rather than forgotten. Any other failure forgets the cache.
    if (rc == 0 || zem_newestIs(&err, 10023))
        KnownRules(folderType).Fill(records_, count_);
    else
        KnownRules(folderType).Forget();
}

// The awaited-read reply path, with the same cache handling as a direct read.
gui_ZEM_ruleSummaryList::gui_ZEM_ruleSummaryList(int folderType, int rc, int32_t count,
                                                 rum_ruleSummary* rules, const zemError& err,
                                                 const char* file, unsigned line) {
    Take(rc, count, rules, err, 10023, file, line);
    if (rc == 0 || zem_newestIs(&err, 10023))
        KnownRules(folderType).Fill(records_, count_);
    else
        KnownRules(folderType).Forget();
}

// Scans from the start on every call and leaves the cursor just past the match, or at the end.
rum_ruleSummary* gui_ZEM_ruleSummaryList::GetSummary(const rum_ruleID* rule) {
    if (!rule) return nullptr;
    cursor_ = 0;
    while (cursor_ < count_) {
        rum_ruleSummary* r = &records_[cursor_++];
        if (SameName(r->rule.name, rule->name)) return r;
    }
    return nullptr;
}

bool gui_ZEM_ruleSummaryList::RuleIsEnabled(const rum_ruleID* rule) {
    const rum_ruleSummary* r = GetSummary(rule);
    return r && GUI_RuleStateIsEnabled(r->stateFlags);
}

gui_ZEM_triggerSummaryList::gui_ZEM_triggerSummaryList(const char* file, unsigned line) {
    if (FromSharedRead("triggers")) return;
    zemError err;
    int32_t n = 0;
    sam_monitorSummary* r = nullptr;
    const int rc = sam_ListMonitors(&n, &r, &err);
    Take(rc, n, r, err, 10022, file, line);
}

// Keeps the rule's whole definition and walks its trigger list; any failure is reported, since no
// code is silenced.
gui_ZEM_monitorIDListforRule::gui_ZEM_monitorIDListforRule(const rum_ruleID* rule, const char* file,
                                                           unsigned line) {
    if (!rule) return;
    rum_ruleID id = *rule;
    zemError err;
    if (rum_GetRuleDef(&id, &def_, &err) == 0) return;
    def_ = nullptr;
    ReportFailure(err, 0, file, line);
}

gui_ZEM_monitorIDListforRule::~gui_ZEM_monitorIDListforRule() {
    Free(def_);
}

// Needs no First call: the cursor starts at 0 and a missing definition gives null at once.
rc_monitorID* gui_ZEM_monitorIDListforRule::GetNextMonitor() {
    if (!def_ || cursor_ >= int(def_->triggers.count)) return nullptr;
    return &def_->triggers.monitors[cursor_++];
}

gui_ZEM_monitorSummaryList::gui_ZEM_monitorSummaryList(const char* file, unsigned line) {
    if (FromSharedRead("monitors")) return;
    zemError err;
    int32_t n = 0;
    sam_stateMonitorSummary* r = nullptr;
    const int rc = sam_ListStateMonitors(&n, &r, &err);
    Take(rc, n, r, err, 10055, file, line);
}

// Sensors and actuators are read per class and never shared.
gui_ZEM_sensorSummaryListforClass::gui_ZEM_sensorSummaryListforClass(const rc_procClassID* procClass,
                                                                     const char* file, unsigned line) {
    zemError err;
    rc_procClassID id = *procClass;
    int32_t n = 0;
    sam_sensorSummary* r = nullptr;
    const int rc = sam_ListSensors(&id, &n, &r, &err);
    Take(rc, n, r, err, 10025, file, line);
}

gui_ZEM_actuatorSummaryListforClass::gui_ZEM_actuatorSummaryListforClass(const rc_procClassID* procClass,
                                                                         const char* file, unsigned line) {
    zemError err;
    rc_procClassID id = *procClass;
    int32_t n = 0;
    sam_actuatorSummary* r = nullptr;
    const int rc = sam_ListActuators(&id, &n, &r, &err);
    Take(rc, n, r, err, 10019, file, line);
}

gui_ZEM_secUserSummaryList::gui_ZEM_secUserSummaryList(const char* file, unsigned line) {
    if (FromSharedRead("users")) return;
    zemError err;
    int32_t n = 0;
    sec_userSummary* r = nullptr;
    const int rc = sec_ListUsers(&n, &r, &err);
    Take(rc, n, r, err, 10034, file, line);
}

// Attribute lists are read per object and never shared.
gui_ZEM_attrList::gui_ZEM_attrList(const atm_attrObjId* object, const char* file, unsigned line) {
    zemError err;
    atm_attrObjId id = *object;
    int32_t n = 0;
    rc_attrEntry* r = nullptr;
    const int rc = atm_ListObjAttrs(&id, &n, &r, &err);
    Take(rc, n, r, err, 10036, file, line);
}

// ---------------------------------------------------------------------------------------------
// One object by name

bool GUI_ZEM_GetProcSummary(const rc_procID* proc, apm_procSummary* out, const char* file, unsigned line) {
    zemError err;
    rc_procID id = *proc;
    apm_procSummary* r = nullptr;
    if (apm_GetProcSummary(&id, &r, &err) != 0) {
        // Newest code 10008 or 10021 is silent and any other failure is reported; out is written
        // only on success.
        ReportFailure(err, zem_newestIs(&err, 10008) ? 10008 : 10021, file, line);
        return false;
    }
    *out = *r;
    Free(r);
    return true;
}

bool GUI_ZEM_GetIPSummaryByAddr(const char* addr, ipm_ipSummary* out, const char* file, unsigned line) {
    zemError err;
    rc_inetAddr a{};
    // A null address is searched as "".
    snprintf(a.addr, sizeof a.addr, "%s", addr ? addr : "");
    int32_t n = 0;
    ipm_ipSummary* r = nullptr;
    if (ipm_ListNames(&a, &n, &r, &err) != 0) {
        ReportFailure(err, 16009, file, line);
        return false;
    }
    bool found = false;
    // Every record is checked, so when several records carry the same address the last one is
    // copied.
    for (int32_t i = 0; r && i < n; i++)
        if (strncmp(r[i].addr.addr, a.addr, sizeof a.addr) == 0) {
            *out = r[i];
            found = true;
        }
    Free(r);
    return found;
}

bool GUI_ZEM_GetAliasInfo(const rc_nodeID* alias, cam_aliasInfo* out, const char* file, unsigned line) {
    zemError err;
    rc_nodeID id = *alias;
    cam_aliasInfo* r = nullptr;
    // The alias record is copied to out and the proxy's copy freed; on failure out is left as it
    // was.
    if (cam_GetNodeAlias(&id, &r, &err) != 0) {
        ReportFailure(err, 17010, file, line);
        return false;
    }
    *out = *r;
    Free(r);
    return true;
}
