/*
 * Builds and runs the node definition dialog. ExternalOpen shows the open box of the requested
 * type or creates one, reading the node's definition first when modifying. The constructor
 * registers the box in the shared Pair() and fills either a read-only name with a copied base
 * definition or the defaults for a new node. Event routes OK, Apply and Attributes to Save and
 * OpenAttributes. Save validates the name, gathers the attributes, sends a create or modify
 * request and announces the node list change so the consoles rebuild.
 */
#include "gui_nodeDefine.h"

#include <cstring>

#include "gui_defmod_open.h"
#include "gui_rgConsole.h"
#include "gui_startup.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_validate.h"
#include "mm.h"
#include "tk_widgets.h"

namespace {
// Button codes handled in Event; any other code goes on to tk_Window::Event.
enum : int { kOk = 21001, kApply = 21002, kAttrs = 21003 };
}

gui_DefModBoxInstPair_c& gui_DefModNodeBox_Common_c::Pair() {
    // A function-local static created on first use and shared by every node dialog, so define and
    // modify each track one open box.
    static gui_DefModBoxInstPair_c pair;
    return pair;
}

gui_DefModNodeBox_Common_c* gui_DefModNodeBox_Common_c::ExternalOpen(int defModType, const char* node) {
    return GUI_OpenDefModBox<gui_DefModNodeBox_Common_c, nm_nodeDef>(
        Pair(), defModType,
        [&](nm_nodeDef** def) {
            rc_nodeID id{};
            // snprintf cuts the name to fit id.name and always terminates it; a null node becomes
            // an empty name.
            snprintf(id.name, sizeof id.name, "%s", node ? node : "");
            // The read's errors go to the main window's line, or null is passed when there is no
            // main window.
            return GUI_GetNodeDefWrapper(mainConsoleP ? mainConsoleP->ErrorLine() : nullptr, &id, def);
        },
        [&](const nm_nodeDef* def) { return new gui_DefModNodeBox_Common_c(defModType, def, node); });
}

gui_DefModNodeBox_Common_c::gui_DefModNodeBox_Common_c(int defModType, const nm_nodeDef* def,
                                                       const char* node)
    : tk_Window(QStringLiteral("BID_NDDEFMOD")), type_(defModType) {
    // Registered before anything else so ExternalOpen finds this box; the destructor removes the
    // entry only while it still points here.
    Pair().SetPointer(type_, this);
    UIConv_OpenWindowCountInc();
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_NDDEFMOD");
    nameField_ = GetField("FID_NAME_TEXTLINE_NDDEFMOD");
    // A modify request without a definition falls to the define branch and gets the define
    // defaults and title.
    if (type_ == DefModType_Modify && def) {
        base_ = *def;
        attrs_ = GUI_AttrListFrom(def->attrs);
        // The variable parts belong to the reply's scope: the copy keeps no pointers.
        base_.addrCount = 0;
        base_.addrs = nullptr;
        base_.attrs = rc_attrs{};
        tk_SetText(nameField_, QString::fromUtf8(node));
        tk_SetReadOnly(nameField_, true);
        // Event acts on Apply only for a define box, so the modify box drops that button.
        RemoveField(QStringLiteral("FID_APPLY_NDDEFMOD"));
        SetTitle(QStringLiteral("Modify Node: %1").arg(QString::fromUtf8(node)));
    } else {
        // A new node starts from these values; Save copies base_ and adds only the name and the
        // attributes.
        base_.nodeType = NM_NODE_SECONDARY;
        base_.value = 2;
        base_.fdmType = NM_FDM_ENHANCED;
        base_.memoryMB = -1;
        base_.virtualMB = -1;
        SetTitle(QStringLiteral("Define Node"));
    }
}

