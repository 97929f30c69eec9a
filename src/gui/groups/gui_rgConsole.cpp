#include "gui_rgConsole.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QTimer>
#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui_connect.h"
#include "gui_eventLogConsole.h"
#include "gui_intl.h"
#include "gui_list_fill.h"
#include "gui_mainloop.h"
#include "gui_rgConsole_rows.h"
#include "gui_startup.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "mm.h"
#include "rm.h"
#include "tk_resources.h"
#include "tk_services.h"
#include "tk_widgets.h"
#include "tk_wm.h"
#include "upm_transport.h"

static const char* const zem_unit = "gui_rgConsole";

namespace {

// Commands whose windows belong to other consoles: disabled until they register an opener.
const int kOpenerCodes[] = {20004, 20006, 20008, 20009, 20018, 20021, 20023, 20026,
                            20027, 20028, 20029, 20032, 20033, 26001, 26008};

std::map<int, gui_rgConsole_c::Opener>& openers() {
    static std::map<int, gui_rgConsole_c::Opener> m;
    return m;
}

const char* const kNotSupportedXR = "This operation is not supported on XR+ Service Groups";

// The node filter's rows carry the node id; "All Nodes" has an empty one.
class NodeFilterRow : public UIConv_dynCombo_Button_c {
public:
    NodeFilterRow(const QString& text, const QString& id) : UIConv_dynCombo_Button_c(text), id_(id) {}
    const QString& Id() const { return id_; }

private:
    QString id_;
};

// A group's row: the find looks at its whole name (the row cuts long ones) and every column.
class GroupRow : public dynVtList_Button_WithRuleSummary_c {
public:
    explicit GroupRow(const rum_ruleSummary& s)
        : dynVtList_Button_WithRuleSummary_c(QString::fromStdString(GUI_RGRowText(s)), 26007, 26008, s,
                                             GUI_RGRowBitmap(s)) {}
    QString FindText() const override {
        const rum_ruleSummary& s = Record();
        const size_t n = strnlen(s.rule.name, sizeof s.rule.name);
        if (n <= 15) return Text(); // the row has the whole name
        return QString::fromUtf8(s.rule.name, int(n)) + QLatin1Char('\n') + Text();
    }
};

rum_ruleID ruleIdOf(const rum_ruleSummary& s) {
    rum_ruleID id{};
    memcpy(id.name, s.rule.name, sizeof id.name);
    id.name[sizeof id.name - 1] = '\0';
    return id;
}

std::string nameOf(const rum_ruleSummary& s) {
    return std::string(s.rule.name, strnlen(s.rule.name, sizeof s.rule.name));
}

} // namespace

gui_rgConsole_c* mainConsoleP = nullptr;

// ---------------------------------------------------------------------------------------------
// Construction

