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

#include <cstdio>
#include <cstring>
#include <string>

static const char* const zem_unit = "gui_zem_lists";

namespace {

std::string g_domainName;

const char* BaseName(const char* path) {
    if (!path) return "";
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool SameName(const char* a, const char* b) {
    return strncmp(a, b, 32) == 0;
}

void ReportFailure(const zemError& err, int32_t emptyCode, const char* file, unsigned line) {
    if (GUI_ApplySpecialErrorInterception(&err, nullptr)) return;
    if (emptyCode && zem_newestIs(&err, emptyCode)) return;
    GUI_ZEM_ERROR_PRIVATE(&err, BaseName(file), line);
}

void Free(void* records) {
    if (records && rc_free(records) != 0) printf("RC_FREE location: %s : %d\n\n", zem_unit, __LINE__);
}

} // namespace

void GUI_ZEM_SetDomainName(const char* domainName) {
    g_domainName = domainName ? domainName : "";
}
const char* GUI_ZEM_DomainName() {
    return g_domainName.c_str();
}

// ---------------------------------------------------------------------------------------------
// Shared shape

template <class R> gui_ZEM_SummaryListBase<R>::~gui_ZEM_SummaryListBase() {
    Free(records_);
}

template <class R>
void gui_ZEM_SummaryListBase<R>::Take(int rc, int32_t count, R* records, const zemError& err,
                                      int32_t emptyCode, const char* file, unsigned line) {
    if (rc == 0) {
        count_ = records ? count : 0;
        records_ = records;
        return;
    }
    count_ = 0;
    records_ = nullptr;
    ReportFailure(err, emptyCode, file, line);
}

template <class R> R* gui_ZEM_SummaryListBase<R>::First() {
    if (count_ <= 0) return nullptr;
    cursor_ = 1;
    return &records_[0];
}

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
    zemError err;
    int32_t n = 0;
    nm_nodeSummary* r = nullptr;
    const int rc = nm_ListNodes(&n, &r, &err);
    Take(rc, n, r, err, 10014, file, line);
}

nm_nodeSummary* gui_ZEM_nodeSummaryList::GetNextNode() {
    return Next(true, "gui_ZEM_nodeSummaryList", "GetNextNode", "GetFirstNode");
}

bool gui_ZEM_nodeSummaryList::AtFirst(const char* operation) {
    if (cursor_ == 0) return true;
    char msg[160];
    snprintf(msg, sizeof msg, "gui_ZEM_nodeSummaryList::%s: Not at first element", operation);
    UICONV_INTERNAL_ERROR(msg);
    return false;
}

int gui_ZEM_nodeSummaryList::NumberOfPrimaries() {
    if (!AtFirst("NumberOfPrimaries")) return 0;
    int n = 0;
    while (cursor_ < count_)
        if (records_[cursor_++].nodeType == NM_NODE_PRIMARY) ++n;
    return n;
}

int gui_ZEM_nodeSummaryList::NumPrimariesNotRunning() {
    cursor_ = 0;
    int n = 0;
    while (cursor_ < count_) {
        const nm_nodeSummary& r = records_[cursor_++];
        if (r.nodeType == NM_NODE_PRIMARY && r.state != NM_NODE_RUNNING) ++n;
    }
    return n;
}

bool gui_ZEM_nodeSummaryList::AllPrimariesAreRunning() {
    if (!AtFirst("AllPrimariesAreRunning") || count_ == 0) return false;
    while (cursor_ < count_) {
        const nm_nodeSummary& r = records_[cursor_++];
        if (r.nodeType == NM_NODE_PRIMARY && r.state != NM_NODE_RUNNING) return false;
    }
    return true;
}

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
apm_applFolderID MainFolder() {
    apm_applFolderID f{};
    snprintf(f.name, sizeof f.name, "%s", GUI_MainApplFolderID);
    return f;
}
} // namespace

gui_ZEM_procClassSummaryList::gui_ZEM_procClassSummaryList(const char* file, unsigned line) {
    zemError err;
    apm_applFolderID folder = MainFolder();
    int32_t n = 0;
    apm_procClassSummary* r = nullptr;
    const int rc = apm_ListProcClasses(&folder, &n, &r, &err);
    Take(rc, n, r, err, 10008, file, line);
}

apm_procClassSummary* gui_ZEM_procClassSummaryList::GetNextProcClass() {
    for (;;) {
        apm_procClassSummary* r = Next(false, "", "", "");
        if (!r || g_domainName.empty() || !SameName(r->procClass.name, g_domainName.c_str())) return r;
    }
}

gui_ZEM_procSummaryListforClass::gui_ZEM_procSummaryListforClass(const rc_procClassID* procClass,
                                                                 const char* file, unsigned line) {
    zemError err;
    rc_procClassID id = *procClass;
    int32_t n = 0;
    apm_procSummary* r = nullptr;
    const int rc = apm_ListProcs(&id, &n, &r, &err);
    Take(rc, n, r, err, 10021, file, line);
}

