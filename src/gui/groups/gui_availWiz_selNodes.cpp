/*
 * This dialog picks a group's valid nodes from two lists. Fill loads the given valid nodes in
 * order, then every domain node whose name is not already a key in the valid list. The Add and
 * Remove buttons and double-clicks all go through Move, which shifts the selected row across and
 * gives it the target list's event codes. OK reads the valid list top to bottom, hands the names
 * to the page, and closes. The constructor and destructor keep the open-window count balanced.
 */
#include "gui_availWiz.h"

#include "gui_availWiz_codes.h"
#include "gui_uiconv_error.h"
#include "gui_zem_lists.h"

namespace {

// The node name is both the row's text and its key; sel and dbl are the event codes sent on
// selection and on double-click.
std::unique_ptr<UIConv_dynVtList_Button_c> nodeRow(const QString& name, int sel, int dbl) {
    return std::make_unique<UIConv_dynVtList_Button_c>(name, sel, dbl, -1, nullptr, name);
}

} // namespace

gui_availWiz_EditPg_SelNodesBox_c::gui_availWiz_EditPg_SelNodesBox_c(gui_defModRule_AvailWiz_EditPg_c* page)
    : tk_Window(QStringLiteral("BID_WIZ_SELNODE")), page_(page) {
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_WIZ_SELNODE");
    // These lists are finished only when tk_EV_CREATE reaches Event and calls
    // Handle_Parent_S_CREATE on both.
    avail_.Handle_Parent_Construct(this, "FID_AVAILND_VTLIST_WIZ_SELNODE", 3, 0);
    valid_.Handle_Parent_Construct(this, "FID_VALIDND_VTLIST_WIZ_SELNODE", 3, 0);
    UIConv_OpenWindowCountInc();
}

gui_availWiz_EditPg_SelNodesBox_c::~gui_availWiz_EditPg_SelNodesBox_c() {
    UIConv_OpenWindowCountDec();
}

// The valid nodes keep their order and separators; the domain's other nodes are available.
void gui_availWiz_EditPg_SelNodesBox_c::Fill(const std::vector<std::string>& valid) {
    valid_->StartRebuild();
    for (const std::string& n : valid)
        valid_->AddDynButton(
            nodeRow(QString::fromStdString(n), GUI_WIZ_SEL_VALID_ROW, GUI_WIZ_SEL_VALID_DBL));
    valid_->EndRebuild();
    avail_->StartRebuild();
    gui_ZEM_nodeSummaryList nodes;
    for (nm_nodeSummary* n = nodes.GetFirstNode(); n; n = nodes.GetNextNode()) {
        const QString name = UIConv_RecordKey(n->node);
        // The lookup is by key, the node name, so a node already valid is never offered as
        // available too.
        if (!valid_->FindButtonByKey(name))
            avail_->AddDynButton(nodeRow(name, GUI_WIZ_SEL_AVAIL_ROW, GUI_WIZ_SEL_AVAIL_DBL));
    }
    avail_->EndRebuild();
}

// An empty selection in the source list only shows an error line; nothing moves.
void gui_availWiz_EditPg_SelNodesBox_c::Move(bool toValid) {
    UIConv_dynVtList_c* from = toValid ? avail_.List() : valid_.List();
    UIConv_dynVtList_c* to = toValid ? valid_.List() : avail_.List();
    UIConv_dynVtList_Button_c* row = from->GetSelectedButton();
    if (!row) {
        errLine_.DisplayError(toValid ? "Node to add must be selected in Available Nodes list."
                                      : "Node to remove must be selected in Valid Nodes list.");
        return;
    }
    if (!toValid && row->Text() == QLatin1String(GUI_GroupNodeSeparator)) {
        // A separator is no node: it leaves the list instead of becoming available.
        const int pos = from->PreAction_OnDeletingItem();
        from->SubtractDynButton(row);
        from->PostAction_OnDeletingItem(pos);
        return;
    }
    // The moved row gets the target list's row and double-click codes, so a later double-click
    // moves it back.
    from->MoveDynButtonToNewList(to, toValid ? GUI_WIZ_SEL_VALID_ROW : GUI_WIZ_SEL_AVAIL_ROW,
                                 toValid ? GUI_WIZ_SEL_VALID_DBL : GUI_WIZ_SEL_AVAIL_DBL, row);
}

int gui_availWiz_EditPg_SelNodesBox_c::Event(const tk_Event& ev) {
    // Every event first clears the error line.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        avail_.Handle_Parent_S_CREATE();
        valid_.Handle_Parent_S_CREATE();
        return 0;
    case GUI_WIZ_SEL_ADD:
    case GUI_WIZ_SEL_AVAIL_DBL:
        Move(true);
        return 0;
    case GUI_WIZ_SEL_REMOVE:
    case GUI_WIZ_SEL_VALID_DBL:
        Move(false);
        return 0;
    // A plain row selection needs no action, but returning 0 keeps it from the base window's
    // handling.
    case GUI_WIZ_SEL_AVAIL_ROW:
    case GUI_WIZ_SEL_VALID_ROW:
        return 0;
    case GUI_WIZ_SEL_OK: {
        std::vector<std::string> nodes;
        for (int i = 0; i < valid_->Count(); i++)
            nodes.push_back(valid_->At(i)->Text().toStdString());
        // With no page, OK only closes the box.
        if (page_) page_->SetValidNodes(nodes);
        Close();
        return 0;
    }
    default:
        return tk_Window::Event(ev);
    }
}