gui_rgConsole_c::gui_rgConsole_c() : tk_Window(QStringLiteral("BID_RG_MAIN_CONSOLE")) {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_RGCONSOLE");
    list_.Handle_Parent_Construct(this, "FID_RG_DYNVTLIST_CONSOLE", 3, 0);
    list_->SetColumnWords(1, UIConv_MappedWords(GUI_MapRGStateToDisplayString, 0, 5));
    list_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Text(), b.Text()); });
    radio_ = std::make_unique<UIConv_Radio_c>(this, "FID_FILTER_RADIO_RG_CONSOLE");
    nodeCombo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_NODE_COMBO_RG_CONSOLE");
    QObject* filterFrame = GetField("FID_NODE_GROUP_RG_CONSOLE");
    GetField("FID_RG_TOOLBAR");
    GetField("MENUHDR_DOMAIN_RG_MCONSOLE");
    GetField("MENUHDR_RG_MCONSOLE");
    GetField("MENUHDR_RESOURCES_RG_MCONSOLE");
    GetField("MENUHDR_CHANGE_MCONSOLE");
    GetField("CURRENT_DOMAIN");
    GetField("FID_SHOW_RULES");
    GetField("FID_LIVE_RULE_CONSOLE_PD");
    GetField("FID_SHOW_NIC");
    GetField("FID_NIC_CONSOLE_PD");
    GetField("FID_RG_AVAIL_TRACK_PD");
    GetField("FIELD_42");
    GetField("FIELD_141");
    intl_ = std::make_unique<gui_intl_c>(this);
    status_ = std::make_unique<gui_rgStatusBar_c>(qobject_cast<QMainWindow*>(Root()));
    if (QAbstractItemView* view = list_->View()) {
        // Find as you type, just above the list at the left, under the filters it narrows further;
        // its count goes to the status bar.
        find_ = tk_AddFindField(this, list_.List(), view, [this](const QString& count) {
            if (status_) status_->SetFindCount(count);
        });
        if (find_) {
            find_->setMaximumWidth(find_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
            if (QWidget* p = find_->parentWidget(); p && p->layout())
                p->layout()->setAlignment(find_, Qt::AlignLeft);
        }
    }
    if (tk_WindowManager* wm = tk_WindowManager::Instance()) wm->SetMainWindow(this);

    if (!CheckResourceFileVersion()) return;

    Pvt_RebuildPullDown();
    if (auto* g = qobject_cast<QWidget*>(filterFrame)) {
        // The filter frame's title is one step smaller than the window's text.
        QFont f = g->font();
        if (f.pointSize() > 8) f.setPointSize(f.pointSize() - 1);
        g->setFont(f);
    }
    if (QObject* bmp = FindField(QStringLiteral("RG_CONSOLE_BITMAP")))
        UIConv_SetBitmap(bmp, &staticBitmap_RG_CONSOLE_BITMAP);
    if (!domain_hasNTNodes) {
        RemoveField(QStringLiteral("FID_SHOW_ALIAS"));
        RemoveField(QStringLiteral("FID_ALIAS_CONSOLE_PD"));
    }
    SetUpCommands();

    if (!gui_no_agent_mode_flag) {
        Pvt_RebuildNodeComboField();
        if (nodeCombo_->Count() == 0)
            UICONV_INTERNAL_ERROR("Null first item back from Pvt_RebuildNodeComboField");
        else
            nodeCombo_->Select(nodeCombo_->At(0));
    }
    radio_->SetSelectedButton(GUI_RG_FILTER_ALL);
    Pvt_RebuildRuleListField();
    list_->ClearSelectedButton();
    Pvt_SetTitle();
    errLine_.Clear();
    if (QObject* f = errLine_.Field()) tk_SetText(f, QString());
    // Wide enough for the list's columns whole.
    if (Root()) Root()->resize(UIConv_WindowWidthForLists({list_.List()}, 80, 800), 600);
}

gui_rgConsole_c::~gui_rgConsole_c() {
    if (mainConsoleP == this) mainConsoleP = nullptr;
}

bool gui_rgConsole_c::CheckResourceFileVersion() {
    QString text = errLine_.Field() ? tk_Text(errLine_.Field()).trimmed() : QString();
    int found = atoi(text.toLatin1().constData());
    if (found == GUI_ZNC_VERSION) return true;
    tk_Beep();
    QString msg =
        QStringLiteral("Unable to start the Management Console.\n\nDAT file \" %1 \"\nis wrong version. "
                       "Expected version %2 \nbut found version %3 ")
            .arg(QString::fromLocal8Bit(setup_DAT_filespec))
            .arg(GUI_ZNC_VERSION)
            .arg(found);
    tk_Ask(nullptr, QString::fromLatin1(GUI_ERROR_TITLE), msg, tk_BTN_OK, tk_MsgKind::Error);
    GUI_RequestExit(1);
    return false;
}

void gui_rgConsole_c::SetUpCommands() {
    if (!Root()) return;
    QList<QObject*> all = Root()->findChildren<QObject*>();
    for (QObject* o : all) {
        QVariant code = o->property("eventCode");
        if (!code.isValid()) continue;
        for (int c : kOpenerCodes) {
            if (code.toInt() != c) continue;
            const bool on = HasOpener(c);
            if (auto* a = qobject_cast<QAction*>(o))
                a->setEnabled(on);
            else if (auto* w = qobject_cast<QWidget*>(o))
                w->setEnabled(on);
        }
    }
}

