/*
 * Keeps the one rule console: a filtered list of rule summaries, each row's text and running or
 * stopped icon built from its summary, and a trigger list filled with the monitor IDs of whichever
 * rule is selected. Every full rebuild goes through Pvt_RebuildRuleList, which reads the radio
 * filter, keeps the selection by record key and ends by refilling the triggers. The data-change
 * callbacks, the filter radio and the find box all lead back there or to Pvt_FillTriggerList.
 * Event maps the window's command codes to handlers that enable, disable, delete, edit or create
 * rules and open triggers and related windows, each reporting problems on the error line.
 */
#include "gui_liveRuleConsole.h"

#include <cstring>

#include "gui_connect.h"
#include "gui_defModRule_Custom.h"
#include "gui_rules_open.h"
#include "gui_startup.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "tk_services.h"

static const char* const zem_unit = "gui_liveRuleConsole";

namespace {

// Event codes the window's fields send; Event switches on them, and kAll, kEnabled and kDisabled
// also serve as the filter values held in filter_.
enum : int {
    kAll = 20602,
    kEnabled = 20603,
    kDisabled = 20604,
    kEnable = 20605,
    kDisable = 20606,
    kRuleDbl = 20607,
    kRuleSel = 20608,
    kSigTrigs = 20610,
    kVars = 20611,
    kTrigCustom = 20612,
    kTrigAvail = 20613,
    kNew = 20614,
    kDelete = 20615,
    kTrigMgr = 20616,
    kEdit = 20617,
};

// The console Open hands out; the destructor clears it so the next Open builds a new window.
gui_liveRuleConsole_c* g_console = nullptr;

// The signaled-triggers opener shared by every console; while it is empty the command stays
// disabled and kSigTrigs does nothing.
std::function<void(tk_Window*)>& sigOpener() {
    static std::function<void(tk_Window*)> f;
    return f;
}

// The name field may fill its whole array with no terminator, so strnlen bounds the copy to the
// array size.
std::string nameOf(const rum_ruleSummary& s) {
    return std::string(s.rule.name, strnlen(s.rule.name, sizeof s.rule.name));
}

// Chooses the row icon with the same enable test that the Enabled and Disabled filters use.
const UIConv_StaticBitmap_c* rowBitmap(const rum_ruleSummary& s) {
    return GUI_RuleStateIsEnabled(s.stateFlags) ? &staticBitmap_LIST_BUTTON_RUNNING
                                                : &staticBitmap_LIST_BUTTON_STOPPED;
}

} // namespace

// Pads to GUI_RULE_ROW_WIDTH, so a 30-character name becomes its first 27 characters plus '*' in
// columns 0-27, and a longer state word is cut to 8 characters written from column 28, leaving
// columns 36-41 blank.
std::string GUI_RuleConsoleRowText(const rum_ruleSummary& s) {
    std::string line(GUI_RULE_ROW_WIDTH, ' ');
    std::string name = nameOf(s);
    if (name.size() > size_t(GUI_RULE_NAME_WIDTH)) name = name.substr(0, GUI_RULE_NAME_WIDTH - 1) + "*";
    line.replace(0, name.size(), name);
    std::string state = GUI_MapRuleStateToDisplayString(s.stateFlags);
    if (state.size() > 8) state.resize(8);
    line.replace(GUI_RULE_NAME_WIDTH, state.size(), state);
    return line;
}

gui_liveRuleConsole_c* gui_liveRuleConsole_c::Instance() {
    return g_console;
}

gui_liveRuleConsole_c* gui_liveRuleConsole_c::Open() {
    if (!g_console) g_console = new gui_liveRuleConsole_c;
    g_console->Show();
    return g_console;
}

void gui_liveRuleConsole_c::SetSignaledTriggersOpener(std::function<void(tk_Window*)> opener) {
    sigOpener() = std::move(opener);
    if (g_console) g_console->SetCommandStates();
}

