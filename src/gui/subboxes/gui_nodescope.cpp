/*
 * Wraps a node scope's fields in the owner's window and runs the box that edits them.
 * gui_NodeScope_SuperFields_c reads the owner's radio group and valid-node list, loads them from a
 * process scope or node list, and stores them back. Its Edit opens at most one
 * gui_NodeScope_SubordBox_c at a time. The box shows the valid nodes beside the domain's other
 * nodes and moves selected rows between the two lists. On OK it hands the valid keys to its done
 * callback, which replaces the owner's list and chooses the list option.
 */
#include "gui_nodescope.h"

#include <cstring>

#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_zem_lists.h"
#include "tk_widgets.h"

static const char* const zem_unit = "gui_nodescope";

namespace {

// Codes for the box's buttons and its two row kinds; Event accepts row clicks and does nothing
// with them.
enum : int { kAdd = 27131, kRemove = 27132, kOk = 27134, kValidRow = 27136, kAvailRow = 27137 };

rc_nodeID nodeId(const QString& name) {
    rc_nodeID id{};
    const QByteArray b = name.toUtf8();
    // At most sizeof name - 1 bytes are copied into the zeroed id, so the name always ends in a
    // NUL; if name held 16 bytes, a 20-byte name would keep only its first 15.
    memcpy(id.name, b.constData(), std::min(sizeof id.name - 1, size_t(b.size())));
    return id;
}

std::unique_ptr<dynVtList_Button_WithNodeID_c> rowFor(const QString& name, int selCode) {
    return std::make_unique<dynVtList_Button_WithNodeID_c>(name, selCode, 0, nodeId(name));
}

QStringList keys(const UIConv_dynVtList_c* list) {
    QStringList v;
    // A null list yields an empty result.
    for (int i = 0; list && i < list->Count(); i++)
        v << list->At(i)->Key();
    return v;
}

} // namespace

bool GUI_ScopeStoreNodes(const QStringList& nodes, std::vector<rc_nodeID>& storage, rc_nodeID** out,
                         size_t* count) {
    bool ok = true;
    // The old contents are dropped first, so out points only at this call's nodes and stays valid
    // only while storage is left unchanged.
    storage.clear();
    for (const QString& n : nodes) {
        // With 300 nodes, the first 256 are stored, the error is reported and false is returned,
        // while out and count still describe those 256.
        if (storage.size() >= size_t(GUI_SCOPE_MAX)) {
            UICONV_INTERNAL_ERROR("StoreUIFieldsToMemDef: overflowed scope array");
            ok = false;
            break;
        }
        storage.push_back(nodeId(n));
    }
    *out = storage.empty() ? nullptr : storage.data();
    *count = storage.size();
    return ok;
}

// ---------------------------------------------------------------------------------------------

gui_NodeScope_SuperFields_c::gui_NodeScope_SuperFields_c(tk_Window* owner, const char* radioField,
                                                         int allValue, int listValue, const char* listField,
                                                         UIConv_ErrorLine_c* line)
    : owner_(owner), line_(line), allValue_(allValue), listValue_(listValue) {
    radio_ = std::make_unique<UIConv_Radio_c>(owner, radioField);
    list_.Handle_Parent_Construct(owner, listField, 3, 0);
}

gui_NodeScope_SuperFields_c::~gui_NodeScope_SuperFields_c() {
    // box_ is a QPointer, so this acts only while the box still exists; that box's done callback
    // captures this.
    if (box_) box_->Close();
}

bool gui_NodeScope_SuperFields_c::AllNodes() const {
    // Any selected value other than listValue counts as all nodes.
    return radio_->GetSelectedButton() != listValue_;
}

void gui_NodeScope_SuperFields_c::SetAllNodes(bool all) {
    radio_->SetSelectedButton(all ? allValue_ : listValue_);
}

QStringList gui_NodeScope_SuperFields_c::Nodes() const {
    return keys(list_.List());
}

void gui_NodeScope_SuperFields_c::SetNodes(const QStringList& nodes) {
    list_->StartRebuild();
    for (const QString& n : nodes)
        list_->AddDynButton(rowFor(n, 0));
    list_->EndRebuild();
}

bool gui_NodeScope_SuperFields_c::Validate() {
    // Choosing all nodes always passes; the list choice passes only with at least one row.
    if (!AllNodes() && list_->Count() == 0) {
        if (line_) line_->DisplayError("For Node List choice, list must contain at least one Node.");
        return false;
    }
    return true;
}

gui_NodeScope_SubordBox_c* gui_NodeScope_SuperFields_c::Edit() {
    // A second Edit brings the existing box forward instead of opening another.
    if (box_) {
        UIConv_ShowWindow(box_);
        return box_;
    }
    box_ = gui_NodeScope_SubordBox_c::Open(owner_, Nodes(), [this](const QStringList& valid) {
        // The list is filled before it is chosen, so the radio ends on the list choice.
        SetNodes(valid);
        SetAllNodes(false);
    });
    return box_;
}

void gui_NodeScope_SuperFields_c::LoadFromProcScope(const apm_procScope& scope) {
    QStringList nodes;
    // Nodes are read only for a node-list scope, and only when the nodes pointer is non-null.
    if (scope.kind == APM_SCOPE_NODE_LIST)
        for (uint16_t i = 0; scope.nodes && i < scope.count; i++)
            nodes << UIConv_RecordKey(scope.nodes[i]);
    SetNodes(nodes);
    SetAllNodes(scope.kind != APM_SCOPE_NODE_LIST);
}