void gui_rgConsole_c::SetOpener(int code, Opener opener) {
    openers()[code] = std::move(opener);
    if (mainConsoleP) mainConsoleP->SetUpCommands();
}

bool gui_rgConsole_c::HasOpener(int code) {
    auto it = openers().find(code);
    return it != openers().end() && it->second;
}

// ---------------------------------------------------------------------------------------------
// Lists

const rum_ruleSummary* gui_rgConsole_c::SelectedGroup() const {
    auto* row = dynamic_cast<dynVtList_Button_WithRuleSummary_c*>(list_->GetSelectedButton());
    return row ? &row->Record() : nullptr;
}

QString gui_rgConsole_c::NodeFilter() const {
    auto* row = nodeCombo_ ? dynamic_cast<NodeFilterRow*>(nodeCombo_->GetSelectedButton()) : nullptr;
    return row ? row->Id() : QString();
}

int gui_rgConsole_c::RadioFilter() const {
    return radio_ ? radio_->GetSelectedButton() : GUI_RADIO_NONE_SELECTED;
}

void gui_rgConsole_c::Pvt_ReadFilters() {
    radioValue_ = radio_ ? radio_->GetSelectedButton() : GUI_RADIO_NONE_SELECTED;
    nodeFilter_ = NodeFilter().toUtf8();
}

// A rebuild of the group list: the groups (read with the reply awaited, or those kept) and the
// rows made of them a few milliseconds at a time from the event loop, with the busy pointer on.
struct gui_rgConsole_c::GroupFill {
    uint64_t wait = 0;    // the shared read of the folder waited for
    bool replied = false; // the groups are in
    std::vector<rum_ruleSummary> groups;
    size_t next = 0;
    std::vector<std::unique_ptr<UIConv_dynVtList_Button_c>> rows;
    std::vector<rum_ruleSummary> notices; // those after the groups came in, in their order
    int deletedAt = -1;                   // the selected group was deleted: select the row here
    bool count = false;                   // the groups were just read: the status bar counts them

    GroupFill() { UIConv_WaitCursor_Set(nullptr); }
    ~GroupFill() {
        if (wait && !replied) GUI_ZEM_CancelRuleFolderWait(wait);
        UIConv_WaitCursor_Clear(nullptr);
    }
    GroupFill(const GroupFill&) = delete;
    GroupFill& operator=(const GroupFill&) = delete;
};

bool gui_rgConsole_c::FillHasGroups() const {
    return fill_ && fill_->replied;
}

void gui_rgConsole_c::Pvt_RebuildRuleListField(bool known) {
    Pvt_ReadFilters();
    if (gui_no_agent_mode_flag) return;
    // A read on its way (or about to go) comes after whatever asked for this in the agent's
    // stream, and its rows are made with the filter as it is then.
    if (fill_ && !fill_->replied && (GUI_ZEM_RuleFolderWaiting(fill_->wait) || (known && !fill_->wait)))
        return;
    if (fill_ && fill_->replied && known) { // the filter changed while the rows were made
        fill_->next = 0;
        fill_->rows.clear();
        return;
    }
    const int deletedAt = fill_ ? fill_->deletedAt : -1;
    fill_.reset();
    fill_ = std::make_unique<GroupFill>();
    fill_->deletedAt = deletedAt;
    const uint64_t generation = ++fillGeneration_;
    // A filter change shows again the groups the console knows, kept current by the notices; every
    // other rebuild (start, reconnection, the list changed) reads them from the agent.
    if (known)
        if (const std::vector<rum_ruleSummary>* kept = GUI_ZEM_KnownRuleSummaries(1)) {
            Pvt_FillTake(kept, false);
            return;
        }
    // In a fan-out (a reconnection, a list changed) the other windows may read the folder too: the
    // list is read after them, from the summaries they read when they did.
    if (GUI_ZEM_ReadsShared()) {
        const uint64_t reads = GUI_ZEM_RuleFolderReads(1);
        QTimer::singleShot(0, this, [this, generation, reads] {
            if (generation == fillGeneration_ && fill_ && !fill_->replied) Pvt_FillRead(reads);
        });
        return;
    }
    Pvt_FillRead(GUI_ZEM_RuleFolderReads(1));
}

