// The edit page's part in saving: storing the objects its boxes return, and handing the page's
// group to the group core, which validates it and saves it with its generated triggers.
#include "gui_availWiz.h"

#include <cstring>

#include "gui_connect.h"
#include "gui_datachange.h"
#include "gui_group_save.h"
#include "gui_ruleDisabledWait.h"
#include "gui_uiconv_error.h"
#include "gui_zem_conven.h"
#include "tk_services.h"

namespace {

// The save sequence's requests as the wizard makes them: through the agent-call wrappers, whose
// failures go to the wizard's error line, and the wizard's own questions and messages.
class WizardSaveHost : public GUI_GroupDirectHost {
public:
    // WizardSaveHost keeps a raw wizard pointer and owns nothing; DoSave builds it on the stack
    // and uses it only for the one GUI_GroupSaveSequence::Save call.
    explicit WizardSaveHost(gui_defModRule_AvailWiz_c* w) : w_(w) {}

    GUI_SaveAnswer Ask(const char* title, const std::string& text, bool withCancel) override {
        return w_->Ask(title, text, withCancel);
    }
    void Info(const std::string& text) override { w_->Info(text); }
    // A refusal goes to the wizard's error line, not to a dialog, so the user keeps the page open
    // to correct the group.
    void Refuse(const std::string& text) override { w_->ErrorLine()->DisplayError(text.c_str()); }
    void ShowFailure(const zemError& err) override { w_->ShowFailure(err); }
    bool RuleIsEnabled(const char* name, int32_t ruleType) override {
        return w_->RuleIsEnabled(name, ruleType);
    }
    bool EnableDisable(const char* name, bool enable) override { return w_->EnableDisable(name, enable); }
    void RuleListChanged() override { w_->RuleListChanged(); }
    // The window keeps repainting and showing what the agents push while the group stops.
    bool WaitRuleDisabled(const char* name) override {
        // The predicate copies the name into its own string, so it does not depend on the caller's
        // pointer. It stays true while the rule still reports enabled as an RUM_RULE_AVAIL rule,
        // and the result is what Run returns with GUI_GroupDisableWait and GUI_GroupDisablePoll.
        gui_ruleDisabledWait_c wait(
            name, [this, rule = std::string(name)] { return RuleIsEnabled(rule.c_str(), RUM_RULE_AVAIL); });
        return wait.Run(GUI_GroupDisableWait, GUI_GroupDisablePoll);
    }
    // Trigger list changes go to the central data change notifier, not to the wizard, so every
    // open window that lists domain triggers hears of them.
    void TriggerListChanged() override { gui_g_centralDataChangeNotifier.DomainTriggerList_Changed(); }
    void BusyCursor(bool on) override {
        if (on)
            UIConv_WaitCursor_Set(w_);
        else
            UIConv_WaitCursor_Clear(w_);
    }
    // Each wrapper counts as a success only when it returns 1. Any other value becomes false, and
    // the wrapper has already shown the failure on the wizard's error line.
    bool CreateTrigger(const char* id, sam_monitorDef* def) override {
        rc_monitorID m = monitorId(id);
        return GUI_CreateTriggerDefWrapper(w_->ErrorLine(), &m, def) == 1;
    }
    bool ModifyTrigger(const char* id, sam_monitorDef* def) override {
        rc_monitorID m = monitorId(id);
        return GUI_ModifyTriggerDefWrapper(w_->ErrorLine(), &m, def) == 1;
    }
    bool CreateRule(const char* name, rum_ruleDef* def) override {
        rum_ruleID id = ruleId(name);
        return GUI_CreateRuleDefWrapper(w_->ErrorLine(), &id, def) == 1;
    }
    bool ModifyRule(const char* name, rum_ruleDef* def) override {
        rum_ruleID id = ruleId(name);
        return GUI_ModifyRuleDefWrapper(w_->ErrorLine(), &id, def) == 1;
    }
    bool GetRule(const char* name, rum_ruleDef** def) override {
        rum_ruleID id = ruleId(name);
        return GUI_GetRuleDefWrapper(w_->ErrorLine(), &id, def) == 1;
    }

private:
    // snprintf cuts a name longer than the field to its first sizeof-1 characters and always ends
    // it with NUL. The value-initialised rest of the ID stays zero.
    static rc_monitorID monitorId(const char* name) {
        rc_monitorID m{};
        snprintf(m.name, sizeof m.name, "%s", name);
        return m;
    }
    static rum_ruleID ruleId(const char* name) {
        rum_ruleID r{};
        snprintf(r.name, sizeof r.name, "%s", name);
        return r;
    }
    gui_defModRule_AvailWiz_c* w_;
};

} // namespace

