/*
 * Keeps one relocation preview window, recorded in g_preview, which shows for a resource group
 * what bringing it on-line or moving it would do. Open reuses or creates the window, sets the
 * operation combo, refills the node combo and calls Refresh. Refresh fetches the inputs (with the
 * console's summary of the group when known), computes the preview and shows its text and a
 * coloured verdict. filling_ is set while code changes the combos, so that the change events they
 * raise do not refresh again. RegisterOpener ties Open to the main console's preview command.
 */
#include "gui_relocationPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <cstring>

#include "gui_connect.h"
#include "gui_rgConsole.h"
#include "gui_startup.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "rm.h"
#include "tk_widgets.h"

static const char* const zem_unit = "gui_relocationPreview";

namespace {

// Set by the constructor and cleared by the destructor; Open reuses it.
gui_relocationPreview_c* g_preview = nullptr;

// This row's data is an empty string, so Refresh passes an empty node.
const char* const kAgentsChoose = "(the first running preferred node)";

enum : int { kChoiceChanged = 26041, kRefresh = 26042, kPreviewCommand = 26040 };

// The verdict in bold, red when something blocks and green otherwise, in shades that read on the
// window's colour (light or dark), set again when the palette changes.
void ColourVerdict(QLabel* v) {
    // The property marks the label so the bold font and the palette hook are set up once; the hook
    // calls this function again, which then only recolours.
    if (!v->property("colourWatched").toBool()) {
        v->setProperty("colourWatched", true);
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        tk_OnPaletteChange(v, [v] { ColourVerdict(v); });
    }
    // The parent's window colour (or the application's) is used because the label's own palette is
    // overwritten below.
    const QPalette parent = v->parentWidget() ? v->parentWidget()->palette() : QApplication::palette();
    const QColor window = parent.color(QPalette::Window);
    const QColor ok = tk_IsDark(window) ? QColor(0x81, 0xc7, 0x84) : QColor(0x1b, 0x5e, 0x20);
    QPalette pal = v->palette();
    pal.setColor(QPalette::WindowText,
                 tk_LegibleOn(v->property("blocked").toBool() ? tk_ErrorColor(v) : ok, window));
    v->setPalette(pal);
}

} // namespace

gui_relocationPreview_c* gui_relocationPreview_c::Instance() {
    return g_preview;
}

gui_relocationPreview_c::gui_relocationPreview_c() : tk_Window(QStringLiteral("BID_RELOC_PREVIEW")) {
    g_preview = this;
    opCombo_ = Field<QComboBox>("FID_OP_COMBO_PREVIEW");
    nodeCombo_ = Field<QComboBox>("FID_NODE_COMBO_PREVIEW");
    GetField("FID_TEXT_PREVIEW");
    GetField("FID_VERDICT_PREVIEW");
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_PREVIEW");
    if (Root()) Root()->resize(820, 520);
}

gui_relocationPreview_c::~gui_relocationPreview_c() {
    if (g_preview == this) g_preview = nullptr;
}

gui_relocationPreview_c* gui_relocationPreview_c::Open(const std::string& group, GUI_PreviewOp op,
                                                       const std::string& node) {
    gui_relocationPreview_c* w = g_preview ? g_preview : new gui_relocationPreview_c();
    w->group_ = group;
    // The combo changes below raise kChoiceChanged, which returns at once while filling_ is set;
    // Refresh runs once at the end.
    w->filling_ = true;
    // Index 1 is Move and 0 is on-line, here and wherever the combo is read.
    if (w->opCombo_) w->opCombo_->setCurrentIndex(op == GUI_PreviewOp::Move ? 1 : 0);
    if (w->nodeCombo_) w->nodeCombo_->clear(); // another group: the last node chosen does not carry over
    // FillNodes restores filling_ to its value on entry, so it is still true here.
    w->FillNodes(node);
    w->filling_ = false;
    w->SetTitle(QStringLiteral("Preview of Resource Group \"%1\"").arg(QString::fromStdString(group)));
    w->Refresh();
    UIConv_ShowWindow(w);
    return w;
}

void gui_relocationPreview_c::RegisterOpener() {
    gui_rgConsole_c::SetOpener(kPreviewCommand, [](gui_rgConsole_c* main, const rum_ruleSummary* sel) {
        if (!sel) {
            main->ErrorLine()->DisplayError("Resource Group to %s must be selected.", "preview");
            return;
        }
        if (sel->ruleType == RUM_RULE_XRSERVICE) {
            main->ErrorLine()->DisplayError("This operation is not supported on XR+ Service Groups");
            return;
        }
        // The name field may lack a terminator; strnlen keeps the copy within it.
        const std::string name(sel->rule.name, strnlen(sel->rule.name, sizeof sel->rule.name));
        // An on-line group is previewed as a move to the next node, any other as bringing it on-line.
        Open(name, sel->resourceState == 2 ? GUI_PreviewOp::Move : GUI_PreviewOp::Online, std::string());
    });
}