// Reads the groups with the reply awaited, unless the folder was read since reads was counted.
void gui_rgConsole_c::Pvt_FillRead(uint64_t reads) {
    const uint64_t generation = fillGeneration_;
    if (GUI_ZEM_RuleFolderReads(1) != reads)
        if (const std::vector<rum_ruleSummary>* kept = GUI_ZEM_KnownRuleSummaries(1)) {
            Pvt_FillTake(kept, true);
            return;
        }
    // Read with the reply awaited, together with any other window reading the folder now.
    const uint64_t wait = GUI_ZEM_ReadRuleFolderAwaited(1, [this, generation](bool) {
        if (generation != fillGeneration_ || !fill_) return;
        fill_->replied = true;
        Pvt_FillTake(GUI_ZEM_KnownRuleSummaries(1), true);
    });
    if (generation != fillGeneration_ || !fill_) { // a lost connection rebuilt the list meanwhile
        GUI_ZEM_CancelRuleFolderWait(wait);
        return;
    }
    fill_->wait = wait;
}

// all: the rule folder's summaries (null: none); read: just read, so the status bar counts them.
void gui_rgConsole_c::Pvt_FillTake(const std::vector<rum_ruleSummary>* all, bool read) {
    GroupFill& f = *fill_;
    f.replied = true;
    if (all) {
        f.groups.reserve(all->size());
        for (const rum_ruleSummary& s : *all)
            if (GUI_RGIsGroup(s)) f.groups.push_back(s);
    }
    if (read) {
        status_->StartRecount();
        f.count = true; // in the slices, with the rows
    }
    Pvt_FillSlice();
}

void gui_rgConsole_c::Pvt_FillSlice() {
    constexpr qint64 kSliceNs = 8 * 1000 * 1000;
    QElapsedTimer t;
    t.start();
    GroupFill& f = *fill_;
    const bool held = GUI_ListRowsHeldForTests();
    while (f.next < f.groups.size() && !held) {
        const rum_ruleSummary& s = f.groups[f.next++];
        if (f.count) status_->Group(UIConv_RecordKey(s), s.resourceState); // whatever the filter
        const GUI_RGFilterResult r = GUI_RGRuleOKForFilter(s, radioValue_, nodeFilter_.constData());
        if (r == GUI_RGFilterResult::BadRadio) {
            UICONV_INTERNAL_ERROR("Pvt_RuleOKForFilter: Bad radio_button_id");
            continue;
        }
        if (r == GUI_RGFilterResult::Pass) f.rows.push_back(std::make_unique<GroupRow>(s));
        if (f.next % 256 == 0 && t.nsecsElapsed() > kSliceNs) break;
    }
    if (f.next < f.groups.size()) {
        const uint64_t generation = fillGeneration_;
        QTimer::singleShot(held ? 10 : 0, this, [this, generation] {
            if (generation == fillGeneration_ && fill_) Pvt_FillSlice();
        });
        return;
    }
    Pvt_FillFinish();
}

void gui_rgConsole_c::Pvt_FillFinish() {
    std::unique_ptr<GroupFill> f = std::move(fill_);
    GUI_RebuildKeepingSelection(list_.List(), [&] {
        for (auto& row : f->rows)
            list_->AddDynButton(std::move(row));
    });
    if (f->count) status_->EndRecount(); // the groups the read did not name are gone
    if (f->deletedAt >= 0 && !list_->GetSelectedButton()) list_->PostAction_OnDeletingItem(f->deletedAt);
    // Then what changed after the groups were read, in the order it happened.
    for (rum_ruleSummary& s : f->notices)
        RuleRTStatus_Changed_CB(&s);
}

void gui_rgConsole_c::Pvt_RebuildNodeComboField() {
    nodeCombo_->StartRebuild();
    nodeCombo_->AddDynButton(std::make_unique<NodeFilterRow>(QStringLiteral("All Nodes"), QString()));
    gui_ZEM_nodeSummaryList nodes;
    status_->ClearNodes();
    for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode()) {
        QString name = UIConv_RecordKey(n->node);
        status_->Node(name, n->state);
        nodeCombo_->AddDynButton(std::make_unique<NodeFilterRow>(name, name));
    }
    nodeCombo_->EndRebuild();
    Pvt_ReadFilters(); // the choice may have gone back to "All Nodes"
}