gui_DefModNodeBox_Common_c::~gui_DefModNodeBox_Common_c() {
    // Clears the entry only when it still holds this box, so another box registered for the type
    // stays registered.
    if (Pair().GetPointer(type_) == this) Pair().ClearPointer(type_, this);
    UIConv_OpenWindowCountDec();
    // The QPointer is null once the attribute box is destroyed, so this is skipped then.
    if (attrBox_) attrBox_->Close();
}

int gui_DefModNodeBox_Common_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case kOk:
        // The box closes only when Save succeeded; on failure it stays open with the message on
        // its line.
        if (Save()) PostClose();
        return 0;
    case kApply:
        // The message reads the name before the field is cleared; the other base_ fields stay for
        // the next node in the row.
        if (type_ == DefModType_Define && Save()) {
            errLine_.DisplayInfo("Node \"%s\" has been defined.",
                                 tk_Text(nameField_).trimmed().toUtf8().constData());
            tk_SetText(nameField_, QString());
            attrs_.clear();
        }
        return 0;
    case kAttrs:
        OpenAttributes();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

void gui_DefModNodeBox_Common_c::OpenAttributes() {
    // An open attribute box is brought forward and keeps its edits rather than starting from
    // attrs_ again.
    if (attrBox_) {
        UIConv_ShowWindow(attrBox_);
        return;
    }
    const bool define = type_ == DefModType_Define;
    gui_AttrBoxText text{define ? QStringLiteral("Define Node Attributes")
                                : QStringLiteral("Modify Node Attributes"),
                         QStringLiteral("Attribute"), QStringLiteral("Node Attributes"),
                         QStringLiteral("Set Attribute In List"), QStringLiteral("Delete Attribute")};
    // Not live: the attributes travel with the node's definition when it is saved.
    attrBox_ = gui_Attr_SubordBox_c::Open(this, text, attrs_, nullptr, false,
                                          [this](const gui_AttrList& a) { attrs_ = a; });
}

bool gui_DefModNodeBox_Common_c::Save() {
    // Trimmed, so a name of blanks counts as empty.
    const QByteArray name = tk_Text(nameField_).trimmed().toUtf8();
    if (name.isEmpty()) {
        errLine_.DisplayError("Node name must be supplied.");
        return false;
    }
    if (!GUI_ValidateNodeName(&errLine_, name.constData())) return false;
    // Attributes still open in their box count as they stand there.
    if (attrBox_) attrs_ = attrBox_->Attrs();
    // A copy, so a failed save leaves base_ as it was; storage lives until Save returns, past the
    // create or modify call.
    nm_nodeDef def = base_;
    gui_AttrList storage;
    if (!GUI_AttrStoreToMemDef(attrs_, storage, &def.attrs, &errLine_)) return false;
    rc_nodeID id{};
    snprintf(id.name, sizeof id.name, "%s", name.constData());
    // No step between setting and clearing the cursor returns early, so it is always cleared.
    UIConv_WaitCursor_Set(this);
    int ok = 0;
    if (type_ == DefModType_Modify) {
        // The definition's other parts as the agent has them now (addresses may have changed).
        nm_nodeDef* current = nullptr;
        // When the read fails, ok stays 0 and Save returns false with the message on the line.
        if (GUI_GetNodeDefWrapper(&errLine_, &id, &current)) {
            nm_nodeDef full = *current;
            full.attrs = def.attrs;
            ok = GUI_ModifyNodeDefWrapper(&errLine_, &id, &full);
            // full shares current's pointers, so current is freed only after the modify call has
            // used them.
            rc_free(current);
        }
    } else {
        ok = GUI_CreateNodeDefWrapper(&errLine_, &id, &def);
    }
    UIConv_WaitCursor_Clear(this);
    if (!ok) return false;
    // The attribute box closes only after a successful save, so a failed one keeps its edits.
    if (attrBox_) attrBox_->Close();
    // Listeners such as the node console rebuild their lists from this notice.
    gui_g_centralDataChangeNotifier.DomainNodeList_Changed();
    return true;
}