// Storing a row is an edit if the row still sits in its section's list; a row that is null or has
// left the list makes the object a new row. Only a new startup row adds a shutdown clone, so
// editing a startup row never adds a second clone.
void gui_defModRule_AvailWiz_EditPg_c::StoreObject(gui_ARDSequenceType section, const gui_ARDObject& object,
                                                   dynVtList_Button_WithARDObject_c* row) {
    UIConv_dynVtList_c* list = ListOf(section);
    if (row && list->IndexOf(row) >= 0) {
        row->SetObject(object);
        list->SetSelectedButton(row, true);
        return;
    }
    AppendRow(section, object);
    // After AppendRow the new row is the last, at position Count()-1.
    list->SetSelectedButton(list->FindButtonInListByPos(list->Count() - 1), true);
    // What the startup sequence brings up, the shutdown sequence takes down first.
    if (section == gui_ARDSeq_Startup && GUI_GroupHasShutdownClone(object.objectType))
        AppendRow(gui_ARDSeq_Shutdown, GUI_GroupShutdownClone(object), shut_->FindButtonInListByPos(0));
}

// baseText_ is the descriptor text at the last successful DoSave, so this turns false right after
// a save.
bool gui_defModRule_AvailWiz_EditPg_c::DataHasChanged() const {
    return DescriptorText() != baseText_;
}

// acceptedNoNodes_ stays true once the user agrees, so later validations do not ask again. The
// recursive call ends once GUI_GroupValidate stops reporting NoNodes with the flag set.
bool gui_defModRule_AvailWiz_EditPg_c::ValidateFields() {
    const GUI_GroupCheck check = GUI_GroupValidate(Model(), acceptedNoNodes_);
    if (check.kind == GUI_GroupCheck::NoNodes) {
        if (tk_Ask(wizard_, QString::fromLatin1(GUI_GroupNoNodesTitle),
                   QString::fromLatin1(GUI_GroupNoNodesQuestion), tk_BTN_YES | tk_BTN_NO,
                   tk_MsgKind::Question) != tk_Answer::Yes) {
            wizard_->ErrorLine()->DisplayError(GUI_GroupNoNodesRefused);
            return false;
        }
        acceptedNoNodes_ = true;
        return ValidateFields(); // the other checks
    }
    if (check.kind == GUI_GroupCheck::Refused) {
        wizard_->ErrorLine()->DisplayError(check.message.c_str());
        return false;
    }
    return true;
}

// Save variables go into the request only for a new group that has attributes. If the save fails,
// nothing here changes, so baseText_ keeps the old text and the page still counts as changed.
bool gui_defModRule_AvailWiz_EditPg_c::DoSave(const char* name, const char* description, bool exists,
                                              bool ask) {
    GUI_GroupSaveRequest req;
    req.name = name;
    req.description = description;
    req.exists = exists;
    req.ask = ask;
    req.group = Model();
    if (!exists && !wizard_->Attributes().empty()) {
        // The variables as the attributes box left them, OK'd or still open.
        const gui_AttrList attrs = wizard_->AttributesBox() && !wizard_->AttributesBox()->IsLive()
                                       ? wizard_->AttributesBox()->Attrs()
                                       : wizard_->Attributes();
        req.vars.clear();
        for (const rc_attrEntry& e : attrs)
            req.vars.emplace_back(std::string(e.name, strnlen(e.name, sizeof e.name)),
                                  std::string(e.value, strnlen(e.value, sizeof e.value)));
    }
    WizardSaveHost host(wizard_);
    if (!GUI_GroupSaveSequence(&host).Save(req)) return false;
    baseText_ = DescriptorText();
    wizard_->CommonBase_SetBaseStateRuleData(name, baseText_, {});
    return true;
}
