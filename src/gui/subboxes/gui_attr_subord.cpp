/*
 * Edits lists of name = value attributes for a domain, rule, process or node, in two kinds of
 * window. The sub-box can keep its list locally and hand it back through the done callback on OK.
 * Given a live object, it instead reads the list from the agent and sends each Set or Delete at
 * once through sendAttr. The global window always works on the agent: every change goes through
 * sendAttr, then the list is rebuilt from the agent. gui_g_attrGlobalBoxes records one window per
 * object kind, which ExternalOpen reuses and retargets. Free helpers build object ids, turn
 * entries into row text and fixed-size records, store lists into definitions and send the
 * difference between two lists.
 */
#include "gui_attr_subord.h"

#include <QAbstractButton>

#include <cstring>

#include "atm.h"
#include "gui_connect.h"
#include "gui_startup.h"
#include "gui_uiconv_error.h"
#include "gui_uiconv_rows.h"
#include "gui_uiconv_tips.h"
#include "gui_uiconv_validate.h"
#include "gui_zem_conven.h"
#include "gui_zem_lists.h"
#include "tk_widgets.h"

static const char* const zem_unit = "gui_attr_subord";

namespace {

// Event codes of the two windows' buttons and rows.
enum : int {
    kSubSet = 27101,
    kSubDelete = 27102,
    kSubTips = 27103,
    kSubOk = 27104,
    kSubRow = 27106,
    kGlobAddMod = 27111,
    kGlobDelete = 27112,
    kGlobTips = 27113,
    kGlobRow = 27116,
    kGlobRefresh = 27117,
};

// GUI_IsReadOnlyRuleVariable matches these names exactly and case-sensitively with strcmp; a name
// differing only in case stays editable.
const char* const kReadOnlyRuleVars[] = {"zr_CurrentNode", "zr_CurrentIntendedGroupState", "zr_RetryTime",
                                         "zr_CurrentState"};

// Field text with leading and trailing whitespace removed, as UTF-8; both windows validate and
// store this trimmed form of names and values.
QByteArray text8(QObject* field) {
    return tk_Text(field).trimmed().toUtf8();
}

// Copies s into a fixed char field, cut to size - 1 bytes and zero-filled to the end, so the field
// is always terminated. Example: size 8 and "abcdefghij" copies 7 bytes, "abcdefg", and sets
// dst[7] to 0; "ab" copies 2 bytes and zeroes the other 6.
void setText(char* dst, size_t size, const QString& s) {
    const QByteArray b = s.toUtf8();
    const size_t n = std::min(size - 1, size_t(b.size()));
    memcpy(dst, b.constData(), n);
    memset(dst + n, 0, size - n);
}

// The text used both as a row key and for name matching, in GUI_AttrSendChanges and in every
// FindButtonByKey call of this file.
QString nameOf(const rc_attrEntry& e) {
    return UIConv_KeyText(e.name, sizeof e.name);
}

// Each row carries its entry as its record, so Attrs and the row handlers read names and values
// back from the rows themselves rather than from a separate list.
std::unique_ptr<dynVtList_Button_WithAttr_c> rowFor(const rc_attrEntry& e, int selCode) {
    return std::make_unique<dynVtList_Button_WithAttr_c>(GUI_AttrRowText(e), selCode, 0, e);
}

void showTips(const char* frame) {
    UIConv_TipsBox_c::OpenBox(QString::fromLocal8Bit(setup_tips_filespec), QString::fromLatin1(frame));
}

// Words of the messages of a box by its object: rules have "variables", the rest "attributes".
QString changedWord(const atm_attrObjId& obj, const QString& noun) {
    return obj.kind == ATM_OBJ_RULE ? QStringLiteral("Rule variable") : noun;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared helpers

atm_attrObjId GUI_AttrDomainObj() {
    // Zero-initialised, so no name field of the id carries leftover bytes; only kind is set.
    atm_attrObjId o{};
    o.kind = GUI_ATTR_OBJ_DOMAIN;
    return o;
}

atm_attrObjId GUI_AttrRuleObj(const char* rule) {
    atm_attrObjId o{};
    o.kind = ATM_OBJ_RULE;
    // snprintf cuts a rule name longer than the field and always terminates it; the node and
    // process builders below behave the same way.
    snprintf(o.rule.name, sizeof o.rule.name, "%s", rule);
    return o;
}

atm_attrObjId GUI_AttrNodeObj(const char* node) {
    atm_attrObjId o{};
    o.kind = ATM_OBJ_NODE;
    snprintf(o.node.name, sizeof o.node.name, "%s", node);
    return o;
}

atm_attrObjId GUI_AttrProcObj(const char* procClass, const char* proc) {
    atm_attrObjId o{};
    o.kind = ATM_OBJ_PROCESS;
    snprintf(o.proc.procClass.name, sizeof o.proc.procClass.name, "%s", procClass);
    snprintf(o.proc.procName, sizeof o.proc.procName, "%s", proc);
    return o;
}

// Any kind other than node, process or rule, the domain kind included, is reported as "Domain";
// GUI_AttrObjName likewise falls back to DomainName.
const char* GUI_AttrObjKindWord(const atm_attrObjId& obj) {
    switch (obj.kind) {
    case ATM_OBJ_NODE:
        return "Node";
    case ATM_OBJ_PROCESS:
        return "Process";
    case ATM_OBJ_RULE:
        return "Rule";
    default:
        return "Domain";
    }
}

QString GUI_AttrObjName(const atm_attrObjId& obj) {
    switch (obj.kind) {
    case ATM_OBJ_NODE:
        return UIConv_RecordKey(obj.node);
    case ATM_OBJ_PROCESS:
        return UIConv_RecordKey(obj.proc);
    case ATM_OBJ_RULE:
        return UIConv_RecordKey(obj.rule);
    default:
        return QString::fromUtf8(DomainName);
    }
}

bool GUI_IsReadOnlyRuleVariable(const char* name) {
    for (const char* v : kReadOnlyRuleVars)
        if (strcmp(v, name) == 0) return true;
    return false;
}

// Example: name "port" with value "80" gives "port = 80".
QString GUI_AttrRowText(const rc_attrEntry& e) {
    return QStringLiteral("%1 = %2").arg(nameOf(e), UIConv_KeyText(e.value, sizeof e.value));
}

// Both fields go through setText, so an over-long name or value is cut to the field size; the cut
// name becomes the key that the lists match on.
rc_attrEntry GUI_MakeAttr(const QString& name, const QString& value) {
    rc_attrEntry e{};
    setText(e.name, sizeof e.name, name);
    setText(e.value, sizeof e.value, value);
    return e;
}

// storage takes a copy of attrs, and out->attrs points at storage's buffer, so out is valid only
// while storage lives unchanged. Example: 105 entries show the error (an internal error without a
// line), keep the first 100, set count to 100 and return false.
bool GUI_AttrStoreToMemDef(const gui_AttrList& attrs, gui_AttrList& storage, rc_attrs* out,
                           UIConv_ErrorLine_c* line) {
    bool ok = true;
    storage = attrs;
    if (storage.size() > size_t(GUI_ATTR_MAX)) {
        if (line)
            line->DisplayError("At most %d attributes can be defined.", GUI_ATTR_MAX);
        else
            UICONV_INTERNAL_ERROR("StoreUIFieldsToMemDef: overflowed Attr array");
        storage.resize(size_t(GUI_ATTR_MAX));
        ok = false;
    }
    out->count = uint16_t(storage.size());
    // An empty list stores a null pointer with count 0.
    out->attrs = storage.empty() ? nullptr : storage.data();
    return ok;
}

gui_AttrList GUI_AttrListFrom(const rc_attrs& attrs) {
    gui_AttrList v;
    // A null attrs pointer gives an empty list, whatever count says.
    for (uint16_t i = 0; attrs.attrs && i < attrs.count; i++)
        v.push_back(attrs.attrs[i]);
    return v;
}

// One attribute request; false after reporting the failure.
static bool sendAttr(UIConv_ErrorLine_c* line, const atm_attrObjId* obj, int op, const rc_attrEntry& e) {
    // op 0 adds, 1 modifies and any other value removes. The calls get local copies of the id and
    // entry, so nothing they do to their arguments reaches obj or e.
    atm_attrObjId id = *obj;
    rc_attrEntry entry = e;
    zemError err;
    const int rc = op == 0   ? atm_AddAttr(&id, &entry, &err)
                   : op == 1 ? atm_ModifyAttr(&id, &entry, &err)
                             : atm_RemoveAttr(&id, &entry, &err);
    if (rc == 0) return true;
    // Failures are handled in order. Errors that GUI_InterceptSpecialZEMErrors accepts end here.
    // Error 10015 then becomes a line message. Everything else goes to GUI_ZEM_ERROR.
    if (GUI_InterceptSpecialZEMErrors(&err, line)) return false;
    if (zem_newestIs(&err, 10015)) {
        if (line) {
            const QByteArray name = GUI_AttrObjName(*obj).toUtf8();
            // arg fills %1 first, leaving %s for DisplayError. Example: rule "web" gives Rule
            // "web" is not defined. Without a line, false is returned with no message.
            line->DisplayError(QStringLiteral("%1 \"%s\" is not defined.")
                                   .arg(QLatin1String(GUI_AttrObjKindWord(*obj)))
                                   .toUtf8()
                                   .constData(),
                               name.constData());
        }
        return false;
    }
    GUI_ZEM_ERROR(&err);
    return false;
}

bool GUI_AttrSendChanges(UIConv_ErrorLine_c* line, const atm_attrObjId* obj, const gui_AttrList& before,
                         const gui_AttrList& after) {
    // Linear search by name, so the whole comparison is quadratic in list length.
    auto find = [](const gui_AttrList& l, const QString& name) -> const rc_attrEntry* {
        for (const rc_attrEntry& e : l)
            if (nameOf(e) == name) return &e;
        return nullptr;
    };
    // Removals of names missing from after go first, then adds and modifies in after's order. The
    // first failing request stops the run, and earlier requests stay applied. Example: before
    // {a=1, b=2} and after {b=3, c=4} send remove a, modify b, add c; an unchanged b=2 would send
    // nothing for b.
    for (const rc_attrEntry& e : before)
        if (!find(after, nameOf(e)) && !sendAttr(line, obj, 2, e)) return false;
    for (const rc_attrEntry& e : after) {
        const rc_attrEntry* old = find(before, nameOf(e));
        if (!old) {
            if (!sendAttr(line, obj, 0, e)) return false;
        } else if (strncmp(old->value, e.value, sizeof e.value) != 0) {
            if (!sendAttr(line, obj, 1, e)) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The sub-box

gui_Attr_SubordBox_c* gui_Attr_SubordBox_c::Open(tk_Window* owner, const gui_AttrBoxText& text,
                                                 const gui_AttrList& attrs, const atm_attrObjId* liveObj,
                                                 bool readOnlyRuleVars, Done done) {
    auto* box = new gui_Attr_SubordBox_c(text, attrs, liveObj, readOnlyRuleVars, std::move(done));
    // Placed 40 pixels right of and 40 below the owner's top-left corner; without an owner or
    // roots, it keeps its default position.
    if (owner && owner->Root() && box->Root()) {
        // Opens over its owner.
        box->Root()->move(owner->Root()->geometry().topLeft() + QPoint(40, 40));
    }
    UIConv_ShowWindow(box);
    return box;
}

gui_Attr_SubordBox_c::gui_Attr_SubordBox_c(const gui_AttrBoxText& text, const gui_AttrList& attrs,
                                           const atm_attrObjId* liveObj, bool readOnlyRuleVars, Done done)
    : tk_Window(QStringLiteral("BID_ATTR_SUBORD")), text_(text), live_(liveObj != nullptr),
      readOnlyRuleVars_(readOnlyRuleVars), done_(std::move(done)) {
    // When not live, obj_ stays zero-initialised. It is then read only by changedWord, whose word
    // appears only in live messages.
    if (liveObj) obj_ = *liveObj;
    // Paired with the decrement in the destructor.
    UIConv_OpenWindowCountInc();
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_ATTR_SUB");
    list_.Handle_Parent_Construct(this, "FID_ATTRS_VTLIST_ATTR_SUB", 3, 0);
    nameField_ = GetField("FID_VARNAME_TEXTLINE_ATTR_SUB");
    valueField_ = GetField("FID_VARVAL_TEXTLINE_ATTR_SUB");
    QObject* listLabel = GetField("FID_LIST_LBL_ATTR_SUB");
    GetField("FID_TIPS_ATTR_SUBORD");
    QObject* ok = GetField("FID_OK_ATTR_SUB");

    SetTitle(text_.title);
    tk_SetText(listLabel, text_.listTitle);
    tk_SetText(FindField(QStringLiteral("FID_VARNAME_LABEL_ATTR_SUB")),
               text_.noun + QStringLiteral(" Name:"));
    tk_SetText(FindField(QStringLiteral("FID_VARVAL_LABEL_ATTR_SUB")),
               text_.noun + QStringLiteral(" Value:"));
    if (!text_.setButton.isEmpty())
        tk_SetText(FindField(QStringLiteral("FID_SET_BUTTON_ATTR_SUB")), text_.setButton);
    if (!text_.deleteButton.isEmpty())
        tk_SetText(FindField(QStringLiteral("FID_DELETE_BUTTON_ATTR_SUB")), text_.deleteButton);
    if (live_) {
        // Every change is already in the domain: there is nothing to cancel.
        tk_SetText(ok, QStringLiteral("Close"));
        RemoveField(QStringLiteral("FID_CANCEL_ATTR_SUB"));
        // In live mode, the attrs argument is ignored and the agent's current list is shown
        // instead.
        gui_AttrList fromAgent;
        gui_ZEM_attrList list(&obj_);
        while (rc_attrEntry* e = list.GetNextAttr())
            fromAgent.push_back(*e);
        Fill(fromAgent);
    } else {
        Fill(attrs);
    }
}

gui_Attr_SubordBox_c::~gui_Attr_SubordBox_c() {
    UIConv_OpenWindowCountDec();
}

void gui_Attr_SubordBox_c::Fill(const gui_AttrList& attrs) {
    // Rows are added between StartRebuild and EndRebuild, in the order of the given list.
    list_->StartRebuild();
    for (const rc_attrEntry& e : attrs)
        list_->AddDynButton(rowFor(e, kSubRow));
    list_->EndRebuild();
}

gui_AttrList gui_Attr_SubordBox_c::Attrs() const {
    gui_AttrList v;
    // Rows that are not attribute rows are skipped, so the result holds only entries, in row
    // order.
    for (int i = 0; i < list_->Count(); i++)
        if (auto* r = dynamic_cast<dynVtList_Button_WithAttr_c*>(list_->At(i))) v.push_back(r->Record());
    return v;
}

int gui_Attr_SubordBox_c::Event(const tk_Event& ev) {
    // Every event, handled or not, first lets the error line clear itself for that code.
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    case kSubSet:
        AddOrModify();
        return 0;
    case kSubDelete:
        Delete();
        return 0;
    case kSubTips:
        showTips("ATTRIBUTES");
        return 0;
    case kSubOk:
        Ok();
        return 0;
    case kSubRow:
        RowSelected();
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

void gui_Attr_SubordBox_c::RowSelected() {
    auto* row = dynamic_cast<dynVtList_Button_WithAttr_c*>(list_->GetSelectedButton());
    // With no selection, or a row of another type, the fields stay as they are.
    if (!row) return;
    tk_SetText(nameField_, nameOf(row->Record()));
    tk_SetText(valueField_, UIConv_KeyText(row->Record().value, sizeof row->Record().value));
}

void gui_Attr_SubordBox_c::AddOrModify() {
    const QByteArray noun = text_.noun.toUtf8();
    const QByteArray name = text8(nameField_);
    const QByteArray value = text8(valueField_);
    // Checks stop at the first failure and leave the fields untouched for correction. They run in
    // this order: name present, name valid, not a read-only rule variable when readOnlyRuleVars_
    // is set, value present, value valid.
    if (name.isEmpty()) {
        errLine_.DisplayError("%s name must be supplied.", noun.constData());
        return;
    }
    if (!GUI_ValidateObjectName(&errLine_, name.constData())) return;
    if (readOnlyRuleVars_ && GUI_IsReadOnlyRuleVariable(name.constData())) {
        errLine_.DisplayError("This is a Read Only Variable.");
        return;
    }
    if (value.isEmpty()) {
        errLine_.DisplayError("%s value must be supplied.", noun.constData());
        return;
    }
    if (!GUI_ValidateAttrValue(&errLine_, value.constData())) return;

    const rc_attrEntry e = GUI_MakeAttr(QString::fromUtf8(name), QString::fromUtf8(value));
    // key is the name as stored, after any cut by GUI_MakeAttr, so a long name matches the row
    // holding its cut form.
    const QString key = nameOf(e);
    const QByteArray word = changedWord(obj_, text_.noun).toUtf8();
    // An existing row with this name is modified; otherwise a row is added. In live mode the agent
    // request comes first, and the list changes only if it succeeds.
    if (auto* row = dynamic_cast<dynVtList_Button_WithAttr_c*>(list_->FindButtonByKey(key))) {
        if (live_) {
            if (!sendAttr(&errLine_, &obj_, 1, e)) return;
            // The list may have been rebuilt while the request ran: find the row again.
            row = dynamic_cast<dynVtList_Button_WithAttr_c*>(list_->FindButtonByKey(key));
            if (!row) return;
        }
        row->SetText(GUI_AttrRowText(e));
        // SetRecord replaces both the record Attrs reads and the row's key.
        row->SetRecord(e, key);
        list_->SetSelectedButton(row, true);
        if (live_) errLine_.DisplayInfo("Value of \"%s\" has been changed in domain.", name.constData());
    } else {
        if (live_) {
            if (!sendAttr(&errLine_, &obj_, 0, e)) return;
        }
        // New rows use kSubRow like the filled ones, so selecting them fills the fields the same
        // way.
        auto* added = list_->AddDynButton(rowFor(e, kSubRow));
        list_->SetSelectedButton(added, true);
        if (live_)
            errLine_.DisplayInfo(QStringLiteral("%1 \"%s\" has been added to domain.")
                                     .arg(QString::fromUtf8(word))
                                     .toUtf8()
                                     .constData(),
                                 name.constData());
    }
    // Fields are cleared only after a successful change, because every failure path has returned
    // above.
    tk_SetText(nameField_, QString());
    tk_SetText(valueField_, QString());
}

void gui_Attr_SubordBox_c::Delete() {
    // Only the selected row can be deleted; the text in the name field plays no part.
    auto* row = dynamic_cast<dynVtList_Button_WithAttr_c*>(list_->GetSelectedButton());
    if (!row) {
        errLine_.DisplayError("%s to delete must be selected in list.", text_.noun.toUtf8().constData());
        return;
    }
    const rc_attrEntry e = row->Record();
    const QByteArray name = nameOf(e).toUtf8();
    if (readOnlyRuleVars_ && GUI_IsReadOnlyRuleVariable(name.constData())) {
        errLine_.DisplayError("This is a Read Only variable.");
        return;
    }
    if (live_) {
        // A failed remove leaves the row and the fields as they are.
        if (!sendAttr(&errLine_, &obj_, 2, e)) return;
        // The list may have been rebuilt while the request ran: find the row again.
        row = dynamic_cast<dynVtList_Button_WithAttr_c*>(list_->FindButtonByKey(nameOf(e)));
    }
    // If the re-found row is gone, nothing is removed, but the fields are still cleared and the
    // info message still shown.
    if (row) {
        // PreAction_OnDeletingItem returns a position that PostAction_OnDeletingItem takes back
        // after the removal, so the pair brackets SubtractDynButton.
        const int pos = list_->PreAction_OnDeletingItem();
        list_->SubtractDynButton(row);
        list_->PostAction_OnDeletingItem(pos);
    }
    tk_SetText(nameField_, QString());
    tk_SetText(valueField_, QString());
    if (live_)
        errLine_.DisplayInfo(QStringLiteral("%1 \"%s\" has been deleted from domain.")
                                 .arg(changedWord(obj_, text_.noun))
                                 .toUtf8()
                                 .constData(),
                             name.constData());
}

void gui_Attr_SubordBox_c::Ok() {
    // The callback gets the list as shown, in row order; in live mode each change in it has
    // already been sent.
    if (done_) done_(Attrs());
    PostClose();
}

// ---------------------------------------------------------------------------------------------
// Global attributes window

gui_gui_attr_globalBoxInstSet_c gui_g_attrGlobalBoxes;

// Slots index the arrays in the enum's order: Domain, Rule, Process, Node. An occupied slot raises
// an internal error and keeps the window already recorded.
void gui_gui_attr_globalBoxInstSet_c::SetPointer(Slot slot, gui_attr_globalBox_c* box) {
    static const char* const names[] = {"current_open_domain_attr_boxP_", "current_open_rule_attr_boxP_",
                                        "current_open_proc_attr_boxP_", "current_open_node_attr_boxP_"};
    gui_attr_globalBox_c** p[] = {&current_open_domain_attr_boxP_, &current_open_rule_attr_boxP_,
                                  &current_open_proc_attr_boxP_, &current_open_node_attr_boxP_};
    if (*p[slot]) {
        UICONV_INTERNAL_ERROR(QStringLiteral("gui_gui_attr_globalBoxInstSet_c::SetPointer: %1 is non-NULL")
                                  .arg(QLatin1String(names[slot]))
                                  .toUtf8()
                                  .constData());
        return;
    }
    *p[slot] = box;
}

void gui_gui_attr_globalBoxInstSet_c::ClearPointer(Slot slot, gui_attr_globalBox_c* box) {
    gui_attr_globalBox_c** p[] = {&current_open_domain_attr_boxP_, &current_open_rule_attr_boxP_,
                                  &current_open_proc_attr_boxP_, &current_open_node_attr_boxP_};
    // Only the window recorded in the slot can clear it, so a window refused by SetPointer does
    // not erase another window's entry.
    if (*p[slot] == box) *p[slot] = nullptr;
}

gui_attr_globalBox_c* gui_gui_attr_globalBoxInstSet_c::GetPointer(Slot slot) const {
    const gui_attr_globalBox_c* const p[] = {current_open_domain_attr_boxP_, current_open_rule_attr_boxP_,
                                             current_open_proc_attr_boxP_, current_open_node_attr_boxP_};
    // const_cast only removes the const added by the local array; the members themselves are
    // non-const.
    return const_cast<gui_attr_globalBox_c*>(p[slot]);
}

gui_gui_attr_globalBoxInstSet_c::Slot gui_attr_globalBox_c::SlotOf(const atm_attrObjId& obj) {
    // Any kind other than rule, process or node maps to Domain, matching GUI_AttrObjKindWord.
    switch (obj.kind) {
    case ATM_OBJ_RULE:
        return gui_gui_attr_globalBoxInstSet_c::Rule;
    case ATM_OBJ_PROCESS:
        return gui_gui_attr_globalBoxInstSet_c::Process;
    case ATM_OBJ_NODE:
        return gui_gui_attr_globalBoxInstSet_c::Node;
    default:
        return gui_gui_attr_globalBoxInstSet_c::Domain;
    }
}

gui_attr_globalBox_c* gui_attr_globalBox_c::ExternalOpen(const atm_attrObjId& obj) {
    gui_attr_globalBox_c* box = gui_g_attrGlobalBoxes.GetPointer(SlotOf(obj));
    // An open window of this kind is retargeted to obj, losing its field text and reloading its
    // list. Otherwise a new window is made, which records itself in its slot.
    if (box) {
        box->SetObject(obj);
    } else {
        box = new gui_attr_globalBox_c(obj);
    }
    UIConv_ShowWindow(box);
    return box;
}

gui_attr_globalBox_c::gui_attr_globalBox_c(const atm_attrObjId& obj)
    : tk_Window(QStringLiteral("BID_ATTR_GLOBAL")), obj_(obj) {
    // Registration makes data-change notifications call NotifyAllDisplays_CB, which rebuilds the
    // list from the agent.
    gui_g_centralDataChangeNotifier.AddContainerDisplayCB_s(this);
    gui_g_attrGlobalBoxes.SetPointer(SlotOf(obj_), this);
    UIConv_OpenWindowCountInc();
    errLine_ = UIConv_ErrorLine_c(this, "FID_ERRLINE_ATTR_GLOB");
    list_.Handle_Parent_Construct(this, "FID_ATTRS_VTLIST_ATTR_GLOB", 3, 0);
    // Rows sort by key with case-sensitive QString::compare, so their order does not follow the
    // agent's order.
    list_->SetCompare(
        [](const tk_ListRow& a, const tk_ListRow& b) { return QString::compare(a.Key(), b.Key()); });
    nameField_ = GetField("FID_VARNAME_TEXTLINE_ATTR_GLOB");
    valueField_ = GetField("FID_VARVAL_TEXTLINE_ATTR_GLOB");
    GetField("FID_ADDMOD_BUTTON_ATTR_GLOB");
    GetField("FID_LIST_LBL_ATTR_GLOB");
    GetField("FID_TIPS_ATTR_GLOB");
    SetTexts();
    // The list is read from the agent as soon as the window is built.
    Rebuild();
}

gui_attr_globalBox_c::~gui_attr_globalBox_c() {
    // Clears the slot only if it still records this window.
    gui_g_attrGlobalBoxes.ClearPointer(SlotOf(obj_), this);
    UIConv_OpenWindowCountDec();
}

void gui_attr_globalBox_c::SetTexts() {
    QString title;
    switch (obj_.kind) {
    case ATM_OBJ_RULE:
        noun_ = QStringLiteral("Variable");
        title = QStringLiteral("Rule Persistent Variables");
        break;
    case ATM_OBJ_PROCESS:
        noun_ = QStringLiteral("Attribute");
        title = QStringLiteral("Process Attributes");
        break;
    case ATM_OBJ_NODE:
        noun_ = QStringLiteral("Attribute");
        title = QStringLiteral("Node Attributes");
        break;
    default:
        noun_ = QStringLiteral("Attribute");
        title = QStringLiteral("Domain Attributes");
        break;
    }
    // Example: node n1 gives the title "Node Attributes  [n1]" and the list label Attributes of
    // Node "n1". Rule web gives Variables of Rule "web". The domain title has no bracket.
    SetTitle(obj_.kind == GUI_ATTR_OBJ_DOMAIN ? title
                                              : QStringLiteral("%1  [%2]").arg(title, GUI_AttrObjName(obj_)));
    tk_SetText(
        FindField(QStringLiteral("FID_LIST_LBL_ATTR_GLOB")),
        QStringLiteral("%1s of %2 \"%3\"")
            .arg(noun_, QLatin1String(GUI_AttrObjKindWord(obj_)),
                 obj_.kind == GUI_ATTR_OBJ_DOMAIN ? QString::fromUtf8(DomainName) : GUI_AttrObjName(obj_)));
    tk_SetText(FindField(QStringLiteral("FID_VARNAME_LABEL_ATTR_GLOB")), noun_ + QStringLiteral(" Name:"));
    tk_SetText(FindField(QStringLiteral("FID_VARVAL_LABEL_ATTR_GLOB")), noun_ + QStringLiteral(" Value:"));
}

void gui_attr_globalBox_c::SetObject(const atm_attrObjId& obj) {
    obj_ = obj;
    SetTexts();
    // Clearing the fields keeps text typed for the previous object from being applied to the new
    // one.
    tk_SetText(nameField_, QString());
    tk_SetText(valueField_, QString());
    Rebuild();
}

void gui_attr_globalBox_c::Rebuild() {
    QString remembered;
    // The selected key is remembered before the rows are replaced. It is selected again afterwards
    // if the agent still has that name; otherwise nothing stays selected.
    if (auto* row = list_->GetSelectedButton()) remembered = row->Key();
    list_->ClearSelectedButton();
    list_->StartRebuild();
    {
        // The agent list object is scoped to the braces, so it is destroyed before EndRebuild.
        gui_ZEM_attrList list(&obj_);
        while (rc_attrEntry* e = list.GetNextAttr())
            list_->AddDynButton(rowFor(*e, kGlobRow));
    }
    list_->EndRebuild();
    if (!remembered.isEmpty())
        if (auto* row = list_->FindButtonByKey(remembered)) list_->SetSelectedButton(row, true);
}

int gui_attr_globalBox_c::Event(const tk_Event& ev) {
    errLine_.ClearOnEvent(ev.code);
    switch (ev.code) {
    case tk_EV_CREATE:
        list_.Handle_Parent_S_CREATE();
        return 0;
    case kGlobAddMod:
        AddOrModify();
        return 0;
    case kGlobDelete:
        Delete();
        return 0;
    case kGlobTips:
        showTips("ATTR_GLOBAL");
        return 0;
    case kGlobRefresh:
        Rebuild();
        return 0;
    case kGlobRow:
        if (auto* row = dynamic_cast<dynVtList_Button_WithAttr_c*>(list_->GetSelectedButton())) {
            tk_SetText(nameField_, nameOf(row->Record()));
            tk_SetText(valueField_, UIConv_KeyText(row->Record().value, sizeof row->Record().value));
        }
        return 0;
    default:
        return tk_Window::Event(ev);
    }
}

void gui_attr_globalBox_c::AddOrModify() {
    const QByteArray noun = noun_.toUtf8();
    const QByteArray name = text8(nameField_);
    const QByteArray value = text8(valueField_);
    if (name.isEmpty()) {
        errLine_.DisplayError("%s name must be supplied.", noun.constData());
        return;
    }
    if (!GUI_ValidateObjectName(&errLine_, name.constData())) return;
    // Here, read-only names are refused by object kind rather than by a flag: only rule objects
    // check them.
    if (obj_.kind == ATM_OBJ_RULE && GUI_IsReadOnlyRuleVariable(name.constData())) {
        errLine_.DisplayError("This is a Read Only Variable.");
        return;
    }
    if (value.isEmpty()) {
        errLine_.DisplayError("%s value must be supplied.", noun.constData());
        return;
    }
    if (!GUI_ValidateAttrValue(&errLine_, value.constData())) return;
    const rc_attrEntry e = GUI_MakeAttr(QString::fromUtf8(name), QString::fromUtf8(value));
    // The choice between modify and add rests on the list as last rebuilt, not on a fresh query to
    // the agent.
    const bool exists = list_->FindButtonByKey(nameOf(e)) != nullptr;
    // The wait cursor is cleared on both outcomes before the result is checked.
    UIConv_WaitCursor_Set(this);
    const bool ok = sendAttr(&errLine_, &obj_, exists ? 1 : 0, e);
    UIConv_WaitCursor_Clear(this);
    if (!ok) return;
    // After success, the list is reloaded from the agent rather than edited in place, and the row
    // with the sent name is selected.
    Rebuild();
    if (auto* row = list_->FindButtonByKey(nameOf(e))) list_->SetSelectedButton(row, true);
    tk_SetText(nameField_, QString());
    tk_SetText(valueField_, QString());
}

void gui_attr_globalBox_c::Delete() {
    auto* row = dynamic_cast<dynVtList_Button_WithAttr_c*>(list_->GetSelectedButton());
    if (!row) {
        errLine_.DisplayError("%s to delete must be selected in list.", noun_.toUtf8().constData());
        return;
    }
    const rc_attrEntry e = row->Record();
    if (obj_.kind == ATM_OBJ_RULE && GUI_IsReadOnlyRuleVariable(nameOf(e).toUtf8().constData())) {
        errLine_.DisplayError("This is a Read Only variable.");
        return;
    }
    UIConv_WaitCursor_Set(this);
    const bool ok = sendAttr(&errLine_, &obj_, 2, e);
    UIConv_WaitCursor_Clear(this);
    if (!ok) return;
    // Here the PreAction/PostAction pair brackets the whole Rebuild rather than a single row
    // removal.
    const int pos = list_->PreAction_OnDeletingItem();
    Rebuild();
    list_->PostAction_OnDeletingItem(pos);
    tk_SetText(nameField_, QString());
    tk_SetText(valueField_, QString());
}
