/*
 * Runs the node alias console and its add box. The console lists each alias read from
 * gui_ZEM_AliasInfoList with a state word and a bitmap, offers the domain's nodes in a combo, and
 * turns toolbar events into assign, release and delete requests on the selected alias. Each
 * request runs under a wait cursor, and aliasFailure maps its failure to a message. The central
 * data-change notifier drives rebuilds of the list and the combo, and a single row is refreshed
 * when one alias's status changes. The add box reports on the console's message line and, after a
 * successful add, tells the notifier that the alias list changed.
 */
#include "gui_liveAliasConsole.h"

#include <cstring>

#include "cam.h"
#include "gui_connect.h"
#include "gui_datachange_shapes.h"
#include "gui_node_rows.h"
#include "gui_startup.h"
#include "gui_uiconv_bitmap.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "gui_zem_mappings.h"
#include "tk_widgets.h"
#include "tk_services.h"
#include "tk_wm.h"

static const char* const zem_unit = "gui_liveAliasConsole";

namespace {

// Event codes of this file: kRow comes from the list rows, the 2800x codes from the console's
// toolbar, and kAdd and kAddClose from the add box.
enum : int {
    kRow = 28010,
    kAddBox = 28000,
    kDelete = 28001,
    kAssign = 28002,
    kRelease = 28003,
    kAdd = 28007,
    kAddClose = 28008
};

// Shared by Assign, Release and Delete when no row is selected.
const char* const kNoRow = "Node alias must be selected in the list.";

// The row shape has no filter, so every alias that is read gets a row. The text and the bitmap are
// both taken from the record, the bitmap from its stateFlags, and clicking a row sends kRow.
const gui_RowShape<cam_aliasInfo> kRows{
    nullptr,
    [](const cam_aliasInfo& a) { return QString::fromStdString(GUI_AliasRowText(a)); },
    [](const cam_aliasInfo& a) { return UIConv_ListBitmap(GUI_MapAliasStateToDisplayBitmap(a.stateFlags)); },
    kRow,
    0,
    3};

// The name field need not end in a zero. strnlen stops at the array size, so a name that fills the
// whole field is taken whole without reading past it.
std::string name8(const rc_nodeID& id) {
    return std::string(id.name, strnlen(id.name, sizeof id.name));
}

// The failure of an alias request: operating-system errors, the listed codes, else " [%d] %s".
void aliasFailure(const zemError& err, UIConv_ErrorLine_c* line, const char* osFormat,
                  std::initializer_list<std::pair<int32_t, const char*>> codes, const char* alias) {
    // Special errors are handled first and end the report. A missing newest error falls back to
    // the generic report, even when there is no line.
    if (GUI_InterceptSpecialZEMErrors(&err, line)) return;
    const zemErrorCode* e = zem_newestError(&err);
    if (!e) {
        GUI_ZEM_ERROR(&err);
        return;
    }
    // With no message line there is nowhere to put the specific texts, so nothing more is shown.
    if (!line) return;
    // The OS format is used only when the caller passes one. The add box passes null, so its OS
    // errors go on to the code list and the generic text.
    if (e->kind == ZEM_ERRKIND_OS && osFormat) {
        line->DisplayError(osFormat, e->code);
        return;
    }
    // Each listed code's text gets the alias as its argument. Texts without %s ignore it.
    for (const auto& [code, text] : codes)
        if (e->code == code) {
            line->DisplayError(text, alias);
            return;
        }
    // An unlisted code is shown as " [code] text", built from the newest error's code and text.
    line->DisplayError(QString::asprintf(" [%d] %s", e->code, e->text).toUtf8().constData());
}

} // namespace

// The single open console. Its constructor sets it, and its destructor clears it only if it still
// points at itself.
gui_liveAliasConsole_c* gui_liveAliasConsole_c::instance_ = nullptr;
// Kept across consoles: the destructor saves the window's place here for the next open.
UIConv_RememberedPlace gui_liveAliasConsole_c::place_;

// The shared live-console opener is handed the current instance and the remembered place.
gui_liveAliasConsole_c* gui_liveAliasConsole_c::ExternalOpen() {
    return GUI_OpenLiveConsole(instance_, &place_);
}

// Registers for data-change callbacks before any rebuild. The list must be built before find_,
// which takes list_.List(), and the combo before Pvt_RebuildNodeCombo fills it.
gui_liveAliasConsole_c::gui_liveAliasConsole_c() : tk_Window(QStringLiteral("BID_LIVEALIAS")) {
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    instance_ = this;
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_LIVEALIAS");
    list_.Handle_Parent_Construct(this, "FID_ALIAS_DYNVTLIST_LIVEALIAS", 3, 0);
    find_.Construct(this, list_.List(), nullptr);
    list_->SetColumnWords(1, UIConv_MappedWords(GUI_MapAliasStateToDisplayString, 1, 7));
    // Rows sort by a plain case-sensitive comparison of their keys.
    list_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Key(), b.Key()); });
    combo_ = std::make_unique<UIConv_dynCombo_c>(this, "FID_NODE_COMBO_LIVEALIAS");
    GetField("FID_ALIAS_TOOLBAR");
    SetTitle(QStringLiteral("Node Alias Console    Domain: %1").arg(QString::fromUtf8(DomainName)));
    Pvt_RebuildNodeCombo();
    Pvt_RebuildAliasList();
}

