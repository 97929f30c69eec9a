// Process definition (BID_PROCDEFMOD, gui_appDefModProcBox_Common_c): a process or a proxy
// process, its sensor class, its configurations and its attributes. A new process keeps its
// configurations in memory until OK creates the class, the process and every configuration in
// the agent; an existing process has its configurations defined, copied, modified and deleted in
// the agent at once. When a configuration of a new process fails, the process and the
// configurations before it exist: the box goes on as the edit box of that process, the
// configurations not yet created stay in memory (listed after the process's own) and the next
// OK creates them.
//
// Entry points for other windows:
//   gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Define, false);          new process
//   gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Define, true);           new proxy
//   gui_appDefModProcBox_Common_c::ExternalOpen(DefModType_Modify, isProxy, &id, line);  edit
#pragma once

#include <QPointer>
#include <QString>

#include <memory>

#include "gui_attr_subord.h"
#include "gui_configDef.h"
#include "gui_datachange.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "tk_window.h"

class QComboBox;

// The class every proxy process is placed in.
extern const char* const GUI_ProxyProcClass; // "ZR_ProxyProcClass"

class gui_appDefModProcBox_Common_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    // boxType DefModType_Define or DefModType_Modify; for modify the process. Returns null when the
    // process could not be read (the reason is on line) or the box type is wrong.
    static gui_appDefModProcBox_Common_c* ExternalOpen(int boxType, bool proxy,
                                                       const rc_procID* proc = nullptr,
                                                       UIConv_ErrorLine_c* line = nullptr);
    ~gui_appDefModProcBox_Common_c() override;
    int Event(const tk_Event& ev) override;

    void ConfigListForProc_Changed_CB(rc_procID* proc) override;
    void NotifyAllDisplays_CB() override;

    int BoxType() const { return boxType_; }
    bool IsProxy() const { return proxy_; }
    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* ConfigList() const { return configs_.List(); }
    // The configurations kept in memory: all of a new process's, those still to create of one
    // that the box created.
    DefBox_MasterConfigDefList_c& MasterList() { return master_; }
    // This box's configuration boxes.
    gui_ConfigDefModBoxInstSet_c& ConfigBoxes() { return configBoxes_; }
    // The process as the box names it (class and name as typed for a new one).
    rc_procID ProcID() const;
    // The master list changed (from a configuration box).
    void MasterListChanged();
    const gui_AttrList& Attrs() const { return attrs_; }
    void SetAttrs(const gui_AttrList& a);
    bool Pvt_Execute();
    // Cancel: asks "Confirmation of Process Cancel" when something was changed; true when closing.
    bool Cancel();
    // Something typed or chosen would be lost by closing.
    bool Changed() const;

private:
    gui_appDefModProcBox_Common_c(int boxType, bool proxy);
    void Load(const rc_procID& id, const apm_procDef& def);
    void RebuildConfigList();
    void FillClasses();
    void FillProxyTargets();
    QString SelectedConfig(const char* message);
    void OpenConfigBox(int inMemoryType, int inAgentType, const char* message);
    void DeleteConfig();
    bool CreateNew(const rc_procID& id, apm_procDef& def);
    bool ModifyExisting(const rc_procID& id, apm_procDef& def);
    // Creates the configurations kept in memory in order; each one created leaves the list.
    bool CreatePendingConfigs(const rc_procID& id);
    // The process exists now: the box becomes its edit box.
    void BecomeModifyBox(const rc_procID& id, const apm_procDef& def);
    // The configuration named is kept in memory (not yet in the agent).
    bool IsPending(const QString& config) const;
    QString FieldClass() const; // the sensor class as typed
    // Records or clears the proxy in the target's definition (get, modify).
    QString FieldTarget() const; // "class/name" chosen in the proxy combo, empty for none
    bool SetProxyOfTarget(const QString& targetKey, const QString& proxyName);

    int boxType_;
    bool proxy_;
    bool changed_ = false;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c configs_;
    DefBox_MasterConfigDefList_c master_;
    gui_ConfigDefModBoxInstSet_c configBoxes_;
    gui_AttrList attrs_;
    apm_procDef loaded_{};
    rc_procID loadedId_{};
    QString loadedTarget_; // "class/name" of the process the proxy stands for, as loaded
    QString loadedClass_;  // the sensor class as loaded (empty for a new process)
    QPointer<gui_Attr_SubordBox_c> attrBox_;
};
