/*
 * Shows the domain's nodes and, for the selected node, its disks with a shared mark, and lets the
 * user make a disk shareable or stop sharing it. One console at a time is kept in instance_, set
 * by the constructor and cleared by the destructor, and ExternalOpen reuses it. RebuildNodes
 * refills the node list and calls RebuildDisks only when the selected node's name changed.
 * RebuildDisks runs the node's tool twice through RunTool, once for available disks and once for
 * shared ones, and marks an available disk shared when its name is in the second list. Manage
 * checks both selections and the disk's current mark, runs the share command, then rebuilds the
 * disks and reselects the same one.
 */
#include "gui_sharedDiskConsole.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

#include <cstring>

#include "gui_connect.h"
#include "gui_startup.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "tk_resources.h"
#include "tk_widgets.h"

namespace {

// Event dispatches on these codes; the node and disk rows are built with the first two.
enum : int {
    kNodeSelected = 24920,
    kDiskSelected = 24921,
    kMakeShareable = 24922,
    kRemoveShare = 24923,
    kRefresh = 24924
};

// The record fields are fixed-size and may be full with no terminator; strnlen stops at n, so a
// full 32-byte field gives 32 characters without reading past it.
std::string nameOf(const char* t, size_t n) {
    return std::string(t, strnlen(t, n));
}

} // namespace

// Read by ExternalOpen and Instance.
gui_sharedDiskConsole_c* gui_sharedDiskConsole_c::instance_ = nullptr;

// A later call only shows the window that is already open.
gui_sharedDiskConsole_c* gui_sharedDiskConsole_c::ExternalOpen() {
    if (!instance_) instance_ = new gui_sharedDiskConsole_c();
    UIConv_ShowWindow(instance_);
    return instance_;
}

// Registering with the central notifier is what routes node list changes to RebuildNodes through
// the callbacks.
gui_sharedDiskConsole_c::gui_sharedDiskConsole_c() : tk_Window(QStringLiteral("BID_SHARED_DISK")) {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    instance_ = this;
    // The tool bar is a layout of its own, placed on the window and wired to it.
    if (auto* main = qobject_cast<QMainWindow*>(Root())) {
        QString why;
        if (QWidget* bar = tk_LoadLayout(QStringLiteral("BID_SHARED_DISK_TOOLBAR"), &why)) {
            auto* tb = new QToolBar(QStringLiteral("Shared Disks"), main);
            tb->setMovable(false);
            tb->addWidget(bar);
            main->addToolBar(Qt::TopToolBarArea, tb);
            // A child with a bitmap property gets that image, and one with an eventCode is
            // connected so its events reach Event.
            for (QObject* o : bar->findChildren<QObject*>()) {
                if (const QVariant b = o->property("bitmap"); b.isValid()) tk_SetBitmap(o, b.toString());
                if (o->property("eventCode").isValid()) tk_ConnectEventSource(this, o);
            }
        }
    }
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_SHARED_DISK");
    // The lists are only set up here; their second stage runs in Event on tk_EV_CREATE.
    nodes_.Handle_Parent_Construct(this, "FID_NODES_DYNVTLIST_SHARED_DISK", 3, 0);
    disks_.Handle_Parent_Construct(this, "FID_DISKS_DYNVTLIST_SHARED_DISK", 3, 0);
    // Disk rows are ordered by comparing their keys as strings.
    disks_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Key(), b.Key()); });
    GetField("BID_SHARED_DISK_TOOLBAR");
    GetField("MENUHDR_SHARED_DISKS");
    GetField("MENUHDR_HELP_SHARED_DISKS");
    GUI_SetSmallMenuTexts(
        this, {{"MENUHDR_SHARED_DISKS", " Shared Disks"}, {"MENUHDR_HELP_SHARED_DISKS", "  Help"}});
    SetTitle(QStringLiteral("Shared Disks    Domain: %1").arg(QString::fromUtf8(DomainName)));
    RebuildNodes();
    if (Root()) Root()->resize(720, 420);
}

gui_sharedDiskConsole_c::~gui_sharedDiskConsole_c() {
    if (instance_ == this) instance_ = nullptr;
}

// Empty when nothing is selected or the selected row is not a node row.
std::string gui_sharedDiskConsole_c::SelectedNode() const {
    auto* row = dynamic_cast<dynVtList_Button_WithNodeID_c*>(nodes_->GetSelectedButton());
    return row ? nameOf(row->Record().name, sizeof row->Record().name) : std::string();
}

void gui_sharedDiskConsole_c::RebuildNodes() {
    // The name is taken before the rebuild so a vanished or changed selection can be noticed; for
    // example "alpha" before and "" after rebuilds the disks, which then come out empty.
    const std::string before = SelectedNode();
    nodes_->StartRebuild();
    gui_ZEM_nodeSummaryList nodes;
    for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode()) {
        const std::string name = nameOf(n->node.name, sizeof n->node.name);
        // The label is cut to 20 characters, the bitmap follows the node's state, and the row
        // keeps the whole node record.
        nodes_->AddDynButton(std::make_unique<dynVtList_Button_WithNodeID_c>(
            QString::fromUtf8(GUI_GetNodeIDTruncDisplayString(name.c_str(), 20)), kNodeSelected, 0, n->node,
            UIConv_ListBitmap(GUI_MapNodeStateToDisplayBitmap(n->state)), 3));
    }
    nodes_->EndRebuild();
    if (SelectedNode() != before) RebuildDisks();
}