void gui_rgConsole_c::Pvt_SetTitle() {
    SetTitle(QStringLiteral("%1 Console  %2    Domain: %3")
                 .arg(QString::fromUtf8(product_name), QLatin1String(GUI_VERSION_TEXT),
                      QString::fromUtf8(DomainName)));
}

void gui_rgConsole_c::Pvt_RebuildPullDown() {
    auto* menu = qobject_cast<QMenu*>(FindField(QStringLiteral("MENUHDR_CHANGE_MCONSOLE")));
    if (!menu) return;
    const QList<QAction*> actions = menu->actions();
    for (int i = 1; i < actions.size(); i++) {
        menu->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    if (auto* current = qobject_cast<QAction*>(FindField(QStringLiteral("CURRENT_DOMAIN")))) {
        current->setText(QString::fromUtf8(DomainName));
        current->setEnabled(false);
    }
    const char* zrDir = getenv("ZR_DIR");
    QDir config(QStringLiteral("%1%2%3").arg(QString::fromLocal8Bit(zrDir ? zrDir : ""), QChar('/'),
                                             QStringLiteral("config")));
    const QString suffix = QStringLiteral("-sites");
    QStringList names = config.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (name.size() <= suffix.size() || !name.endsWith(suffix)) continue;
        QString domain = name.left(name.size() - suffix.size());
        if (domain == QString::fromUtf8(DomainName)) continue;
        QAction* a = menu->addAction(domain);
        tk_ConnectEventSource(this, a, 20035);
    }
}

// ---------------------------------------------------------------------------------------------
// Notices

void gui_rgConsole_c::NotifyAllDisplays_CB() {
    // The node filter first: a node that is gone takes its choice back to "All Nodes".
    if (!gui_no_agent_mode_flag) Pvt_RebuildNodeComboField();
    Pvt_RebuildRuleListField();
}

void gui_rgConsole_c::DomainNodeList_Changed_CB() {
    if (!gui_no_agent_mode_flag) Pvt_RebuildNodeComboField();
}

void gui_rgConsole_c::DomainRuleList_Changed_CB() {
    Pvt_RebuildRuleListField();
}

void gui_rgConsole_c::NodeRTStatus_Changed_CB(nm_nodeSummary* n) {
    if (n) status_->Node(UIConv_RecordKey(n->node), n->state);
}