// The radio is set to kAll before Pvt_RebuildRuleList, which takes filter_ from the radio, so the
// first fill shows every rule; the label is set from filter_'s initial value.
gui_liveRuleConsole_c::gui_liveRuleConsole_c() : tk_Window(QStringLiteral("BID_LIVERL")) {
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_LIVERL");
    rules_.Handle_Parent_Construct(this, "FID_RULE_DYNVTLIST_LIVERL", 3, 0);
    rules_->SetColumnWords(1, UIConv_MappedWords(GUI_MapRuleStateToDisplayString, 0, 15));
    rules_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Text(), b.Text()); });
    triggers_.Handle_Parent_Construct(this, "FID_TRIGGER_DYNVTLIST_LIVERL", 3, 0);
    radio_ = std::make_unique<UIConv_Radio_c>(this, "FID_FILTER_RADIO_LIVERL");
    find_.Construct(this, rules_.List(), "FID_RULE_DYNLABEL_LIVERL");
    // A find that hides the selected rule takes its triggers away too.
    find_.OnShownChanged([this] {
        const rum_ruleSummary* s = SelectedRule();
        // Refills only when the selection's key no longer matches triggersOf_, so a find that
        // keeps the same rule selected leaves the trigger list untouched.
        if ((s ? UIConv_RecordKey(*s) : QString()) != triggersOf_) Pvt_FillTriggerList();
    });
    GetField("FID_RULE_TOOLBAR");
    GetField("FID_NEW_RULE_BUTTON");
    GetField("MENUHDR_RULES_LIVERL");
    GetField("FID_NEW_RULE_PD");
    GetField("FID_EDIT_RULE_MENU_PD");
    GetField("MENUHDR_ACTION_LIVERL");
    GetField("MENUHDR_HELP_LIVERL");
    GUI_SetSmallMenuTexts(this, {{"MENUHDR_RULES_LIVERL", " &Rules"},
                                 {"MENUHDR_ACTION_LIVERL", " &View"},
                                 {"MENUHDR_HELP_LIVERL", " &Help"}});
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    radio_->SetSelectedButton(kAll);
    Pvt_UpdateLabelToMatchFilter();
    Pvt_RebuildRuleList();
    SetCommandStates();
    if (Root()) Root()->resize(720, 560);
}

gui_liveRuleConsole_c::~gui_liveRuleConsole_c() {
    if (g_console == this) g_console = nullptr;
}

// Also called by SetSignaledTriggersOpener, so an open console follows a newly set or cleared
// opener.
void gui_liveRuleConsole_c::SetCommandStates() {
    SetFieldEnabled(QStringLiteral("ACT_SIGTRIGS_LIVERL"), bool(sigOpener()));
}

const rum_ruleSummary* gui_liveRuleConsole_c::SelectedRule() const {
    // The selection counts as a rule only when the cast succeeds; no selection or another kind of
    // row gives null.
    auto* row = dynamic_cast<dynVtList_Button_WithRuleSummary_c*>(rules_->GetSelectedButton());
    return row ? &row->Record() : nullptr;
}

// A filter value other than the three radio codes and the none-selected value sets *bad and
// excludes the rule; no selection counts as All.
bool gui_liveRuleConsole_c::Pvt_RuleOKForFilter(const rum_ruleSummary& s, bool* bad) const {
    *bad = false;
    switch (filter_) {
    case kAll:
    case UICONV_RADIO_NONE_SELECTED:
        return true;
    case kEnabled:
        return GUI_RuleStateIsEnabled(s.stateFlags);
    case kDisabled:
        return !GUI_RuleStateIsEnabled(s.stateFlags);
    default:
        *bad = true;
        return false;
    }
}

void gui_liveRuleConsole_c::Pvt_UpdateLabelToMatchFilter() {
    const char* text = nullptr;
    switch (filter_) {
    case kAll:
    case UICONV_RADIO_NONE_SELECTED:
        text = "All Rules";
        break;
    case kEnabled:
        text = "Enabled Rules";
        break;
    case kDisabled:
        text = "Disabled Rules";
        break;
    default:
        UICONV_INTERNAL_ERROR("Pvt_UpdateLabelToMatchFilter: Bad radio_button_id");
        return;
    }
    find_.SetTitle(QString::fromLatin1(text));
}