// Saves the place first. The add box is closed only if it still exists, because the QPointer turns
// null once that box has been destroyed.
gui_liveAliasConsole_c::~gui_liveAliasConsole_c() {
    place_.Save(this);
    if (instance_ == this) instance_ = nullptr;
    if (addBox_) addBox_->Close();
}

// A general refresh rebuilds both the node combo and the alias list.
void gui_liveAliasConsole_c::NotifyAllDisplays_CB() {
    Pvt_RebuildNodeCombo();
    Pvt_RebuildAliasList();
}

// StartRebuild and EndRebuild bracket the refill of the combo with the domain's node rows.
void gui_liveAliasConsole_c::Pvt_RebuildNodeCombo() {
    combo_->StartRebuild();
    GUI_AddDomainNodeRows(combo_.get());
    combo_->EndRebuild();
}

// A new gui_ZEM_AliasInfoList is read inside the lambda each time, and the selection is kept
// across the rebuild.
void gui_liveAliasConsole_c::Pvt_RebuildAliasList() {
    GUI_RebuildKeepingSelection(list_.List(), [this] {
        gui_ZEM_AliasInfoList aliases;
        for (cam_aliasInfo* a = aliases.GetFirstAlias(); a; a = aliases.GetNextAlias())
            list_->AddDynButton(GUI_NewRow(kRows, *a));
    });
}

// Only the changed alias's row is redrawn, with the same shape as a rebuild. A null record is
// ignored.
void gui_liveAliasConsole_c::AliasRTStatus_Changed_CB(cam_aliasInfo* a) {
    if (a) GUI_UpdateRowForRecord(list_.List(), *a, kRows);
}

// Returns the selected row's record, or null when no row is selected. Callers copy it at once and
// work on the copy.
const cam_aliasInfo* gui_liveAliasConsole_c::Selected() const {
    return GUI_SelectedRecord<cam_aliasInfo>(list_.List());
}

