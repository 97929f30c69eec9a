/*
 * The availability rule wizard window: opening it to define or modify a resource group, loading a
 * saved group, the save hooks, the title and enable menus, the attributes box and event routing. A
 * process-wide list maps rule names to open wizards of saved groups, so opening a group again
 * raises its window instead of making a second one. A new window is listed only after its first
 * save, and its destructor unlists it. Loading and saving both end with the same steps: modify
 * state, base text for change detection, title and menus, and the live page made active and
 * refreshed.
 */
#include "gui_availWiz.h"

#include <QTabWidget>

#include <algorithm>
#include <cstring>
#include <utility>

#include "gui_availWiz_codes.h"
#include "gui_rgConsole.h"
#include "gui_uiconv_error.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "mm.h"
#include "rm.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_availWiz";

namespace {

// The wizards of existing groups, by rule name.
std::vector<std::pair<std::string, gui_defModRule_AvailWiz_c*>>& openList() {
    // A function-local static, built on first use. It holds raw pointers it does not own, so every
    // wizard must leave it before it is deleted.
    static std::vector<std::pair<std::string, gui_defModRule_AvailWiz_c*>> v;
    return v;
}

QString nameText(const char* s, size_t width) {
    // strnlen bounds the read to width, so a fixed-size field filled to the last byte without a
    // terminator is still read in bounds. For example, a 64-byte field holding 64 characters gives
    // 64 characters.
    return QString::fromUtf8(s, qsizetype(strnlen(s, width)));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The open-wizard list

gui_defModRule_AvailWiz_c* gui_defModRule_AvailWiz_c::already_created(const char* ruleName) {
    for (auto& [name, w] : openList())
        if (name == ruleName) return w;
    return nullptr;
}

void gui_defModRule_AvailWiz_c::add_name_to_list(const char* ruleName, gui_defModRule_AvailWiz_c* wizard) {
    // Removing this wizard's entries first keeps at most one entry per wizard, so a wizard
    // re-registered under a new name leaves no stale entry behind.
    remove_name_from_list(wizard);
    openList().emplace_back(ruleName, wizard);
}

void gui_defModRule_AvailWiz_c::remove_name_from_list(gui_defModRule_AvailWiz_c* wizard) {
    auto& v = openList();
    v.erase(std::remove_if(v.begin(), v.end(), [wizard](const auto& e) { return e.second == wizard; }),
            v.end());
}

void gui_defModRule_AvailWiz_c::update_names(const char* oldName, const char* newName) {
    for (auto& e : openList())
        if (e.first == oldName) e.first = newName;
}

int gui_defModRule_AvailWiz_c::OpenCount() {
    return int(openList().size());
}

// ---------------------------------------------------------------------------------------------
// Opening

gui_defModRule_AvailWiz_c::gui_defModRule_AvailWiz_c()
    : UIConv_NoteBookWin_c(QStringLiteral("BID_RULEDEFMOD_AVAILWIZ"), "FID_NOTEBOOK_RULEWIZ"),
      gui_defModRule_Common_c(this, &errLine_) {
    // The common base got this field's address in the initializer list. The line itself is
    // assigned here, in the constructor body.
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_RULEWIZ");
    GetField("FID_MENUITEM_SAVE_RULEWIZ");
    GetField("FID_MENUITEM_SAVEAS_RULEWIZ");
    GetField("FID_ATTRIBUTES_RULEWIZ");
    GetField("FID_MENU_EDIT_RULEWIZ");
    GetField("FID_ADD_NODE_GROUP_SEPARATOR");
    GetField("FID_DELETE_NODE_GROUP_SEPARATOR");
    edit_ = std::make_unique<gui_defModRule_AvailWiz_EditPg_c>(this);
    live_ = std::make_unique<gui_defModRule_AvailWiz_LivePg_c>(this);
    // The live page has looked up the domain's zone support only now.
    edit_->SetZoneFieldsShown();
    // Registers for the central change notices, such as RuleRTStatus_Changed_CB. The same object
    // is counted as an open window, and the destructor decrements that count again.
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    UIConv_OpenWindowCountInc();
}

gui_defModRule_AvailWiz_c::~gui_defModRule_AvailWiz_c() {
    // Unlisted first, so already_created can never return a wizard being deleted.
    remove_name_from_list(this);
    if (attrBox_) attrBox_->Close();
    // Both pages are destroyed before the open-window count drops, the live page first because it
    // was created last.
    live_.reset();
    edit_.reset();
    UIConv_OpenWindowCountDec();
}

gui_defModRule_AvailWiz_c* gui_defModRule_AvailWiz_c::ExternalOpen() {
    auto* w = new gui_defModRule_AvailWiz_c;
    w->CommonBase_Init(BaseState_Define, true);
    // The base text is the empty page's own descriptor, so DataHasChanged reports only what the
    // operator changes. The live page stays inactive while nothing is saved.
    w->edit_->SetBaseText(w->edit_->DescriptorText());
    w->live_->SetActive(false);
    w->UpdateTitleAndMenus();
    w->ShowWindow(w->edit_.get());
    return w;
}

gui_defModRule_AvailWiz_c* gui_defModRule_AvailWiz_c::ExternalOpen(const char* ruleName, bool showLivePage,
                                                                   UIConv_ErrorLine_c* line) {
    // A listed group reuses its window: it switches to the live page when asked, otherwise it is
    // just shown on its current page.
    if (auto* open = already_created(ruleName)) {
        if (showLivePage)
            open->ShowWindow(open->live_.get());
        else
            open->Show();
        return open;
    }
    auto* w = new gui_defModRule_AvailWiz_c;
    if (!w->Load(ruleName, line)) {
        // The failed window was never listed; deleting it still balances the open-window count
        // through the destructor.
        delete w;
        return nullptr;
    }
    add_name_to_list(ruleName, w);
    // The cast gives both branches of the conditional one pointer type.
    w->ShowWindow(showLivePage ? static_cast<UIConv_NoteBookPage_c*>(w->live_.get()) : w->edit_.get());
    return w;
}

gui_defModRule_AvailWiz_c* gui_defModRule_AvailWiz_c::ExternalOpen(int baseState, const char* ruleName,
                                                                   bool showLivePage,
                                                                   UIConv_ErrorLine_c* line) {
    if (baseState == BaseState_Define) return ExternalOpen();
    if (baseState == BaseState_Modify && ruleName) return ExternalOpen(ruleName, showLivePage, line);
    // Any other base state, or modify with a null name, is an internal error and opens nothing.
    UICONV_INTERNAL_ERROR("ExternalOpen: Incorrect arg_base_state_type");
    return nullptr;
}

bool gui_defModRule_AvailWiz_c::Load(const char* ruleName, UIConv_ErrorLine_c* line) {
    rum_ruleID id{};
    // snprintf cuts a name that is too long for the field and always terminates it.
    snprintf(id.name, sizeof id.name, "%s", ruleName);
    rum_ruleDef* def = nullptr;
    if (!GUI_GetRuleDefWrapper(line, &id, &def)) return false;
    if (def->ruleType != RUM_RULE_AVAIL) {
        UICONV_INTERNAL_ERROR("gui_defModRule_AvailWiz_EditPg_c: Rule type is not Availability");
        // def is freed on every path after a successful fetch.
        rc_free(def);
        return false;
    }
    loaded_ = *def;
    // The pointer field and the triggers are cleared in the copy because def is freed below, so
    // loaded_ keeps only the plain fields.
    loaded_.ruleText = nullptr;
    loaded_.triggers = {};
    // The text is copied before def is freed; a null text becomes "".
    const std::string text = def->ruleText ? def->ruleText : "";
    description_ = nameText(def->text64, sizeof def->text64);
    rc_free(def);
    // Modify state and the group's name and text are set before the page loads. If LoadText fails,
    // the caller deletes the window.
    CommonBase_Init(BaseState_Modify, true);
    CommonBase_SetBaseStateRuleData(id.name, text, {});
    if (!edit_->LoadText(text.c_str())) return false;
    // The group's attributes as the agent keeps them; the attributes box edits them live.
    atm_attrObjId obj = GUI_AttrRuleObj(id.name);
    gui_ZEM_attrList attrs(&obj);
    attrs_.clear();
    // GetNextAttr returns null after the last attribute; each entry is copied into attrs_.
    while (rc_attrEntry* a = attrs.GetNextAttr())
        attrs_.push_back(*a);
    // The base is the descriptor the page regenerates from the loaded text, not the raw text, so
    // layout differences in the stored text do not count as changes.
    edit_->SetBaseText(edit_->DescriptorText());
    live_->SetActive(true);
    live_->RefreshIfShown(); // else when it is chosen
    UpdateTitleAndMenus();
    return true;
}

void gui_defModRule_AvailWiz_c::RegisterOpeners() {
    gui_rgConsole_c::SetOpener(26001, [](gui_rgConsole_c*, const rum_ruleSummary*) { ExternalOpen(); });
    gui_rgConsole_c::SetOpener(26008, [](gui_rgConsole_c* main, const rum_ruleSummary* sel) {
        // Without a selection nothing opens; the summary's name field is read bounded by its size.
        if (!sel) return;
        const std::string name(sel->rule.name, strnlen(sel->rule.name, sizeof sel->rule.name));
        ExternalOpen(name.c_str(), false, main ? main->ErrorLine() : nullptr);
    });
}

// ---------------------------------------------------------------------------------------------
// Title, menus, attributes

void gui_defModRule_AvailWiz_c::UpdateTitleAndMenus() {
    if (!Saved()) {
        SetTitle(QStringLiteral("Resource Group Editor [<New Resource Group>]"));
        // An unsaved group has no enabled state, so both Enable and Disable are off.
        SetEnableMenu(false, false);
        return;
    }
    const QString name = QString::fromStdString(RuleName());
    SetTitle(description_.isEmpty()
                 ? QStringLiteral("Resource Group Editor [%1]").arg(name)
                 : QStringLiteral("Resource Group Editor [%1 - %2]").arg(name, description_));
    rum_ruleID id{};
    snprintf(id.name, sizeof id.name, "%s", RuleName().c_str());
    rum_ruleSummary s{};
    // If the summary cannot be fetched, the state counts as known but disabled: Enable is offered
    // and Disable is not.
    SetEnableMenu(GUI_ZEM_GetRuleSummary(1, &id, &s) && GUI_RuleStateIsEnabled(s.stateFlags), true);
}

void gui_defModRule_AvailWiz_c::SetEnableMenu(bool enabled, bool known) {
    // With a known state exactly one of the two actions is available; with an unknown state,
    // neither is.
    SetFieldEnabled(QStringLiteral("ACT_ENABLE_RULEWIZ"), known && !enabled);
    SetFieldEnabled(QStringLiteral("ACT_DISABLE_RULEWIZ"), known && enabled);
}

void gui_defModRule_AvailWiz_c::RuleRTStatus_Changed_CB(rum_ruleSummary* s) {
    // Notices for other rule types, for an unsaved window or for another group's name are ignored.
    if (!s || s->ruleType != RUM_RULE_AVAIL || !Saved()) return;
    if (nameText(s->rule.name, sizeof s->rule.name).toStdString() != RuleName()) return;
    SetEnableMenu(GUI_RuleStateIsEnabled(s->stateFlags), true);
}

void gui_defModRule_AvailWiz_c::OpenAttributes() {
    // Only one box per window; the QPointer is null again once the box is gone.
    if (attrBox_) {
        attrBox_->Show();
        return;
    }
    const bool live = Saved();
    const gui_AttrBoxText text{live ? QStringLiteral("Resource Group Attributes")
                                    : QStringLiteral("Define Resource Group Attributes"),
                               QStringLiteral("Variable"), QStringLiteral("Resource Group Attributes"),
                               QStringLiteral("Set"), QStringLiteral("Delete")};
    // For a saved group the box edits the domain's variables through the object id, and the
    // callback mirrors each result into attrs_.
    if (live) {
        const atm_attrObjId id = GUI_AttrRuleObj(RuleName().c_str());
        attrBox_ = gui_Attr_SubordBox_c::Open(this, text, {}, &id, true,
                                              [this](const gui_AttrList& attrs) { attrs_ = attrs; });
        return;
    }
    gui_AttrList start = attrs_;
    // An unsaved group's box starts from the kept attributes or, when there are none, from the
    // trace-persistent variables. Its edits stay in attrs_ until the first save.
    if (start.empty())
        for (const GUI_RuleVar& v : CommonBase_GetTracePersistentVars())
            start.push_back(GUI_MakeAttr(QString::fromStdString(v.first), QString::fromStdString(v.second)));
    attrBox_ = gui_Attr_SubordBox_c::Open(this, text, start, nullptr, true,
                                          [this](const gui_AttrList& attrs) { attrs_ = attrs; });
}

// ---------------------------------------------------------------------------------------------
// Save sequence hooks

bool gui_defModRule_AvailWiz_c::CommonDerived_DataHasChanged() {
    return edit_->DataHasChanged();
}

bool gui_defModRule_AvailWiz_c::CommonDerived_ValidateFields() {
    return edit_->ValidateFields();
}

bool gui_defModRule_AvailWiz_c::CommonDerived_DoSave(const char* name, const char* description, bool exists,
                                                     bool ask) {
    // Read before the save, which may change the base name.
    const std::string before = RuleName();
    // While set, closing the window is refused in Event, since the save can run the event loop.
    saving_ = true;
    const bool saved = edit_->DoSave(name, description, exists, ask);
    saving_ = false;
    if (!saved) return false;
    description_ = QString::fromUtf8(description);
    if (!exists) {
        // From now on the attributes box edits the group's variables in the domain.
        if (attrBox_) attrBox_->Close();
        if (already_created(before.c_str()) == this) update_names(before.c_str(), name);
        add_name_to_list(name, this);
    }
    // After any successful save the window is in modify state with an active, refreshed live page.
    CommonBase_Init(BaseState_Modify, true);
    UpdateTitleAndMenus();
    live_->SetActive(true);
    live_->RefreshIfShown();
    return true;
}

bool gui_defModRule_AvailWiz_c::ConfirmLiveWithChanges() {
    // Nothing to ask for an unsaved group or an unchanged page.
    if (!Saved() || !edit_->DataHasChanged()) return true;
    const tk_Answer a = tk_Ask(this, QStringLiteral("Confirm Saving Changes"),
                               QStringLiteral("You have made changes to \"%1\" in your\n"
                                              "Edit View. Do you want to save your changes,\n"
                                              "then update the Live View to show them?")
                                   .arg(QString::fromStdString(RuleName())),
                               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question);
    // Yes saves first; both answers return true, so after No the live page shows the saved group,
    // without the edits.
    if (a == tk_Answer::Yes) CommonBase_Save(false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Events

int gui_defModRule_AvailWiz_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    // A redirected event goes to the current page first; a page returning 0 has handled it.
    if (IsEventToBeRedirectedToPage(ev) && CurrentPage()->Event(ev) == 0) return 0;
    switch (ev.code) {
    case tk_EV_CLOSED:
        // A save waiting for the group to stop runs the event loop: the window stays until it ends.
        if (saving_) {
            tk_Beep();
            return 0;
        }
        // The window closes only when the common base's close handling returns true.
        if (CommonBase_HandleWindowClose()) Close();
        return 0;
    case GUI_WIZ_SAVE:
        CommonBase_Save(true);
        return 0;
    case GUI_WIZ_SAVEAS:
        CommonBase_SaveAs();
        return 0;
    case GUI_WIZ_ATTRIBUTES:
        OpenAttributes();
        return 0;
    case GUI_WIZ_ADD_SEPARATOR:
        edit_->AddSeparator();
        return 0;
    case GUI_WIZ_DEL_SEPARATOR:
        edit_->DeleteSeparator();
        return 0;
    case GUI_WIZ_ENABLE:
    case GUI_WIZ_DISABLE:
        // One handler for both codes; the comparison tells which state is wanted.
        CommonBase_ToggleRuleEnableDisable(ev.code == GUI_WIZ_ENABLE);
        return 0;
    default:
        // A page's command posted to the window (a key, or code) reaches that page.
        if (edit_->Event(ev) == 0 || live_->Event(ev) == 0) return 0;
        return tk_Window::Event(ev);
    }
}
