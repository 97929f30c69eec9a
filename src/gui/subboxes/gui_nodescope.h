// Node scope: all nodes of the domain, or an explicit list of valid nodes. The owner's window
// carries the fields (a radio group choosing all nodes or the list, and the list of valid nodes);
// gui_NodeScope_SuperFields_c drives them, and its Edit opens gui_NodeScope_SubordBox_c
// (BID_NDSCOPE_SUBORD), which moves nodes between the valid list and the domain's other nodes and
// copies the valid list back on OK.
//
// How an owner uses it:
//   scope_ = std::make_unique<gui_NodeScope_SuperFields_c>(this, "FID_SCOPE_RADIO_X", 1, 2,
//                                                          "FID_VALIDNODES_VTLIST_X", &errLine_);
//   scope_->LoadFromProcScope(def.scope);          // or SetAllNodes / SetNodes
//   on the owner's "Edit Nodes..." button:          scope_->Edit();
//   when saving: if (!scope_->Validate()) return;   scope_->StoreToProcScope(&def.scope, storage_);
#pragma once

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "apm_records.h"
#include "gui_datachange.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "rc_records.h"
#include "tk_window.h"

// Fixed capacity of the node array a definition stores.
inline constexpr int GUI_SCOPE_MAX = 256;

// Stores the nodes into a definition's list: the records point into storage. Past the capacity:
// "StoreUIFieldsToMemDef: overflowed scope array" and the rest is left out; false then.
bool GUI_ScopeStoreNodes(const QStringList& nodes, std::vector<rc_nodeID>& storage, rc_nodeID** out,
                         size_t* count);

class gui_NodeScope_SubordBox_c;

class gui_NodeScope_SuperFields_c {
public:
    // radioField: a radio group whose button allValue means all nodes and listValue the list;
    // listField: the list of valid nodes. Either may be missing (reported) and is then skipped.
    gui_NodeScope_SuperFields_c(tk_Window* owner, const char* radioField, int allValue, int listValue,
                                const char* listField, UIConv_ErrorLine_c* line);
    ~gui_NodeScope_SuperFields_c();

    bool AllNodes() const;
    void SetAllNodes(bool all);
    QStringList Nodes() const;
    void SetNodes(const QStringList& nodes);

    // With the list chosen, at least one node: "For Node List choice, list must contain at least
    // one Node." on the owner's line.
    bool Validate();
    // Opens the node scope box on the valid list; OK copies its list back (and chooses the list).
    gui_NodeScope_SubordBox_c* Edit();

    void LoadFromProcScope(const apm_procScope& scope); // kind 0: the list, anything else: all
    bool StoreToProcScope(apm_procScope* scope, std::vector<rc_nodeID>& storage) const;
    void LoadFromNodeList(const rc_nodeList& list, bool all);
    bool StoreToNodeList(rc_nodeList* list, std::vector<rc_nodeID>& storage) const;

    UIConv_dynVtList_c* List() const { return list_.List(); }

private:
    QPointer<tk_Window> owner_;
    UIConv_ErrorLine_c* line_ = nullptr;
    std::unique_ptr<UIConv_Radio_c> radio_;
    int allValue_, listValue_;
    UIConv_dynVtList_RunTime_c list_;
    QPointer<gui_NodeScope_SubordBox_c> box_;
};

class gui_NodeScope_SubordBox_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    using Done = std::function<void(const QStringList& valid)>;
    static gui_NodeScope_SubordBox_c* Open(tk_Window* owner, const QStringList& valid, Done done);
    gui_NodeScope_SubordBox_c(const QStringList& valid, Done done);
    ~gui_NodeScope_SubordBox_c() override;

    int Event(const tk_Event& ev) override;
    void DomainNodeList_Changed_CB() override { RebuildAvailable(); }
    void NotifyAllDisplays_CB() override { RebuildAvailable(); }

    QStringList Valid() const;
    QStringList Available() const;
    UIConv_dynVtList_c* ValidList() const { return valid_.List(); }
    UIConv_dynVtList_c* AvailableList() const { return avail_.List(); }
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    void AddSelected();    // available -> valid
    void RemoveSelected(); // valid -> available

private:
    void RebuildAvailable();

    Done done_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c valid_, avail_;
};
