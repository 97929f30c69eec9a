// Saving a resource group: the rule with its generated triggers. One sequence serves the wizard
// and zrctl; the host performs each request with its own failure display.
//
// New group: node-state trigger, per-object triggers, the six signal triggers, then the rule and
// its rule variables. Any failing step deletes what this save created (triggers and rule), so a
// failed new group leaves nothing behind.
//
// Before either, the generated trigger names are looked up: one that another object already has
// (a trigger of another group, or of no group) stops the save before anything changes.
//
// Existing group: an enabled group is disabled for the change (its triggers can not change while
// it runs) once the operator has said yes to that, whatever route the save came by, enabled again
// afterwards, and brought on-line again on the node it ran on when the disable took it off-line;
// the node-state trigger is modified, the per-object triggers of the previous definition deleted
// and created again from the startup sequence, and the rule modified. A failure part-way puts the
// previous triggers back.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "gui_group_model.h"
#include "gui_rule_core.h"
#include "rm_records.h"
#include "sam_records.h"

extern const char* const GUI_AvailRuleFolderName; // "Availability Rules"

// How long a disable may take (an on-line group first runs its shutdown sequence), and how often
// a wait asks the agent meanwhile.
inline constexpr std::chrono::milliseconds GUI_GroupDisableWait{60000};
inline constexpr std::chrono::milliseconds GUI_GroupDisablePoll{200};

class GUI_GroupSaveHost : public GUI_RuleSaveHost {
public:
    // Requests; each returns true on success. A failure has been shown, except for the silent
    // ones, which show nothing (used to clean up). Records returned through a pointer are freed
    // with rc_free.
    virtual bool CreateTrigger(const char* id, sam_monitorDef* def) = 0;
    virtual bool ModifyTrigger(const char* id, sam_monitorDef* def) = 0;
    virtual bool GetTriggerSilently(const char* id, sam_monitorDef** def) = 0;
    // Without the agent's in-use check: the rule that lists the trigger is the one being saved.
    virtual bool DeleteTriggerSilently(const char* id) = 0;
    virtual bool CreateRule(const char* name, rum_ruleDef* def) = 0;
    virtual bool ModifyRule(const char* name, rum_ruleDef* def) = 0;
    virtual bool GetRule(const char* name, rum_ruleDef** def) = 0;
    virtual bool DeleteRuleSilently(const char* name) = 0;
    // After a disable request: waits until the group no longer runs (an on-line group first goes
    // off-line through its shutdown sequence); false after GUI_GroupDisableWait. The default
    // polls RuleIsEnabled every GUI_GroupDisablePoll and blocks meanwhile (zrctl); the console
    // waits with its event loop running.
    virtual bool WaitRuleDisabled(const char* name);
    // True with the node when the group is on-line (or coming on-line); silent.
    virtual bool GroupRunsOn(const char* name, std::string* node) = 0;
    virtual bool BringOnline(const char* name, const char* node) = 0;
    virtual void TriggerListChanged() {}
    virtual void BusyCursor(bool /*on*/) {}
    // The save refused before it changed anything (a generated trigger name is taken).
    virtual void Refuse(const std::string& text) { Info(text); }
};

// A host that calls the proxies directly and reports failures through ShowFailure (zrctl, tests).
// Ask, Info and ShowFailure remain for the caller.
class GUI_GroupDirectHost : public GUI_GroupSaveHost {
public:
    bool RuleIsEnabled(const char* name, int32_t ruleType) override;
    bool EnableDisable(const char* name, bool enable) override;
    bool CreateTrigger(const char* id, sam_monitorDef* def) override;
    bool ModifyTrigger(const char* id, sam_monitorDef* def) override;
    bool GetTriggerSilently(const char* id, sam_monitorDef** def) override;
    bool DeleteTriggerSilently(const char* id) override;
    bool CreateRule(const char* name, rum_ruleDef* def) override;
    bool ModifyRule(const char* name, rum_ruleDef* def) override;
    bool GetRule(const char* name, rum_ruleDef** def) override;
    bool DeleteRuleSilently(const char* name) override;
    bool GroupRunsOn(const char* name, std::string* node) override;
    bool BringOnline(const char* name, const char* node) override;
};

struct GUI_GroupSaveRequest {
    std::string name;        // at most 16 characters (GUI_GroupCheckName)
    std::string description; // at most 63
    bool exists = false;     // modify an existing group
    bool ask = false;        // modify: ask before saving a disabled group ("Confirm Save")
    GUI_GroupModel group;
    // A new group's rule variables (every variable the rule has is replaced by these).
    std::vector<GUI_RuleVar> vars = GUI_RuleTraceVarDefaults();
};

class GUI_GroupSaveSequence {
public:
    explicit GUI_GroupSaveSequence(GUI_GroupSaveHost* host) : host_(host) {}
    // True when the group was saved. The caller has validated the group (GUI_GroupValidate).
    bool Save(const GUI_GroupSaveRequest& req);

    // The identifiers this save created and did not delete again (for tests and zrctl's report).
    const std::vector<std::string>& CreatedTriggers() const { return created_; }

private:
    bool Create(const GUI_GroupSaveRequest& req, const std::string& text);
    bool Modify(const GUI_GroupSaveRequest& req, const std::string& text);
    bool ModifyDisabled(const GUI_GroupSaveRequest& req, const std::string& text);
    bool CreateObjectTriggers(std::vector<GUI_GroupTrigger>& triggers);
    bool TriggerNamesFree(const char* name, const std::vector<GUI_GroupTrigger>& triggers,
                          const std::vector<std::string>& own);
    void RollBackTriggers();

    GUI_GroupSaveHost* host_;
    std::vector<std::string> created_;
};

// The rule definition of a group: type 2, the availability folder, the descriptor text and the
// trigger list. The text and trigger storage must outlive the definition.
rum_ruleDef GUI_GroupRuleDef(const std::string& description, const std::string& text,
                             std::vector<rc_monitorID>* triggers);

// Zone support: sets rdf_installed when the domain's volume types include "ARRAY_RDF" (it is
// never cleared). False with the agent's error when the list could not be read.
bool GUI_GroupLookUpZoneSupport(zemError* err);