// The node choice: the agents' choice first (bringing on-line only), then every node of the domain.
void gui_relocationPreview_c::FillNodes(const std::string& select) {
    if (!nodeCombo_) return;
    const bool move = opCombo_ && opCombo_->currentIndex() == 1;
    // Event compares this with the current operation to know when the node list must be refilled.
    filledFor_ = opCombo_ ? opCombo_->currentIndex() : 0;
    const QString keep =
        select.empty() ? nodeCombo_->currentData().toString() : QString::fromStdString(select);
    const bool wasFilling = filling_;
    filling_ = true;
    nodeCombo_->clear();
    if (!move) nodeCombo_->addItem(QString::fromLatin1(kAgentsChoose), QString());
    // In no-agent mode only the agents' row is offered, or no row at all for a move.
    if (!gui_no_agent_mode_flag) {
        gui_ZEM_nodeSummaryList nodes;
        for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode()) {
            const QString name =
                QString::fromUtf8(n->node.name, int(strnlen(n->node.name, sizeof n->node.name)));
            nodeCombo_->addItem(name, name);
        }
    }
    // A move without a node chosen shows none until the preview has found the next node.
    const int at = keep.isEmpty() ? -1 : nodeCombo_->findData(keep);
    // If keep is not found, on-line selects row 0 (the agents' choice) and a move selects nothing
    // (-1).
    nodeCombo_->setCurrentIndex(at >= 0 ? at : (move ? -1 : 0));
    filling_ = wasFilling;
}

void gui_relocationPreview_c::Refresh() {
    errLine_.Clear();
    const GUI_PreviewOp op =
        opCombo_ && opCombo_->currentIndex() == 1 ? GUI_PreviewOp::Move : GUI_PreviewOp::Online;
    // Index -1 and the agents' row both give an empty node.
    std::string node = nodeCombo_ ? nodeCombo_->currentData().toString().toStdString() : std::string();
    GUI_PreviewInputs in;
    zemError err;
    UIConv_WaitCursor_Set(this);
    // The group's state as the console keeps it (the main window shows the same).
    rum_ruleID id{};
    // snprintf cuts a group name longer than id.name and always terminates it.
    snprintf(id.name, sizeof id.name, "%s", group_.c_str());
    rum_ruleSummary summary{};
    const bool known = !gui_no_agent_mode_flag && GUI_ZEM_GetRuleSummary(1, &id, &summary);
    const int rc = GUI_FetchPreviewInputs(group_.c_str(), &in, &err, known ? &summary : nullptr);
    UIConv_WaitCursor_Clear(this);
    // The preview and both fields are emptied so no stale result stays shown. Special errors go to
    // this window's error line, and the others to GUI_ZEM_ERROR.
    if (rc != 0) {
        preview_ = GUI_RelocationPreview();
        SetFieldText(QStringLiteral("FID_TEXT_PREVIEW"), QString());
        SetFieldText(QStringLiteral("FID_VERDICT_PREVIEW"), QString());
        if (!GUI_InterceptSpecialZEMErrors(&err, &errLine_)) GUI_ZEM_ERROR(&err);
        return;
    }
    // A move without a node named goes to the node the group would fail over to.
    if (op == GUI_PreviewOp::Move && node.empty()) {
        // Computed with an empty node only for its target, which then names the node for the real
        // preview.
        GUI_RelocationPreview probe =
            GUI_ComputeRelocationPreview(in, group_.c_str(), GUI_PreviewOp::Move, "");
        node = probe.target;
    }
    preview_ = GUI_ComputeRelocationPreview(in, group_.c_str(), op, node.c_str());
    // When nothing is selected, the found target is selected under filling_ so no change event
    // refreshes again; a target that is not listed leaves the combo empty.
    if (nodeCombo_ && !node.empty() && nodeCombo_->currentIndex() < 0) {
        const bool wasFilling = filling_;
        filling_ = true;
        const int at = nodeCombo_->findData(QString::fromStdString(node));
        if (at >= 0) nodeCombo_->setCurrentIndex(at);
        filling_ = wasFilling;
    }
    SetFieldText(QStringLiteral("FID_TEXT_PREVIEW"),
                 QString::fromStdString(GUI_RelocationPreviewText(preview_)));
    const bool blocked = preview_.Blocked();
    SetFieldText(QStringLiteral("FID_VERDICT_PREVIEW"),
                 blocked ? QStringLiteral("Something blocks: see BLOCKED below")
                         : QStringLiteral("Nothing blocks"));
    if (auto* v = qobject_cast<QLabel*>(FindField(QStringLiteral("FID_VERDICT_PREVIEW")))) {
        // ColourVerdict reads this property to pick red or green.
        v->setProperty("blocked", blocked);
        ColourVerdict(v);
    }
}

int gui_relocationPreview_c::Event(const tk_Event& ev) {
    switch (ev.code) {
    case kChoiceChanged:
        if (filling_) return 0;
        // The operation decides which nodes are offered.
        if (opCombo_ && opCombo_->currentIndex() != filledFor_) FillNodes(std::string());
        Refresh();
        return 0;
    case kRefresh:
        // An empty select keeps the current choice while the domain's nodes are read again.
        FillNodes(std::string());
        Refresh();
        return 0;
    case tk_EV_CLOSED:
        Close();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}
