/*
 * Saves a resource group as an availability rule plus its generated triggers, and provides a host
 * that sends each request straight to the rule and monitor proxies. Save writes the group's
 * descriptor text once, then branches to Create or Modify. Each of those checks the generated
 * trigger names before changing anything and undoes its own work on failure. created_ records the
 * triggers made by the current save, in creation order, so RollBackTriggers can delete them newest
 * first. Modify wraps ModifyDisabled between a confirmed disable and a re-enable that also brings
 * the group back on-line on its previous node.
 */
#include "gui_group_save.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "dm.h"
#include "mm.h"
#include "rm.h"
#include "sam.h"

// Folder every group rule is placed in by GUI_GroupRuleDef; ruleSummary searches it for
// GroupRunsOn and for RuleIsEnabled on non-custom rule types.
const char* const GUI_AvailRuleFolderName = "Availability Rules";

namespace {

// Texts of the save sequence.
const char* const kDisableTitle = "Confirm: Disable/Save/Re-enable Rule";
// Formatted with GUI_Format and the rule name only.
const char* const kDisableQuestion = "Rule \"%s\" can not be saved when it is enabled.\n"
                                     "Do you want it to be disabled, saved, then re-enabled?";
const char* const kNotSaved = "Rule \"%s\" was not saved.";
const char* const kNotDisabled = "Rule \"%s\" could not be disabled.";
const char* const kReEnabled = "Rule \"%s\" was disabled, saved, then re-enabled.";
const char* const kNotReEnabled = "Rule \"%s\" could not be re-enabled.";
// Formatted by format2: the group name first, then the node.
const char* const kBackOnline = "Resource Group \"%s\" was brought on-line again on \"%s\".";
const char* const kNotBackOnline = "Resource Group \"%s\" could not be brought on-line again on \"%s\".";
// Formatted by format2 in TriggerNamesFree: the group name, then the trigger identifier that is
// taken.
const char* const kTriggerTaken =
    "Can not save Resource Group \"%s\": trigger name \"%s\" is already in use.";

// Both arguments must be non-null strings matching the two %s of fmt; output past 255 characters
// is cut off by snprintf, which still terminates buf.
std::string format2(const char* fmt, const char* a, const char* b) {
    char buf[256];
    snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// The two definition fields a new availability rule carries.
constexpr int32_t kNewRuleField1 = 4;
constexpr int32_t kNewRuleField2 = 1;

// Copies s with truncation, always terminated: a 40-character string into a char[32] keeps its
// first 31 characters.
template <size_t N> void setName(char (&dst)[N], const std::string& s) {
    snprintf(dst, N, "%s", s.c_str());
}

// Fixed-size name fields may fill their array with no terminator; strnlen stops at size, so a full
// 32-byte field yields all 32 characters.
std::string name32(const char* a, size_t size) {
    return std::string(a, strnlen(a, size));
}

// Holds the pointer as it was at construction, so it must be built after the out-parameter has
// been filled; a null pointer is skipped.
struct ScopeFree {
    void* p;
    ~ScopeFree() {
        if (p) rc_free(p);
    }
};

// Reads exactly triggers.count entries; a count of 0 gives an empty vector without touching
// monitors.
std::vector<std::string> triggerNames(const rum_ruleDef& def) {
    std::vector<std::string> out;
    for (uint16_t i = 0; i < def.triggers.count; ++i)
        out.push_back(name32(def.triggers.monitors[i].name, sizeof def.triggers.monitors[i].name));
    return out;
}

} // namespace

// The returned definition points into text and *triggers without copying either; triggers must be
// non-null, an empty vector gives count 0 with null monitors, and the count is cut to 16 bits.
rum_ruleDef GUI_GroupRuleDef(const std::string& description, const std::string& text,
                             std::vector<rc_monitorID>* triggers) {
    rum_ruleDef def{};
    setName(def.text64, description);
    def.ruleType = RUM_RULE_AVAIL;
    setName(def.folder.name, GUI_AvailRuleFolderName);
    def.ruleText = const_cast<char*>(text.c_str());
    def.triggers.count = uint16_t(triggers->size());
    def.triggers.monitors = triggers->empty() ? nullptr : triggers->data();
    return def;
}

// ---------------------------------------------------------------------------------------------
// Hosts

bool GUI_GroupSaveHost::WaitRuleDisabled(const char* name) {
    // The deadline is fixed once on the monotonic clock. An already disabled rule returns true on
    // the first check. Otherwise the rule is checked again after each poll, so the wait can run
    // one poll interval past GUI_GroupDisableWait before failing.
    const auto end = std::chrono::steady_clock::now() + GUI_GroupDisableWait;
    while (RuleIsEnabled(name, RUM_RULE_AVAIL)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(GUI_GroupDisablePoll);
    }
    return true;
}

namespace {

// A null name gives an identifier with an empty name; Id must have a char-array member called
// name.
template <class Id> Id idOf(const char* name) {
    Id id{};
    setName(id.name, name ? name : "");
    return id;
}

// The summary of a rule in a folder (null when absent, or when the list failed: *list null).
const rum_ruleSummary* ruleSummary(const char* folderName, const char* name, rum_ruleSummary** list,
                                   zemError* err) {
    // *list is reset first, so the caller can free it unconditionally. The returned pointer points
    // into *list and stays valid only until the caller frees it. The name must match exactly after
    // trimming at the first terminator.
    rum_ruleFolderID folder = idOf<rum_ruleFolderID>(folderName);
    int32_t n = 0;
    *list = nullptr;
    if (rum_ListRules(&folder, &n, list, err) != 0) return nullptr;
    for (int32_t i = 0; i < n; ++i)
        if (name32((*list)[i].rule.name, sizeof(*list)[i].rule.name) == name) return &(*list)[i];
    return nullptr;
}

// A request whose failure is shown.
template <class Fn> bool shown(GUI_GroupDirectHost* host, Fn request) {
    zemError err;
    if (request(&err) == 0) return true;
    host->ShowFailure(err);
    return false;
}

} // namespace

bool GUI_GroupDirectHost::RuleIsEnabled(const char* name, int32_t ruleType) {
    rum_ruleSummary* list = nullptr;
    zemError err;
    const rum_ruleSummary* s =
        ruleSummary(ruleType == RUM_RULE_CUSTOM ? "main" : GUI_AvailRuleFolderName, name, &list, &err);
    ScopeFree f{list};
    // Only a failed listing is reported, and not when its newest error is 10023; a rule that is
    // simply absent counts as not enabled without any message.
    if (!list && err.count && !zem_newestIs(&err, 10023)) ShowFailure(err); // 10023: an empty folder
    return s && rum_ruleIsEnabled(s->stateFlags);
}

bool GUI_GroupDirectHost::GroupRunsOn(const char* name, std::string* node) {
    rum_ruleSummary* list = nullptr;
    zemError err;
    const rum_ruleSummary* s = ruleSummary(GUI_AvailRuleFolderName, name, &list, &err);
    ScopeFree f{list};
    if (!s) return false;
    *node = name32(s->node, sizeof s->node);
    // *node is written whenever the rule was found, even when the result is false because the
    // group is off-line or has no node.
    return (s->resourceState == RC_RES_ONLINE || s->resourceState == RC_RES_ONLINE_PENDING) && !node->empty();
}

bool GUI_GroupDirectHost::EnableDisable(const char* name, bool enable) {
    rum_ruleID id = idOf<rum_ruleID>(name);
    rc_nodeID none{};
    return shown(this, [&](zemError* e) {
        return enable ? rum_ActivateRule(&id, &none, e) : rum_DeactivateRule(&id, e);
    });
}

bool GUI_GroupDirectHost::BringOnline(const char* name, const char* node) {
    rum_ruleID id = idOf<rum_ruleID>(name);
    rc_nodeID target = idOf<rc_nodeID>(node);
    return shown(this, [&](zemError* e) { return rum_BringGroupOnline(&id, &target, e); });
}

bool GUI_GroupDirectHost::CreateTrigger(const char* id, sam_monitorDef* def) {
    rc_monitorID m = idOf<rc_monitorID>(id);
    return shown(this, [&](zemError* e) { return sam_CreateMonitor(&m, def, e); });
}

bool GUI_GroupDirectHost::ModifyTrigger(const char* id, sam_monitorDef* def) {
    rc_monitorID m = idOf<rc_monitorID>(id);
    return shown(this, [&](zemError* e) { return sam_ModifyMonitor(&m, def, e); });
}

// Also serves TriggerNamesFree as an existence test; a definition returned through *def belongs to
// the caller.
bool GUI_GroupDirectHost::GetTriggerSilently(const char* id, sam_monitorDef** def) {
    rc_monitorID m = idOf<rc_monitorID>(id);
    zemError err;
    return sam_GetMonitorDef(&m, def, &err) == 0;
}

bool GUI_GroupDirectHost::DeleteTriggerSilently(const char* id) {
    rc_monitorID m = idOf<rc_monitorID>(id);
    zemError err;
    return sam_DeleteMonitorNoVerify(&m, &err) == 0;
}

bool GUI_GroupDirectHost::CreateRule(const char* name, rum_ruleDef* def) {
    rum_ruleID id = idOf<rum_ruleID>(name);
    return shown(this, [&](zemError* e) { return rum_CreateAvailRule(&id, def, e); });
}

bool GUI_GroupDirectHost::ModifyRule(const char* name, rum_ruleDef* def) {
    rum_ruleID id = idOf<rum_ruleID>(name);
    return shown(this, [&](zemError* e) { return rum_ModifyAvailRule(&id, def, e); });
}

bool GUI_GroupDirectHost::GetRule(const char* name, rum_ruleDef** def) {
    rum_ruleID id = idOf<rum_ruleID>(name);
    return shown(this, [&](zemError* e) { return rum_GetRuleDef(&id, def, e); });
}

bool GUI_GroupDirectHost::DeleteRuleSilently(const char* name) {
    rum_ruleID id = idOf<rum_ruleID>(name);
    zemError err;
    return rum_DeleteRule(&id, &err) == 0;
}

// ---------------------------------------------------------------------------------------------
// Save sequence

bool GUI_GroupSaveSequence::Save(const GUI_GroupSaveRequest& req) {
    // Cleared first, so a rollback in this save deletes only triggers this save created.
    created_.clear();
    host_->BusyCursor(true);
    // Built once and passed by reference; each rule definition points into this string, so it must
    // live until Create or Modify returns.
    const std::string text = GUI_GroupWriteDescriptor(req.group);
    const bool ok = req.exists ? Modify(req, text) : Create(req, text);
    host_->BusyCursor(false);
    return ok;
}

void GUI_GroupSaveSequence::RollBackTriggers() {
    // Deletes in reverse creation order and ignores failures; created_ is emptied either way.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it)
        host_->DeleteTriggerSilently(it->c_str());
    created_.clear();
}

// Stops at the first failure. The trigger that failed is not recorded, while earlier ones stay in
// created_ for the caller to roll back.
bool GUI_GroupSaveSequence::CreateObjectTriggers(std::vector<GUI_GroupTrigger>& triggers) {
    for (const GUI_GroupTrigger& t : triggers) {
        sam_monitorDef def = t.Definition();
        if (!host_->CreateTrigger(t.id.c_str(), &def)) return false;
        created_.push_back(t.id);
    }
    return true;
}

// Identifiers in own (the triggers the rule already lists) are skipped. A failing look-up of any
// kind counts as a free name. The first identifier that exists stops the check with Refuse.
bool GUI_GroupSaveSequence::TriggerNamesFree(const char* name, const std::vector<GUI_GroupTrigger>& triggers,
                                             const std::vector<std::string>& own) {
    for (const GUI_GroupTrigger& t : triggers) {
        if (std::find(own.begin(), own.end(), t.id) != own.end()) continue;
        sam_monitorDef* def = nullptr;
        if (!host_->GetTriggerSilently(t.id.c_str(), &def)) continue;
        if (def) rc_free(def);
        host_->Refuse(format2(kTriggerTaken, name, t.id.c_str()));
        return false;
    }
    return true;
}

bool GUI_GroupSaveSequence::Create(const GUI_GroupSaveRequest& req, const std::string& text) {
    const char* name = req.name.c_str();
    // A new group owns no triggers yet, so every generated name is checked with an empty own list.
    std::vector<GUI_GroupTrigger> triggers = GUI_GroupTriggers(name, req.group);
    if (!TriggerNamesFree(name, triggers, {})) return false;
    if (!CreateObjectTriggers(triggers)) {
        RollBackTriggers();
        return false;
    }
    // Must outlive CreateRule, since def.triggers.monitors points into this vector.
    std::vector<rc_monitorID> ids(triggers.size());
    for (size_t i = 0; i < triggers.size(); ++i)
        setName(ids[i].name, triggers[i].id);
    rum_ruleDef def = GUI_GroupRuleDef(req.description, text, &ids);
    def.values1[0] = kNewRuleField1;
    def.values1[1] = kNewRuleField2;
    // A failed rule creation deletes the triggers already created; there is no rule yet to delete.
    if (!host_->CreateRule(name, &def)) {
        RollBackTriggers();
        return false;
    }
    GUI_RuleSaveSequence common(host_);
    if (!common.PersistentVars(name, req.vars)) {
        // A group without its variables is not what was asked for: nothing stays behind.
        host_->DeleteRuleSilently(name);
        RollBackTriggers();
        return false;
    }
    // Runs only after the rule and its variables are in place.
    common.CreatePostProcess(name, RUM_RULE_AVAIL);
    host_->TriggerListChanged();
    return true;
}

bool GUI_GroupSaveSequence::Modify(const GUI_GroupSaveRequest& req, const std::string& text) {
    const char* name = req.name.c_str();
    {
        // The triggers this save modifies or creates: the rule's own, or names nothing else has.
        rum_ruleDef* prev = nullptr;
        // The previous definition is fetched and freed inside this block, before any change is
        // made. The node-state trigger (front of GUI_GroupTriggers) and the per-object triggers
        // are checked against the names the rule already lists.
        if (!host_->GetRule(name, &prev)) return false;
        ScopeFree freePrev{prev};
        std::vector<GUI_GroupTrigger> mine = GUI_GroupObjectTriggers(name, req.group);
        mine.insert(mine.begin(), GUI_GroupTriggers(name, req.group).front());
        if (!TriggerNamesFree(name, mine, triggerNames(*prev))) return false;
    }
    GUI_RuleSaveSequence common(host_);
    bool wasEnabled = false;
    // Reports whether the rule was enabled; a false return ends the save with nothing changed.
    if (!common.ModifyPreProcess(name, req.ask, RUM_RULE_AVAIL, &wasEnabled)) return false;
    // The agents keep an enabled group's triggers fixed, so the group is disabled for the change:
    // its shutdown sequence runs. The operator is asked on every route that saves.
    std::string ranOn;
    // Taken before the disable, because the disable takes the group off-line and the node would
    // then be lost.
    const bool wasOnline = wasEnabled && host_->GroupRunsOn(name, &ranOn);
    if (wasEnabled) {
        if (host_->Ask(kDisableTitle, GUI_Format(kDisableQuestion, name), false) != GUI_SaveAnswer::Yes) {
            host_->Info(GUI_Format(kNotSaved, name));
            return false;
        }
        // A failed disable request or a wait that times out stops here, before any trigger or the
        // rule has changed.
        if (!host_->EnableDisable(name, false) || !host_->WaitRuleDisabled(name)) {
            host_->Info(GUI_Format(kNotDisabled, name));
            return false;
        }
    }

    // Runs on both routes. The post-process follows only a successful save, and always with false.
    const bool saved = ModifyDisabled(req, text);
    if (saved) common.ModifyPostProcess(name, RUM_RULE_AVAIL, false);
    // Re-enabling is tried even when the save failed, so an enabled group does not stay disabled.
    // Bringing it on-line follows only a successful re-enable of a group that was on-line.
    if (wasEnabled) {
        if (host_->EnableDisable(name, true)) {
            if (saved) host_->Info(GUI_Format(kReEnabled, name));
            // The disable took the group off-line: it runs again where it ran.
            if (wasOnline) {
                const bool back = host_->BringOnline(name, ranOn.c_str());
                host_->Info(format2(back ? kBackOnline : kNotBackOnline, name, ranOn.c_str()));
            }
        } else {
            host_->Info(GUI_Format(kNotReEnabled, name));
        }
    }
    // Listeners are told only when the rule and triggers were actually changed.
    if (saved) host_->TriggerListChanged();
    return saved;
}

bool GUI_GroupSaveSequence::ModifyDisabled(const GUI_GroupSaveRequest& req, const std::string& text) {
    const char* name = req.name.c_str();
    rum_ruleDef* prev = nullptr;
    // The definition is fetched again because the copy read by Modify was freed. prevTriggers and
    // prevText are copied out so the rollback below can use them.
    if (!host_->GetRule(name, &prev)) return false;
    ScopeFree freePrev{prev};
    const std::vector<std::string> prevTriggers = triggerNames(*prev);
    const std::string prevText = prev->ruleText ? prev->ruleText : "";

    // Node-state trigger: modified, its previous definition kept to put back on a failure.
    GUI_GroupTrigger node = GUI_GroupTriggers(name, req.group).front();
    sam_monitorDef* prevNode = nullptr;
    // The result is not checked: when the trigger cannot be read, prevNode stays null and the
    // restore at the end is skipped.
    host_->GetTriggerSilently(node.id.c_str(), &prevNode);
    ScopeFree freeNode{prevNode};
    sam_monitorDef nodeDef = node.Definition();
    // A failure here returns before anything else has changed, with created_ still empty.
    if (!host_->ModifyTrigger(node.id.c_str(), &nodeDef)) return false;

    // Per-object triggers: those of the previous definition go, the startup sequence's come.
    const std::vector<std::string> oldObj = GUI_GroupObjectTriggerNames(name, prevTriggers);
    // Deletion failures are ignored; a trigger that was not deleted makes the matching creation
    // below fail, which starts the rollback.
    for (const std::string& t : oldObj)
        host_->DeleteTriggerSilently(t.c_str());
    std::vector<GUI_GroupTrigger> objs = GUI_GroupObjectTriggers(name, req.group);
    // Appends each new per-object trigger to created_, so the rollback below removes them.
    bool ok = CreateObjectTriggers(objs);

    if (ok) {
        // The rule's trigger list: node state, the new per-object triggers, then the others it had.
        std::vector<std::string> list{node.id};
        for (const GUI_GroupTrigger& t : objs)
            list.push_back(t.id);
        for (const std::string& t : prevTriggers)
            if (t != node.id && std::find(oldObj.begin(), oldObj.end(), t) == oldObj.end()) list.push_back(t);
        std::vector<rc_monitorID> ids(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            setName(ids[i].name, list[i]);
        // A copy of the previous definition keeps every other field; only the description, text
        // and trigger list are replaced, the last two pointing into text and ids.
        rum_ruleDef def = *prev;
        setName(def.text64, req.description);
        def.ruleText = const_cast<char*>(text.c_str());
        def.triggers.count = uint16_t(ids.size());
        def.triggers.monitors = ids.empty() ? nullptr : ids.data();
        ok = host_->ModifyRule(name, &def);
    }
    if (ok) {
        // Emptied on success so the triggers now listed by the rule are never taken for leftovers
        // of this save.
        created_.clear();
        return true;
    }

    // Put the previous triggers back so that the unchanged rule still finds them.
    RollBackTriggers();
    GUI_GroupModel before;
    // The previous descriptor is parsed again to rebuild only the per-object triggers that were
    // deleted above; if it fails to parse, none are rebuilt. Creation failures are ignored.
    if (GUI_GroupLoadDescriptor(prevText.c_str(), &before, nullptr, GUI_GroupLoadOptions{true, false})) {
        for (const GUI_GroupTrigger& t : GUI_GroupObjectTriggers(name, before)) {
            if (std::find(oldObj.begin(), oldObj.end(), t.id) == oldObj.end()) continue;
            sam_monitorDef d = t.Definition();
            host_->CreateTrigger(t.id.c_str(), &d);
        }
    }
    // Puts the node-state trigger's earlier definition back, if one was read.
    if (prevNode) host_->ModifyTrigger(node.id.c_str(), prevNode);
    created_.clear();
    return false;
}

bool GUI_GroupLookUpZoneSupport(zemError* err) {
    int32_t n = 0;
    dm_volumeTypeSummary* types = nullptr;
    // A failed listing returns false before rdf_installed is touched.
    if (dm_ListVolumeTypes(&n, &types, err) != 0) return false;
    ScopeFree f{types};
    for (int32_t i = 0; i < n; ++i)
        if (name32(types[i].volumeType.name, sizeof types[i].volumeType.name) == "ARRAY_RDF")
            rdf_installed = 1;
    return true;
}
