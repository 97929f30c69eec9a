/*
 * Edit page of the availability-group wizard, which keeps a group's settings in widgets and turns
 * them into a group model and back. It holds the valid-nodes list, one startup and one shutdown
 * sequence list, each with a combo of object kinds, and several wizard checkboxes and text fields.
 * Model() reads the widgets into a GUI_GroupModel, and DescriptorText() writes that model as rule
 * text. LoadText() parses rule text and passes the model to Fill(), which rebuilds the widgets.
 * Event() turns toolkit codes into add, modify, delete and move actions; only one add/modify
 * object box is open at a time.
 */
#include "gui_availWiz.h"

#include <QCheckBox>
#include <QStringList>

#include <algorithm>
#include <cstring>

#include "gui_availWiz_codes.h"
#include "gui_uiconv_error.h"
#include "gui_zem_conven.h"
#include "tk_services.h"

namespace {

// Same marker the group model uses in its valid-node list; a row with exactly this text divides
// node groups instead of naming a node.
const char* const kSep = GUI_GroupNodeSeparator;

// Field of width w at column c of a line of blanks; longer values are cut.
void put(std::string& line, size_t c, size_t w, const std::string& v) {
    // Pads with blanks so column c+w exists. Example: line "ab", c=4, w=3, v="xyzw" gives "ab
    // xyz". A shorter v overwrites only its own length, so blanks stay after it.
    if (line.size() < c + w) line.resize(c + w, ' ');
    line.replace(c, std::min(w, v.size()), v.substr(0, w));
}

// What happens when the object fails, in the words of the list's last column.
std::string failureWords(const gui_ARDObject& o, gui_ARDSequenceType section) {
    // Failure actions only matter for startup rows; shutdown rows get no word and so no failure
    // column.
    if (section != gui_ARDSeq_Startup) return {};
    switch (o.objectType) {
    case ARD_OBJECT_PROCESS:
    case ARD_OBJECT_SERVICE:
        // Any failure action other than Restart and Shutdown shows as "No action".
        switch (GUI_GroupGetFailureAction(o)) {
        case GUI_GroupFailureAction::Restart:
            return "Restart";
        case GUI_GroupFailureAction::Shutdown:
            return "Take group off-line";
        default:
            return "No action";
        }
    case ARD_OBJECT_IP:
        return o.u.ip.relPathFail ? "Move group (also path)" : "Move group";
    case ARD_OBJECT_DATA_SOURCE:
        // Both data-source flags set gives the combined words; the later checks handle one flag at
        // a time.
        if (o.u.dataSource.relDetach && o.u.dataSource.relNR) return "Move group (detach, no resp.)";
        if (o.u.dataSource.relDetach) return "Move group (detach)";
        if (o.u.dataSource.relNR) return "Move group (no response)";
        return "No action";
    default:
        return {};
    }
}

std::string waitWords(const gui_ARDObject& o) {
    // Only process, service and utility-process objects can wait; other kinds return empty, which
    // leaves the wait column blank.
    int32_t has = 0, secs = 0;
    if (o.objectType == ARD_OBJECT_PROCESS || o.objectType == ARD_OBJECT_SERVICE) {
        has = o.u.proc.hasWait;
        secs = o.u.proc.waitTime;
    } else if (o.objectType == ARD_OBJECT_UTIL_PROC) {
        has = o.u.utilProc.hasWait;
        secs = o.u.utilProc.waitTime;
    } else {
        return {};
    }
    // A wait of 30 seconds reads "30 s"; with hasWait clear the time is ignored even if it is set.
    return has ? std::to_string(secs) + " s" : std::string();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rows

std::string GUI_AvailWizRowText(const gui_ARDObject& o, gui_ARDSequenceType section) {
    // The base row comes from GUI_GroupObjectRowText; this function only adds the wait column (49,
    // width 10) and the failure column from 60.
    std::string line = GUI_GroupObjectRowText(o);
    const std::string wait = waitWords(o), fail = failureWords(o, section);
    if (!wait.empty() || !fail.empty()) {
        put(line, 49, 10, wait);
        // The failure text uses its own length as the width, so it is never cut.
        if (!fail.empty()) put(line, 60, fail.size(), fail);
        // Trailing blanks are trimmed, but never below 48 characters. Example: a wait of "5 s" and
        // no failure pads the line to 59, then cuts it right after the "s" at column 52.
        line.erase(std::max<size_t>(48, line.find_last_not_of(' ') + 1));
    }
    return line;
}

// The row owns its own copy of the object, so later edits to the caller's object do not change it.
// The group label is the row key, and the row text is rebuilt from the same object and section.
dynVtList_Button_WithARDObject_c::dynVtList_Button_WithARDObject_c(const gui_ARDObject& object,
                                                                   gui_ARDSequenceType section, int selCode,
                                                                   int dblCode)
    : UIConv_dynVtList_Button_c(QString::fromStdString(GUI_AvailWizRowText(object, section)), selCode,
                                dblCode, -1, nullptr, QString::fromStdString(GUI_GroupObjectLabel(object))),
      object_(std::make_unique<gui_ARDObject>(object)), section_(section) {}

// Replaces the stored object and refreshes both key and text, so the row's label and columns
// always match what Object() returns.
void dynVtList_Button_WithARDObject_c::SetObject(const gui_ARDObject& object) {
    *object_ = object;
    SetKey(QString::fromStdString(GUI_GroupObjectLabel(object)));
    SetText(QString::fromStdString(GUI_AvailWizRowText(object, section_)));
}

// ---------------------------------------------------------------------------------------------
// Page

gui_defModRule_AvailWiz_EditPg_c::gui_defModRule_AvailWiz_EditPg_c(gui_defModRule_AvailWiz_c* wizard)
    : UIConv_NoteBookPage_c(wizard, "FID_EDITPG_RULEWIZ"), wizard_(wizard) {
    // The valid-nodes list and the two sequence lists are bound to their wizard fields before
    // anything fills them.
    nodes_.Handle_Parent_Construct(wizard, "FID_NODES_VTLIST_RULEWIZ_EDITPG", 3, 0);
    start_.Handle_Parent_Construct(wizard, "FID_START_VTLIST_RULEWIZ_EDITPG", 3, 1);
    shut_.Handle_Parent_Construct(wizard, "FID_SHUT_VTLIST_RULEWIZ_EDITPG", 3, 1);
    startCombo_ = std::make_unique<UIConv_dynCombo_c>(wizard, "FID_START_COMBO_RULEWIZ_EDITPG");
    shutCombo_ = std::make_unique<UIConv_dynCombo_c>(wizard, "FID_SHUT_COMBO_RULEWIZ_EDITPG");
    // Fetches each listed field from the wizard once when the page is built, before the update
    // calls below read or change them.
    for (const char* f :
         {"FID_AUTOFAILCHK_RULEWIZ_EDITPG", "FID_AUTOFAIL_GROUP", "FID_AUTOLBL_RULEWIZ_EDITPG",
          "FID_EMAIL_CHECK", "FID_EMAIL_GROUP_FAILOVER", "FID_RECIPIENT_PROMPT", "FID_RECIPIENT_LIST"})
        wizard->GetField(f);
    // Both combos hold the same kinds in the same order; the section only picks which combo is
    // read in AddObject.
    FillCombo(startCombo_.get());
    FillCombo(shutCombo_.get());
    // Sets the starting enabled state of the recipient fields and the failback label from the
    // checkboxes and node list as they are now.
    UpdateRecipientsActive();
    UpdateFailbackLabel();
}

// Open dialog boxes are closed so none outlives the page.
gui_defModRule_AvailWiz_EditPg_c::~gui_defModRule_AvailWiz_EditPg_c() {
    if (objBox_) objBox_->Close();
    if (nodesBox_) nodesBox_->Close();
}

void gui_defModRule_AvailWiz_EditPg_c::FillCombo(UIConv_dynCombo_c* combo) {
    combo->StartRebuild();
    // Kinds as an operator reaches for them: what the group runs first, then the helpers.
    static const ARD_OBJECT_Type kinds[] = {
        ARD_OBJECT_PROCESS,    ARD_OBJECT_SERVICE,        ARD_OBJECT_IP,    ARD_OBJECT_DATA_SOURCE,
        ARD_OBJECT_NODE_ALIAS, ARD_OBJECT_UTIL_PROC,      ARD_OBJECT_DELAY, ARD_OBJECT_POST,
        ARD_OBJECT_SCRIPT,     ARD_OBJECT_TARGETED_SCRIPT};
    // Each button carries the kind as its record, which AddObject reads back with Record().
    for (ARD_OBJECT_Type k : kinds)
        combo->AddDynButton(std::make_unique<dynCombo_Button_WithARDObjectType_c>(
            QString::fromLatin1(GUI_MapARDObjectTypeToDisplayString(k)), k, k));
    combo->EndRebuild();
}

UIConv_dynVtList_c* gui_defModRule_AvailWiz_EditPg_c::ListOf(gui_ARDSequenceType section) const {
    // Every section other than shutdown maps to the startup list; ComboOf uses the same rule.
    return section == gui_ARDSeq_Shutdown ? shut_.List() : start_.List();
}

UIConv_dynCombo_c* gui_defModRule_AvailWiz_EditPg_c::ComboOf(gui_ARDSequenceType section) const {
    return section == gui_ARDSeq_Shutdown ? shutCombo_.get() : startCombo_.get();
}

bool gui_defModRule_AvailWiz_EditPg_c::Checked(const char* field) const {
    auto* c = qobject_cast<QCheckBox*>(wizard_->FindField(QString::fromLatin1(field)));
    // A missing field, or one that is not a checkbox, counts as unchecked.
    return c && c->isChecked();
}

void gui_defModRule_AvailWiz_EditPg_c::SetChecked(const char* field, bool on) {
    // A missing field, or one that is not a checkbox, is ignored without error.
    if (auto* c = qobject_cast<QCheckBox*>(wizard_->FindField(QString::fromLatin1(field)))) c->setChecked(on);
}

std::vector<std::string> gui_defModRule_AvailWiz_EditPg_c::ValidNodes() const {
    std::vector<std::string> out;
    // Row texts in list order, separator rows included, so the result can round-trip through
    // SetValidNodes.
    for (int i = 0; i < nodes_->Count(); i++)
        out.push_back(nodes_->At(i)->Text().toStdString());
    return out;
}

void gui_defModRule_AvailWiz_EditPg_c::SetValidNodes(const std::vector<std::string>& nodes) {
    nodes_->StartRebuild();
    // Each node becomes a row whose text and key are both the node string, with GUI_WIZ_NODE_ROW
    // as its code.
    for (const std::string& n : nodes)
        nodes_->AddDynButton(std::make_unique<UIConv_dynVtList_Button_c>(
            QString::fromStdString(n), GUI_WIZ_NODE_ROW, 0, -1, nullptr, QString::fromStdString(n)));
    nodes_->EndRebuild();
    // The failback label depends on the node list, so every rebuild refreshes it.
    UpdateFailbackLabel();
}

void gui_defModRule_AvailWiz_EditPg_c::UpdateFailbackLabel() {
    // A model with only the node list filled is enough to compute the label.
    GUI_GroupModel g;
    g.validNodes = ValidNodes();
    wizard_->SetFieldText(QStringLiteral("FID_AUTOLBL_RULEWIZ_EDITPG"),
                          QString::fromStdString(GUI_GroupFailbackLabel(g)));
}

void gui_defModRule_AvailWiz_EditPg_c::UpdateRecipientsActive() {
    GUI_GroupModel g;
    g.emailNotify = Checked("FID_EMAIL_CHECK");
    g.zoneChangeNotify = Checked("FID_ZONENOTIFYCHK_RULEWIZ_EDITPG");
    // The recipient prompt and list are enabled together, based on only the e-mail and zone-notify
    // checkboxes.
    const bool on = GUI_GroupRecipientsActive(g);
    wizard_->SetFieldEnabled(QStringLiteral("FID_RECIPIENT_PROMPT"), on);
    wizard_->SetFieldEnabled(QStringLiteral("FID_RECIPIENT_LIST"), on);
}

void gui_defModRule_AvailWiz_EditPg_c::SetZoneFieldsShown() {
    // Zones exist only where the domain has replicated arrays.
    for (const char* f : {"FID_AUTOZONECHK_RULEWIZ_EDITPG", "FID_ZONENOTIFYCHK_RULEWIZ_EDITPG"})
        if (auto* w = qobject_cast<QWidget*>(wizard_->FindField(QString::fromLatin1(f))))
            w->setVisible(rdf_installed);
}

std::vector<gui_ARDObject> gui_defModRule_AvailWiz_EditPg_c::Objects(gui_ARDSequenceType section) const {
    std::vector<gui_ARDObject> out;
    UIConv_dynVtList_c* l = ListOf(section);
    for (int i = 0; i < l->Count(); i++)
        if (auto* r = dynamic_cast<dynVtList_Button_WithARDObject_c*>(l->At(i))) out.push_back(r->Object());
    return out;
}

GUI_GroupModel gui_defModRule_AvailWiz_EditPg_c::Model() const {
    GUI_GroupModel g;
    g.validNodes = ValidNodes();
    g.failback = Checked("FID_AUTOFAILCHK_RULEWIZ_EDITPG");
    g.autoZoneChange = Checked("FID_AUTOZONECHK_RULEWIZ_EDITPG");
    g.emailNotify = Checked("FID_EMAIL_CHECK");
    g.zoneChangeNotify = Checked("FID_ZONENOTIFYCHK_RULEWIZ_EDITPG");
    // Whitespace in the recipient list is trimmed and collapsed before it is stored.
    g.recipients = wizard_->FieldText(QStringLiteral("FID_RECIPIENT_LIST")).simplified().toStdString();
    g.startup = Objects(gui_ARDSeq_Startup);
    g.shutdown = Objects(gui_ARDSeq_Shutdown);
    return g;
}

void gui_defModRule_AvailWiz_EditPg_c::Fill(const GUI_GroupModel& g) {
    // Nodes go first; SetValidNodes also refreshes the failback label.
    SetValidNodes(g.validNodes);
    SetChecked("FID_AUTOFAILCHK_RULEWIZ_EDITPG", g.failback);
    SetChecked("FID_AUTOZONECHK_RULEWIZ_EDITPG", g.autoZoneChange);
    SetChecked("FID_EMAIL_CHECK", g.emailNotify);
    SetChecked("FID_ZONENOTIFYCHK_RULEWIZ_EDITPG", g.zoneChangeNotify);
    wizard_->SetFieldText(QStringLiteral("FID_RECIPIENT_LIST"), QString::fromStdString(g.recipients));
    // Startup rows come from g.startup and shutdown rows from g.shutdown, each added in model
    // order between one StartRebuild/EndRebuild pair.
    for (gui_ARDSequenceType section : {gui_ARDSeq_Startup, gui_ARDSeq_Shutdown}) {
        ListOf(section)->StartRebuild();
        for (const gui_ARDObject& o : section == gui_ARDSeq_Startup ? g.startup : g.shutdown)
            AppendRow(section, o);
        ListOf(section)->EndRebuild();
    }
    // Runs last because it reads the checkboxes that were just set.
    UpdateRecipientsActive();
}

std::string gui_defModRule_AvailWiz_EditPg_c::DescriptorText() const {
    return GUI_GroupWriteDescriptor(Model());
}

// ---------------------------------------------------------------------------------------------
// Loading

bool gui_defModRule_AvailWiz_EditPg_c::LoadText(const char* ruleText) {
    GUI_GroupModel g;
    GUI_GroupLoadError err;
    // On a parse failure the page is left unchanged and the error title and message are shown in a
    // dialog.
    if (!GUI_GroupLoadDescriptor(ruleText, &g, &err)) {
        tk_Ask(wizard_, QString::fromStdString(err.title), QString::fromStdString(err.message), tk_BTN_OK,
               tk_MsgKind::Error);
        return false;
    }
    Fill(g);
    // Remembers whether the loaded group had no valid nodes.
    acceptedNoNodes_ = g.validNodes.empty();
    return true;
}

void gui_defModRule_AvailWiz_EditPg_c::AppendRow(gui_ARDSequenceType section, const gui_ARDObject& object,
                                                 const UIConv_dynVtList_Button_c* before) {
    // Row codes are the section's base plus an offset, which Event() subtracts again to find both
    // the section and the action.
    const int base = section == gui_ARDSeq_Shutdown ? GUI_WIZ_SHUT_ADD : GUI_WIZ_START_ADD;
    ListOf(section)->AddDynButton(std::make_unique<dynVtList_Button_WithARDObject_c>(
                                      object, section, base + GUI_WIZ_SEQ_ROW, base + GUI_WIZ_SEQ_ROW_DBL),
                                  before);
}

// ---------------------------------------------------------------------------------------------
// Sequence editing

void gui_defModRule_AvailWiz_EditPg_c::AddObject(gui_ARDSequenceType section) {
    auto* row = dynamic_cast<dynCombo_Button_WithARDObjectType_c*>(ComboOf(section)->GetSelectedButton());
    // A combo row whose kind has an empty resource name is refused in the same way as no
    // selection.
    if (!row || !*gui_availWiz_EditPg_AddModObjectBox_c::ResourceFor(row->Record())) {
        wizard_->ErrorLine()->DisplayError("Illegal object type is selected.");
        return;
    }
    // Only one object box is kept; a previous one is closed before it is replaced.
    if (objBox_) objBox_->Close();
    // A null row makes the box add a new object of the selected kind; ModifyObject passes the
    // selected row instead.
    objBox_ = new gui_availWiz_EditPg_AddModObjectBox_c(this, row->Record(), section, nullptr);
    objBox_->Show();
}

void gui_defModRule_AvailWiz_EditPg_c::ModifyObject(gui_ARDSequenceType section) {
    auto* row = dynamic_cast<dynVtList_Button_WithARDObject_c*>(ListOf(section)->GetSelectedButton());
    if (!row) {
        wizard_->ErrorLine()->DisplayError("Object to modify must be selected in list.");
        return;
    }
    if (objBox_) objBox_->Close();
    // The box gets the row itself, so it can update that row in place when it finishes.
    objBox_ = new gui_availWiz_EditPg_AddModObjectBox_c(this, row->Object().objectType, section, row);
    objBox_->Show();
}

void gui_defModRule_AvailWiz_EditPg_c::DeleteObject(gui_ARDSequenceType section) {
    UIConv_dynVtList_c* l = ListOf(section);
    UIConv_dynVtList_Button_c* row = l->GetSelectedButton();
    if (!row) {
        wizard_->ErrorLine()->DisplayError("Object to delete must be selected in list.");
        return;
    }
    if (objBox_) objBox_->Close(); // it may be editing this row
    // The position returned before removal is passed to the post-delete step, which restores the
    // selection around the gap.
    const int pos = l->PreAction_OnDeletingItem();
    l->SubtractDynButton(row);
    l->PostAction_OnDeletingItem(pos);
}

void gui_defModRule_AvailWiz_EditPg_c::MoveObject(gui_ARDSequenceType section, bool down) {
    UIConv_dynVtList_c* l = ListOf(section);
    UIConv_dynVtList_Button_c* row = l->GetSelectedButton();
    if (!row) {
        wizard_->ErrorLine()->DisplayError("Object to move must be selected in list.");
        return;
    }
    if (!l->MoveDynButtonWithinList(row, down)) {
        wizard_->ErrorLine()->DisplayError(down ? "Can not move object down any more."
                                                : "Can not move object up any more.");
        return;
    }
    // The moved row is selected again so repeated up/down clicks keep moving the same row.
    l->SetSelectedButton(row, true);
}

void gui_defModRule_AvailWiz_EditPg_c::MoveNode(bool down) {
    UIConv_dynVtList_Button_c* row = nodes_->GetSelectedButton();
    if (!row) {
        wizard_->ErrorLine()->DisplayError("Node to move must be selected in Valid Nodes list.");
        return;
    }
    if (!nodes_->MoveDynButtonWithinList(row, down)) {
        wizard_->ErrorLine()->DisplayError(down ? "Can not move node in Valid Nodes list down any more."
                                                : "Can not move node in Valid Nodes list up any more.");
        return;
    }
    nodes_->SetSelectedButton(row, true);
    // Node order feeds the failback label, so it is recomputed after each move.
    UpdateFailbackLabel();
}

// A separator goes below the selected node (or at the end); it divides nodes, so there must be a
// node on each side of it.
void gui_defModRule_AvailWiz_EditPg_c::AddSeparator() {
    std::vector<std::string> nodes = ValidNodes();
    int realNodes = 0;
    for (const std::string& n : nodes)
        realNodes += n != kSep;
    UIConv_dynVtList_Button_c* sel = nodes_->GetSelectedButton();
    // The insert index is just below the selection. Example: with nodes [A,B,C] and A selected, at
    // is 1. Both neighbours are nodes and there are three real nodes, so the list becomes
    // [A,sep,B,C].
    int at = sel ? nodes_->IndexOf(sel) + 1 : int(nodes.size());
    const bool before = at > 0 && nodes[size_t(at) - 1] != kSep;
    const bool after = at >= int(nodes.size()) || nodes[size_t(at)] != kSep;
    // Inserting is refused with fewer than two real nodes, next to an existing separator, or at
    // index ≥ the list size.
    if (realNodes < 2 || !before || !after || at >= int(nodes.size())) {
        wizard_->ErrorLine()->DisplayError("Can't Separate with No Nodes Groups");
        return;
    }
    nodes.insert(nodes.begin() + at, kSep);
    SetValidNodes(nodes);
    // The new separator row is selected.
    nodes_->SetSelectedButton(nodes_->FindButtonInListByPos(at), true);
    wizard_->ErrorLine()->DisplayInfo("Node Groups Separated");
}

// Removes the selected separator, or the last one when no separator is selected.
void gui_defModRule_AvailWiz_EditPg_c::DeleteSeparator() {
    std::vector<std::string> nodes = ValidNodes();
    UIConv_dynVtList_Button_c* sel = nodes_->GetSelectedButton();
    // A selected row only counts if it is a separator.
    int at = sel && sel->Text() == QLatin1String(kSep) ? nodes_->IndexOf(sel) : -1;
    // Otherwise the scan runs backward and stops at the first separator found. Example:
    // [A,sep,B,sep,C] with nothing selected removes index 3.
    for (int i = int(nodes.size()) - 1; at < 0 && i >= 0; i--)
        if (nodes[size_t(i)] == kSep) at = i;
    if (at < 0) {
        wizard_->ErrorLine()->DisplayError("Can't Separate with No Nodes Groups");
        return;
    }
    nodes.erase(nodes.begin() + at);
    SetValidNodes(nodes);
    wizard_->ErrorLine()->DisplayInfo("Node Groups Separated");
}

void gui_defModRule_AvailWiz_EditPg_c::SelectNodes() {
    // The selection box is created once and reused; each time it opens it is refilled with the
    // current node list.
    if (!nodesBox_) nodesBox_ = new gui_availWiz_EditPg_SelNodesBox_c(this);
    nodesBox_->Fill(ValidNodes());
    nodesBox_->Show();
}

std::string
gui_defModRule_AvailWiz_EditPg_c::ScriptNameProblem(const char* name,
                                                    const dynVtList_Button_WithARDObject_c* except) const {
    // The row being modified is known by its place: Model() holds copies of the rows' objects.
    GUI_GroupObjectPos self;
    // Without a row to exclude, self stays default-constructed, so every script name in the model
    // is checked.
    if (except) {
        self.section = except->Section();
        self.index = ListOf(except->Section())->IndexOf(except);
    }
    return GUI_GroupCheckScriptName(Model(), name, self);
}

// ---------------------------------------------------------------------------------------------
// Events

int gui_defModRule_AvailWiz_EditPg_c::Event(const tk_Event& ev) {
    const int c = ev.code;
    // Codes from GUI_WIZ_START_ADD up to the last shutdown row code belong to the sequence lists;
    // codes at or above GUI_WIZ_SHUT_ADD are shutdown.
    if (c >= GUI_WIZ_START_ADD && c <= GUI_WIZ_SHUT_ADD + GUI_WIZ_SEQ_ROW_DBL) {
        const gui_ARDSequenceType section = c >= GUI_WIZ_SHUT_ADD ? gui_ARDSeq_Shutdown : gui_ARDSeq_Startup;
        switch (c - (section == gui_ARDSeq_Shutdown ? GUI_WIZ_SHUT_ADD : GUI_WIZ_START_ADD)) {
        // Offset 0 is the section's base code itself, which is its Add button.
        case 0:
            AddObject(section);
            return 0;
        case GUI_WIZ_SEQ_MODIFY:
        case GUI_WIZ_SEQ_ROW_DBL:
            ModifyObject(section);
            return 0;
        case GUI_WIZ_SEQ_DELETE:
            DeleteObject(section);
            return 0;
        case GUI_WIZ_SEQ_UP:
            MoveObject(section, false);
            return 0;
        case GUI_WIZ_SEQ_DOWN:
            MoveObject(section, true);
            return 0;
        // A single click on a row needs no action; it is still reported as handled.
        case GUI_WIZ_SEQ_ROW:
            return 0;
        // -1 marks codes this page does not handle, in both switches.
        default:
            return -1;
        }
    }
    switch (c) {
    case GUI_WIZ_SELECT_NODES:
        SelectNodes();
        return 0;
    case GUI_WIZ_NODE_UP:
        MoveNode(false);
        return 0;
    case GUI_WIZ_NODE_DOWN:
        MoveNode(true);
        return 0;
    case GUI_WIZ_NODE_ROW:
    case GUI_WIZ_FAILBACK:
    case GUI_WIZ_AUTOZONE:
        return 0;
    case GUI_WIZ_EMAIL:
    // Only the two notification checkboxes change whether recipients are enabled; failback and
    // auto-zone clicks are only acknowledged.
    case GUI_WIZ_ZONENOTIFY:
        UpdateRecipientsActive();
        return 0;
    default:
        return -1;
    }
}
