// Service definition (BID_SVCDEFMOD, gui_appDefModSvcBox_Common_c): a Windows NT service of a node
// managed as a process of type service with exactly one configuration, named like the service,
// that starts the NT service on its node.
//
// Entry points for other windows:
//   gui_appDefModSvcBox_Common_c::ExternalOpen(DefModType_Define);
//   gui_appDefModSvcBox_Common_c::ExternalOpen(DefModType_Modify, &id, line);
#pragma once

#include <QPointer>
#include <QString>

#include "apm_records.h"
#include "gui_attr_subord.h"
#include "gui_datachange.h"
#include "gui_uiconv_field.h"
#include "gui_uiconv_list.h"
#include "tk_window.h"

class gui_appDefModSvcBox_Common_c : public tk_Window, public gui_dataDisplayCallbacksBase_c {
public:
    static gui_appDefModSvcBox_Common_c* ExternalOpen(int boxType, const rc_procID* proc = nullptr,
                                                      UIConv_ErrorLine_c* line = nullptr);
    ~gui_appDefModSvcBox_Common_c() override;
    int Event(const tk_Event& ev) override;
    void DomainMonitorList_Changed_CB() override { FillMonitors(); }
    void NotifyAllDisplays_CB() override;

    UIConv_ErrorLine_c* ErrorLine() { return &errLine_; }
    UIConv_dynVtList_c* ServiceList() const { return services_.List(); }
    bool Pvt_Execute();
    // Cancel: asks "Confirmation of Service Cancel" when something was changed; true when closing.
    bool Cancel();

private:
    explicit gui_appDefModSvcBox_Common_c(int boxType);
    bool Load(const rc_procID& id, const apm_procDef& def, UIConv_ErrorLine_c* line);
    void FillServices();
    void FillMonitors();
    void FillProxies();
    QString ChosenProxy() const;
    bool SetProxyLink(const QString& proxyKey, const rc_procID* service);
    // What the operator can change, as one text: a change since opening shows in it.
    QString State() const;

    int boxType_;
    UIConv_ErrorLine_c errLine_;
    UIConv_dynVtList_RunTime_c services_;
    gui_AttrList attrs_;
    apm_procDef loaded_{};
    rc_procID loadedId_{};
    apm_configDef loadedConfig_{};
    QString loadedProxy_; // "class/name" of the proxy recorded for the service
    QString openedState_; // State() when the box was opened
    QPointer<gui_Attr_SubordBox_c> attrBox_;
};
