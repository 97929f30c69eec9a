// The attributes sub-box that definition dialogs and rule editors share (name = value pairs kept by
// the attribute manager for a node, process or rule; a rule's are its "variables"), and the global
// attributes window that edits the attributes of the domain, a rule, a process or a node directly
// in the agents.
//
// How an owner uses the sub-box:
//
//   gui_AttrBoxText text{"Define Persistent Variables", "Variable", "Persistent Variables", "Set",
//                        "Delete"};
//   Not live (the object is not saved yet, or its attributes travel with its definition):
//     box_ = gui_Attr_SubordBox_c::Open(this, text, attrs_, nullptr, true,
//                                       [this](const gui_AttrList& a) { attrs_ = a; });
//     Nothing is sent. OK hands the list back; the owner keeps it and, when it saves, either stores
//     it into its definition (GUI_AttrStoreToMemDef into an rc_attrs) or, for an object saved
//     first and given its attributes afterwards, sends the difference to the agent with
//     GUI_AttrSendChanges(line, &objId, before, after).
//   Live (the object exists in the domain, for example a saved rule):
//     atm_attrObjId id = GUI_AttrRuleObj("web");
//     box_ = gui_Attr_SubordBox_c::Open(this, text, {}, &id, true, callback);
//     The list is read from the agent, and every Set or Delete is sent at once (atm_AddAttr,
//     atm_ModifyAttr, atm_RemoveAttr); OK (labelled "Close") hands the list as it now stands.
//
// The owner keeps the returned pointer in a QPointer and closes the box when it closes itself
// (gui_Attr_SubordBox_c::Close). readOnlyRuleVars refuses changes to the rule variables that the
// agents maintain ("zr_CurrentNode", ...); owners of rule variables pass true.
#pragma once

#include <QPointer>

#include <functional>
#include <vector>

#include "atm_records.h"
#include "gui_datachange.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "rc_records.h"
#include "tk_window.h"

using gui_AttrList = std::vector<rc_attrEntry>;

// The domain's own attributes: the attribute object of kind 2, which carries no identifier.
inline constexpr int32_t GUI_ATTR_OBJ_DOMAIN = ATM_OBJ_DOMAIN;

// Fixed capacity of the attribute array a definition stores.
inline constexpr int GUI_ATTR_MAX = 100;

atm_attrObjId GUI_AttrDomainObj();
atm_attrObjId GUI_AttrRuleObj(const char* rule);
atm_attrObjId GUI_AttrNodeObj(const char* node);
atm_attrObjId GUI_AttrProcObj(const char* procClass, const char* proc);
// "Domain", "Node", "Process", "Rule": the word for the object kind in messages.
const char* GUI_AttrObjKindWord(const atm_attrObjId& obj);
QString GUI_AttrObjName(const atm_attrObjId& obj);

// The rule variables the agents maintain: they cannot be added, changed or deleted.
bool GUI_IsReadOnlyRuleVariable(const char* name);
// "%s = %s" (name, value).
QString GUI_AttrRowText(const rc_attrEntry& e);
rc_attrEntry GUI_MakeAttr(const QString& name, const QString& value);

// Stores the list into a definition's attribute record: out points into storage, which the caller
// keeps alive while the record is used. More than GUI_ATTR_MAX entries are refused: false, after
// "At most 100 attributes can be defined." on line (an internal error, "StoreUIFieldsToMemDef:
// overflowed Attr array", without one); only what fits is stored, and the caller sends nothing.
bool GUI_AttrStoreToMemDef(const gui_AttrList& attrs, gui_AttrList& storage, rc_attrs* out,
                           UIConv_ErrorLine_c* line = nullptr);
gui_AttrList GUI_AttrListFrom(const rc_attrs& attrs);

// Sends what changed between before and after for an object that exists: removes names that are
// gone, modifies changed values, adds new names. Failures go to the line (10015: "<Kind> \"%s\" is
// not defined.") or the agent error box; returns false at the first failure.
bool GUI_AttrSendChanges(UIConv_ErrorLine_c* line, const atm_attrObjId* obj, const gui_AttrList& before,
                         const gui_AttrList& after);