void gui_liveRuleConsole_c::Pvt_RebuildRuleList() {
    // Without the radio the list falls back to showing all rules.
    filter_ = radio_ ? radio_->GetSelectedButton() : kAll;
    QString remembered;
    // The key is taken before the rows are cleared and recreated, then used to find the same rule
    // among the new rows; a rule now filtered out stays unselected.
    if (const rum_ruleSummary* s = SelectedRule()) remembered = UIConv_RecordKey(*s);
    rules_->ClearSelectedButton();
    rules_->StartRebuild();
    gui_ZEM_ruleSummaryList rules(0);
    while (rum_ruleSummary* s = rules.GetNextRule()) {
        bool bad = false;
        const bool ok = Pvt_RuleOKForFilter(*s, &bad);
        if (bad) UICONV_INTERNAL_ERROR("Pvt_RuleOKForFilter: Bad radio_button_id");
        if (!ok) continue;
        rules_->AddDynButton(std::make_unique<dynVtList_Button_WithRuleSummary_c>(
            QString::fromStdString(GUI_RuleConsoleRowText(*s)), kRuleSel, kRuleDbl, *s, rowBitmap(*s)));
    }
    rules_->EndRebuild();
    if (!remembered.isEmpty())
        if (auto* row = rules_->FindButtonByKey(remembered)) rules_->SetSelectedButton(row, true);
    // Runs even when nothing was reselected, so the trigger list empties rather than showing a
    // rule no longer selected.
    Pvt_FillTriggerList();
}

void gui_liveRuleConsole_c::Pvt_FillTriggerList() {
    triggers_->StartRebuild();
    const rum_ruleSummary* sel = SelectedRule();
    // Recorded so the find callback can tell whether the selection changed since this fill.
    triggersOf_ = sel ? UIConv_RecordKey(*sel) : QString();
    if (sel) {
        rum_ruleID id{};
        // id is zeroed first, so copying one byte less than id.name leaves its last byte as the
        // terminator.
        memcpy(id.name, sel->rule.name, sizeof id.name - 1);
        // Triggers of availability rules double-click to kTrigAvail, which refuses to open them;
        // all others go to kTrigCustom.
        const int dbl = sel->ruleType == RUM_RULE_AVAIL ? kTrigAvail : kTrigCustom;
        gui_ZEM_monitorIDListforRule ids(&id);
        while (rc_monitorID* m = ids.GetNextMonitor())
            triggers_->AddDynButton(
                std::make_unique<dynVtList_Button_WithMonitorID_c>(UIConv_RecordKey(*m), 0, dbl, *m));
    }
    triggers_->EndRebuild();
}

void gui_liveRuleConsole_c::NotifyAllDisplays_CB() {
    Pvt_RebuildRuleList();
}
void gui_liveRuleConsole_c::DomainRuleList_Changed_CB() {
    Pvt_RebuildRuleList();
}

// Updates one row instead of rebuilding: only custom rules count; a listed rule that still passes
// the filter gets new text, icon and record, a listed rule that now fails is removed (refilling
// triggers if it was selected), and an unlisted rule that now passes is added.
void gui_liveRuleConsole_c::RuleRTStatus_Changed_CB(rum_ruleSummary* s) {
    if (!s || s->ruleType != RUM_RULE_CUSTOM) return;
    const QString key = UIConv_RecordKey(*s);
    auto* row = static_cast<dynVtList_Button_WithRuleSummary_c*>(rules_->FindButtonByKey(key));
    bool bad = false;
    const bool pass = Pvt_RuleOKForFilter(*s, &bad);
    if (row && pass) {
        row->SetTextAndBitmap(QString::fromStdString(GUI_RuleConsoleRowText(*s)), rowBitmap(*s));
        row->SetRecord(*s, key);
        return;
    }
    if (row) {
        const bool wasSelected = rules_->GetSelectedButton() == row;
        rules_->Remove(row);
        if (wasSelected) Pvt_FillTriggerList();
    } else if (pass) {
        rules_->AddDynButton(std::make_unique<dynVtList_Button_WithRuleSummary_c>(
            QString::fromStdString(GUI_RuleConsoleRowText(*s)), kRuleSel, kRuleDbl, *s, rowBitmap(*s)));
    }
    rules_->RedisplayIfShown();
}

// Sends the selected rule's name with the wanted state; the wrapper is given errLine_, and this
// method does not touch the list itself.
void gui_liveRuleConsole_c::EnableDisable(bool enable) {
    const rum_ruleSummary* sel = SelectedRule();
    if (!sel) {
        errLine_.DisplayError("Rule to %s must be selected in list.", enable ? "enable" : "disable");
        return;
    }
    rum_ruleID id{};
    memcpy(id.name, sel->rule.name, sizeof id.name - 1);
    UIConv_WaitCursor_Set(this);
    GUI_EnableDisableRuleWrapper(&errLine_, &id, enable);
    UIConv_WaitCursor_Clear(this);
}

