// The node alias console: the node aliases of the domain with their state; assigning, releasing,
// adding (gui_addAliasConsole_c) and deleting them.
#pragma once

#include <QPointer>

#include <memory>

#include "cam_records.h"
#include "gui_datachange.h"
#include "gui_uiconv_combo.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_find.h"
#include "gui_uiconv_list.h"
#include "tk_window.h"

// Forward declaration: the console holds only a QPointer to the add box.
class gui_addAliasConsole_c;

// Receives data-change callbacks so that it can rebuild its alias list and node combo.
class gui_liveAliasConsole_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // Opens or raises the one console through the shared live-console opener.
    static gui_liveAliasConsole_c* ExternalOpen();
    static gui_liveAliasConsole_c* Instance() { return instance_; }

    gui_liveAliasConsole_c();
    ~gui_liveAliasConsole_c() override;

    int Event(const tk_Event& ev) override;
    void NotifyAllDisplays_CB() override;
    void DomainAliasList_Changed_CB() override { Pvt_RebuildAliasList(); }
    void DomainNodeList_Changed_CB() override { Pvt_RebuildNodeCombo(); }
    void AliasRTStatus_Changed_CB(cam_aliasInfo* alias) override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* List() const { return list_.List(); }
    UIConv_ListFind* Find() { return &find_; }
    UIConv_dynCombo_c* NodeCombo() const { return combo_.get(); }
    // Null when no add box is open.
    gui_addAliasConsole_c* AddBox() const { return addBox_; }

    // Public, so callbacks and other callers can force either rebuild on its own.
    void Pvt_RebuildAliasList();
    void Pvt_RebuildNodeCombo();

private:
    const cam_aliasInfo* Selected() const;
    void Assign();
    void Release();
    void Delete();

    // Set by the constructor. The destructor clears it only when it still points at this console.
    static gui_liveAliasConsole_c* instance_;
    static UIConv_RememberedPlace place_;

    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c list_;
    UIConv_ListFind find_;
    std::unique_ptr<UIConv_dynCombo_c> combo_;
    // Not owning: it turns null when the box is destroyed, so Event creates a new one.
    QPointer<gui_addAliasConsole_c> addBox_;
};

// A separate window for typing one new alias name.
class gui_addAliasConsole_c : public tk_Window {
public:
    // Reports to the message line of the console that opened it.
    explicit gui_addAliasConsole_c(UIConv_ErrorLine_c* openerLine);
    ~gui_addAliasConsole_c() override;
    int Event(const tk_Event& ev) override;
    // 28007 adds, 28008 adds and closes.
    void Add(bool close);

private:
    // Not owned. It points into the opening console, which closes this box in its destructor.
    UIConv_ErrorLine_c* opener_;
    QObject* field_ = nullptr;
};