int gui_liveAliasConsole_c::Event(const tk_Event& ev) {
    // The message line is cleared on every event before it is dispatched.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    // Selecting a row does nothing by itself.
    case kRow:
        return 0;
    case kAddBox:
        // One add box is reused while it stays open. After it is destroyed the QPointer is null,
        // so the next request creates a new box.
        if (!addBox_) addBox_ = new gui_addAliasConsole_c(&errLine_);
        UIConv_ShowWindow(addBox_);
        return 0;
    case kDelete:
        Delete();
        return 0;
    case kAssign:
        Assign();
        return 0;
    case kRelease:
        Release();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

// Needs a selected alias that has the UNASSIGNED flag, and a node row chosen in the combo.
// Otherwise a message is shown and no request is sent.
void gui_liveAliasConsole_c::Assign() {
    const cam_aliasInfo* sel = Selected();
    if (!sel) {
        errLine_.DisplayError(kNoRow);
        return;
    }
    const cam_aliasInfo a = *sel;
    const std::string alias = name8(a.alias);
    if (!(a.stateFlags & CAM_ALIAS_UNASSIGNED)) {
        errLine_.DisplayError("\"%s\" is already assigned.", alias.c_str());
        return;
    }
    // Only rows that carry a node ID can be the target. Any other row type counts as an internal
    // error.
    auto* target = dynamic_cast<dynCombo_Button_WithNodeID_c*>(combo_->GetSelectedButton());
    if (!target) {
        UICONV_INTERNAL_ERROR("Null first item back from Node ComboField");
        return;
    }
    // These are local copies, because the request takes non-const pointers.
    rc_nodeID id = a.alias, node = target->Record();
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = cam_AssignNodeAlias(&id, &node, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0)
        aliasFailure(err, &errLine_, "OS error [%d] seen when assigning node alias.",
                     {{15014, "Agent on selected node is not responding."},
                      {17002, "Selected node was not found in the database."},
                      {17004, "Node alias \"%s\" is already assigned."},
                      {17006, "Selected node is not currently running."},
                      {17007, "Node alias can not be assigned while in its current state."}},
                     alias.c_str());
}

// Needs a selected alias in the assigned state. Failures map the listed codes to texts.
void gui_liveAliasConsole_c::Release() {
    const cam_aliasInfo* sel = Selected();
    if (!sel) {
        errLine_.DisplayError(kNoRow);
        return;
    }
    const cam_aliasInfo a = *sel;
    const std::string alias = name8(a.alias);
    // Only an assigned alias is released: one still being assigned is refused like an
    // unassigned one, before any request.
    if (cam_aliasState(a.stateFlags) != CAM_ALIAS_ASSIGNED) {
        errLine_.DisplayError("\"%s\" is not currently assigned.", alias.c_str());
        return;
    }
    rc_nodeID id = a.alias;
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = cam_ReleaseNodeAlias(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0)
        aliasFailure(err, &errLine_, "OS error [%d] seen when removing node alias.",
                     {{17006, "Agent on target node is not currently running."},
                      {17007, "Node alias can not be assigned while in its current state."},
                      {17008, "Node alias is not currently assigned."},
                      {17010, "Node alias \"%s\" can not be found in the database."}},
                     alias.c_str());
}

// Asks for confirmation, and sends the delete request only on Yes.
void gui_liveAliasConsole_c::Delete() {
    const cam_aliasInfo* sel = Selected();
    if (!sel) {
        errLine_.DisplayError(kNoRow);
        return;
    }
    const cam_aliasInfo a = *sel;
    const std::string alias = name8(a.alias);
    if (tk_Ask(this, QStringLiteral("Confirmation of Deleting Node Alias"),
               QStringLiteral("Are you sure you want to delete node alias \"%1\"?")
                   .arg(QString::fromStdString(alias)),
               tk_BTN_YES | tk_BTN_NO, tk_MsgKind::Question) != tk_Answer::Yes)
        return;
    rc_nodeID id = a.alias;
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = cam_DeleteNodeAlias(&id, &err);
    UIConv_WaitCursor_Clear(this);
    // After a failure the list is not reread.
    if (rc != 0) {
        aliasFailure(err, &errLine_, "OS error [%d] seen when deleting node alias.",
                     {{17007, "Node alias can not be deleted while in its current state."},
                      {17010, "Node alias \"%s\" can not be found in the database."}},
                     alias.c_str());
        return;
    }
    // No asynchronous message says an alias is gone: the list is read again.
    gui_g_centralDataChangeNotifier.DomainAliasList_Changed();
}

// ---------------------------------------------------------------------------------------------

gui_addAliasConsole_c::gui_addAliasConsole_c(UIConv_ErrorLine_c* openerLine)
    : tk_Window(QStringLiteral("BID_ALIAS_ADD")), opener_(openerLine) {
    // The alias entry field. Add reads it and clears it after each success.
    field_ = GetField("FID_LIVEALIAS_ADD_ALIAS");
}

gui_addAliasConsole_c::~gui_addAliasConsole_c() = default;

// Both buttons go through Add. Only kAddClose asks for the box to close.
int gui_addAliasConsole_c::Event(const tk_Event& ev) {
    if (ev.code == kAdd || ev.code == kAddClose) {
        Add(ev.code == kAddClose);
        return 0;
    }
    return tk_Window::Event(ev);
}

// Surrounding blanks are trimmed first. For empty text, Add-and-close just closes without a
// message, while plain Add reports that an alias is needed.
void gui_addAliasConsole_c::Add(bool close) {
    const QByteArray text = tk_Text(field_).trimmed().toUtf8();
    if (text.isEmpty()) {
        if (close)
            PostClose();
        else if (opener_)
            opener_->DisplayError("Node alias must be specified.");
        return;
    }
    // The limit is the name array size minus one, so the name always fits with its terminating
    // zero.
    if (!GUI_ValidateLength(opener_, "Node alias", text.constData(), int(sizeof(rc_nodeID::name) - 1)))
        return;
    // Zero-filled first, so the bytes after the copied name stay zero. snprintf never writes past
    // the field.
    rc_nodeID id{};
    snprintf(id.name, sizeof id.name, "%s", text.constData());
    zemError err;
    UIConv_WaitCursor_Set(this);
    const int rc = cam_AddNodeAlias(&id, &err);
    UIConv_WaitCursor_Clear(this);
    if (rc != 0) {
        // Only the duplicate and the format codes get their own texts, and both name the alias
        // that was typed.
        aliasFailure(
            err, opener_, nullptr,
            {{17005, "Node alias \"%s\" already exists"}, {17014, "Invalid node alias format \"%s\""}},
            text.constData());
        return;
    }
    // After a success the notifier rebuilds the alias list. The field is then cleared for the next
    // entry, and the box closes if that was asked for.
    gui_g_centralDataChangeNotifier.DomainAliasList_Changed();
    if (opener_) opener_->DisplayInfo("Node alias %s has been added.", text.constData());
    tk_SetText(field_, QString());
    if (close) PostClose();
}