apm_procSummary* gui_ZEM_procSummaryListforClass::GetNextProc() {
    return Next(true, "gui_ZEM_procSummaryListforClass", "GetNextProc", "GetFirstProc");
}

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
    zemError err;
    apm_applFolderID folder = MainFolder();
    int32_t n = 0;
    apm_utilProcSummary* r = nullptr;
    const int rc = apm_ListUtilProcs(&folder, &n, &r, &err);
    Take(rc, n, r, err, 10020, file, line);
}

gui_ZEM_svcSummaryList::gui_ZEM_svcSummaryList(const char* file, unsigned line) {
    zemError err;
    int32_t n = 0;
    apm_ntServiceSummary* r = nullptr;
    const int rc = apm_ListAllServices(&n, &r, &err);
    Take(rc, n, r, err, 10041, file, line);
}

// ---------------------------------------------------------------------------------------------
// Data sources

gui_ZEM_dataSourceSummaryList::gui_ZEM_dataSourceSummaryList(const char* file, unsigned line) {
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
    zemError err;
    int32_t n = 0;
    dm_volumeTypeSummary* r = nullptr;
    const int rc = dm_ListVolumeTypes(&n, &r, &err);
    Take(rc, n, r, err, 10047, file, line);
}

dm_volumeTypeSummary* gui_ZEM_volumeTypeSummaryList::GetNextVolumeType() {
    return Next(true, "gui_ZEM_volumeTypeSummaryList", "GetNextVolumeType", "GetFirstVolumeType");
}

gui_ZEM_nodeRTListforDataSource::gui_ZEM_nodeRTListforDataSource(const dm_sourceID* source) {
    if (!source) return;
    dm_sourceID id = *source;
    dm_sourceDef* def = nullptr;
    if (!GUI_GetDataSourceDefWrapper(nullptr, &id, &def) || !def) return;
    auto add = [this](const char* node) {
        gui_ZEM_nodeRTEntry e{};
        snprintf(e.node, sizeof e.node, "%.31s", node);
        e.state = 1;
        entries_.push_back(e);
    };
    if (def->scope.kind == 1) {
        for (uint32_t i = 0; i < def->scope.count; ++i)
            add(def->scope.nodes[i].name);
    } else {
        gui_ZEM_nodeSummaryList nodes;
        for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode())
            add(n->node.name);
    }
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
    zemError err;
    int32_t n = 0;
    ipm_ipSummary* r = nullptr;
    const int rc = ipm_ListIPs(&n, &r, &err);
    Take(rc, n, r, err, 16009, file, line);
}

ipm_ipSummary* gui_ZEM_ipSummaryList::GetNextIPAddr() {
    return Next(true, "gui_ZEM_ipSummaryList", "GetNextIPAddr", "GetFirstIPAddr");
}

gui_ZEM_AliasInfoList::gui_ZEM_AliasInfoList(const char* file, unsigned line) {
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

gui_ZEM_ruleSummaryList::gui_ZEM_ruleSummaryList(int folderType, const char* file, unsigned line) {
    zemError err;
    rum_ruleFolderID folder{};
    snprintf(folder.name, sizeof folder.name, "%s",
             folderType == 0 ? GUI_MainRuleFolderID : GUI_AvailRuleFolderID);
    int32_t n = 0;
    rum_ruleSummary* r = nullptr;
    const int rc = rum_ListRules(&folder, &n, &r, &err);
    Take(rc, n, r, err, 10023, file, line);
}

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
    zemError err;
    int32_t n = 0;
    sam_monitorSummary* r = nullptr;
    const int rc = sam_ListMonitors(&n, &r, &err);
    Take(rc, n, r, err, 10022, file, line);
}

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

rc_monitorID* gui_ZEM_monitorIDListforRule::GetNextMonitor() {
    if (!def_ || cursor_ >= int(def_->triggers.count)) return nullptr;
    return &def_->triggers.monitors[cursor_++];
}

gui_ZEM_monitorSummaryList::gui_ZEM_monitorSummaryList(const char* file, unsigned line) {
    zemError err;
    int32_t n = 0;
    sam_stateMonitorSummary* r = nullptr;
    const int rc = sam_ListStateMonitors(&n, &r, &err);
    Take(rc, n, r, err, 10055, file, line);
}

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
    zemError err;
    int32_t n = 0;
    sec_userSummary* r = nullptr;
    const int rc = sec_ListUsers(&n, &r, &err);
    Take(rc, n, r, err, 10034, file, line);
}

gui_ZEM_attrList::gui_ZEM_attrList(const atm_attrObjId* object, const char* file, unsigned line) {
    zemError err;
    atm_attrObjId id = *object;
    int32_t n = 0;
    rc_attrEntry* r = nullptr;
    const int rc = atm_ListObjAttrs(&id, &n, &r, &err);
    Take(rc, n, r, err, 10036, file, line);
}