// The owner's words for the box.
struct gui_AttrBoxText {
    QString title;        // window title, e.g. "Define Node Attributes"
    QString noun;         // "Attribute" or "Variable" (also the name field's label)
    QString listTitle;    // e.g. "Node Attributes"
    QString setButton;    // e.g. "Set Attribute In List"
    QString deleteButton; // e.g. "Delete Attribute"
};

class gui_Attr_SubordBox_c : public tk_Window {
public:
    using Done = std::function<void(const gui_AttrList& attrs)>;

    // Creates and shows the box. liveObj null: not live, the list starts as attrs. liveObj given:
    // live, the list is read from the agent. done is called on OK (not on Cancel or close).
    static gui_Attr_SubordBox_c* Open(tk_Window* owner, const gui_AttrBoxText& text,
                                      const gui_AttrList& attrs, const atm_attrObjId* liveObj,
                                      bool readOnlyRuleVars, Done done);

    gui_Attr_SubordBox_c(const gui_AttrBoxText& text, const gui_AttrList& attrs, const atm_attrObjId* liveObj,
                         bool readOnlyRuleVars, Done done);
    ~gui_Attr_SubordBox_c() override;

    int Event(const tk_Event& ev) override;

    bool IsLive() const { return live_; }
    // The list as the box shows it, in row order.
    gui_AttrList Attrs() const;
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }

    // The two actions, on the name and value fields as they stand.
    void AddOrModify();
    void Delete();

private:
    void Fill(const gui_AttrList& attrs);
    void Ok();
    void RowSelected();

    gui_AttrBoxText text_;
    bool live_ = false;
    atm_attrObjId obj_{};
    bool readOnlyRuleVars_ = false;
    Done done_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    QObject* nameField_ = nullptr;
    QObject* valueField_ = nullptr;
};

// ---------------------------------------------------------------------------------------------

class gui_attr_globalBox_c;

// The open global attributes windows, one per object kind (domain, rule, process, node).
class gui_gui_attr_globalBoxInstSet_c {
public:
    enum Slot { Domain = 0, Rule = 1, Process = 2, Node = 3 };
    void SetPointer(Slot slot, gui_attr_globalBox_c* box); // occupied slot: internal error
    void ClearPointer(Slot slot, gui_attr_globalBox_c* box);
    gui_attr_globalBox_c* GetPointer(Slot slot) const;

private:
    gui_attr_globalBox_c* current_open_domain_attr_boxP_ = nullptr;
    gui_attr_globalBox_c* current_open_rule_attr_boxP_ = nullptr;
    gui_attr_globalBox_c* current_open_proc_attr_boxP_ = nullptr;
    gui_attr_globalBox_c* current_open_node_attr_boxP_ = nullptr;
};
extern gui_gui_attr_globalBoxInstSet_c gui_g_attrGlobalBoxes;

class gui_attr_globalBox_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // Shows the window of the object's kind: the open one, turned to this object, or a new one.
    static gui_attr_globalBox_c* ExternalOpen(const atm_attrObjId& obj);

    explicit gui_attr_globalBox_c(const atm_attrObjId& obj);
    ~gui_attr_globalBox_c() override;

    int Event(const tk_Event& ev) override;
    void NotifyAllDisplays_CB() override { Rebuild(); }

    const atm_attrObjId& Object() const { return obj_; }
    void SetObject(const atm_attrObjId& obj);
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }
    void Rebuild();
    void AddOrModify();
    void Delete();

private:
    static gui_gui_attr_globalBoxInstSet_c::Slot SlotOf(const atm_attrObjId& obj);
    void SetTexts();
    bool ShowFailure(const zemError& err);

    atm_attrObjId obj_{};
    QString noun_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    QObject* nameField_ = nullptr;
    QObject* valueField_ = nullptr;
};