void gui_rgConsole_c::RuleRTStatus_Changed_CB(rum_ruleSummary* s) {
    if (!s || !GUI_RGIsGroup(*s)) return;
    if (fill_ && fill_->replied) fill_->notices.push_back(*s); // the rows being made follow it after
    const QString key = UIConv_RecordKey(*s);
    status_->Group(key, s->resourceState);
    auto* row = static_cast<dynVtList_Button_WithRuleSummary_c*>(list_->FindButtonByKey(key));
    GUI_RGFilterResult r = GUI_RGRuleOKForFilter(*s, radioValue_, nodeFilter_.constData());
    if (r == GUI_RGFilterResult::BadRadio) {
        UICONV_INTERNAL_ERROR("Pvt_RuleOKForFilter: Bad radio_button_id");
        r = GUI_RGFilterResult::Fail;
    }
    if (row && r == GUI_RGFilterResult::Pass) {
        row->SetTextAndBitmap(QString::fromStdString(GUI_RGRowText(*s)), GUI_RGRowBitmap(*s));
        row->SetRecord(*s, key);
        // The row redisplays itself when its text or bitmap changed: no repaint of the whole list.
        return;
    }
    // A group entering or leaving the filter: the list shows it with its next repaint, not with a
    // repaint of its own.
    if (row) {
        list_->Remove(row);
    } else if (r == GUI_RGFilterResult::Pass) {
        list_->AddDynButton(std::make_unique<GroupRow>(*s));
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

int gui_rgConsole_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    case tk_EV_CLOSED:
        user_exited = 1;
        tk_PostEvent(nullptr, tk_EV_EXIT);
        return 0;
    case 20007:
        if (gui_event_log_windowP) gui_event_log_windowP->Show();
        return 0;
    case 20016:
        if (gui_event_log_windowP) gui_event_log_windowP->Hide();
        return 0;
    case 20012:
    case 20013:
    case 20014:
    case 20020:
        Pvt_RebuildRuleListField(true);
        return 0;
    case 20022:
        gui_viewSetupBox_c::ExternalOpen();
        return 0;
    case 20034:
        Pvt_SetTitle();
        return 0;
    case 20035:
        ChangeDomain(ev.text);
        return 0;
    case 20036:
        Pvt_RebuildPullDown();
        return 0;
    case 20037:
        if (tk_WindowManager* wm = tk_WindowManager::Instance()) wm->ForgetPlaces();
        errLine_.DisplayInfo("Window places forgotten: windows open at their default places again.");
        return 0;
    case 26002:
        DeleteGroup();
        return 0;
    case 26003:
        BringOnline();
        return 0;
    case 26004:
        TakeOffline();
        return 0;
    case 26005:
        SetMonitoring(true);
        return 0;
    case 26006:
        SetMonitoring(false);
        return 0;
    case 26007:
        return 0; // a row was selected
    default:
        break;
    }
    auto it = openers().find(ev.code);
    if (it == openers().end() || !it->second) return tk_Window::Event(ev);
    const rum_ruleSummary* sel = SelectedGroup();
    if (ev.code == 26008 || ev.code == 20009) {
        if (!sel) {
            errLine_.DisplayError(ev.code == 26008
                                      ? "Resource Group to edit must be selected from the list."
                                      : "Resource Group to get tracking on must be selected from the list.");
            return 0;
        }
        if (GUI_RGIsXRPlus(*sel)) {
            errLine_.DisplayError(kNotSupportedXR);
            return 0;
        }
    }
    UIConv_WaitCursor_Set(this);
    it->second(this, sel);
    UIConv_WaitCursor_Clear(this);
    return 0;
}

bool gui_rgConsole_c::SelectedOrMessage(const char* action, const rum_ruleSummary** out, bool xrAllowed) {
    *out = SelectedGroup();
    if (!*out) {
        errLine_.DisplayError("Resource Group to %s must be selected.", action);
        return false;
    }
    if (!xrAllowed && GUI_RGIsXRPlus(**out)) {
        errLine_.DisplayError(kNotSupportedXR);
        return false;
    }
    return true;
}

void gui_rgConsole_c::ShowAgentFailure(const zemError& err, int32_t expected, const char* text) {
    if (GUI_InterceptSpecialZEMErrors(&err, &errLine_)) return;
    if (zem_newestIs(&err, expected)) {
        errLine_.DisplayError(text);
        return;
    }
    GUI_ZEM_ERROR(&err);
}

void gui_rgConsole_c::BringOnline() {
    const rum_ruleSummary* sel = nullptr;
    if (!SelectedOrMessage("bring on-line", &sel)) return;
    rum_ruleID id = ruleIdOf(*sel);
    rc_nodeID node{}; // empty: the agents choose the node
    zemError err;
    UIConv_WaitCursor_Set(this);
    int rc = rum_BringGroupOnline(&id, &node, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) ShowAgentFailure(err, 6014, "Group is already online.");
}