void gui_liveRuleConsole_c::DeleteRule() {
    const rum_ruleSummary* sel = SelectedRule();
    if (!sel) {
        errLine_.DisplayError("Rule to delete must be selected from the list.");
        return;
    }
    const std::string name = nameOf(*sel); // the row may be rebuilt by the nested loop below
    rum_ruleID id{};
    // snprintf cuts the name to the id's size and always terminates it.
    snprintf(id.name, sizeof id.name, "%s", name.c_str());
    // With gui_devo_flag set no question is asked and deletion goes ahead; otherwise any answer
    // but Yes keeps the rule and says so.
    if (!gui_devo_flag &&
        tk_Ask(
            this, QStringLiteral("Confirmation of Deleting Rule"),
            QStringLiteral("Are you sure you want to delete Rule \"%1\"?").arg(QString::fromStdString(name)),
            tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes) {
        errLine_.DisplayInfo("Rule \"%s\" was not deleted.", name.c_str());
        return;
    }
    UIConv_WaitCursor_Set(this);
    const int ok = GUI_DeleteRuleDefWrapper(&errLine_, &id);
    UIConv_WaitCursor_Clear(this);
    // A zero result returns before any list change.
    if (!ok) return;
    // The list position is taken before the change notification and given back after it, around
    // whatever rebuild the notification brings.
    const int pos = rules_->PreAction_OnDeletingItem();
    gui_g_centralDataChangeNotifier.DomainRuleList_Changed();
    rules_->PostAction_OnDeletingItem(pos);
    Pvt_FillTriggerList();
}

void gui_liveRuleConsole_c::EditSelected(bool fromDoubleClick) {
    const rum_ruleSummary* sel = SelectedRule();
    if (!sel) {
        // A double-click with no selection stays silent; only the menu command reports it.
        if (!fromDoubleClick) errLine_.DisplayError("Rule to edit must be selected from the list.");
        return;
    }
    const std::string name = nameOf(*sel);
    UIConv_WaitCursor_Set(this);
    gui_defModRule_CustomEditor_c::ExternalOpen(name.c_str(), &errLine_);
    UIConv_WaitCursor_Clear(this);
}

void gui_liveRuleConsole_c::RuleVariables() {
    const rum_ruleSummary* sel = SelectedRule();
    if (!sel) {
        errLine_.DisplayError("Rule must be selected in list.");
        return;
    }
    GUI_OpenRuleVariablesOf(this, &errLine_, nameOf(*sel).c_str());
}

int gui_liveRuleConsole_c::Event(const tk_Event& ev) {
    // Each event first lets the error line clear itself for that code.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        rules_.Handle_Parent_S_CREATE();
        return 0;
    case tk_EV_CLOSED:
        Close();
        return 0;
    case kAll:
    case kEnabled:
    case kDisabled:
        // filter_ is set here for the label; Pvt_RebuildRuleList then reads it again from the
        // radio.
        filter_ = ev.code;
        Pvt_UpdateLabelToMatchFilter();
        Pvt_RebuildRuleList();
        return 0;
    case kEnable:
    case kDisable:
        EnableDisable(ev.code == kEnable);
        return 0;
    case kDelete:
        DeleteRule();
        return 0;
    case kNew:
        UIConv_WaitCursor_Set(this);
        gui_defModRule_CustomEditor_c::ExternalOpen();
        UIConv_WaitCursor_Clear(this);
        return 0;
    case kRuleDbl:
        EditSelected(true);
        return 0;
    case kEdit:
        EditSelected(false);
        return 0;
    case kRuleSel:
        Pvt_FillTriggerList();
        return 0;
    case kTrigCustom: {
        auto* row = triggers_->GetSelectedButton();
        if (!row) return 0;
        // The row key, the monitor's record key, is passed as the trigger name in UTF-8; the
        // QByteArray keeps the bytes alive for the call.
        const QByteArray name = row->Key().toUtf8();
        UIConv_WaitCursor_Set(this);
        GUI_OpenTriggerForEdit(&errLine_, name.constData());
        UIConv_WaitCursor_Clear(this);
        return 0;
    }
    case kTrigAvail:
        errLine_.DisplayError("Can not open auto-generated Availability Rule Trigger.");
        return 0;
    case kSigTrigs:
        if (sigOpener()) {
            UIConv_WaitCursor_Set(this);
            sigOpener()(this);
            UIConv_WaitCursor_Clear(this);
        }
        return 0;
    case kVars:
        RuleVariables();
        return 0;
    case kTrigMgr:
        GUI_OpenTriggerManager();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}