bool gui_sharedDiskConsole_c::RunTool(const std::string& node, const std::string& command,
                                      std::string* output, int32_t* code) {
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = GUI_RunSharedDiskTool(node, command, code, output, &err);
    UIConv_WaitCursor_Clear(this);
    // The request itself failed: *code takes the newest agent error code, or rc when there is
    // none.
    if (rc != 0) {
        // A lost connection or access denial is told as such; the caller says what failed.
        GUI_InterceptSpecialZEMErrors(&err, &errLine_);
        const zemErrorCode* e = zem_newestError(&err);
        *code = e ? e->code : rc;
        return false;
    }
    // The request worked, so success depends only on the tool's exit code, which stays in *code.
    return *code == 0;
}

void gui_sharedDiskConsole_c::RebuildDisks() {
    const std::string node = SelectedNode();
    disks_->StartRebuild();
    std::vector<GUI_DiskEntry> available, shared;
    // With no node selected no tool runs and the list ends empty.
    if (!node.empty()) {
        std::string text;
        int32_t code = 0;
        // The shared list is asked for only after the available one came back and parsed; a
        // message is shown only if none is up yet, so one set by RunTool is kept.
        if (!RunTool(node, GUI_SharedDiskListAvailable, &text, &code) ||
            !GUI_ParseDiskList(text.c_str(), &available)) {
            if (!errLine_.MessageShown())
                errLine_.DisplayError("Unable to get available disk information from node.");
            available.clear();
        } else if (!RunTool(node, GUI_SharedDiskListShared, &text, &code) ||
                   !GUI_ParseDiskList(text.c_str(), &shared)) {
            if (!errLine_.MessageShown())
                errLine_.DisplayError("Unable to get shared disk information from node.");
            // Clearing available empties the list, so a half-read state is never shown.
            available.clear();
        }
    }
    for (const GUI_DiskEntry& d : available) {
        // Zero-initialised, so shared stays 0 unless a match is found; snprintf cuts a name to 31
        // characters.
        gui_ZEM_diskSummary s{};
        snprintf(s.disk, sizeof s.disk, "%s", d.disk.c_str());
        snprintf(s.description, sizeof s.description, "%s", d.description.c_str());
        // Exact name match: available sda and sdb with shared sdb marks only sdb shared.
        for (const GUI_DiskEntry& x : shared)
            if (x.disk == d.disk) s.shared = 1;
        disks_->AddDynButton(std::make_unique<dynVtList_Button_WithDiskSummary_c>(
            QString::fromStdString(GUI_DiskRowText(s)), kDiskSelected, 0, s, nullptr, 3));
    }
    disks_->EndRebuild();
}

void gui_sharedDiskConsole_c::Manage(bool makeShareable) {
    const std::string node = SelectedNode();
    if (node.empty()) {
        errLine_.DisplayError("Node to manage must be selected in list.");
        return;
    }
    auto* row = dynamic_cast<dynVtList_Button_WithDiskSummary_c*>(disks_->GetSelectedButton());
    if (!row) {
        errLine_.DisplayError("Disk to manage must be selected in list.");
        return;
    }
    const gui_ZEM_diskSummary d = row->Record();
    // The mark checked is the one read at the last rebuild, not a fresh query.
    if (makeShareable && d.shared) {
        errLine_.DisplayError("Selected disk is already shared.");
        return;
    }
    if (!makeShareable && !d.shared) {
        errLine_.DisplayError("Selected disk is not currently shared.");
        return;
    }
    const std::string command = GUI_SharedDiskCommand(makeShareable, nameOf(d.disk, sizeof d.disk));
    int32_t code = 0;
    // An empty command counts as a failure, with code still 0.
    if (command.empty() || !RunTool(node, command, nullptr, &code)) {
        // Replaces any message RunTool showed with one carrying the code, for example "Unable to
        // make disk shareable 5."
        errLine_.Clear();
        errLine_.DisplayError(makeShareable ? "Unable to make disk shareable %d."
                                            : "Unable to remove disk as shareable %d.",
                              int(code));
    }
    // Rebuilt even after a failure so the marks match what the node now reports.
    RebuildDisks();
    // d is a copy taken before the rebuild, and its key finds the new row for the same disk; if
    // the disk is gone, nothing is selected.
    if (auto* again = disks_->FindButtonByKey(UIConv_RecordKey(d))) disks_->SetSelectedButton(again, true);
}

int gui_sharedDiskConsole_c::Event(const tk_Event& ev) {
    // The error line is cleared according to the event code before the event is handled.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        nodes_.Handle_Parent_S_CREATE();
        disks_.Handle_Parent_S_CREATE();
        return 0;
    case kNodeSelected:
    case kRefresh:
        RebuildDisks();
        return 0;
    // Selecting a disk needs no work but is caught here so it does not reach tk_Window::Event.
    case kDiskSelected:
        return 0;
    case kMakeShareable:
        Manage(true);
        return 0;
    case kRemoveShare:
        Manage(false);
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}