void gui_rgConsole_c::TakeOffline() {
    const rum_ruleSummary* sel = nullptr;
    if (!SelectedOrMessage("take off-line", &sel)) return;
    rum_ruleID id = ruleIdOf(*sel);
    tk_Beep();
    if (tk_Ask(this, QStringLiteral("Confirm Resouce Group Shutdown"),
               QStringLiteral("Are you sure you want to take the group off-line?\n"), tk_BTN_YES | tk_BTN_NO,
               tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    zemError err;
    UIConv_WaitCursor_Set(this);
    int rc = rum_TakeGroupOffline(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) ShowAgentFailure(err, 6015, "Group Already Offline.");
}

void gui_rgConsole_c::SetMonitoring(bool on) {
    const rum_ruleSummary* sel = nullptr;
    if (!SelectedOrMessage(on ? "monitor" : "stop monitoring", &sel)) return;
    rum_ruleID id = ruleIdOf(*sel);
    zemError err;
    UIConv_WaitCursor_Set(this);
    int rc = on ? rum_EnableRuleMonitoring(&id, &err) : rum_DisableRuleMonitoring(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0)
        ShowAgentFailure(err, on ? 6012 : 6013,
                         on ? "Resource Group monitoring is already enabled."
                            : "Resource Group monitoring is already disabled.");
}

void gui_rgConsole_c::DeleteGroup() {
    const rum_ruleSummary* sel = SelectedGroup();
    if (!sel) {
        errLine_.DisplayError("Rule to delete must be selected in list.");
        return;
    }
    if (sel->resourceState >= 0 && sel->resourceState <= 3) {
        errLine_.DisplayError("Cannot Delete Resource Group unless is is offline or Failed");
        return;
    }
    const rum_ruleSummary group = *sel; // the row may be rebuilt by a nested event loop below
    const std::string name = nameOf(group);
    rum_ruleID id = ruleIdOf(group);
    if (!gui_devo_flag) {
        if (tk_Ask(this, QStringLiteral("Confirmation of Deleting Resource Group"),
                   QStringLiteral("Are you sure you want to delete Resource Group \"%1\"?")
                       .arg(QString::fromStdString(name)),
                   tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes) {
            errLine_.DisplayInfo("Resource Group \"%s\" was not deleted.", name.c_str());
            return;
        }
    }
    if (GUI_RGIsXRPlus(group)) {
        GUI_DeleteRuleDefWrapper(&errLine_, &id);
        gui_g_centralDataChangeNotifier.DomainRuleList_Changed();
        return;
    }
    rum_ruleDef* def = nullptr;
    if (!GUI_GetRuleDefWrapper(&errLine_, &id, &def)) return;
    UIConv_WaitCursor_Set(this);
    if (!GUI_EnableDisableRuleWrapper(&errLine_, &id, false)) errLine_.Clear();
    const int deleted = GUI_DeleteRuleDefWrapper(&errLine_, &id);
    UIConv_WaitCursor_Clear(this);
    if (deleted) {
        GUI_DeleteRulesTriggersSilently(&id, def);
        rc_free(def);
        def = nullptr;
        // Notices the agent sent before the deletion (the group being disabled) are applied
        // before the list is rebuilt: applied after it, they would bring the group's row back.
        if (!gui_no_agent_mode_flag && UPM_isProxyConnected()) GUI_PumpAgentTraffic();
        const int pos = list_->PreAction_OnDeletingItem();
        gui_g_centralDataChangeNotifier.DomainRuleList_Changed();
        if (fill_)
            fill_->deletedAt = pos; // the row after it is selected once the list is in
        else
            list_->PostAction_OnDeletingItem(pos);
    }
    if (def) rc_free(def);
}

void gui_rgConsole_c::ChangeDomain(const QString& domain) {
    if (domain.isEmpty()) return;
    if (UIConv_OpenWindowCount() > 0) {
        tk_Ask(this, QString::fromLatin1(GUI_ERROR_TITLE),
               QStringLiteral("Prior to changing domains, you must\nfirst close all windows except:\n\n"
                              "Service and Process Console\nData Source Console\nManaged NIC Console\n"
                              "Managed IP Address Console\nNode Alias Console\nRule Console\nNode Console\n"
                              "Event Log Console\nConsole Tips"),
               tk_BTN_OK, tk_MsgKind::Error);
        return;
    }
    const QByteArray d = domain.toUtf8();
    snprintf(DomainName, sizeof DomainName, "%s", d.constData());
    GUI_ZEM_SetDomainName(DomainName);
    setenv("ZR_DOMAIN", DomainName, 1);
    zemError err;
    if (UPM_init(DomainName, "zrconsole", &err) != 0) {
        tk_Beep();
        tk_Ask(this, QString::fromLatin1(GUI_ERROR_TITLE),
               QStringLiteral("zrconsole initialization (UPM_init) failed"), tk_BTN_OK, tk_MsgKind::Error);
        clean_up();
        GUI_RequestExit(1);
        return;
    }
    // The disconnect handler reconnects, to the new domain's agents.
    UPM_disconnectProxy(1);
    Post(20036);
}