bool gui_NodeScope_SuperFields_c::StoreToProcScope(apm_procScope* scope,
                                                   std::vector<rc_nodeID>& storage) const {
    // Choosing all nodes leaves no node array, so storage is emptied as well.
    if (AllNodes()) {
        scope->kind = APM_SCOPE_ANY;
        scope->count = 0;
        scope->nodes = nullptr;
        storage.clear();
        return true;
    }
    size_t n = 0;
    const bool ok = GUI_ScopeStoreNodes(Nodes(), storage, &scope->nodes, &n);
    scope->kind = APM_SCOPE_NODE_LIST;
    // n is at most GUI_SCOPE_MAX (256), so it fits in uint16_t.
    scope->count = uint16_t(n);
    return ok;
}

void gui_NodeScope_SuperFields_c::LoadFromNodeList(const rc_nodeList& list, bool all) {
    QStringList nodes;
    for (uint32_t i = 0; list.nodes && i < list.count; i++)
        nodes << UIConv_RecordKey(list.nodes[i]);
    SetNodes(nodes);
    SetAllNodes(all);
}

bool gui_NodeScope_SuperFields_c::StoreToNodeList(rc_nodeList* list, std::vector<rc_nodeID>& storage) const {
    size_t n = 0;
    // With all nodes chosen, an empty list is stored (nodes null, count 0); the caller keeps the
    // all flag itself.
    const bool ok = GUI_ScopeStoreNodes(AllNodes() ? QStringList() : Nodes(), storage, &list->nodes, &n);
    list->count = uint32_t(n);
    return ok;
}

// ---------------------------------------------------------------------------------------------

gui_NodeScope_SubordBox_c* gui_NodeScope_SubordBox_c::Open(tk_Window* owner, const QStringList& valid,
                                                           Done done) {
    auto* box = new gui_NodeScope_SubordBox_c(valid, std::move(done));
    // The box opens 40 pixels right of and below the owner's top-left corner.
    if (owner && owner->Root() && box->Root())
        box->Root()->move(owner->Root()->geometry().topLeft() + QPoint(40, 40));
    UIConv_ShowWindow(box);
    return box;
}

gui_NodeScope_SubordBox_c::gui_NodeScope_SubordBox_c(const QStringList& valid, Done done)
    : tk_Window(QStringLiteral("BID_NDSCOPE_SUBORD")), done_(std::move(done)) {
    // Registers for the domain notifications that rebuild the available list.
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    UIConv_OpenWindowCountInc();
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_NDSCOPE");
    GetField("FID_VALIDNODES_LABEL_NDSCOPE");
    valid_.Handle_Parent_Construct(this, "FID_VALIDNODES_VTLIST_NDSCOPE", 3, 0);
    avail_.Handle_Parent_Construct(this, "FID_AVAILNODES_VTLIST_NDSCOPE", 3, 0);
    valid_->StartRebuild();
    for (const QString& n : valid)
        valid_->AddDynButton(rowFor(n, kValidRow));
    valid_->EndRebuild();
    // Runs after the valid list is filled, because the available list leaves out every valid key.
    RebuildAvailable();
}

gui_NodeScope_SubordBox_c::~gui_NodeScope_SubordBox_c() {
    UIConv_OpenWindowCountDec();
}

void gui_NodeScope_SubordBox_c::RebuildAvailable() {
    avail_->StartRebuild();
    gui_ZEM_nodeSummaryList nodes;
    for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode()) {
        const QString name = UIConv_RecordKey(n->node);
        // This keeps each node in only one of the two lists.
        if (!valid_->FindButtonByKey(name)) avail_->AddDynButton(rowFor(name, kAvailRow));
    }
    avail_->EndRebuild();
}

QStringList gui_NodeScope_SubordBox_c::Valid() const {
    return keys(valid_.List());
}

QStringList gui_NodeScope_SubordBox_c::Available() const {
    return keys(avail_.List());
}

void gui_NodeScope_SubordBox_c::AddSelected() {
    auto* row = avail_->GetSelectedButton();
    if (!row) {
        errLine_.DisplayError("Node to add must be selected in list.");
        return;
    }
    // The moved row takes the valid list's row code.
    avail_->MoveDynButtonToNewList(valid_.List(), kValidRow, 0, row);
}

void gui_NodeScope_SubordBox_c::RemoveSelected() {
    auto* row = valid_->GetSelectedButton();
    if (!row) {
        errLine_.DisplayError("Node to remove must be selected in list.");
        return;
    }
    valid_->MoveDynButtonToNewList(avail_.List(), kAvailRow, 0, row);
}

int gui_NodeScope_SubordBox_c::Event(const tk_Event& ev) {
    // The error line is cleared before the event is handled, so a message shown by Add or Remove
    // stays until the next event.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        valid_.Handle_Parent_S_CREATE();
        avail_.Handle_Parent_S_CREATE();
        return 0;
    case kAdd:
        AddSelected();
        return 0;
    case kRemove:
        RemoveSelected();
        return 0;
    case kValidRow:
    case kAvailRow:
        return 0;
    case kOk:
        // The callback gets the valid keys before the box posts its own close.
        if (done_) done_(Valid());
        PostClose();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}
